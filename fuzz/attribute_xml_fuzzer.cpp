// One attribute XML file as a driver bundle's only file, loaded in full and for discovery;
// then every node is read through the typed readers, links and keywords. Bad XML may only
// raise the library's exceptions.
#include "FuzzSupport.h"

#include <CoreFoundation/CoreFoundation.h>

#include <string>
#include <vector>

#include "attributes/AAttribute.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "attributes/FromAttribute.h"
#include "foundation/AQWExceptions.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using qwfuzz::Owned;

constexpr size_t kMaxNodes = 4000;

std::string sXMLFile;
CFBundleRef sBundle = nullptr;  // kept by the bundle registry for the process

template <typename Read>
void Attempt(Read&& read) {
    try {
        read();
    } catch (AQWException const&) {
    }
}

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
        Attempt([&] { int v = 0; node.GetSimpleDataVal(v, follow); });
        Attempt([&] { double v = 0; node.GetSimpleDataVal(v, follow); });
        Attempt([&] { bool v = false; node.GetSimpleDataVal(v, follow); });
        Attempt([&] { AQWString v; node.GetSimpleDataVal(v, follow); });
        Attempt([&] { ABuffer v; node.GetSimpleDataVal(v, follow); });
    }
    Attempt([&] { AQWString v; FromAttribute(node, v, 0); });
    Attempt([&] { double v = 0; FromAttribute(node, v, 0); });
    Attempt([&] { long long v = 0; FromAttribute(node, v, 0); });
    Attempt([&] { bool v = false; FromAttribute(node, v, 0); });
    Attempt([&] { PMResolution v{}; FromAttribute(node, v, 0); });
    Attempt([&] { node.GetLinkTarget(); });
    Attempt([&] { node.GetMatrixElements(); });
    Attempt([&] {
        std::vector<AQWString> axes = node.GetMatrixAxes();
        std::vector<AQWString> coordinates(axes.size(), AQWString("_ANY_"));
        node.GetMatrixCell(coordinates);
    });
    Attempt([&] { node.GetChildValues(); });
    Attempt([&] { node.GetRelativeChildNoThrow(AAttributePath("$printer-root$ a b"), true); });
    Attempt([&] { node.GetIntegerValForChild(AAttributePath("a"), 0); });
    Attempt([&] { node.GetPath(); });
}

void Walk(IAttributeMgr& mgr) {
    mgr.AddPathKey(AQWString("printer-root"), AQWString("a"));
    AAttribute* root = nullptr;
    Attempt([&] { root = mgr.GetAttribute(AAttributePath("")); });
    if (root == nullptr) return;
    std::vector<AAttribute*> pending{root};
    size_t visited = 0;
    while (!pending.empty() && visited < kMaxNodes) {
        AAttribute* node = pending.back();
        pending.pop_back();
        ++visited;
        ReadNode(*node);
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const char kInfo[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.qw.fuzz</string>"
        "<key>XMLData</key><string>XMLData</string>"
        "<key>Printers</key><string>Printers</string></dict></plist>\n";
    const std::string printers = "Contents/Resources/XMLData/Printers";
    sBundle = qwfuzz::MakeScratchBundle("Fuzz.bundle", kInfo, {printers});
    sXMLFile = std::string(qwfuzz::ScratchFolder()) + "/Fuzz.bundle/" + printers + "/printer.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qwfuzz::WriteFile(sXMLFile, data, size);
    for (auto codeBase : {ATravineAttribLoadPolicy::kOstrel, ATravineAttribLoadPolicy::kKestova}) {
        ATravineAttribLoadPolicy policy(codeBase, false);
        for (LoadType load : {kFullLoad, kDiscoveryLoad}) {
            AttributeMgrHelper::AttributeMgrOwner mgr;
            Attempt([&] {
                mgr = AttributeMgrHelper::CreateAttributeMgr(sBundle, load, policy, AQWString(""));
            });
            if (mgr.get() != nullptr) Walk(*mgr.get());
        }
        if (size % 2 == 0) break;  // both code bases on half the inputs
    }
    return 0;
}
