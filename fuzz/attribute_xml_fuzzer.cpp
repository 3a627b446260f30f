// One attribute XML file as a driver bundle's only file, loaded in full and for discovery;
// then every node is read through the typed readers, links and keywords. Bad XML may only
// raise the library's exceptions. The reader's direct path and the platform parser's
// callbacks must build the same tree from the bytes, or fail alike.
#include <CoreFoundation/CoreFoundation.h>

#include <cstdlib>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "attributes/AAttribXMLParser.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributeLoadError.h"
#include "attributes/ANodeArena.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "attributes/FromAttribute.h"
#include "foundation/AQWExceptions.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using qwfuzz::Owned;

// Tests attribute XML in two ways for each input. CompareReaders parses the bytes in memory with
// the direct reader and with the platform parser, and aborts unless outcome, message, includes and
// tree agree. The same bytes, written to the bundle's printer.xml, are then loaded through a real
// manager, and Walk passes the nodes it reaches to ReadNode. LLVMFuzzerInitialize must run first,
// because it creates the bundle and sets the path that the per-input function writes to.
constexpr size_t kMaxNodes = 4000;

// Set once at start; the file behind it is overwritten for each input, so the bundle itself never
// has to be rebuilt.
std::string sXMLFile;
CFBundleRef sBundle = nullptr;  // kept by the bundle registry for the process

// Absorbs only the AQWException family. Any other exception leaves the target and ends the run,
// which is how an unexpected throw shows up.
template <typename Read>
void Attempt(Read&& read) {
    try {
        read();
    } catch (AQWException const&) {
    }
}

// The answers are thrown away: this looks for crashes and foreign exceptions, not for right
// values. Each reader has its own Attempt, so a throw from GetType, say, does not keep GetValue
// from running.
void ReadNode(AAttribute const& node) {
    for (bool follow : {true, false}) {
        Attempt([&] { node.GetType(follow); });
        Attempt([&] { node.GetValue(follow); });
        Attempt([&] { node.GetValueText(follow); });
        Attempt([&] { node.GetPick(follow); });
        Attempt([&] {
            std::vector<AAttribVal> values;
            node.GetArray(values, follow, 0);
        });
        Attempt([&] {
            int v = 0;
            node.GetSimpleDataVal(v, follow);
        });
        Attempt([&] {
            double v = 0;
            node.GetSimpleDataVal(v, follow);
        });
        Attempt([&] {
            bool v = false;
            node.GetSimpleDataVal(v, follow);
        });
        Attempt([&] {
            AQWString v;
            node.GetSimpleDataVal(v, follow);
        });
        Attempt([&] {
            ABuffer v;
            node.GetSimpleDataVal(v, follow);
        });
    }
    Attempt([&] {
        AQWString v;
        FromAttribute(node, v, 0);
    });
    Attempt([&] {
        double v = 0;
        FromAttribute(node, v, 0);
    });
    Attempt([&] {
        long long v = 0;
        FromAttribute(node, v, 0);
    });
    Attempt([&] {
        bool v = false;
        FromAttribute(node, v, 0);
    });
    Attempt([&] {
        PMResolution v{};
        FromAttribute(node, v, 0);
    });
    Attempt([&] { node.GetLinkTarget(); });
    Attempt([&] { node.GetMatrixElements(); });
    Attempt([&] {
        std::vector<AQWString> axes = node.GetMatrixAxes();
        // One coordinate per axis, so the count fits whatever matrix the input describes: two axes
        // give two "_ANY_" entries, none gives an empty list.
        std::vector<AQWString> coordinates(axes.size(), AQWString("_ANY_"));
        node.GetMatrixCell(coordinates);
    });
    Attempt([&] { node.GetChildValues(); });
    // The path uses the printer-root key, which Walk registers before it reads the first node.
    Attempt([&] { node.GetRelativeChildNoThrow(AAttributePath("$printer-root$ a b"), true); });
    Attempt([&] { node.GetIntegerValForChild(AAttributePath("a"), 0); });
    Attempt([&] { node.GetPath(); });
}

