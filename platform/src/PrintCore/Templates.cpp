// Printing Manager templates: per key a value type, a constraint type, a default and a
// constraint (an array of allowed values or a list ticket), and their property-list form.
#include <PrintCore/PrintCore.h>

#include <map>
#include <vector>

#include "PrintCore/PrintCore-private.h"

using namespace qwplatform::detail;
using qwplatform::testing::ACall;

// Holds printing templates in memory and turns them to and from XML property lists. A handle is
// the object's own address, accepted only while it is registered as live, and a template maps a
// key's UTF-16 units to one entry. PMTemplateMakeEntry has to run for a key before a default or
// constraint can be attached, because the setters and getters look the entry up through FindEntry.
// Defaults and arrays are stored as deep copies, list tickets as shared references, and getters
// lend what the entry holds. XML goes through a dictionary form that TemplateToDictionary builds
// and TemplateFromDictionary reads back.
struct QWPMTemplate {
    struct AEntry {
        // The map is keyed by plain UTF-16 units, so the CFString is kept as well for use as the
        // dictionary key when the template is written out.
        AOwnedString key;
        PMValueType valueType = 0;
        PMConstraintType constraintType = 0;
        // Empty until PMTemplateSetCFDefaultValue succeeds; the getter then answers
        // kPMItemNotFound and the written form has no Default.
        AOwnedType defaultValue;
        Owned<CFArrayRef> arrayConstraint;  // at most one of the two constraints is set
        Owned<PMTicketRef> listTicket;
    };

    QWPMTemplate() { AddLiveObject(this, APMKind::kTemplate); }
    ~QWPMTemplate() { RemoveLiveObject(this); }
    // A generated copy constructor would not register the new address, yet the destructor would
    // still remove it, so copies are ruled out.
    QWPMTemplate(const QWPMTemplate&) = delete;
    QWPMTemplate& operator=(const QWPMTemplate&) = delete;

    // Map nodes stay in place when other keys are added or removed, which lets FindEntry hand out
    // a plain pointer to an entry.
    std::map<std::u16string, AEntry> entries;
};

namespace {

QWPMTemplate* TemplateOf(PMTemplateRef ref) noexcept {
    return IsLiveObject(ref, APMKind::kTemplate) ? ref : nullptr;
}

// The entry of a key, or a status.
OSStatus FindEntry(PMTemplateRef ref, CFStringRef key, QWPMTemplate::AEntry*& entry) noexcept {
    QWPMTemplate* tpl = TemplateOf(ref);
    std::u16string units;
    // A dead handle and an unusable key both give paramErr; kPMItemNotFound is kept for a valid
    // key that has no entry.
    if (tpl == nullptr || !KeyUnits(key, units)) return paramErr;
    const auto found = tpl->entries.find(units);
    if (found == tpl->entries.end()) return kPMItemNotFound;
    // The pointer is good until this entry is removed or the template is deleted, so callers use
    // it within one call and do not keep it.
    entry = &found->second;
    return noErr;
}

// These strings are the stored format, shared by writer and reader. Changing one makes XML that
// was written earlier unreadable or silently drops the part it names.
CFStringRef EntriesKey() noexcept { return CFSTR("Entries"); }
CFStringRef ValueTypeKey() noexcept { return CFSTR("ValueType"); }
CFStringRef ConstraintTypeKey() noexcept { return CFSTR("ConstraintType"); }
CFStringRef DefaultKey() noexcept { return CFSTR("Default"); }
CFStringRef ArrayConstraintKey() noexcept { return CFSTR("ArrayConstraint"); }
CFStringRef ListTicketKey() noexcept { return CFSTR("ListTicket"); }

bool SetNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt32 value) noexcept {
    Owned<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
    if (!number) return false;
    CFDictionarySetValue(dictionary, key, number.get());
    return true;
}

// A 32-bit integer held exactly by a number.
bool ReadInt32(CFTypeRef value, SInt32& out) noexcept {
    if (!IsKind(value, CFNumberGetTypeID())) return false;
    SInt64 wide = 0;
    // CFNumberGetValue reports false when the conversion loses something, so 1.5 is refused here
    // rather than rounded.
    if (!CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &wide)) {
        return false;
    }
    // Reading at 64 bits first exposes values that do not fit: 2147483648 is read intact, exceeds
    // INT32_MAX (2147483647) and is refused instead of wrapping to a negative number.
    if (wide < INT32_MIN || wide > INT32_MAX) return false;
    out = static_cast<SInt32>(wide);
    return true;
}

