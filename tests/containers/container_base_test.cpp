// The registry-driven base: dispatch by code name with the "*" fallback, registration rules,
// code-name mappings and the answers without a handler.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ContainersTestSupport.h"
#include "containers/ASettingsContainerBase.h"
#include "containers/ASharedObject.h"
#include "foundation/AQWExceptions.h"

using namespace containertest;

namespace {

// A container of the test's own over a map of storage keys to values; every standard handler
// call is logged as "<op>:<key>".
class AMapStore : public ASettingsContainerBase {
public:
    // The standard handlers are registered once the base is built, and the destructor takes them
    // out again while this object's members still exist.
    AMapStore() { RegisterAll(); }
    // The copy takes over the entries but registers handlers of its own, since handlers bound to
    // other would act on that object. The log is not copied and starts empty.
    AMapStore(AMapStore const& other) : ASettingsContainerBase(other), fEntries(other.fEntries) {
        RegisterAll();
    }
    ~AMapStore() override { UnregisterAll(); }

    using ASettingsContainerBase::NoOpWriter;
    using ASettingsContainerBase::Register;
    using ASettingsContainerBase::RegisterCodeNameMapping;
    using ASettingsContainerBase::RegisterProber;
    using ASettingsContainerBase::RegisterReader;
    using ASettingsContainerBase::RegisterWriter;
    using ASettingsContainerBase::Unregister;
    using ASettingsContainerBase::UnregisterWriter;

    // The key is the storage key, which a code-name mapping can make different from the setting's
    // code name. A key that is not found leaves value untouched.
    bool StandardReader(ASetting const&, AQWString const& key,
                        ASettingValueResource& value) const override {
        // The call is logged before the lookup, so a read that finds nothing still shows that the
        // standard handler was reached.
        log.push_back("read:" + std::string(key.GetCString()));
        auto found = fEntries.find(key.GetCString());
        if (found == fEntries.end()) return false;
        value = found->second;
        return true;
    }
    // A later write under the same key replaces the earlier value, and the answer is true in
    // either case.
    bool StandardWriter(ASetting const&, AQWString const& key,
                        ASettingValueResource const& value) override {
        log.push_back("write:" + std::string(key.GetCString()));
        fEntries[key.GetCString()] = value;
        return true;
    }
    bool StandardProber(ASetting const&, AQWString const& key) const override {
        log.push_back("probe:" + std::string(key.GetCString()));
        return fEntries.count(key.GetCString()) != 0;
    }
    IKeyValueAccessor* QueryKeyValueAccessor() const override { return nullptr; }

    // The keys are compared as std::string, so they differ by letter case.
    std::map<std::string, ASettingValueResource> fEntries;
    // Mutable because the reader and the prober are const and still have to log their calls.
    mutable std::vector<std::string> log;
};

bool Answer(bool b) {
    return b;
}

}  // namespace