// Goes through the tree with its own stack instead of recursion, so deep nesting costs heap memory
// rather than call stack in this function.
void Walk(IAttributeMgr& mgr) {
    mgr.AddPathKey(AQWString("printer-root"), AQWString("a"));
    AAttribute* root = nullptr;
    Attempt([&] { root = mgr.GetAttribute(AAttributePath("")); });
    // Covers both a lookup that threw, leaving the initial null, and one that returned null.
    if (root == nullptr) return;
    std::vector<AAttribute*> pending{root};
    size_t visited = 0;
    // The cap bounds the time spent on one input: once 4000 nodes are read, those still pending
    // are dropped.
    while (!pending.empty() && visited < kMaxNodes) {
        AAttribute* node = pending.back();
        pending.pop_back();
        ++visited;
        ReadNode(*node);
        // Lives outside the Attempt, so the insert below has a valid vector, possibly empty, even
        // when GetChildren throws.
        std::vector<AAttribute*> children;
        Attempt([&] { node->GetChildren(children); });
        pending.insert(pending.end(), children.begin(), children.end());
        Attempt([&] {
            std::map<AQWString, AAttribVal> values;
            node->GetChildrenValues(values);
        });
    }
    for (unsigned i = 0; i < mgr.GetFilesCount(); ++i) Attempt([&] { mgr.GetFileAtIndex(i); });
}

// A manager that the compared parses name as theirs; it answers nothing.
class AQuietMgr : public IAttributeMgr {
public:
    // The counts are constant because CompareReaders keeps this object on its stack; Release must
    // never delete it.
    unsigned long Retain() override { return 1; }
    unsigned long Release() override { return 1; }
    unsigned long GetRetainCount() override { return 1; }
    void Load(AQWString const&, unsigned int, AAttribLoadPolicy const&, AQWString const&) override {
    }
    // Lookups find nothing, so neither parse can draw on attributes held by a manager.
    AAttribute* GetAttribute(AAttributePath const&) const override { return nullptr; }
    void AddPathKey(AQWString const&, AQWString const&) override {}
    bool GetPathForKey(AQWString const&, AQWString&) const override { return false; }
    bool TransformPath(AQWString&) const override { return false; }
    AQWString GetFileAtIndex(unsigned int) const override { return AQWString(); }
    unsigned int GetFilesCount() const override { return 0; }
};

// Handles null before calling CFEqual, which needs two real objects: two nulls match, one null
// does not.
bool SameObjects(CFTypeRef a, CFTypeRef b) {
    return a == nullptr ? b == nullptr : b != nullptr && CFEqual(a, b);
}

// Compares two trees node by node and in child order. Equal child counts are established first,
// which is what lets the loop index both nodes with the same i.
bool SameTree(AAttribute const& a, AAttribute const& b) {
    if (a.GetTypeCode() != b.GetTypeCode() || !SameObjects(a.GetXMLString(), b.GetXMLString()) ||
        !SameObjects(a.GetXMLAttributes(), b.GetXMLAttributes()) ||
        a.IsAvailable() != b.IsAvailable() ||
        a.GetNumChildrenPrivate() != b.GetNumChildrenPrivate()) {
        return false;
    }
    ABuffer dataA;
    ABuffer dataB;
    a.GetXMLDataValue(dataA);
    b.GetXMLDataValue(dataB);
    if (dataA != dataB) return false;
    for (unsigned int i = 0; i < a.GetNumChildrenPrivate(); ++i) {
        auto const* childA = static_cast<AAttribute const*>(a.GetChildAtIndex(i));
        auto const* childB = static_cast<AAttribute const*>(b.GetChildAtIndex(i));
        // Equal child lists are not enough, since lookup by XML string has to behave alike too:
        // both maps must have an entry or both lack one, and the mapped values must be equal.
        auto const* entryA = a.FindInMap(childA->GetXMLString());
        auto const* entryB = b.FindInMap(childB->GetXMLString());
        if ((entryA == nullptr) != (entryB == nullptr)) return false;
        if (entryA != nullptr && entryA->second != entryB->second) return false;
        if (!SameTree(*childA, *childB)) return false;
    }
    return true;
}

// The result of one parse, in a form that can be compared after both parsers have finished.
struct AReading {
    int outcome = 0;  // 0: a tree; 1: AQWInternalException; 2: another exception
    std::unique_ptr<AAttribute> tree;
    std::list<AQWString> includes;
    std::string message;
};

