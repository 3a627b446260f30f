// Attribute values from outside bytes: a property list read as a stored value form must
// convert back to an equal form, and attribute XML read into a tree must answer every node's
// value, list, pick and child values with a value or an exception of the family, never a crash.
#include <CoreFoundation/CoreFoundation.h>

#include <list>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "FuzzSupport.h"
#include "attributes/AAttribXMLParser.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributeMgrFactory.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/FromAttribute.h"
#include "foundation/AQWException.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using qwfuzz::Owned;

// Feeds the same bytes to two independent trials. StoredForm reads them as a property list, turns
// that into a value and back twice, and aborts if the kind or the form changes on the way.
// AttributeXML parses them as attribute XML and lets Visit call the readers on the resulting tree,
// discarding the answers. An AQWException is an accepted outcome in both trials, while a failed
// Check aborts and so passes through the handlers.
void StoredForm(CFDataRef bytes) {
    Owned<CFPropertyListRef> plist(
        CFPropertyListCreateFromXMLData(nullptr, bytes, kCFPropertyListImmutable, nullptr));
    // Most arbitrary bytes are no property list; such input still goes on to AttributeXML.
    if (plist == nullptr) return;
    try {
        AAttribVal value(plist.get());
        AutoResource<CFTypeRef> form = value.GetCFType();
        qwfuzz::Check(form.get() != nullptr, "a value read from an object has a form");
        AAttribVal again(form.get());
        qwfuzz::Check(again.fType == value.fType, "the form reads back with its kind");
        AutoResource<CFTypeRef> second = again.GetCFType();
        qwfuzz::Check(CFEqual(form.get(), second.get()), "the form reads back equal");
        (void)(value < again);
    } catch (AQWException const&) {
    }
}

// Wrapping a single reader per call means that an exception from one does not skip the readers
// after it. Exceptions outside the AQWException family still escape.
template <class Step>
void Quietly(Step step) {
    try {
        step();
    } catch (AQWException const&) {
    }
}

void Visit(AAttribute* node, int depth) {
    // The root has depth 0, so nodes down to depth 64 are read and the recursion ends at 65.
    if (node == nullptr || depth > 64) return;
    for (bool follow : {false, true}) {
        Quietly([&] { (void)node->GetValue(follow); });
        Quietly([&] {
            std::vector<AAttribVal> list;
            node->GetArray(list, follow, 0);
        });
        Quietly([&] { (void)node->GetPick(follow); });
    }
    Quietly([&] { (void)node->GetValue(true).GetCFType(); });
    Quietly([&] { (void)node->GetChildValues(); });
    Quietly([&] {
        std::map<AQWString, AAttribVal> values;
        node->GetChildrenValues(values);
    });
    Quietly([&] {
        // Given a starting value, so the variable is initialized even if the conversion throws
        // before writing it.
        PMResolution resolution{0, 0};
        FromAttribute(*node, resolution, 0);
    });
    Quietly([&] { (void)node->GetIntegerValForChild(AAttributePath("a b"), 0); });
    Quietly([&] { (void)node->FindAttribByValue(AAttributePath(), node->GetValue(true)); });
    for (unsigned int i = 0; i < node->GetNumChildrenPrivate(); ++i) {
        Visit(static_cast<AAttribute*>(node->GetChildAtIndex(i)), depth + 1);
    }
}

void AttributeXML(CFDataRef bytes) {
    AutoResource<IAttributeMgr*> mgr(AAttributeMgrFactory::Create());
    ATravineAttribLoadPolicy policy(ATravineAttribLoadPolicy::kKestova, false);
    AAttribXMLParser parser(*mgr.get(), policy, 0);
    std::list<AQWString> includes;
    // Declared after the manager, policy and parser, so the tree is destroyed before them.
    std::unique_ptr<AAttribute> doc;
    try {
        doc.reset(parser.ParseData(bytes, nullptr, 0, includes));
    } catch (AQWException const&) {
        return;
    }
    Visit(doc.get(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    StoredForm(bytes.get());
    AttributeXML(bytes.get());
    return 0;
}
