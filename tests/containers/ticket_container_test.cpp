// The ticket container over stand-in tickets: items under the prefix and the code name, the
// adapter's translated keys, removal, failures, the accessor, clones, and the custom media a
// read of the paper type teaches the job.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContainersTestSupport.h"
#include "containers/ATicketSettingsContainer.h"
#include "engine/JobSetting.h"
#include "foundation/AQWExceptions.h"
#include "platform/PrintCoreTestSupport.h"
#include "values/SettingValueConversions.h"

using namespace containertest;
namespace pc = qwplatform::testing;

namespace {

// Drives ATicketSettingsContainer against print-settings tickets and checks the outcome both
// through the container and directly on the ticket, by PMTicket calls and retain counts. A test
// makes a ticket, wraps it in an AOstrelTicket handle and creates the container from that handle;
// writes, reads and presence checks then meet in the one ticket. The custom media tests use two
// jobs with equal settings: one writes the item and goes away, the other reads it, so the ticket
// alone carries the media across. A text picture of the reading job, taken before and after a
// read, shows whether the read changed its settings.
const AQWString kClient("com.qw.test.client");

CFStringRef ItemKeyOf(char const* codeName) {
    // Static, so that the string behind the returned reference outlives the call and callers have
    // nothing to release. A repeated name is appended again, not looked up; callers use a key
    // before asking for the next one.
    static std::vector<AQWString> keys;
    keys.push_back(AQWString(kPrintSettingsItemKeyPrefix) + AQWString(codeName).GetCFString());
    return keys.back().GetCFString();
}

// Members initialise in declaration order, which the chain needs: the handle takes the ticket and
// the container takes the handle. The handle adds no reference of its own, so a new fixture leaves
// the ticket at a retain count of 2, the owner's and the container's.
struct ATicketFixture {
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    AOstrelTicket handle{ticket.get(), false, &kClient};
    ASharedObjectPtr<ISettingsContainer> container =
        Adopt(ATicketSettingsContainer::Create(handle));
};

// The first value becomes the default of the pick. The list must not be empty, because front() of
// an empty vector is undefined.
ValuePick<ASettingValueResource> Pick(std::vector<ASettingValueResource> const& values) {
    return ValuePick<ASettingValueResource>(values, values.front());
}

// "a,b": the code names of a pick's values.
std::string Names(ASetting const& setting, ValuePick<unsigned int> const& refs) {
    std::string names;
    // References mean something only to the setting that made them, so it turns them into values
    // first; the order of the pick is kept in the text.
    const ValuePick<ASettingValueResource> pick = setting.ResolveValueReferencePick(refs);
    for (ASettingValueResource const& value : pick.values()) {
        names += (names.empty() ? "" : ",") + Code(value);
    }
    return names;
}

// The id, the dummy and the original are packed into one code name, and InitializeFromUniqueName
// replaces the name given first. A reader can therefore recover both media names from the value,
// as the teaching test checks.
ASettingValueResource CustomMedia(char const* id, char const* dummy, char const* original) {
    ASettingValueResource value = Named<APaperType>("", 9);
    value_cast<APaperType>(value)->InitializeFromUniqueName(
        APaperType::CreateCustomCodeName(AQWString(id), AQWString(dummy), AQWString(original)));
    value_cast<APaperType>(value)->SetUserName(AQWString("My paper"));
    return value;
}

// A paper type depending on the paper source (the roll takes the dummy media only), the
// profile and the borderless settings depending on the paper type.
struct ACustomMediaJob {
    std::unique_ptr<AJobSettings> job{new AJobSettings(false)};
    // Borrowed pointers: the job owns the settings, so these are valid only as long as it lives.
    ASetting *source, *paper, *profile, *borderless;
    ASettingValueResource tray = Named<ASettingValue>("tray"), roll = Named<ASettingValue>("roll");
    ASettingValueResource plain = Named<APaperType>("plain", 1),
                          dummy = Named<APaperType>("dummy-1", 2),
                          glossy = Named<APaperType>("glossy", 3);
    ASettingValueResource profA = Named<ASettingValue>("profA"),
                          profB = Named<ASettingValue>("profB"),
                          profD = Named<ASettingValue>("profD");
    ASettingValueResource yes{ABooleanValue::CreateFromParameters(true)},
        no{ABooleanValue::CreateFromParameters(false)};

