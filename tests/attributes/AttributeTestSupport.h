// Shared helpers of the attribute tests: a manager with keywords and files, and trees parsed
// from XML text or fixture files.
#ifndef QW_TESTS_ATTRIBUTES_ATTRIBUTETESTSUPPORT_H
#define QW_TESTS_ATTRIBUTES_ATTRIBUTETESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "attributes/AAttribXMLParser.h"
#include "attributes/AAttribute.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/IAttributeMgr.h"
#include "foundation/AQWString.h"

namespace qwtest {

using com_qw_dropwell_util_2_3_3::AAttribute;
using com_qw_dropwell_util_2_3_3::AAttributePath;
using com_qw_dropwell_util_2_3_3::AQWString;

// Converts in two passes: the first has no buffer and only counts the UTF-8 bytes, the second
// fills a string of that size. The character count cannot serve as the size, since one é is a
// single character but two bytes.
inline std::string Text(AQWString const& s) {
    CFStringRef cf = s.GetCFString();
    CFIndex used = 0;
    const CFIndex length = CFStringGetLength(cf);
    CFStringGetBytes(cf, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0,
                     &used);
    std::string out(static_cast<size_t>(used), '\0');
    // An empty text needs no second pass and is returned as it is.
    if (used > 0) {
        CFStringGetBytes(cf, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                         reinterpret_cast<UInt8*>(&out[0]), used, &used);
    }
    return out;
}

inline AQWString Str(const char* text) {
    return AQWString(text);
}

// A manager that answers keywords and file names only; lives on the stack.
class FakeAttributeMgr : public IAttributeMgr {
public:
    unsigned long Retain() override { return ++fCount; }
    // Reaching zero deletes nothing, because the object is not on the heap. The count starts at 1
    // and only records the calls.
    unsigned long Release() override { return --fCount; }
    unsigned long GetRetainCount() override { return fCount; }
    void Load(AQWString const&, unsigned int, AAttribLoadPolicy const&, AQWString const&) override {
    }
    // Null until a root is set, so a lookup made while the tree is still being parsed finds
    // nothing.
    AAttribute* GetAttribute(AAttributePath const& path) const override {
        return fRoot != nullptr ? fRoot->GetRelativeChild(path, true) : nullptr;
    }
    // A key added twice keeps the later path.
    void AddPathKey(AQWString const& key, AQWString const& path) override {
        fKeys[Text(key)] = Text(path);
    }
    bool GetPathForKey(AQWString const& key, AQWString& path) const override {
        auto found = fKeys.find(Text(key));
        // An unknown key leaves the caller's path as it was.
        if (found == fKeys.end()) return false;
        path = AQWString(found->second.c_str());
        return true;
    }
    bool TransformPath(AQWString&) const override { return false; }
    AQWString GetFileAtIndex(unsigned int index) const override {
        // An index past the end raises std::out_of_range, because at() checks it.
        return AQWString(fFiles.at(index).c_str());
    }
    unsigned int GetFilesCount() const override { return static_cast<unsigned int>(fFiles.size()); }

    std::map<std::string, std::string> fKeys;
    std::vector<std::string> fFiles;
    // Borrowed: Tree owns the document this points to.
    AAttribute* fRoot = nullptr;
    unsigned long fCount = 1;
};

// CFDataCreate copies the bytes, so the string may go away afterwards. The caller releases the
// result.
inline CFDataRef MakeData(std::string const& bytes) {
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes.data()),
                        static_cast<CFIndex>(bytes.size()));
}

// A fixture that cannot be opened gives an empty string and no error here, so a wrong name shows
// up only in the later parse or comparison.
inline std::string ReadFixture(std::string const& name) {
    std::ifstream in(std::string(QW_FIXTURES_DIR) + "/xml/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Parses XML text into a tree owned by the answer.
inline std::unique_ptr<AAttribute> ParseXML(std::string const& xml, IAttributeMgr const& mgr,
                                            AAttribLoadPolicy const& policy, int loadType = 0,
                                            std::list<AQWString>* includes = nullptr,
                                            unsigned int fileIndex = 0) {
    AAttribXMLParser parser(mgr, policy, loadType);
    // Takes the include names when the caller passed no list, since ParseData needs one to write
    // to.
    std::list<AQWString> ignored;
    CFDataRef data = MakeData(xml);
    // Releases the data on every way out, including when ParseData throws.
    struct Releaser {
        CFDataRef data;
        ~Releaser() { CFRelease(data); }
    } releaser{data};
    return std::unique_ptr<AAttribute>(
        parser.ParseData(data, nullptr, fileIndex, includes != nullptr ? *includes : ignored));
}

// A policy that keeps everything (no platform or code-base filter).
class KeepAllPolicy : public com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy {
public:
    KeepAllPolicy() : ATravineAttribLoadPolicy(kKestova, false) {}
    bool ShouldAddChild(AAttribute const&, AAttribute const&) const override { return true; }
};

// A document parsed from text, keeping everything, with a fake manager whose root it is.
struct Tree {
    // The parse in the initialiser uses mgr and policy, so both must be declared above doc:
    // members are built in declaration order, whatever the initialiser list says. Destruction runs
    // backwards, so the document goes while the manager and policy still exist. The root is set
    // only after parsing has succeeded.
    explicit Tree(std::string const& xml) : doc(ParseXML(xml, mgr, policy)) {
        mgr.fRoot = doc.get();
    }
    AAttribute* At(const char* path) { return doc->GetRelativeChild(AAttributePath(path), false); }
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::unique_ptr<AAttribute> doc;
};

inline std::vector<std::string> Names(std::vector<AAttribute*> const& nodes) {
    std::vector<std::string> names;
    for (AAttribute* node : nodes) names.push_back(Text(node->GetName()));
    return names;
}

}  // namespace qwtest

#endif
