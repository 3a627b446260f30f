// The colour-profile setting value: creation, unique names, the stored form (checked with
// python3's plistlib), questions by tag, the comparators and the CUPS and ColorSync names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "engine/QWSettingValue.h"
#include "foundation/AQWExceptions.h"
#include "foundation/FileTestSupport.h"
#include "media/AColorSyncProfile.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/ACRSettingValue.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/AOrdinalValue.h"
#include "values/AStringValue.h"
#include "values/SettingValueConstants.h"
#include "values/SettingValueConversions.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using mediatest::Dict;
using mediatest::Key;
using mediatest::Text;

// The user name is derived from the code, "p" becoming "User p", and the format mask is 0 unless a
// test gives one.
ASettingValueResource Profile(std::string const& code, int id, int formats = 0,
                              std::string const& url = "file:///p.icc") {
    return ASettingValueResource(AColorSyncProfile::CreateFromParameters(
        AQWString(code.c_str()), AQWString(("User " + code).c_str()), AQWString(url.c_str()), id,
        formats));
}

// The pointer is borrowed from the handle and must not outlive it. A handle that holds another
// class makes value_cast raise, as the comparator test below shows.
AColorSyncProfile* AsProfile(ASettingValueResource const& handle) {
    return value_cast<AColorSyncProfile>(handle);
}

// The class name is passed separately because the stored keys do not include it.
ASettingValueResource Read(std::string const& body) {
    return FromSimpleCFType(Dict(body).GetCFDictionary(), AQWString("AColorSyncProfile"));
}

// The coder fills the dictionary it was built on, so the result is complete as soon as Serialize
// returns.
ADictionary Written(ASettingValueResource const& handle) {
    ADictionary stored;
    ADictionaryValueCoder coder(stored);
    handle.Serialize(&coder);
    return stored;
}

TEST(ColorSyncProfileValue, MadeByTypeNameWithAnIdOfZero) {
    ASettingValueResource made(ACRSettingValue::Create("AColorSyncProfile"));
    AColorSyncProfile* profile = AsProfile(made);
    EXPECT_EQ("AColorSyncProfile", Text(profile->GetTypeName()));
    EXPECT_EQ("AColorSyncProfile", Text(made.type()));
    // A count of 1 shows that the handle took over the reference from Create instead of adding a
    // second one.
    EXPECT_EQ(1, profile->GetRetainCount());
    EXPECT_EQ(0, profile->GetID());
    EXPECT_EQ(0, profile->GetAllowedPixelFormats());
    EXPECT_TRUE(profile->GetURL().IsEmpty());

    // Read without "Profile-ID": the id, and so the ordinal, stay 0.
    ASettingValueResource read =
        Read(Key("code-name", "p") + "<key>ordinal</key><integer>5</integer>");
    EXPECT_EQ(0, AsProfile(read)->GetID());
    EXPECT_EQ(0, AsProfile(read)->GetOrdinalValue());

    // Copies keep every field, the changed mark included.
    ASettingValueResource original = Profile("custom-profile", 12, 6, "file:///c.icc");
    // ChangeOriginalID moves the id to 14 and marks it as changed but leaves the ordinal at 12.
    // The copy can therefore be checked for each of the three: id, ordinal and the "+14" in the
    // unique name.
    AsProfile(original)->ChangeOriginalID(14);
    ASettingValueResource copy = original.Clone();
    ASSERT_NE(original.get(), copy.get());
    EXPECT_EQ(14, AsProfile(copy)->GetID());
    EXPECT_EQ(12, AsProfile(copy)->GetOrdinalValue());
    EXPECT_EQ(6, AsProfile(copy)->GetAllowedPixelFormats());
    EXPECT_EQ("file:///c.icc", Text(AsProfile(copy)->GetURL()));
    EXPECT_EQ("User custom-profile", Text(copy.ToUserString()));
    EXPECT_EQ("custom-profile+14", Text(copy.get()->GetUniqueName()));
}

TEST(ColorSyncProfileValue, NotLessThanNull) {
    ASettingValueResource profile = Profile("custom-profile", 12);
    // Starts as true, so the final false can only have come from the call.
    bool less = true;
    EXPECT_NO_THROW(less = profile.get()->isLessThan(nullptr));
    EXPECT_FALSE(less);
}