    ACustomMediaJob() {
        source = Add("QWPaperSource", "ASettingValue");
        source->SetDefaultValidValues(Pick({tray, roll}));
        paper = Add("QWPaperType", "APaperType");
        job->AddDependency(source, paper);
        paper->SetDefaultValidValues(Pick({plain, dummy, glossy}));
        // Only the roll gets a condition. With the tray there is no entry of its own, with the
        // roll the choice narrows to the dummy.
        paper->SetValidValues({{source, source->MakeValueReferenceNoAdd(roll)}}, Pick({dummy}));
        profile = Add("QWColorSyncProfile", "ASettingValue");
        job->AddDependency(paper, profile);
        profile->SetDefaultValidValues(Pick({profA, profB}));
        // The dummy leads to profD and glossy to profB, so the profile a learnt paper ends up with
        // tells which of the two its conditions were taken from.
        profile->SetValidValues(On(dummy), Pick({profD}));
        profile->SetValidValues(On(glossy), Pick({profB}));
        borderless = Add("QWPaperTypeSupportsBorderless", "ABooleanValue");
        job->AddDependency(paper, borderless);
        borderless->SetDefaultValidValues(Pick({no}));
        // The dummy has no entry here. A learnt paper that offers both values can only have got
        // them from glossy, since the unconditional pick holds just the false value.
        borderless->SetValidValues(On(glossy), Pick({yes, no}));
    }
    ASetting* Add(char const* code, char const* typeTag) {
        auto setting = LoneSetting(code, typeTag);
        // Taken before release(), after which the smart pointer no longer holds the setting;
        // ownership then passes to the job.
        ASetting* raw = setting.get();
        job->AddSetting(setting.release());
        return raw;
    }
    // A condition of a single pair. It uses the paper member, so the constructor must have set
    // that before calling this.
    ValueRefSet On(ASettingValueResource const& paperType) const {
        return {{paper, paper->MakeValueReferenceNoAdd(paperType)}};
    }
    // What the job knows of its paper types, to show that nothing changed.
    std::string Picture() const {
        // Five parts joined by bars: the unconditional papers, the papers for the roll, the number
        // of all paper values, and the numbers of conditional entries of the profile and the
        // borderless setting. A new job starts with "plain,dummy-1,glossy|dummy-1|" and ends with
        // "|2|1". The counts reveal an added value or entry that the two name lists would not
        // show.
        return Names(*paper, paper->GetDefaultValidValues()) + "|" +
               Names(*paper, paper->GetValidValueRefs(
                                 {{source, source->MakeValueReferenceNoAdd(roll)}}, false)) +
               "|" + std::to_string(paper->GetAllValidValues(false).size()) + "|" +
               std::to_string(profile->GetConditionalValidValues().size()) + "|" +
               std::to_string(borderless->GetConditionalValidValues().size());
    }
};

// The custom media's item, written by a ticket container from another job's setting.
void WriteFromAnotherJob(PMTicketRef ticket, ASettingValueResource const& custom) {
    ACustomMediaJob other;
    AOstrelTicket handle(ticket, false, nullptr);
    auto container = Adopt(ATicketSettingsContainer::Create(handle));
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on. The value need not be among the job's papers for the write to succeed.
    ASSERT_TRUE(container->WriteSettingValue(*other.paper, custom));
}

}  // namespace