// Builds one record per entry, puts the records under Entries and returns a reference the caller
// must release. Any failure gives null for the whole template, so a partial form never gets out.
CFDictionaryRef TemplateToDictionary(const QWPMTemplate& tpl) noexcept {
    Owned<CFMutableDictionaryRef> form(NewDictionary());
    Owned<CFMutableDictionaryRef> entries(NewDictionary());
    if (!form || !entries) return nullptr;
    for (const auto& item : tpl.entries) {
        const QWPMTemplate::AEntry& entry = item.second;
        Owned<CFMutableDictionaryRef> record(NewDictionary());
        if (!record || !SetNumber(record.get(), ValueTypeKey(), entry.valueType) ||
            !SetNumber(record.get(), ConstraintTypeKey(), entry.constraintType)) {
            return nullptr;
        }
        // Absent parts are left out of the record, and the reader takes a missing key to mean that
        // the part was not set.
        if (entry.defaultValue) {
            CFDictionarySetValue(record.get(), DefaultKey(), entry.defaultValue.get());
        }
        if (entry.arrayConstraint) {
            CFDictionarySetValue(record.get(), ArrayConstraintKey(), entry.arrayConstraint.get());
        }
        if (entry.listTicket) {
            const APMTicket* list = LiveAs<APMTicket>(entry.listTicket.get());
            if (list == nullptr) return nullptr;
            // The list ticket is nested as its own dictionary form. Its depth count starts at 0,
            // as it does when the form is read back.
            Owned<CFDictionaryRef> listForm(TicketToDictionary(*list, 0));
            if (!listForm) return nullptr;
            CFDictionarySetValue(record.get(), ListTicketKey(), listForm.get());
        }
        CFDictionarySetValue(entries.get(), entry.key.get(), record.get());
    }
    CFDictionarySetValue(form.get(), EntriesKey(), entries.get());
    return form.release();
}

// A new template from its dictionary form, null when the form is malformed.
QWPMTemplate* TemplateFromDictionary(CFTypeRef form) noexcept {
    if (!IsKind(form, CFDictionaryGetTypeID())) return nullptr;
    try {
        // Until release() the unique_ptr owns the template, so an early return or an exception
        // destroys it and its destructor takes it off the live list.
        std::unique_ptr<QWPMTemplate> tpl(new QWPMTemplate);
        const CFTypeRef entries =
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(form), EntriesKey());
        // A form without Entries is accepted as an empty template, not treated as malformed.
        if (entries == nullptr) return tpl.release();
        QWPMTemplate* made = tpl.get();
        // Reads one record into a local entry and moves it into the map as the last step, so a
        // refused record adds nothing. The cast to a dictionary depends on the type ID given to
        // ForEachEntry below.
        const auto readEntry = [made](CFStringRef key, const std::u16string& units,
                                      CFTypeRef form) {
            const CFDictionaryRef record = static_cast<CFDictionaryRef>(form);
            QWPMTemplate::AEntry entry;
            if (!ReadInt32(CFDictionaryGetValue(record, ValueTypeKey()), entry.valueType) ||
                !ReadInt32(CFDictionaryGetValue(record, ConstraintTypeKey()),
                           entry.constraintType)) {
                return false;
            }
            entry.key.reset(CFStringCreateCopy(kCFAllocatorDefault, key));
            if (!entry.key) return false;
            if (const CFTypeRef value = CFDictionaryGetValue(record, DefaultKey())) {
                entry.defaultValue.reset(CopyPropertyListValue(value));
                if (!entry.defaultValue) return false;
            }
            const CFTypeRef array = CFDictionaryGetValue(record, ArrayConstraintKey());
            const CFTypeRef list = CFDictionaryGetValue(record, ListTicketKey());
            // A record with both constraints is refused, which upholds the rule that an entry has
            // at most one.
            if (array != nullptr && list != nullptr) return false;
            if (array != nullptr) {
                if (!IsKind(array, CFArrayGetTypeID())) return false;
                entry.arrayConstraint.reset(static_cast<CFArrayRef>(CopyPropertyListValue(array)));
                if (!entry.arrayConstraint) return false;
            }
            if (list != nullptr) {
                // TicketFromDictionary makes a new ticket, and the entry takes over its reference;
                // null means the nested form was malformed.
                entry.listTicket.reset(ToTicketRef(TicketFromDictionary(list, 0)));
                if (!entry.listTicket) return false;
            }
            made->entries[units] = std::move(entry);
            return true;
        };
        if (!ForEachEntry(entries, CFDictionaryGetTypeID(), readEntry)) return nullptr;
        return tpl.release();
    } catch (const std::bad_alloc&) {
        // The function is noexcept, so an allocation failure that escaped would end the process;
        // it becomes null instead.
        return nullptr;
    }
}

}  // namespace