TEST(ContainerBase, DispatchTable) {
    const ASettingValueResource v = Named<ASettingValue>("v");
    // A second value, distinct from v, shows whether a read has overwritten what the caller
    // already held.
    const ASettingValueResource before = Named<ASettingValue>("before");
    auto paper = LoneSetting("QWPaperType", "ASettingValue");
    auto Paper = LoneSetting("qwpapertype", "ASettingValue");  // differs in letter case only
    auto quality = LoneSetting("QWPrintQuality", "ASettingValue");

    // arrange prepares the store and act uses it. The log holds only the standard handler calls
    // that act causes, so an empty one means that none was reached.
    struct Case {
        std::string name;
        std::function<void(ASharedObjectPtr<AMapStore>&)> arrange;
        std::function<void(AMapStore&)> act;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"wildcard serves every setting under its code name",
         [](ASharedObjectPtr<AMapStore>&) {},
         [&](AMapStore& s) {
             EXPECT_TRUE(s.WriteSettingValue(*quality, v));
             ASettingValueResource back;
             EXPECT_TRUE(s.ReadSettingValue(*quality, back));
             EXPECT_EQ("v", Code(back));
             EXPECT_TRUE(s.IsSettingPresent(*quality));
         },
         {"write:QWPrintQuality", "read:QWPrintQuality", "probe:QWPrintQuality"}},
        {"a code-name handler wins over the wildcard for that name only",
         [&](ASharedObjectPtr<AMapStore>& s) {
             // This reader does not log. Reading paper therefore leaves no entry, and the expected
             // log holds only the two reads that fall back to the wildcard.
             EXPECT_TRUE(s->RegisterReader(AQWString("QWPaperType"),
                                           [&](ASetting const&, ASettingValueResource& out) {
                                               out = v;
                                               return Answer(true);
                                           }));
         },
         [&](AMapStore& s) {
             ASettingValueResource back;
             EXPECT_TRUE(s.ReadSettingValue(*paper, back));
             EXPECT_EQ("v", Code(back));
             // The names are matched by exact case, so this setting goes to the wildcard, which
             // looks under "qwpapertype" and finds nothing.
             EXPECT_FALSE(s.ReadSettingValue(*Paper, back));  // another name
             EXPECT_FALSE(s.ReadSettingValue(*quality, back));
         },
         {"read:qwpapertype", "read:QWPrintQuality"}},
        {"no handler: read false with the value untouched, write true, probe false",
         [](ASharedObjectPtr<AMapStore>& s) { s->UnregisterAll(); },
         [&](AMapStore& s) {
             ASettingValueResource held = before;
             EXPECT_FALSE(s.ReadSettingValue(*quality, held));
             EXPECT_EQ("before", Code(held));
             // A write without a handler answers true although nothing is stored, as the empty map
             // below shows. A true answer alone is thus no proof that a value was kept.
             EXPECT_TRUE(s.WriteSettingValue(*quality, v));
             EXPECT_FALSE(s.IsSettingPresent(*quality));
             EXPECT_TRUE(s.fEntries.empty());
         },
         {}},
        {"a taken name answers false and keeps the first",
         [&](ASharedObjectPtr<AMapStore>& s) {
             // The two writers give opposite answers, so the false result in act identifies the
             // first one as the one still registered.
             EXPECT_TRUE(s->RegisterWriter(
                 AQWString("QWPaperType"),
                 [](ASetting const&, ASettingValueResource const&) { return Answer(false); }));
             EXPECT_FALSE(s->RegisterWriter(
                 AQWString("QWPaperType"),
                 [](ASetting const&, ASettingValueResource const&) { return Answer(true); }));
             // The "*" name is already taken by the constructor's RegisterAll, so this reader is
             // refused like any other second one.
             EXPECT_FALSE(s->RegisterReader(
                 AQWString("*"),
                 [](ASetting const&, ASettingValueResource&) { return Answer(false); }));
         },
         [&](AMapStore& s) {
             EXPECT_FALSE(s.WriteSettingValue(*paper, v));
             ASettingValueResource back;
             // The entry is put straight into the map to keep a write out of the log. The refused
             // reader would have answered false.
             s.fEntries["QWPrintQuality"] = v;
             EXPECT_TRUE(s.ReadSettingValue(*quality, back));  // the first "*" reader stays
         },
         {"read:QWPrintQuality"}},
        {"Register over a name with a reader adds the others and answers false; Unregister of "
         "a name with only a writer removes it and answers false",
         [&](ASharedObjectPtr<AMapStore>& s) {
             const AQWString name("QWPaperType");
             EXPECT_TRUE(s->RegisterReader(
                 name, [](ASetting const&, ASettingValueResource&) { return Answer(false); }));
             // The three handlers are taken one by one: the reader is refused because the name has
             // one, while the writer and the prober go in. One refusal is enough to make the whole
             // answer false.
             EXPECT_FALSE(s->Register(
                 name, [](ASetting const&, ASettingValueResource&) { return Answer(true); },
                 [](ASetting const&, ASettingValueResource const&) { return Answer(false); },
                 [](ASetting const&) { return Answer(true); }));
             // The wildcard writer has to go, or the write to "Lone" in act would fall back to it
             // and be logged instead of meeting no writer.
             EXPECT_TRUE(s->UnregisterWriter(AQWString("*")));
             const AQWString lone("Lone");
             EXPECT_TRUE(s->RegisterWriter(lone, [](ASetting const&, ASettingValueResource const&) {
                 return Answer(false);
             }));
             // The first call removes the writer but answers false, because the name has no reader
             // or prober to remove. The second finds nothing and answers false as well.
             EXPECT_FALSE(s->Unregister(lone));
             EXPECT_FALSE(s->Unregister(lone));
         },
         [&](AMapStore& s) {
             ASettingValueResource back;
             EXPECT_FALSE(s.ReadSettingValue(*paper, back));  // the first reader kept
             EXPECT_FALSE(s.WriteSettingValue(*paper, v));    // the writer added
             EXPECT_TRUE(s.IsSettingPresent(*paper));         // the prober added
             auto lone = LoneSetting("Lone", "ASettingValue");
             // The removed writer would have answered false, so true here shows that it is gone
             // and that the write found no handler.
             EXPECT_TRUE(s.WriteSettingValue(*lone, v));  // no writer left at all
         },
         {}},
        {"a code-name mapping moves one setting's key only",
         [&](ASharedObjectPtr<AMapStore>& s) {
             EXPECT_TRUE(s->RegisterCodeNameMapping(AQWString("QWPaperType"), AQWString("media")));
             // A second mapping for the same code name is refused and the first stays, so the
             // entries below go to "media" and not to "x".
             EXPECT_FALSE(s->RegisterCodeNameMapping(AQWString("QWPaperType"), AQWString("x")));
         },
         [&](AMapStore& s) {
             EXPECT_TRUE(s.WriteSettingValue(*paper, v));
             EXPECT_TRUE(s.IsSettingPresent(*paper));
             EXPECT_TRUE(s.WriteSettingValue(*quality, v));
             ASettingValueResource back;
             EXPECT_TRUE(s.ReadSettingValue(*paper, back));
             EXPECT_EQ(1u, s.fEntries.count("media"));
             EXPECT_EQ(0u, s.fEntries.count("QWPaperType"));
         },
         {"write:media", "probe:media", "write:QWPrintQuality", "read:media"}},
        {"UnregisterAll removes the wildcard only",
         [&](ASharedObjectPtr<AMapStore>& s) {
             // The mapping is made before UnregisterAll and outlives it. Paper's write still
             // reaches the standard writer under "media", while quality, served only by the
             // wildcard, is accepted without being stored or logged.
             s->RegisterCodeNameMapping(AQWString("QWPaperType"), AQWString("media"));
             s->UnregisterAll();
         },
         [&](AMapStore& s) {
             EXPECT_TRUE(s.WriteSettingValue(*paper, v));
             EXPECT_TRUE(s.WriteSettingValue(*quality, v));
             EXPECT_FALSE(s.IsSettingPresent(*quality));
         },
         {"write:media"}},
        {"a read-only setting through NoOpWriter",
         [&](ASharedObjectPtr<AMapStore>& s) {
             // The handler is kept inside the store, so it captures a plain pointer. A counted
             // handle would make the store hold a reference to itself, and it would not be
             // destroyed.
             AMapStore* store = s.get();
             s->RegisterWriter(
                 AQWString("QWPaperType"),
                 [store](ASetting const& setting, ASettingValueResource const& value) {
                     // NoOpWriter answers false and stores nothing, so the caller can tell this
                     // from the true of a write without any handler.
                     return store->NoOpWriter(setting, setting.GetCodeName(), value);
                 });
         },
         [&](AMapStore& s) {
             EXPECT_FALSE(s.WriteSettingValue(*paper, v));
             EXPECT_TRUE(s.fEntries.empty());
         },
         {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps handlers, mappings and entries from one case out of the
        // next.
        ASharedObjectPtr<AMapStore> store = Adopt(CreateSharedObject<AMapStore>());
        ASSERT_TRUE(store);
        c.arrange(store);
        // Whatever arrange logged is dropped, so that the comparison covers act alone.
        store->log.clear();
        c.act(*store);
        EXPECT_EQ(c.log, store->log);
    }
}

TEST(ContainerBase, HandlerExceptionsPass) {
    ASharedObjectPtr<AMapStore> store = Adopt(CreateSharedObject<AMapStore>());
    auto paper = LoneSetting("QWPaperType", "ASettingValue");
    // The return type is written out because the body only throws. It would otherwise be deduced
    // as void, which does not fit a reader that answers bool.
    store->RegisterReader(
        AQWString("QWPaperType"),
        [](ASetting const&, ASettingValueResource&) -> bool { throw AQWNotFoundException(); });
    ASettingValueResource value;
    EXPECT_THROW(store->ReadSettingValue(*paper, value), AQWNotFoundException);
}

TEST(ContainerBase, ACloneRegistersItsOwnHandlers) {
    auto* source = CreateSharedObject<AMapStore>();
    ASSERT_NE(nullptr, source);
    auto quality = LoneSetting("QWPrintQuality", "ASettingValue");
    // The value is stored before the clone is made, so the clone's read below depends on the
    // entries having been copied.
    source->WriteSettingValue(*quality, Named<ASettingValue>("v"));
    // Clone is called through ASharedObject<AMapStore>, so the pointer is cast to that type first.
    auto* clone = static_cast<ASharedObject<AMapStore>*>(source)->Clone();
    ASSERT_NE(nullptr, clone);
    // The count reaching 0 shows that the clone holds no reference to its source, which is
    // destroyed here before the clone is used.
    EXPECT_EQ(0, source->Release());
    // Handlers bound to the source would reach freed memory here (the sanitizer build).
    ASettingValueResource back;
    EXPECT_TRUE(clone->ReadSettingValue(*quality, back));
    EXPECT_EQ("v", Code(back));
    EXPECT_TRUE(clone->WriteSettingValue(*quality, Named<ASettingValue>("w")));
    // Looking into the clone's own map shows that its writer is bound to the clone. A true answer
    // from the write would not be enough to tell.
    EXPECT_EQ("w", Code(clone->fEntries["QWPrintQuality"]));
    EXPECT_EQ(0, clone->Release());
}
