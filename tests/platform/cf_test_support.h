// Helpers shared by the CoreFoundation stand-in tests.
#ifndef QW_TESTS_PLATFORM_CF_TEST_SUPPORT_H
#define QW_TESTS_PLATFORM_CF_TEST_SUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

namespace cftest {

// The string's UTF-16 units.
inline std::u16string Units(CFStringRef s) {
    std::u16string units(static_cast<size_t>(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)),
                          reinterpret_cast<UniChar*>(&units[0]));
    return units;
}

// The string as UTF-8 ("<null>" for a null string).
inline std::string Text(CFStringRef s) {
    if (s == nullptr) return "<null>";
    CFIndex needed = 0;
    const CFIndex length = CFStringGetLength(s);
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, nullptr, 0,
                     &needed);
    std::string text(static_cast<size_t>(needed), '\0');
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false,
                     reinterpret_cast<UInt8*>(&text[0]), needed, &needed);
    return text;
}

// Consumes the reference: the text of a new string, then releases it.
inline std::string Take(CFStringRef s) {
    std::string text = Text(s);
    if (s != nullptr) CFRelease(s);
    return text;
}

inline CFStringRef MakeString(const char* utf8) {
    return CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
}

// Switches the process to a locale whose decimal separator is a comma (building one with
// localedef in a temporary folder when none is installed). False when none can be had.
inline bool SetCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) return true;
    }
    // The built locale's folder goes when the process ends (the locale stays mapped until then).
    struct AFolder {
        std::string path;
        ~AFolder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static AFolder built;
    if (!built.path.empty()) return false;  // built before, and it did not take
    char folder[] = "/tmp/qwlocaleXXXXXX";
    if (mkdtemp(folder) == nullptr) return false;
    built.path = folder;
    const std::string command =
        std::string("localedef -i de_DE -f UTF-8 ") + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", folder, 1);
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

}  // namespace cftest

#endif
