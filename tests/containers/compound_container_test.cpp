// The compound container over counting fake members: the order members are asked in, what is
// answered, pass-through writing, exceptions, and the compound accessor.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ContainersTestSupport.h"
#include "containers/ACompoundSettingsContainer.h"
#include "containers/AKeyValueAccessorFactory.h"

using namespace containertest;

namespace {

using Log = std::vector<std::string>;

// Each fake holds a pointer to log and writes to it up to its own destruction. Log is declared
// before owned, so it is destroyed after the handles and is still there for the fakes' last
// entries.
struct AMembers {
    Log log;
    std::vector<ASharedObjectPtr<ISettingsContainer>> owned;

    // The handle in owned adopts the reference from creation. The returned pointer is borrowed and
    // lets a test set the fake's answers, and it is valid only while some handle keeps the fake
    // alive.
    AFakeContainer* Make(std::string const& name) {
        AFakeContainer* fake = CreateSharedObject<AFakeContainer>(name, &log);
        owned.push_back(Adopt<ISettingsContainer>(fake));
        return fake;
    }
    // Returns a copy of the stored handle, which adds a reference. Adopting the raw pointer a
    // second time would release it once too often. A fake this object did not make gives an empty
    // handle.
    ASharedObjectPtr<ISettingsContainer> Handle(AFakeContainer* fake) const {
        for (auto const& handle : owned) {
            if (handle.get() == fake) return handle;
        }
        return ASharedObjectPtr<ISettingsContainer>();
    }
    // The list keeps the order given, which is the order the tests expect the members to be asked
    // in.
    SettingsContainerList List(std::vector<AFakeContainer*> const& fakes) const {
        SettingsContainerList list;
        for (AFakeContainer* fake : fakes) list.push_back(Handle(fake));
        return list;
    }
};

}  // namespace

TEST(CompoundContainer, ReadersInOrderHandOnTheValue) {
    AMembers m;
    AFakeContainer *a = m.Make("a"), *b = m.Make("b"), *c = m.Make("c");
    // The value set by a member that answers false is still passed along. b then answers true
    // without a value of its own, so the caller ends up with a's.
    a->readGives = Named<ASettingValue>("changed-by-a");  // answers false all the same
    b->readAnswer = true;
    c->readAnswer = true;
    auto compound = Adopt(ACompoundSettingsContainer::Create(m.List({a, b, c}), {}, false));
    auto setting = LoneSetting("QWPrintQuality", "ASettingValue");
    ASettingValueResource value;
    EXPECT_TRUE(compound->ReadSettingValue(*setting, value));
    EXPECT_EQ("changed-by-a", Code(value));
    // The walk ends at the first member that answers true, so c is not asked although it would
    // answer true as well.
    EXPECT_EQ((Log{"a.read", "b.read"}), m.log);

    // None answering: false; no readers at all: false, and presence asks the writers only.
    b->readAnswer = c->readAnswer = false;
    m.log.clear();
    EXPECT_FALSE(compound->ReadSettingValue(*setting, value));
    EXPECT_EQ((Log{"a.read", "b.read", "c.read"}), m.log);
    auto writersOnly = Adopt(ACompoundSettingsContainer::Create({}, m.List({b}), false));
    m.log.clear();
    // With an empty reader list the read asks nobody. The single log entry below comes from the
    // presence question alone.
    EXPECT_FALSE(writersOnly->ReadSettingValue(*setting, value));
    EXPECT_FALSE(writersOnly->IsSettingPresent(*setting));
    EXPECT_EQ((Log{"b.present"}), m.log);
}