TEST(ColorSyncProfileValue, CopyFromAnotherOrdinalClassRaises) {
    ASettingValueResource ordinal(ACRSettingValue::Create("AOrdinalValue"));
    value_cast<AOrdinalValue>(ordinal)->SetCodeName(AQWString("o"));
    // The parameter passes an AOrdinalValue as the object to copy from, while the class asked for
    // is AColorSyncProfile. The mismatch must raise rather than give a half-filled profile.
    ACRSettingValueEnvir::AConstructParam param = {nullptr, ordinal.get()};
    EXPECT_THROW(ACRSettingValue::CreateObject("AColorSyncProfile", &param), AQWInternalException);
}

TEST(ColorSyncProfileValue, UniqueNames) {
    ASettingValueResource profile = Profile("custom-profile", 12);
    EXPECT_EQ("custom-profile", Text(profile.get()->GetUniqueName()));
    // SetID replaces the id without marking it, so the unique name stays bare.
    AsProfile(profile)->SetID(13);
    EXPECT_EQ("custom-profile", Text(profile.get()->GetUniqueName()));
    // The id is already 13 here, yet the suffix appears: the mark depends on the call being made,
    // not on the number being different.
    AsProfile(profile)->ChangeOriginalID(13);
    EXPECT_EQ("custom-profile+13", Text(profile.get()->GetUniqueName()));
    // A negative id keeps its sign behind the plus, which is why the name reads "+-2".
    AsProfile(profile)->ChangeOriginalID(-2);
    EXPECT_EQ("custom-profile+-2", Text(profile.get()->GetUniqueName()));
}

TEST(ColorSyncProfileValue, FinalizeFromUniqueNameKeepsTheIdMarked) {
    // Every case starts from id 40. The number behind the first plus replaces it and reading stops
    // at the first character that does not fit, so "-7+9" gives -7. Text without a number, or
    // nothing at all, gives 0. Without a plus the id stays 40 and unmarked.
    struct ACase {
        const char* name;
        int id;
        const char* uniqueAfter;
    } const cases[] = {
        {"custom-profile+12", 12, "custom-profile+12"},
        {"custom-profile+abc", 0, "custom-profile+0"},
        {"custom-profile+-7+9", -7, "custom-profile+-7"},
        {"custom-profile+", 0, "custom-profile+0"},
        {"custom-profile", 40, "custom-profile"},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        ASettingValueResource valid = Profile("custom-profile", 40, 2, "file:///u.icc");
        // Works on a clone, so that the original keeps id 40 for the second round further down.
        ASettingValueResource read = valid.Clone();
        read.get()->FinalizeFromUniqueName(AQWString(c.name));
        EXPECT_EQ(c.id, AsProfile(read)->GetID());
        // Only the id follows the name; the ordinal stays at the original 40.
        EXPECT_EQ(40, AsProfile(read)->GetOrdinalValue());
        EXPECT_EQ(c.uniqueAfter, Text(read.get()->GetUniqueName()));

        // The user's id survives a write and a read, and the next unique name.
        ASettingValueResource back =
            FromSimpleCFType(Written(read).GetCFDictionary(), AQWString("AColorSyncProfile"));
        EXPECT_EQ(c.id, AsProfile(back)->GetID());
        ASettingValueResource again = valid.Clone();
        // Feeding the resulting unique name to a fresh clone must lead to the same id. For
        // "custom-profile+abc" that name is "custom-profile+0", which gives 0 again.
        again.get()->FinalizeFromUniqueName(read.get()->GetUniqueName());
        EXPECT_EQ(c.id, AsProfile(again)->GetID());
    }
}

