// Test hooks of the CoreFoundation stand-in. Never included by library code.
#ifndef QW_PLATFORM_CF_TESTING_H
#define QW_PLATFORM_CF_TESTING_H

#include <CoreFoundation/CFBase.h>

#include <string>
#include <vector>

#pragma GCC visibility push(default)
namespace qwplatform::testing {

// Live CF objects that are not immortal: compare before and after a call for leaks.
long LiveObjectCount();

// Bundles. The main bundle's folder (its executable stays the main program), or none; clearing
// goes back to the folder derived from the executable's path.
void SetMainBundlePath(const std::string& path);
void SetNoMainBundle();
void ClearMainBundleOverride();
// Drops the registry's bundle references and the plug-in tables (loaded code stays).
void ResetBundles();
// Languages tried by CFBundleCopyLocalizedString, in order (default "en", "English").
void SetPreferredLocalizations(const std::vector<std::string>& languages);
// CFPlugInAddInstanceForFactory minus CFPlugInRemoveInstanceForFactory for the id.
long PlugInInstanceCount(CFUUIDRef factoryID);
// Why the bundle's last CFBundleLoadExecutable failed (the dlerror() text), or "".
std::string LastLoadError(CFBundleRef bundle);
// Property lists as libplist itself reads and writes them, for checking our bytes: its XML
// (years below 1000 with four digits, as ours) or its binary form of what it reads from the
// bytes; empty when libplist cannot read them.
std::string LibplistXML(const void* bytes, size_t length);
std::string LibplistBinary(const void* bytes, size_t length);

}  // namespace qwplatform::testing
#pragma GCC visibility pop

#endif