// Turns any exception into an outcome number, so that a failing parse can be compared like a
// successful one.
template <class Parse>
void Read(AReading& reading, Parse const& parse) {
    // The last load error is shared by both parses. Clearing it first keeps a message from an
    // earlier parse out of this reading, and copying it at the end saves it before the next Read
    // clears it.
    AAttributeLoadError::Clear();
    try {
        reading.tree.reset(parse(reading.includes));
    } catch (AQWInternalException const&) {
        reading.outcome = 1;
    } catch (...) {
        // Failures of other types share one number, so two parsers that throw different types here
        // still count as agreeing on the outcome.
        reading.outcome = 2;
    }
    reading.message = AAttributeLoadError::Last().message;
}

void CompareReaders(CFDataRef data, AAttribLoadPolicy const& policy, int loadType) {
    AQuietMgr mgr;
    // Each parser gets its own arena. Both are declared before the readings, so the trees are
    // destroyed while their arenas still exist.
    ANodeArena directArena;
    ANodeArena referenceArena;
    AAttribXMLParser direct(mgr, policy, loadType);
    AAttribXMLParser reference(mgr, policy, loadType);
    direct.SetArena(&directArena);
    reference.SetArena(&referenceArena);
    AReading fromDirect;
    AReading fromReference;
    Read(fromDirect, [&](std::list<AQWString>& includes) {
        return direct.ParseData(data, nullptr, 0, includes);
    });
    Read(fromReference, [&](std::list<AQWString>& includes) {
        return reference.ParseDataWithPlatformParser(data, nullptr, 0, includes);
    });
    bool same = fromDirect.outcome == fromReference.outcome &&
                fromDirect.message == fromReference.message &&
                fromDirect.includes.size() == fromReference.includes.size();
    // Stepping both lists while testing only the end of the first relies on the size comparison
    // above: with unequal sizes, same is already false and the loop never starts.
    for (auto a = fromDirect.includes.begin(), b = fromReference.includes.begin();
         same && a != fromDirect.includes.end(); ++a, ++b) {
        same = SameObjects(a->GetCFString(), b->GetCFString());
    }
    if (same && fromDirect.tree) same = SameTree(*fromDirect.tree, *fromReference.tree);
    if (!same) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const char kInfo[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.qw.fuzz</string>"
        "<key>XMLData</key><string>XMLData</string>"
        "<key>Printers</key><string>Printers</string></dict></plist>\n";
    // The folder names match the XMLData and Printers values in the property list above; change
    // them together.
    const std::string printers = "Contents/Resources/XMLData/Printers";
    sBundle = qwfuzz::MakeScratchBundle("Fuzz.bundle", kInfo, {printers});
    sXMLFile = std::string(qwfuzz::ScratchFolder()) + "/Fuzz.bundle/" + printers + "/printer.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Must precede the loop, because the managers load from the bundle folder while CompareReaders
    // takes the bytes from memory.
    qwfuzz::WriteFile(sXMLFile, data, size);
    CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, static_cast<CFIndex>(size));
    if (bytes == nullptr) return 0;
    for (auto codeBase : {ATravineAttribLoadPolicy::kOstrel, ATravineAttribLoadPolicy::kKestova}) {
        ATravineAttribLoadPolicy policy(codeBase, false);
        for (LoadType load : {kFullLoad, kDiscoveryLoad}) {
            // CompareReaders drives the parsers directly, so the load is opened and closed around
            // it here. The manager below receives the policy after EndLoad.
            policy.BeginLoad();
            CompareReaders(bytes, policy, load == kFullLoad ? 0 : 1);
            policy.EndLoad();
            // A fresh owner for each load, so a full load's manager is not reused for discovery.
            // It stays empty if creation throws, and Walk is then skipped.
            AttributeMgrHelper::AttributeMgrOwner mgr;
            Attempt([&] {
                mgr = AttributeMgrHelper::CreateAttributeMgr(sBundle, load, policy, AQWString(""));
            });
            if (mgr.get() != nullptr) Walk(*mgr.get());
        }
        // An input of 10 bytes ends after kOstrel with two loads; one of 11 bytes goes on to
        // kKestova and makes four.
        if (size % 2 == 0) break;  // both code bases on half the inputs
    }
    CFRelease(bytes);
    return 0;
}