TEST(CompoundContainer, WritersWithAndWithoutPassThrough) {
    // One writer is made for each element of answers, so the vector gives both the number of
    // writers and what each one answers.
    struct Case {
        bool passThrough;
        std::vector<bool> answers;
        bool answer;
        Log called;
    };
    // Without pass-through the first true ends the walk: {false, true} calls w0 and w1, {true,
    // true} only w0. With it every writer is called and one true is enough: {true, false} calls
    // both and answers true. No writers at all means false.
    const std::vector<Case> cases = {
        {false, {true, true}, true, {"w0.write"}},
        {false, {false, true}, true, {"w0.write", "w1.write"}},
        {false, {false, false}, false, {"w0.write", "w1.write"}},
        {true, {true, false}, true, {"w0.write", "w1.write"}},
        {true, {false, false, true}, true, {"w0.write", "w1.write", "w2.write"}},
        {true, {false, false}, false, {"w0.write", "w1.write"}},
        {true, {}, false, {}},
    };
    auto setting = LoneSetting("QWPrintQuality", "ASettingValue");
    for (Case const& c : cases) {
        // Each case gets its own members, so no answers or log entries carry over from the case
        // before.
        AMembers m;
        std::vector<AFakeContainer*> writers;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            writers.push_back(m.Make("w" + std::to_string(i)));
            writers.back()->writeAnswer = c.answers[i];
        }
        auto compound =
            Adopt(ACompoundSettingsContainer::Create({}, m.List(writers), c.passThrough));
        m.log.clear();
        EXPECT_EQ(c.answer, compound->WriteSettingValue(*setting, Named<ASettingValue>("v")));
        EXPECT_EQ(c.called, m.log);
    }
}

TEST(CompoundContainer, PresenceAsksWritersThenReaders) {
    AMembers m;
    AFakeContainer *r = m.Make("r"), *both = m.Make("both"), *w = m.Make("w");
    auto compound =
        Adopt(ACompoundSettingsContainer::Create(m.List({r, both}), m.List({w, both}), true));
    auto setting = LoneSetting("QWPrintQuality", "ASettingValue");
    // A member in both lists is asked twice when the setting is absent.
    EXPECT_FALSE(compound->IsSettingPresent(*setting));
    EXPECT_EQ((Log{"w.present", "both.present", "r.present", "both.present"}), m.log);
    m.log.clear();
    // Now the walk stops at r, the first reader, and the second question to "both" falls away:
    // three entries instead of four.
    r->present = true;
    EXPECT_TRUE(compound->IsSettingPresent(*setting));
    EXPECT_EQ((Log{"w.present", "both.present", "r.present"}), m.log);
    m.log.clear();
    // r is still present, but writers come first, so w's answer ends the walk after one question.
    w->present = true;
    EXPECT_TRUE(compound->IsSettingPresent(*setting));
    EXPECT_EQ((Log{"w.present"}), m.log);
}

TEST(CompoundContainer, AMembersExceptionEndsTheWalkWithEarlierWritesKept) {
    AMembers m;
    AFakeContainer *a = m.Make("a"), *b = m.Make("b"), *c = m.Make("c");
    b->fail = true;
    // Pass-through is on so that the write goes on after a has been asked, whatever a answers, and
    // reaches the failing b.
    auto compound =
        Adopt(ACompoundSettingsContainer::Create(m.List({a, b, c}), m.List({a, b, c}), true));
    auto setting = LoneSetting("QWPrintQuality", "ASettingValue");
    EXPECT_THROW(compound->WriteSettingValue(*setting, Named<ASettingValue>("v")),
                 std::runtime_error);
    // Nothing is rolled back: a keeps the value it was given, and c after the failing member gets
    // none.
    EXPECT_EQ("v", Code(a->written));
    EXPECT_TRUE(c->written.empty());
    ASettingValueResource value;
    EXPECT_THROW(compound->ReadSettingValue(*setting, value), std::runtime_error);
    EXPECT_THROW(compound->IsSettingPresent(*setting), std::runtime_error);
    // All three walks stop at b. The presence question fails among the writers, so it does not get
    // as far as the readers.
    EXPECT_EQ((Log{"a.write", "b.write", "a.read", "b.read", "a.present", "b.present"}), m.log);
}

TEST(CompoundContainer, CreateRefusesEmptyHandlesAndReleasesMembersWhenGone) {
    AMembers m;
    AFakeContainer *r = m.Make("r"), *w = m.Make("w");
    SettingsContainerList withHole = m.List({r});
    // The empty handle follows a good one. Create must refuse the whole list, not skip the hole,
    // and it does so for readers and writers alike.
    withHole.push_back(ASharedObjectPtr<ISettingsContainer>());
    EXPECT_EQ(nullptr, ACompoundSettingsContainer::Create(withHole, m.List({w}), false));
    EXPECT_EQ(nullptr, ACompoundSettingsContainer::Create(m.List({r}), withHole, false));

    // The raw pointer is kept here and not adopted, so that the test can read the count Release
    // returns.
    ISettingsContainer* compound =
        ACompoundSettingsContainer::Create(m.List({r}), m.List({w}), false);
    ASSERT_NE(nullptr, compound);
    m.owned.clear();  // the compound holds the last references now
    // withHole has a handle to r as well, so it must be cleared too before the compound is the
    // last holder. The empty log then shows that both members are still alive.
    withHole.clear();
    EXPECT_TRUE(m.log.empty());
    // A count of 0 means the compound is destroyed at this call. It lets go of its writers before
    // its readers, hence w before r in the log.
    EXPECT_EQ(0, compound->Release());
    EXPECT_EQ((Log{"w.gone", "r.gone"}), m.log);
}