extern "C" {

OSStatus PMTemplateCreate(PMTemplateRef* pmTemplate) noexcept {
    if (pmTemplate == nullptr) return paramErr;
    // A nonzero status ends the call before anything is allocated, and the caller's variable keeps
    // its old value.
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateCreate)) return injected;
    try {
        *pmTemplate = new QWPMTemplate;
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

OSStatus PMTemplateDelete(PMTemplateRef* pmTemplate) noexcept {
    if (pmTemplate == nullptr) return paramErr;
    QWPMTemplate* tpl = TemplateOf(*pmTemplate);
    // A null handle ends up here too, so deleting again through a variable this call has cleared
    // gives paramErr.
    if (tpl == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateDelete)) return injected;
    *pmTemplate = nullptr;
    // The destructor removes the registration as well, and the entries release their values,
    // arrays and tickets.
    delete tpl;
    return noErr;
}

OSStatus PMTemplateMakeEntry(PMTemplateRef pmTemplate, CFStringRef key, PMValueType valueType,
                             PMConstraintType constraintType) noexcept {
    QWPMTemplate* tpl = TemplateOf(pmTemplate);
    std::u16string units;
    if (tpl == nullptr || !KeyUnits(key, units)) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateMakeEntry)) return injected;
    try {
        QWPMTemplate::AEntry entry;
        entry.key.reset(CFStringCreateCopy(kCFAllocatorDefault, key));
        if (!entry.key) return paramErr;
        entry.valueType = valueType;
        entry.constraintType = constraintType;
        // Making an entry for a key that already has one replaces it whole: the earlier default
        // and constraint are gone, not carried over to the new types.
        tpl->entries[units] = std::move(entry);
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

OSStatus PMTemplateRemoveEntry(PMTemplateRef pmTemplate, CFStringRef key) noexcept {
    QWPMTemplate* tpl = TemplateOf(pmTemplate);
    std::u16string units;
    if (tpl == nullptr || !KeyUnits(key, units)) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateRemoveEntry)) {
        return injected;
    }
    // Keys are unique in the map, so erase answers 1 for a removed entry and 0 for an unknown key.
    return tpl->entries.erase(units) != 0 ? OSStatus{noErr} : OSStatus{kPMItemNotFound};
}

OSStatus PMTemplateSetCFDefaultValue(PMTemplateRef pmTemplate, CFStringRef key,
                                     CFTypeRef value) noexcept {
    QWPMTemplate::AEntry* entry = nullptr;
    // A null value gives paramErr even when the key is unknown, because this comes before the
    // lookup. With a dead handle FindEntry returns the same status.
    if (value == nullptr && TemplateOf(pmTemplate) != nullptr) return paramErr;
    const OSStatus status = FindEntry(pmTemplate, key, entry);
    if (status != noErr) return status;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateSetCFDefaultValue)) {
        return injected;
    }
    // The copy is finished before the entry changes, so a value that cannot be copied as a
    // property list leaves the old default in place.
    AOwnedType copy(CopyPropertyListValue(value));
    if (!copy) return paramErr;
    entry->defaultValue = std::move(copy);
    return noErr;
}

OSStatus PMTemplateGetCFDefaultValue(PMTemplateRef pmTemplate, CFStringRef key,
                                     CFTypeRef* value) noexcept {
    QWPMTemplate::AEntry* entry = nullptr;
    if (value == nullptr) return paramErr;
    const OSStatus status = FindEntry(pmTemplate, key, entry);
    if (status != noErr) return status;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateGetCFDefaultValue)) {
        return injected;
    }
    // An entry without a default gives the same status as a missing entry. On success the value is
    // lent: a caller who needs it after the default is replaced or the entry removed must retain
    // it.
    if (!entry->defaultValue) return kPMItemNotFound;
    *value = entry->defaultValue.get();
    return noErr;
}