TEST(TicketContainer, ASettingIsAnItemUnderThePrefixAndItsCodeName) {
    ATicketFixture f;
    ASSERT_TRUE(f.container);
    AEveryClassJob job;
    for (size_t i = 0; i < job.settings.size(); ++i) {
        ASetting const& setting = *job.settings[i];
        SCOPED_TRACE(setting.GetCodeName().GetCString());
        CFStringRef key = ItemKeyOf(setting.GetCodeName().GetCString());
        // All settings share one ticket, so this also fails if an earlier setting was stored under
        // the same key.
        EXPECT_FALSE(f.container->IsSettingPresent(setting));
        ASSERT_TRUE(f.container->WriteSettingValue(setting, job.firsts[i]));
        CFTypeRef item = nullptr;
        ASSERT_EQ(noErr, PMTicketGetItem(f.ticket.get(), 0, 0, key, &item));
        // The raw item is converted by the setting's type tag without going through the container,
        // so a fault shared by its write and read could not hide here.
        EXPECT_TRUE(FromSimpleCFType(item, setting.GetTypeTag()) == job.firsts[i]);
        EXPECT_EQ("com.qw.test.client", pc::ItemWriter(f.ticket.get(), key));
        EXPECT_FALSE(pc::IsItemLocked(f.ticket.get(), key));
        EXPECT_TRUE(f.container->IsSettingPresent(setting));
        ASettingValueResource back;
        EXPECT_TRUE(f.container->ReadSettingValue(setting, back));
        EXPECT_TRUE(back == job.firsts[i]) << Code(back);
    }
}

TEST(TicketContainer, TheTumbleModeLandsUnderTheTranslatedKey) {
    ATicketFixture f;
    auto tumble = LoneSetting("QWTumbleMode", "AIntegerValue");
    ASSERT_TRUE(f.container->WriteSettingValue(
        *tumble, ASettingValueResource(AIntegerValue::CreateFromParameters(3))));
    // Starts at 0 so that a lookup which leaves it untouched cannot pass for the 3 expected below.
    SInt32 number = 0;
    EXPECT_EQ(noErr,
              PMTicketGetSInt32(f.ticket.get(), 0, 0,
                                CFSTR("com.apple.print.PrintSettings.PMDuplexing"), &number));
    EXPECT_EQ(3, number);
    EXPECT_FALSE(PMTicketContainsItem(f.ticket.get(), 0, 0, ItemKeyOf("QWTumbleMode")));
    EXPECT_TRUE(f.container->IsSettingPresent(*tumble));
    ASettingValueResource back;
    EXPECT_TRUE(f.container->ReadSettingValue(*tumble, back));
    // Presence and reading use the translated key as well. The value written as the integer 3
    // comes back under the code "duplex-tumble", not as a plain number.
    EXPECT_EQ("duplex-tumble", Code(back));
}

TEST(TicketContainer, EmptyValuesDeleteAndAbsentItemsEmptyTheValue) {
    ATicketFixture f;
    auto quality = LoneSetting("QWPrintQuality", "AOrdinalValue");
    const ASettingValueResource best = Named<AOrdinalValue>("best", 3);
    // Filled beforehand, so that finding it empty afterwards proves the read cleared it.
    ASettingValueResource value = best;
    EXPECT_FALSE(f.container->ReadSettingValue(*quality, value));
    EXPECT_TRUE(value.empty());

    ASSERT_TRUE(f.container->WriteSettingValue(*quality, best));
    // Writing an empty value is a successful deletion, hence true, and the item is gone from the
    // ticket itself.
    EXPECT_TRUE(f.container->WriteSettingValue(*quality, ASettingValueResource()));
    EXPECT_FALSE(PMTicketContainsItem(f.ticket.get(), 0, 0, ItemKeyOf("QWPrintQuality")));
    EXPECT_FALSE(f.container->IsSettingPresent(*quality));
    value = best;
    EXPECT_FALSE(f.container->ReadSettingValue(*quality, value));
    EXPECT_TRUE(value.empty());

    // Printing Manager failures: a write answers false, a read empties the value.
    pc::InjectFailure(pc::ACall::kTicketSetItem, -1);
    EXPECT_FALSE(f.container->WriteSettingValue(*quality, best));
    // The injected failure is used up by one call, so the same write now succeeds. It also puts
    // back an item for the deletion below.
    ASSERT_TRUE(f.container->WriteSettingValue(*quality, best));
    pc::InjectFailure(pc::ACall::kTicketDeleteItem, -1);
    EXPECT_FALSE(f.container->WriteSettingValue(*quality, ASettingValueResource()));
    pc::InjectFailure(pc::ACall::kTicketGetItem, -1);
    value = best;
    EXPECT_FALSE(f.container->ReadSettingValue(*quality, value));
    EXPECT_TRUE(value.empty());
}