TEST(ColorSyncProfileValue, StoredKeysReadByPlistlib) {
    ASettingValueResource profile = Profile("glossy", 60, 6, "file:///lib/glossy.icc");
    const ADictionary stored = Written(profile);
    // "Profile-Name" is understood when reading, as the next test shows, but is not written.
    EXPECT_FALSE(stored.ContainsKey(AQWString("Profile-Name")));
    AutoResource<CFDataRef> bytes = stored.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    filetest::TempFolder folder;
    const std::string path = folder / "profile.plist";
    // Binary mode, since the property list is written in its binary format.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(CFDataGetBytePtr(bytes.get()), 1, static_cast<size_t>(CFDataGetLength(bytes.get())),
                file);
    // Closed before python starts, so that buffered bytes have reached the file it reads.
    std::fclose(file);
    // Prints key, type name and value of each entry in sorted order, so the output does not depend
    // on the order in the dictionary. The type name tells an integer from a number stored as text.
    const std::string command =
        "python3 -c \"import plistlib,sys;d=plistlib.load(open(sys.argv[1],'rb'));"
        "print(sorted((k,type(v).__name__,v) for k,v in d.items()))\" " +
        path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    // One line is enough, because the script prints a single list. The expected text therefore
    // ends with the newline that fgets keeps.
    char line[512] = {0};
    ASSERT_NE(nullptr, fgets(line, sizeof line, pipe));
    pclose(pipe);
    // Capital letters sort before small ones, which puts the two "Profile-" keys first. The
    // ordinal equals the id, 60, because this profile's id was never changed.
    EXPECT_STREQ(
        "[('Profile-ID', 'int', 60), ('Profile-URL', 'str', 'file:///lib/glossy.icc'), "
        "('allowed-formats', 'int', 6), ('code-name', 'str', 'glossy'), "
        "('ordinal', 'int', 60), ('user-name', 'str', 'User glossy')]\n",
        line);
}

TEST(ColorSyncProfileValue, ReadingTheStoredKeys) {
    // The ordinal of 3 is a decoy: no case expects it, since the ordinal must follow the profile
    // id, or be 0 when there is none.
    const std::string base = Key("code-name", "p") + Key("user-name", "Stored") +
                             "<key>ordinal</key><integer>3</integer>";
    // The mask may be a single integer or an array whose entries are combined, 1 and 4 giving 5.
    // "Profile-Name" replaces the stored user name, but only if it is a string; an array under
    // that key is ignored and "Stored" remains.
    struct ACase {
        const char* why;
        std::string extra;
        int id;
        int formats;
        const char* userName;
        const char* url;
    } const cases[] = {
        {"formats as one integer",
         "<key>Profile-ID</key><integer>9</integer>"
         "<key>allowed-formats</key><integer>4</integer>",
         9, 4, "Stored", ""},
        {"formats as an array",
         "<key>allowed-formats</key><array><integer>1</integer>"
         "<integer>4</integer></array>",
         0, 5, "Stored", ""},
        {"a profile name", Key("Profile-Name", "Named") + Key("Profile-URL", "file:///n.icc"), 0, 0,
         "Named", "file:///n.icc"},
        {"a profile name of another type", "<key>Profile-Name</key><array/>", 0, 0, "Stored", ""},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.why);
        ASettingValueResource read = Read(base + c.extra);
        AColorSyncProfile* profile = AsProfile(read);
        EXPECT_EQ(c.id, profile->GetID());
        EXPECT_EQ(c.id, profile->GetOrdinalValue());  // whatever "ordinal" said
        EXPECT_EQ(c.formats, profile->GetAllowedPixelFormats());
        EXPECT_EQ(c.userName, Text(read.ToUserString()));
        // Holds in every case, because base always brings a stored "user-name".
        EXPECT_FALSE(profile->IsRuntimeUserName());
        EXPECT_EQ(c.url, Text(profile->GetURL()));
    }
    // A name read from "Profile-Name" is stored, not derived, even without "user-name".
    ASettingValueResource named = Read(Key("code-name", "p") + Key("Profile-Name", "N"));
    EXPECT_FALSE(AsProfile(named)->IsRuntimeUserName());
    EXPECT_EQ("N", Text(named.ToUserString()));
}

TEST(ColorSyncProfileValue, PixelFormatMaskAndCustomProfiles) {
    // A format is allowed when it shares a bit with the mask. 6 is binary 110, so 2 and 4 pass and
    // 1 does not. Format 0 has no bits and never matches, and a mask of 0 allows none of the
    // formats tried. -1 has all bits set, so even 0x40000000 passes.
    struct ACase {
        int mask, format;
        bool allowed;
    } const cases[] = {
        {6, 2, true},  {6, 1, false}, {6, 4, true},           {6, 0, false},
        {0, 0, false}, {0, 1, false}, {-1, 0x40000000, true},
    };
    for (const ACase& c : cases) {
        // Packs both numbers into one label: mask 6 with format 2 shows as 602.
        SCOPED_TRACE(c.mask * 100 + c.format);
        // The temporary handle lives until the end of the whole expression, which keeps the
        // profile alive during the call.
        EXPECT_EQ(c.allowed, AsProfile(Profile("p", 1, c.mask))->IsPixelFormatAllowed(c.format));
    }
    // Custom means the exact code "custom-profile": a capital letter or a trailing space is enough
    // to make it false.
    EXPECT_TRUE(AsProfile(Profile("custom-profile", 1))->IsCustom());
    EXPECT_FALSE(AsProfile(Profile("Custom-Profile", 1))->IsCustom());
    EXPECT_FALSE(AsProfile(Profile("custom-profile ", 1))->IsCustom());
}