OSStatus PMTemplateSetCFArrayConstraintValue(PMTemplateRef pmTemplate, CFStringRef key,
                                             CFArrayRef values) noexcept {
    QWPMTemplate::AEntry* entry = nullptr;
    const OSStatus status = FindEntry(pmTemplate, key, entry);
    if (status != noErr) return status;
    if (!IsKind(values, CFArrayGetTypeID())) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateSetConstraint)) {
        return injected;
    }
    Owned<CFArrayRef> copy(static_cast<CFArrayRef>(CopyPropertyListValue(values)));
    if (!copy) return paramErr;
    entry->arrayConstraint = std::move(copy);
    // Setting one kind of constraint clears the other. This happens only after the copy has
    // succeeded, so a failed call leaves the previous constraint, of either kind, as it was.
    entry->listTicket.reset();
    return noErr;
}

OSStatus PMTemplateGetCFArrayConstraintValue(PMTemplateRef pmTemplate, CFStringRef key,
                                             CFArrayRef* values) noexcept {
    QWPMTemplate::AEntry* entry = nullptr;
    if (values == nullptr) return paramErr;
    const OSStatus status = FindEntry(pmTemplate, key, entry);
    if (status != noErr) return status;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateGetConstraint)) {
        return injected;
    }
    // Also the answer when the entry is constrained by a list ticket instead of an array.
    if (!entry->arrayConstraint) return kPMItemNotFound;
    *values = entry->arrayConstraint.get();
    return noErr;
}

OSStatus PMTemplateSetPMTicketListConstraint(PMTemplateRef pmTemplate, CFStringRef key,
                                             PMTicketRef listTicket) noexcept {
    QWPMTemplate::AEntry* entry = nullptr;
    const APMTicket* list = LiveAs<APMTicket>(listTicket);
    if (list == nullptr) return paramErr;
    const OSStatus status = FindEntry(pmTemplate, key, entry);
    if (status != noErr) return status;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateSetConstraint)) {
        return injected;
    }
    // The ticket is shared, not copied, so later changes to it show in the template. Retaining
    // before reset matters when the entry already holds this ticket: with a count of 1, Retain
    // makes 2 and dropping the old reference returns it to 1 instead of destroying the ticket.
    list->Retain();
    entry->listTicket.reset(listTicket);
    entry->arrayConstraint.reset();
    return noErr;
}

OSStatus PMTemplateGetListTicketConstraintValue(PMTemplateRef pmTemplate, CFStringRef key,
                                                PMTicketRef* listTicket) noexcept {
    QWPMTemplate::AEntry* entry = nullptr;
    if (listTicket == nullptr) return paramErr;
    const OSStatus status = FindEntry(pmTemplate, key, entry);
    if (status != noErr) return status;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateGetConstraint)) {
        return injected;
    }
    // Also the answer when the constraint is an array. A ticket that is found is lent without an
    // extra reference.
    if (!entry->listTicket) return kPMItemNotFound;
    *listTicket = entry->listTicket.get();
    return noErr;
}

OSStatus PMTemplateCreateXML(PMTemplateRef pmTemplate, CFDataRef* xml) noexcept {
    const QWPMTemplate* tpl = TemplateOf(pmTemplate);
    if (tpl == nullptr || xml == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateCreateXML)) return injected;
    Owned<CFDictionaryRef> form(TemplateToDictionary(*tpl));
    if (!form) return paramErr;
    // The data comes from a Create function, so the caller must release it; the dictionary form is
    // freed on return.
    CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, form.get());
    if (data == nullptr) return paramErr;
    *xml = data;
    return noErr;
}

OSStatus PMTemplateLoadFromXML(CFDataRef xml, PMTemplateRef* pmTemplate) noexcept {
    if (!IsKind(xml, CFDataGetTypeID()) || pmTemplate == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTemplateLoadFromXML)) {
        return injected;
    }
    Owned<CFTypeRef> form(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xml,
                                                          kCFPropertyListImmutable, nullptr));
    // Data that does not parse and a property list of the wrong shape both end in paramErr, with
    // the caller's variable untouched. The template copies what it keeps, so the parsed form can
    // be released.
    QWPMTemplate* made = form ? TemplateFromDictionary(form.get()) : nullptr;
    if (made == nullptr) return paramErr;
    *pmTemplate = made;
    return noErr;
}

}  // extern "C"