TEST(CompoundContainer, TheAccessor) {
    AMembers m;
    // "none" is given no accessor, so each walk has to cope with a member that offers nothing.
    AFakeContainer *r1 = m.Make("r1"), *r2 = m.Make("r2"), *none = m.Make("none"), *w = m.Make("w");
    CF_auto_ptr<CFMutableDictionaryRef> d1 = NewDictionary(), d2 = NewDictionary(),
                                        dw = NewDictionary();
    r1->accessor.Reset(AKeyValueAccessorFactory::CreateWithDictionary(d1.get()));
    r2->accessor.Reset(AKeyValueAccessorFactory::CreateWithDictionary(d2.get()));
    w->accessor.Reset(AKeyValueAccessorFactory::CreateWithDictionary(dw.get()));
    // "k" exists only in the last reader's dictionary and "only-w" only in the writer's, so the
    // answers tell which list was searched and how far.
    CFDictionarySetValue(d2.get(), CFSTR("k"), CFSTR("from r2"));
    CFDictionarySetValue(dw.get(), CFSTR("only-w"), CFSTR("w"));

    auto compound =
        Adopt(ACompoundSettingsContainer::Create(m.List({none, r1, r2}), m.List({none, w}), false));
    IKeyValueAccessor* first = compound->QueryKeyValueAccessor();
    IKeyValueAccessor* second = compound->QueryKeyValueAccessor();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    // Three references exist before this call: the container's and one for each of the two
    // queries. Giving back the second leaves 2.
    EXPECT_EQ(2, second->Release());  // the container's and the first caller's are left
    // After the container and the test's own handles are gone, only the accessor keeps the members
    // alive.
    compound.Reset(nullptr);
    m.owned.clear();

    // Usable after the container is gone; readers answer HasKey and GetValue.
    auto accessor = Adopt(first);
    m.log.clear();
    EXPECT_TRUE(accessor->HasKey(CFSTR("k")));
    EXPECT_TRUE(CFEqual(CFSTR("from r2"), accessor->GetValue(CFSTR("k"))));
    EXPECT_FALSE(accessor->HasKey(CFSTR("only-w")));
    EXPECT_EQ(nullptr, accessor->GetValue(CFSTR("only-w")));
    // Four calls were made, HasKey and GetValue for each of two keys. Each passed all three
    // readers, as "k" is found only at the last and "only-w" at none, which makes 12 entries.
    EXPECT_EQ(4u * 3u, m.log.size());  // none, r1 and r2 asked for their accessors each time
    // Writers take SetValue and RemoveValue, a member without an accessor passed over.
    EXPECT_TRUE(accessor->SetValue(CFSTR("new"), kCFBooleanTrue, false));
    // The value lands in the writer's dictionary, and the next line shows that a reader's
    // dictionary is left alone.
    EXPECT_EQ(kCFBooleanTrue, CFDictionaryGetValue(dw.get(), CFSTR("new")));
    EXPECT_EQ(nullptr, CFDictionaryGetValue(d1.get(), CFSTR("new")));
    EXPECT_TRUE(accessor->RemoveValue(CFSTR("new")));
    EXPECT_EQ(nullptr, CFDictionaryGetValue(dw.get(), CFSTR("new")));
    // Dropping the last reference destroys the members. The entries of the calls above are still
    // in the log, so only its last four are compared below.
    accessor.Reset(nullptr);
    // The writers go first ("none" stays while the readers hold it).
    EXPECT_EQ((Log{"w.gone", "none.gone", "r1.gone", "r2.gone"}),
              Log(m.log.end() - 4, m.log.end()));
}