TEST(TicketContainer, AProbeFailureIsRaised) {
    ATicketFixture f;
    auto quality = LoneSetting("QWPrintQuality", "AOrdinalValue");
    auto* ticketContainer = dynamic_cast<ATicketSettingsContainer*>(f.container.get());
    ASSERT_NE(nullptr, ticketContainer);
    ticketContainer->GetTicket().Destroy();  // gives the container's reference back
    // The count drops from 2 to 1: only the fixture's own reference is left, and the container has
    // no ticket to work on.
    EXPECT_EQ(1, pc::RetainCount(f.ticket.get()));
    // Without a ticket the presence check throws, while reading and writing answer false and the
    // accessor query gives null. Callers must be ready for both manners of failing.
    EXPECT_THROW(f.container->IsSettingPresent(*quality), AQWNotReadyException);
    ASettingValueResource value = Named<AOrdinalValue>("best", 3);
    EXPECT_FALSE(f.container->ReadSettingValue(*quality, value));
    EXPECT_FALSE(f.container->WriteSettingValue(*quality, Named<AOrdinalValue>("best", 3)));
    EXPECT_EQ(nullptr, f.container->QueryKeyValueAccessor());
}

TEST(TicketContainer, CreateTheAccessorAndClones) {
    // The cast gives the null pointer a definite type. This handle is given no ticket, and Create
    // answers null for it instead of a container that cannot work.
    AOstrelTicket empty(static_cast<AQWString const*>(nullptr));
    EXPECT_EQ(nullptr, ATicketSettingsContainer::Create(empty));

    ATicketFixture f;
    EXPECT_EQ(2, pc::RetainCount(f.ticket.get()));
    auto first = Adopt(f.container->QueryKeyValueAccessor());
    auto second = Adopt(f.container->QueryKeyValueAccessor());
    ASSERT_TRUE(first);
    // Both queries give the same accessor, each with a reference the caller must release, which
    // Adopt does. The second query adds no reference to the ticket, so the count below is 3 and
    // not 4.
    EXPECT_EQ(first.get(), second.get());
    // Raw item keys, no prefix.
    ASSERT_TRUE(first->SetValue(CFSTR("raw"), kCFBooleanTrue, false));
    EXPECT_TRUE(PMTicketContainsItem(f.ticket.get(), 0, 0, CFSTR("raw")));

    // The caller's, the fixture's container's and its accessor's references.
    EXPECT_EQ(3, pc::RetainCount(f.ticket.get()));
    // A clone owns a reference of its own; either may go first.
    auto quality = LoneSetting("QWPrintQuality", "AOrdinalValue");
    for (bool sourceFirst : {true, false}) {
        ISettingsContainer* source = ATicketSettingsContainer::Create(f.handle);
        // Clone is reached through the shared object base, hence the cast from the interface
        // pointer.
        ISettingsContainer* clone =
            dynamic_cast<ASharedObject<ACRTicketSettingsContainer>*>(source)->Clone();
        ASSERT_NE(nullptr, clone);
        // The three references from above, plus one for the source and one for its clone.
        EXPECT_EQ(5, pc::RetainCount(f.ticket.get()));
        (sourceFirst ? source : clone)->Release();
        ISettingsContainer* kept = sourceFirst ? clone : source;
        // The survivor must still write and read after the other has gone, whichever of the two
        // was released first.
        ASSERT_TRUE(kept->WriteSettingValue(*quality, Named<AOrdinalValue>("draft", 1)));
        ASettingValueResource back;
        EXPECT_TRUE(kept->ReadSettingValue(*quality, back));
        EXPECT_EQ("draft", Code(back));
        // Release returns the references left on the container. At 0 it is destroyed and gives its
        // ticket reference back, so the count returns to 3 before the next round.
        EXPECT_EQ(0, kept->Release());
        EXPECT_EQ(3, pc::RetainCount(f.ticket.get()));
    }
}