TEST(ColorSyncProfileValue, QuestionsByTagAndAttributes) {
    ASettingValueResource handle = Profile("custom-profile", 60, 6, "file:///q.icc");
    ISettingValue* value = handle.get();
    AQWString text;
    EXPECT_TRUE(value->GetStringForKey(AQWString(kProfileURLTag), text));
    EXPECT_EQ("file:///q.icc", Text(text));
    EXPECT_TRUE(value->GetStringForKey(AQWString("CodeName"), text));
    EXPECT_EQ("custom-profile", Text(text));
    EXPECT_FALSE(value->GetStringForKey(AQWString(kCustomProfileURLTag), text));
    bool custom = false;
    EXPECT_TRUE(value->GetBooleanForKey(AQWString(kProfileIsCustomTag), custom));
    EXPECT_TRUE(custom);
    int n = 0;
    EXPECT_TRUE(value->GetIntegerForKey(AQWString(kProfileIDTag), n));
    EXPECT_EQ(60, n);
    EXPECT_TRUE(value->GetIntegerForKey(AQWString(kProfileAllowedPixelFormatTag), n));
    EXPECT_EQ(6, n);
    // "XMLOrder" is answered with the ordinal, which equals the id here.
    EXPECT_TRUE(value->GetIntegerForKey(AQWString("XMLOrder"), n));
    EXPECT_EQ(60, n);
    // Set to a number that no answer gives, so the check after the two refused questions proves
    // that they left the variable alone.
    n = -1;
    EXPECT_FALSE(value->GetIntegerForKey(AQWString("IntValue"), n));
    // Keys must match exactly: "id" is refused here, even though the attributes below use "ID".
    EXPECT_FALSE(value->GetIntegerForKey(AQWString("id"), n));
    EXPECT_EQ(-1, n);

    ADictionary attributes;
    value->GetAttributes(attributes);
    AQWString url;
    // The variables start at values that differ from the expected ones, so an attribute missing
    // from the dictionary shows up as a failed comparison.
    int id = 0, formats = 0, order = 0;
    bool isCustom = false;
    attributes.GetData(AQWString("URL"), &url);
    attributes.GetData(AQWString("ID"), &id);
    attributes.GetData(AQWString("PixelFormat"), &formats);
    attributes.GetData(AQWString("IsCustom"), &isCustom);
    attributes.GetData(AQWString("XMLOrder"), &order);
    EXPECT_EQ("file:///q.icc", Text(url));
    EXPECT_EQ(60, id);
    EXPECT_EQ(6, formats);
    EXPECT_TRUE(isCustom);
    EXPECT_EQ(60, order);
}

TEST(ColorSyncProfileValue, ComparatorsAcrossClasses) {
    // a and b share the code but not the id, a and c the id but not the code. Each comparator
    // therefore has to give opposite answers for the two pairs, which shows that it ignores the
    // other field.
    ASettingValueResource a = Profile("same", 1);
    ASettingValueResource b = Profile("same", 2);
    ASettingValueResource c = Profile("other", 1);
    ASettingValueResource text(AStringValue::CreateFromParameters(AQWString("same")));
    ASettingValueResource empty;
    EXPECT_TRUE(CompareProfilesByCodeName(a, b));
    EXPECT_FALSE(CompareProfilesByCodeName(a, c));
    // Comparing by code name works across classes: a plain string value with the code "same"
    // counts as equal.
    EXPECT_TRUE(CompareProfilesByCodeName(a, text));
    // An empty handle raises a different exception here than in the comparison by id below.
    EXPECT_THROW(CompareProfilesByCodeName(a, empty), AQWNotReadyException);
    EXPECT_FALSE(CompareProfilesByID(a, b));
    EXPECT_TRUE(CompareProfilesByID(a, c));
    // Comparing by id needs a colour profile on both sides, so the wrong class is tried as second
    // and as first argument. An empty handle counts as a bad parameter too.
    EXPECT_THROW(CompareProfilesByID(a, text), AQWBadParameterException);
    EXPECT_THROW(CompareProfilesByID(text, a), AQWBadParameterException);
    EXPECT_THROW(CompareProfilesByID(empty, a), AQWBadParameterException);
    EXPECT_THROW(value_cast<AColorSyncProfile>(text), AQWBadParameterException);
}