TEST(TicketContainer, ReadingACustomMediaTeachesTheJob) {
    ACustomMediaJob m;
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    // Both media names are known to the reading job, which the read depends on; the next test
    // covers the cases where one is missing.
    const ASettingValueResource custom = CustomMedia("ID7", "dummy-1", "glossy");
    const std::string customName = Code(custom);
    WriteFromAnotherJob(ticket.get(), custom);

    AOstrelTicket handle(ticket.get(), false, nullptr);
    auto container = Adopt(ATicketSettingsContainer::Create(handle));
    ASettingValueResource value;
    ASSERT_TRUE(container->ReadSettingValue(*m.paper, value));
    EXPECT_EQ(customName, Code(value));
    APaperType* read = value_cast<APaperType>(value);
    EXPECT_TRUE(read->IsCustomMedia());
    EXPECT_EQ("dummy-1", std::string(read->GetDummyMediaName().GetCString()));
    EXPECT_EQ("glossy", std::string(read->GetOriginalMediaName().GetCString()));

    // A value of the paper type, valid wherever the dummy is.
    ASettingValueResource learnt =
        m.paper->FindValueMatchingCodeName(AQWString(customName.c_str()));
    ASSERT_FALSE(learnt.empty());
    // The learnt paper is appended after the existing values, so their order stays as it was.
    EXPECT_EQ("plain,dummy-1,glossy," + customName,
              Names(*m.paper, m.paper->GetDefaultValidValues()));
    EXPECT_EQ("dummy-1," + customName,
              Names(*m.paper, m.paper->GetValidValueRefs(
                                  {{m.source, m.source->MakeValueReferenceNoAdd(m.roll)}}, false)));
    // The profile holds the dummy's conditions for it, the other setting the original's.
    EXPECT_EQ("profD", Names(*m.profile, m.profile->GetValidValueRefs(m.On(learnt), false)));
    EXPECT_EQ("true,false",
              Names(*m.borderless, m.borderless->GetValidValueRefs(m.On(learnt), false)));

    // Reading again adds nothing.
    const std::string picture = m.Picture();
    ASettingValueResource again;
    ASSERT_TRUE(container->ReadSettingValue(*m.paper, again));
    EXPECT_EQ(customName, Code(again));
    EXPECT_EQ(picture, m.Picture());
    ASSERT_TRUE(container->ReadSettingValue(*m.paper, again));
    EXPECT_EQ(picture, m.Picture());
}

TEST(TicketContainer, ACustomMediaWithoutItsDummyOrOriginalIsNotRead) {
    // The first pair names a dummy the job lacks, the second an original it lacks. Either gap
    // alone is enough to refuse the read.
    for (auto names : std::vector<std::pair<char const*, char const*>>{{"dummy-9", "glossy"},
                                                                       {"dummy-1", "satin"}}) {
        SCOPED_TRACE(names.first + std::string(" ") + names.second);
        ACustomMediaJob m;
        ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
        WriteFromAnotherJob(ticket.get(), CustomMedia("ID7", names.first, names.second));
        AOstrelTicket handle(ticket.get(), false, nullptr);
        auto container = Adopt(ATicketSettingsContainer::Create(handle));
        const std::string picture = m.Picture();
        ASettingValueResource value = m.plain;
        EXPECT_FALSE(container->ReadSettingValue(*m.paper, value));
        // Unlike a read of an absent item, which empties the value, this refusal leaves the
        // caller's value as it was, and the job learns nothing.
        EXPECT_EQ("plain", Code(value));
        EXPECT_EQ(picture, m.Picture());
    }
}

TEST(TicketContainer, APaperTypeThatIsNotCustomComesBackAsRead) {
    ACustomMediaJob m;
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    ASettingValueResource stored = Named<APaperType>("satin", 4);  // not among the values
    value_cast<APaperType>(stored)->SetCategory(AQWString("photo-papers"));
    WriteFromAnotherJob(ticket.get(), stored);
    AOstrelTicket handle(ticket.get(), false, nullptr);
    auto container = Adopt(ATicketSettingsContainer::Create(handle));
    const std::string picture = m.Picture();
    ASettingValueResource value;
    ASSERT_TRUE(container->ReadSettingValue(*m.paper, value));
    // An ordinary paper unknown to the job is still returned, category included, but it is not
    // added to the job's values: the picture stays the same.
    EXPECT_TRUE(value == stored);
    EXPECT_FALSE(value_cast<APaperType>(value)->IsCustomMedia());
    EXPECT_EQ("photo-papers",
              std::string(value_cast<APaperType>(value)->GetCategory().GetCString()));
    EXPECT_EQ(picture, m.Picture());
}