TEST(ColorSyncProfileValue, CupsAndColorSyncNames) {
    // Each row is checked in both directions: the id gives the qualifier, and the qualifier must
    // lead back to the same id. The ColorSync id is a separate number derived from the same
    // profile.
    struct ACase {
        int id;
        const char* qualifier;
        UInt32 colorSyncID;
    } const cases[] = {{0, "0", 282}, {60, "z0", 696}, {1000, "yzzzze", 3993}};
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.id);
        ASettingValueResource handle = Profile("p", c.id);
        AColorSyncProfile* profile = AsProfile(handle);
        EXPECT_EQ(c.qualifier, Text(profile->GetCupsICCProfileQualifier()));
        EXPECT_EQ(c.colorSyncID, profile->GetCMProfileID());
        EXPECT_EQ(c.id, AColorSyncProfile::GetIdFromQualifier(AQWString(c.qualifier)));
    }
    // One id below the accepted range and one above it. Both names refuse them by raising, instead
    // of returning something that could be mistaken for another profile.
    for (int id : {-1, 44460}) {
        SCOPED_TRACE(id);
        ASettingValueResource out = Profile("p", id);
        EXPECT_THROW(AsProfile(out)->GetCupsICCProfileQualifier(), AQWInternalException);
        EXPECT_THROW(AsProfile(out)->GetCMProfileID(), AQWInternalException);
    }
    // An empty qualifier is reported by the return value and not by an exception. The -1 cannot be
    // confused with a real result, because the loop above shows that this id has no qualifier.
    EXPECT_EQ(-1, AColorSyncProfile::GetIdFromQualifier(AQWString("")));
}

}  // namespace

namespace {

TEST(ColorSyncProfileValue, TheRegistryMakesAllTenClassesByTheirNames) {
    // Collects over the whole loop whether the profile's own type name is among the keys; its
    // position does not matter.
    bool listed = false;
    for (std::size_t i = 0; i < kSettingValueClassKeyCount; ++i) {
        SCOPED_TRACE(kSettingValueClassKeys[i]);
        // Converting to std::string compares the text; comparing two char pointers would only
        // compare addresses.
        listed = listed || std::string(kSettingValueClassKeys[i]) == AColorSyncProfile::kTypeName;
        ASettingValueResource made(ACRSettingValue::Create(kSettingValueClassKeys[i]));
        // Asserted because the lines below go through the object held by the handle.
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(kSettingValueClassKeys[i], Text(made.type()));
        EXPECT_EQ(1, made.get()->GetRetainCount());
    }
    // The count is fixed on purpose, so registering another setting value class means updating
    // this number.
    EXPECT_EQ(10u, kSettingValueClassKeyCount);
    EXPECT_TRUE(listed);
    ASettingValueResource made(ACRSettingValue::Create(AColorSyncProfile::kTypeName));
    // A matching type name alone would not prove the C++ class, so the cast checks the object
    // itself.
    EXPECT_NE(nullptr, dynamic_cast<AColorSyncProfile*>(made.get()));
}

}  // namespace

namespace {

TEST(ColorSyncProfileValue, ValueToColorSyncProfile) {
    ASettingValueResource profile = Profile("p", 7);
    // Compares addresses: the conversion returns the very object in the handle, not a copy, so the
    // result is valid only as long as a handle keeps it.
    EXPECT_EQ(profile.get(), QWSettingValue::ValueToColorSyncProfile(profile));
    EXPECT_EQ(7, QWSettingValue::ValueToColorSyncProfile(profile)->GetID());
    EXPECT_THROW(QWSettingValue::ValueToColorSyncProfile(ASettingValueResource()),
                 AQWBadParameterException);
    // A value of another class is refused in the same way as an empty handle, even one that also
    // carries an ordinal.
    ASettingValueResource ordinal(ACRSettingValue::Create("AOrdinalValue"));
    EXPECT_THROW(QWSettingValue::ValueToColorSyncProfile(ordinal), AQWBadParameterException);
}

}  // namespace
