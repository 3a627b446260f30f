// The attribute manager over folders of XML: the listing filter and order, includes read
// depth first and once, file indexes, merging, failures, hostile "File" values and keywords.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "AttributeMgrTestSupport.h"
#include "AttributeTestSupport.h"
#include "attributes/AAttributeMgr.h"
#include "foundation/AQWExceptions.h"
#include "runtime/ABasicClassFactory.h"
#include "runtime/ClassFactoryProtocol.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy;

// Wraps the body, unescaped, in one root element behind an XML declaration, so the body may itself
// hold markup: Doc("a", "<b></b>") gives an "a" root with a "b" child.
std::string Doc(std::string const& name, std::string const& body = "") {
    return "<?xml version=\"1.0\"?>\n<" + name + ">" + body + "</" + name + ">\n";
}

// Lists the files in index order, which is the order in which the load read them. It asks the
// manager afresh on each call, so the result belongs to the latest load.
std::vector<std::string> Files(IAttributeMgr* mgr) {
    std::vector<std::string> files;
    for (unsigned int i = 0; i < mgr->GetFilesCount(); ++i) {
        files.push_back(Text(mgr->GetFileAtIndex(i)));
    }
    return files;
}

// The empty path has no components and so leads to the root above the top elements of all files.
// Both calls pass false so that count and index cover the same children, those not reached through
// a link. With no tree loaded, GetAttribute throws.
std::vector<std::string> TopNames(IAttributeMgr* mgr) {
    AAttribute* root = mgr->GetAttribute(AAttributePath(""));
    std::vector<AAttribute*> nodes;
    for (unsigned int i = 0; i < root->GetNumChildren(false); ++i) {
        nodes.push_back(root->GetIndexedChild(i, false));
    }
    return Names(nodes);
}

// Passing true reads the text through links, so a linking element yields its target's text. A path
// that leads nowhere throws AQWNotFoundException instead of giving an empty string.
std::string ValueOf(IAttributeMgr* mgr, const char* path) {
    return Text(mgr->GetAttribute(AAttributePath(path))->GetValueText(true));
}

// Each test gets its own folder, policy and manager. Members are destroyed in reverse order, so
// the manager goes first, while the policy and the folder it loaded from still exist.
struct Fixture : ::testing::Test {
    // The entry is relative to the temporary folder, which serves as the root of every load made
    // here. A further call on the same manager replaces the file list of the one before.
    void Load(std::string const& entry, AAttribLoadPolicy const& with) {
        mgr.get()->Load(AQWString(folder.Path().c_str()), 0, with, AQWString(entry.c_str()));
    }
    void Load(std::string const& entry) { Load(entry, policy); }
    TempFolder folder;
    KeepAllPolicy policy;
    MgrOwner mgr = NewMgr();
};

TEST_F(Fixture, ListingKeepsOnlyXMLFilesInFolderOrder) {
    // Files that the filter has to skip are malformed on purpose: reading one would fail the whole
    // load, not merely add a name to the list.
    const char* bad = "<not well formed";
    // Written before "a.xml", so that a list in order of creation would differ from the expected
    // one.
    folder.Write("Printers/b.xml", Doc("b"));
    folder.Write("Printers/a.xml", Doc("a"));
    for (const char* skipped :
         {"Printers/c.txt", "Printers/~a.xml", "Printers/.hidden.xml", "Printers/_x.xml",
          "Printers/d.XML", "Printers/a.xml~", "Printers/xml", "Printers/sub/e.xml"}) {
        folder.Write(skipped, bad);
    }
    // The name passes the filter, so this entry can be left out only because it is a folder.
    folder.Folder("Printers/folder.xml");
    folder.Write("Printers/with space.xml", Doc("spaced"));
    Load("Printers");
    // File names are reported percent-encoded: the space in "with space.xml" comes back as "%20".
    EXPECT_EQ(
        (std::vector<std::string>{"Printers/a.xml", "Printers/b.xml", "Printers/with%20space.xml"}),
        Files(mgr.get()));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "spaced"}), TopNames(mgr.get()));

    // An empty entry lists the root itself.
    folder.Write("top.xml", Doc("top"));
    // The files in "Printers" do not show up here, because a listing does not descend into
    // subfolders and the earlier load's files are forgotten.
    Load("");
    EXPECT_EQ(std::vector<std::string>{"top.xml"}, Files(mgr.get()));
}

TEST(AttributeMgrNames, XMLFileTest) {
    // The rows beyond ASCII are judged under a UTF-8 locale. The call sets the locale for the
    // whole process, and the test stops here if that locale is not available.
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, "C.UTF-8"));
    // To pass, a name starts with a letter or digit of any script, ends in lower-case ".xml" and
    // holds no "~". Further dots are fine, as in "Z.b.xml", while "a~b.xml" fails in spite of its
    // good first letter.
    const std::pair<const char*, bool> cases[] = {
        {"a.xml", true},
        {"9.xml", true},
        {"Z.b.xml", true},
        {"a.XML", false},
        {"a.xmlx", false},
        {"a", false},
        {"xml", false},
        {".xml", false},
        {"_a.xml", false},
        {"~a.xml", false},
        {"a~b.xml", false},
        {"-a.xml", false},
        {"\xc3\xa9t\xc3\xa9.xml", true},  // U+00E9
        {"\xc4\x80.xml", true},           // U+0100: beyond a byte
        {"\xe4\xb8\xad.xml", true},       // U+4E2D
        {"\xe2\x82\xac.xml", false},      // U+20AC, a symbol
        {"\xe2\x80\x94.xml", false},      // U+2014, a dash
    };
    for (auto const& row : cases) {
        EXPECT_EQ(row.second, AAttributeMgr::IsXMLFile(AQWString(row.first))) << row.first;
    }
}

// Reading "a.xml" (0) leads at once to "Common/c.xml" (1), whose include of "a.xml" is dropped
// because that file is already read, which ends the cycle. Then comes "b.xml" (2), whose include
// of "c.xml" is dropped likewise.
TEST_F(Fixture, IncludesAreReadDepthFirstOnceWithTheirIndexes) {
    folder.Write("Printers/a.xml", Doc("ostrel", "<m File=\"Common/c.xml\"><x>a</x></m>"));
    folder.Write("Printers/b.xml", Doc("ostrel", "<n File=\"Common/c.xml\"></n><y>b</y>"));
    folder.Write("Common/c.xml", Doc("shared", "<z>c</z><again File=\"Printers/a.xml\"></again>"));
    // A "File" is relative to the root, not to the including file's folder.
    folder.Write("Printers/Common/c.xml", "<broken");
    Load("Printers");
    EXPECT_EQ((std::vector<std::string>{"Printers/a.xml", "Common/c.xml", "Printers/b.xml"}),
              Files(mgr.get()));
    // An included file adds its own top element beside the others, not below the element that
    // carries "File". The two "ostrel" elements merge into one.
    EXPECT_EQ((std::vector<std::string>{"ostrel", "shared"}), TopNames(mgr.get()));
    struct {
        const char* path;
        unsigned int index;
    } const owners[] = {{"ostrel m x", 0}, {"shared z", 1}, {"ostrel n", 2}, {"ostrel y", 2}};
    // A merged element does not pass its file on to its children: "ostrel" begins in file 0, yet
    // "ostrel n" and "ostrel y" came from "b.xml" and keep index 2.
    for (auto const& owner : owners) {
        AAttribute* node = mgr.get()->GetAttribute(AAttributePath(owner.path));
        EXPECT_EQ(owner.index, node->GetFileIndex()) << owner.path;
        EXPECT_EQ(Files(mgr.get())[owner.index], Text(node->GetFirstFileForThisAttribute()));
    }

    // A listed file already read as an include is skipped at its own turn.
    TempFolder other;
    other.Write("Printers/a.xml", Doc("a", "<i File=\"Printers/b.xml\"></i>"));
    other.Write("Printers/b.xml", Doc("b"));
    mgr.get()->Load(AQWString(other.Path().c_str()), 0, policy, AQWString("Printers"));
    EXPECT_EQ((std::vector<std::string>{"Printers/a.xml", "Printers/b.xml"}), Files(mgr.get()));

    // An entry naming a file reads it and its includes only.
    mgr.get()->Load(AQWString(folder.Path().c_str()), 0, policy, AQWString("Printers/b.xml"));
    // The same three files now come in another order: "b.xml" includes "c.xml", which includes
    // "a.xml", whose own include of "c.xml" is already read.
    EXPECT_EQ((std::vector<std::string>{"Printers/b.xml", "Common/c.xml", "Printers/a.xml"}),
              Files(mgr.get()));
}

// File i includes file i + 1 and the last one includes nothing, so the chain is 3000 files deep
// and file i gets index i. The entry names a file, so the order comes from the includes and not
// from a folder listing.
TEST_F(Fixture, ALongChainOfIncludesIsReadInOrder) {
    constexpr int kChain = 3000;
    for (int i = 0; i < kChain; ++i) {
        const std::string next =
            i + 1 < kChain ? "<i File=\"Chain/" + std::to_string(i + 1) + ".xml\"></i>" : "";
        folder.Write("Chain/" + std::to_string(i) + ".xml", Doc("c" + std::to_string(i), next));
    }
    Load("Chain/0.xml");
    ASSERT_EQ(static_cast<unsigned int>(kChain), mgr.get()->GetFilesCount());
    EXPECT_EQ("Chain/1.xml", Text(mgr.get()->GetFileAtIndex(1)));
    EXPECT_EQ("Chain/2999.xml", Text(mgr.get()->GetFileAtIndex(kChain - 1)));
    // The unsigned 1u makes the difference unsigned, matching the type of the file index: 3000 - 1
    // = 2999.
    EXPECT_EQ(kChain - 1u, mgr.get()->GetAttribute(AAttributePath("c2999"))->GetFileIndex());
}

// Merging goes element by element. For "ostrel p q" the text "first" from file 1 stands, but the
// child "extra", which only file 2 has, is still added below it, and "r" joins "p" in the same
// way.
TEST_F(Fixture, EarlierFilesWinWhenMerging) {
    folder.Write("Printers/1.xml", Doc("ostrel", "<p><q Type=\"STRING\">first</q></p>"));
    folder.Write("Printers/2.xml",
                 Doc("ostrel", "<p><q Type=\"STRING\">second<extra>e</extra></q><r>r</r></p>"));
    folder.Write("Printers/3.xml", Doc("renderer-info", "<band-height>64</band-height>"));
    Load("Printers");
    EXPECT_EQ("first", ValueOf(mgr.get(), "ostrel p q"));
    EXPECT_EQ("e", ValueOf(mgr.get(), "ostrel p q extra"));
    EXPECT_EQ("r", ValueOf(mgr.get(), "ostrel p r"));
    EXPECT_EQ((std::vector<std::string>{"ostrel", "renderer-info"}), TopNames(mgr.get()));
    EXPECT_THROW(mgr.get()->GetAttribute(AAttributePath("ostrel p missing")), AQWNotFoundException);
}

// Counts the platform tests it is asked and admits what `admit` says.
struct CountingPolicy : ATravineAttribLoadPolicy {
    CountingPolicy() : ATravineAttribLoadPolicy(kKestova, false) {}
    // Counts only the questions that get as far as the policy, so an answer remembered during a
    // load leaves the count as it was.
    bool IsPlatformSupported(AQWString const& platforms) const override {
        ++asked[Text(platforms)];
        return admit;
    }
    // Changed between loads to show whether an old answer is still in use.
    bool admit = false;
    // Mutable because the overridden test is const. Nothing clears the map, so its counts add up
    // over all loads with this policy.
    mutable std::map<std::string, int> asked;
};

TEST_F(Fixture, APlatformTextIsTestedOncePerLoadAndForgottenAfter) {
    folder.Write("Printers/1.xml", Doc("a",
                                       "<p Platform=\"OSX GE 10.4\">1</p>"
                                       "<q Platform=\"OSX GE 10.4\">2</q>"
                                       "<s Platform=\"OSX GE 10.5\">4</s>"));
    folder.Write("Printers/2.xml", Doc("a", "<r Platform=\"OSX GE 10.4\">3</r>"));
    CountingPolicy counting;
    Load("Printers", counting);
    EXPECT_EQ((std::vector<std::string>{"a"}), TopNames(mgr.get()));
    // The element "a" has no "Platform" and stays, while its four children from the two files are
    // all refused.
    EXPECT_EQ(0u, mgr.get()->GetAttribute(AAttributePath("a"))->GetNumChildren(false));
    // Once per distinct text, across the files of the load.
    EXPECT_EQ((std::map<std::string, int>{{"OSX GE 10.4", 1}, {"OSX GE 10.5", 1}}), counting.asked);

    // The next load asks again and keeps what the new answer admits.
    counting.admit = true;
    Load("Printers", counting);
    EXPECT_EQ("1", ValueOf(mgr.get(), "a p"));
    EXPECT_EQ("2", ValueOf(mgr.get(), "a q"));
    EXPECT_EQ("3", ValueOf(mgr.get(), "a r"));
    // These are running totals: one question per text in the first load and one more in the second
    // give 2 each, although "OSX GE 10.4" stands on three elements.
    EXPECT_EQ((std::map<std::string, int>{{"OSX GE 10.4", 2}, {"OSX GE 10.5", 2}}), counting.asked);

    // Outside a load every call is answered afresh.
    counting.admit = false;
    folder.Write("One/1.xml", Doc("a", "<p Platform=\"OSX GE 10.4\">1</p>"));
    KeepAllPolicy keepAll;
    // This load has to keep "p" whatever its platform, since the element is handed to the counting
    // policy directly below.
    Load("One", keepAll);
    AAttribute* root = mgr.get()->GetAttribute(AAttributePath("a"));
    AAttribute* p = root->GetNamedChild(Str("p"), false);
    // No load is running here, so the refusal must not be remembered: the same question gets the
    // opposite answer as soon as admit changes.
    EXPECT_FALSE(counting.ShouldAddChild(*root, *p));
    counting.admit = true;
    EXPECT_TRUE(counting.ShouldAddChild(*root, *p));
}

// Elements with the same attributes get the same verdict within a load, except that with
// models splitting ignored the models (children of "ostrel printers") skip the platform test.
TEST_F(Fixture, EqualAttributesShareAVerdictButModelsStillSkipThePlatformTest) {
    // The same element text is used in three places, so the attributes are equal and only the
    // position differs. "before" precedes the model and "after" follows it, which shows a shared
    // verdict leaking into the exception or the exception leaking out of it.
    const std::string m = "<m Platform=\"OSX GE 10.9\" Type=\"STRING\">x</m>";
    folder.Write("Printers/1.xml", Doc("ostrel", "<before>" + m + "</before><printers>" + m +
                                                     "</printers><after>" + m + "</after>"));
    ATravineAttribLoadPolicy splitting(ATravineAttribLoadPolicy::kKestova, true);
    Load("Printers", splitting);
    AAttribute* ostrel = mgr.get()->GetAttribute(AAttributePath("ostrel"));
    // The parent "before" has no platform and is kept; only its "m" is refused.
    EXPECT_EQ(0u, ostrel->GetNamedChild(Str("before"), false)->GetNumChildren(false));
    EXPECT_EQ("x", ValueOf(mgr.get(), "ostrel printers m"));
    EXPECT_EQ(0u, ostrel->GetNamedChild(Str("after"), false)->GetNumChildren(false));

    // With the flag off, the same file loses "m" below "printers" too, so it was the flag that
    // kept it above.
    ATravineAttribLoadPolicy plain(ATravineAttribLoadPolicy::kKestova, false);
    Load("Printers", plain);
    EXPECT_EQ(0u,
              mgr.get()->GetAttribute(AAttributePath("ostrel printers"))->GetNumChildren(false));
}

TEST_F(Fixture, FailedLoadsLeaveNoTreeAndNoKeywords) {
    folder.Write("Good/a.xml", Doc("a"));
    folder.Write("Missing/a.xml", Doc("a", "<i File=\"Common/none.xml\"></i>"));
    folder.Write("Malformed/a.xml", "<a><b></a>");
    folder.Write("IncludeMalformed/a.xml", Doc("a", "<i File=\"Bad/x.xml\"></i>"));
    folder.Write("Bad/x.xml", "<x>");
    folder.Write("IncludeFolder/a.xml", Doc("a", "<i File=\"Good\"></i>"));
    folder.Write("BadPlatform/a.xml", Doc("a", "<p Platform=\"OSX XX 10.4\">1</p>"));
    folder.Write("Empty.xml/readme.txt", "");
    folder.Write("NoXML/readme.txt", "text");
    // The literal contains zero bytes, so its length is passed along; without it the string would
    // end after three bytes.
    folder.Write("Binary/a.xml", std::string("\xff\xfe<\0a\0>\0", 8));
    // The flag picks the expected exception: true stands for AQWInternalException, false for
    // AQWBadParameterException. Only the include that names a folder is reported as a bad
    // parameter.
    const std::pair<const char*, bool> cases[] = {
        {"Missing", true},           {"Malformed", true},    {"IncludeMalformed", true},
        {"IncludeFolder", false},    {"BadPlatform", true},  {"NoXML", true},
        {"Nowhere", true},           {"Good/a.xml/x", true}, {"Binary", true},
        {"Printers/none.xml", true},
    };
    // The "BadPlatform" row fails only under a policy that reads the platform text, so all rows
    // are loaded with this one.
    ATravineAttribLoadPolicy filtering(ATravineAttribLoadPolicy::kKestova, false);
    for (auto const& row : cases) {
        // Every row starts from a good tree and a keyword, so that the failing load has something
        // to clear.
        Load("Good");
        mgr.get()->AddPathKey(Str("region"), Str("a"));
        // Taken after the good load, so the count includes the old tree and the keyword.
        const long live = qwplatform::testing::LiveObjectCount();
        if (row.second) {
            EXPECT_THROW(Load(row.first, filtering), AQWInternalException) << row.first;
        } else {
            EXPECT_THROW(Load(row.first, filtering), AQWBadParameterException) << row.first;
        }
        // AQWInternalException says that there is no tree at all. If the tree of "Good" had
        // survived, this path would be found and nothing thrown.
        EXPECT_THROW(mgr.get()->GetAttribute(AAttributePath("a")), AQWInternalException);
        AQWString path;
        EXPECT_FALSE(mgr.get()->GetPathForKey(Str("region"), path));
        EXPECT_EQ(0u, mgr.get()->GetFilesCount());
        // The count may fall, as the old tree is released, but it must not rise: a rise would mean
        // that parts of the failed load were left behind.
        EXPECT_LE(qwplatform::testing::LiveObjectCount(), live) << row.first;
    }

    // A root that does not exist changes nothing.
    Load("Good");
    mgr.get()->AddPathKey(Str("region"), Str("a"));
    EXPECT_THROW(mgr.get()->Load(AQWString((folder / "none").c_str()), 0, policy, Str("Good")),
                 AQWBadParameterException);
    EXPECT_THROW(mgr.get()->Load(AQWString(""), 0, policy, Str("Good")), AQWBadParameterException);
    // Unlike the failures in the table, a bad root is refused before the current tree, keywords
    // and file list are touched.
    EXPECT_NE(nullptr, mgr.get()->GetAttribute(AAttributePath("a")));
    AQWString path;
    EXPECT_TRUE(mgr.get()->GetPathForKey(Str("region"), path));
    EXPECT_EQ(std::vector<std::string>{"Good/a.xml"}, Files(mgr.get()));
    EXPECT_THROW(mgr.get()->GetFileAtIndex(1), AQWBadParameterException);

    // A manager that has never loaded answers as one does after a failed load: no tree and no
    // files.
    MgrOwner fresh = NewMgr();
    EXPECT_THROW(fresh.get()->GetAttribute(AAttributePath("a")), AQWInternalException);
    EXPECT_EQ(0u, fresh.get()->GetFilesCount());
}

// Whether a file may be read depends on where its path leads once ".." and symbolic links are
// followed, not on how it is spelled. So "Common/../Common/./c.xml" and a link that stays inside
// are accepted.
TEST_F(Fixture, FilesAreReadOnlyFromInsideTheRoot) {
    TempFolder outside;
    outside.Write("secret.xml", Doc("secret"));
    folder.Write("Common/c.xml", Doc("common"));
    folder.Link("Common/inside-link.xml", folder / "Common/c.xml");
    folder.Link("Common/outside-link.xml", outside / "secret.xml");
    folder.Link("LinkedFolder", outside.Path());
    const std::string absolute = outside / "secret.xml";
    // Climbs out of the root and down into the other temporary folder. That takes both folders to
    // have the same parent; otherwise the path would name nothing, and the load would fail for a
    // missing file instead.
    const std::string up =
        "../" + std::filesystem::path(outside.Path()).filename().string() + "/secret.xml";
    const std::pair<std::string, bool> includes[] = {
        {absolute, false},
        {up, false},
        {"Common/../" + up, false},
        {"Common/outside-link.xml", false},
        {"LinkedFolder/secret.xml", false},
        {"Common/inside-link.xml", true},
        {"Common/../Common/./c.xml", true},
        {folder / "Common/c.xml", true},  // absolute, but inside the root
    };
    for (auto const& row : includes) {
        // The including file is rewritten for each row, so the loads differ only in the "File"
        // value.
        folder.Write("Printers/a.xml", Doc("a", "<i File=\"" + row.first + "\"></i>"));
        if (row.second) {
            Load("Printers");
            EXPECT_EQ(2u, mgr.get()->GetFilesCount()) << row.first;
            EXPECT_EQ((std::vector<std::string>{"a", "common"}), TopNames(mgr.get()));
        } else {
            EXPECT_THROW(Load("Printers"), AQWInternalException) << row.first;
            // The refused load leaves no tree, hence AQWInternalException here and not
            // AQWNotFoundException.
            EXPECT_THROW(mgr.get()->GetAttribute(AAttributePath("secret")), AQWInternalException);
        }
    }
    // Listed files and entries are held to the same rule.
    folder.Link("Listed/x.xml", outside / "secret.xml");
    EXPECT_THROW(Load("Listed"), AQWInternalException);
    EXPECT_THROW(Load(up), AQWInternalException);
    EXPECT_THROW(Load("LinkedFolder"), AQWInternalException);
}

TEST_F(Fixture, KeywordsAreResetByALoadAndReplacingOneFlushesLinks) {
    folder.Write("Printers/a.xml",
                 Doc("ostrel",
                     "<printers><model-a><media Type=\"STRING\">A</media></model-a>"
                     "<model-b><media Type=\"STRING\">B</media></model-b></printers>"
                     "<current Link=\"$printer-root$ media\"></current>"
                     "<plain Link=\"ostrel printers model-a media\"></plain>"));
    // Set before the load to show that the load drops it. The "current" link that uses this
    // keyword does not make the load fail, because links are resolved at their use.
    mgr.get()->AddPathKey(Str("printer-root"), Str("ostrel printers model-b"));
    Load("Printers");
    AQWString path;
    EXPECT_FALSE(mgr.get()->GetPathForKey(Str("printer-root"), path));

    mgr.get()->AddPathKey(Str("printer-root"), Str("ostrel printers model-a"));
    // The keyword is put into the link first: "$printer-root$ media" becomes "ostrel printers
    // model-a media", whose text is "A".
    EXPECT_EQ("A", ValueOf(mgr.get(), "ostrel current"));
    EXPECT_EQ("A", ValueOf(mgr.get(), "$printer-root$ media"));
    EXPECT_EQ("A", ValueOf(mgr.get(), "ostrel plain"));
    // A new keyword flushes nothing.
    mgr.get()->AddPathKey(Str("region"), Str("ostrel printers model-b"));
    AAttribute* current = mgr.get()->GetAttribute(AAttributePath("ostrel current"));
    EXPECT_EQ(AAttribute::kLinkResolved, current->GetLinkState());
    // Replacing one resolves keyword links again, at their next use.
    mgr.get()->AddPathKey(Str("printer-root"), Str("ostrel printers model-b"));
    // Only a link written with a keyword goes back to unresolved. "plain" spells out its whole
    // path, so a changed keyword cannot alter its target and it stays resolved.
    EXPECT_EQ(AAttribute::kLinkUnresolved, current->GetLinkState());
    AAttribute* plain = mgr.get()->GetAttribute(AAttributePath("ostrel plain"));
    EXPECT_EQ(AAttribute::kLinkResolved, plain->GetLinkState());
    // Reading the value resolves the link again, now by way of model-b.
    EXPECT_EQ("B", ValueOf(mgr.get(), "ostrel current"));
    EXPECT_TRUE(mgr.get()->GetPathForKey(Str("printer-root"), path));
    EXPECT_EQ("ostrel printers model-b", Text(path));
    path = Str("untouched");
    // Keywords are case-sensitive, and a failed lookup leaves the output string as it was.
    EXPECT_FALSE(mgr.get()->GetPathForKey(Str("Printer-root"), path));
    EXPECT_EQ("untouched", Text(path));

    Load("Printers");
    EXPECT_FALSE(mgr.get()->GetPathForKey(Str("region"), path));
    // The tree is there but the keyword is gone, so this is a path not found, not a missing tree.
    EXPECT_THROW(mgr.get()->GetAttribute(AAttributePath("$printer-root$ media")),
                 AQWNotFoundException);
}

TEST_F(Fixture, TransformPathTriesTheLongestNameFirst) {
    MgrOwner fresh = NewMgr();
    AQWString text = Str("$pm-res$/f.icc");
    // With no keywords set, the text stays as it is and the result is false.
    EXPECT_FALSE(fresh.get()->TransformPath(text));
    IAttributeMgr* m = mgr.get();
    // The shorter name is added first on purpose. If it were also tried first, "$pm-res$/f.icc"
    // would turn into "/B-res$/f.icc" instead of "/A/f.icc".
    m->AddPathKey(Str("$pm"), Str("/B"));
    m->AddPathKey(Str("$pm-res$"), Str("/A"));
    m->AddPathKey(Str("region"), Str("US-English"));
    // An empty keyword must not match, although every text begins with an empty string.
    m->AddPathKey(Str(""), Str("/never"));
    // A keyword counts only at the start of the text, so "region/strings" changes and
    // "/usr/share/region" does not. "$p" is shorter than "$pm" and matches nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"$pm-res$/f.icc", "/A/f.icc"},
        {"$pm/x", "/B/x"},
        {"region/strings", "US-English/strings"},
        {"/usr/share/region", "/usr/share/region"},
        {"", ""},
        {"$p", "$p"},
    };
    for (auto const& row : cases) {
        AQWString t = Str(row.first);
        const bool changed = std::string(row.first) != row.second;
        EXPECT_EQ(changed, m->TransformPath(t)) << row.first;
        EXPECT_EQ(row.second, Text(t));
    }
    // Later keywords are tried on the changed text.
    m->AddPathKey(Str("z"), Str("region"));
    AQWString chained = Str("z/a");
    // "z/a" becomes "region/a" and then "US-English/a", so "region" still gets its turn after "z"
    // although it is the longer name.
    EXPECT_TRUE(m->TransformPath(chained));
    EXPECT_EQ("US-English/a", Text(chained));
}

TEST(AttributeMgrCount, RetainAndReleaseDestroyAtZero) {
    // Counted before anything is made. The inner block ends the folder, policy and factory before
    // the count is compared, so only objects left behind could make a difference.
    const long live = qwplatform::testing::LiveObjectCount();
    {
        TempFolder folder;
        folder.Write("P/a.xml", Doc("a", "<b Type=\"STRING\">x</b>"));
        KeepAllPolicy policy;
        // A new manager starts with a count of 1, which belongs to the caller.
        IAttributeMgr* mgr = com_qw_dropwell_util_2_3_3::AAttributeMgrFactory::Create();
        EXPECT_EQ(1u, mgr->GetRetainCount());
        mgr->Load(AQWString(folder.Path().c_str()), 0, policy, Str("P"));
        mgr->AddPathKey(Str("k"), Str("a"));
        EXPECT_EQ(2u, mgr->Retain());
        EXPECT_EQ(1u, mgr->Release());
        // The result is the number of references left; at 0 the manager is destroyed with its tree
        // and keywords, and the pointer must not be used again.
        EXPECT_EQ(0u, mgr->Release());

        // The framework's factory makes the same kind of manager.
        ABasicClassFactory<AAttributeMgr, ClassFactoryProtocol> factory;
        auto* made = static_cast<IAttributeMgr*>(factory.Create(nullptr));
        EXPECT_EQ(1u, made->GetRetainCount());
        made->Load(AQWString(folder.Path().c_str()), 0, policy, Str("P"));
        EXPECT_EQ(1u, made->GetFilesCount());
        EXPECT_EQ(0u, made->Release());
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST_F(Fixture, FifosAndOversizedFilesFailTheLoadWithoutBlocking) {
    alarm(30);  // a read that blocks ends the test
    TempFolder outside;
    // Opening a FIFO for reading normally waits for a writer, and none exists here.
    ASSERT_EQ(0, mkfifo((outside / "fifo.xml").c_str(), 0666));
    folder.Folder("Direct");
    ASSERT_EQ(0, mkfifo((folder / "Direct/a.xml").c_str(), 0666));
    folder.Link("Linked/a.xml", folder / "Direct/a.xml");
    folder.Write("Included/a.xml", Doc("a", "<i File=\"Direct/a.xml\"></i>"));
    // The same FIFO is reached in three ways: from the folder listing, through a symbolic link and
    // through an include.
    for (char const* entry : {"Direct", "Linked", "Included"}) {
        EXPECT_THROW(Load(entry), AQWBadParameterException) << entry;
    }
    folder.Link("Away/a.xml", outside / "fifo.xml");
    // This file is both outside the root and a FIFO. The exception is the one for leaving the
    // root, so that rule is decided first.
    EXPECT_THROW(Load("Away"), AQWInternalException);

    folder.Write("Big/a.xml", Doc("a"));
    // Extends the file with zero bytes to one byte over the limit. The well-formed start does not
    // help, as the size alone decides.
    ASSERT_EQ(0, truncate((folder / "Big/a.xml").c_str(),
                          static_cast<off_t>(AAttributeMgr::kMaxXMLFileSize) + 1));
    EXPECT_THROW(Load("Big"), AQWBadParameterException);
}

TEST_F(Fixture, AnAbsoluteFileInsideTheRootIsListedRootRelative) {
    folder.Write("Common/c.xml", Doc("common"));
    // The "File" value is the full path, yet the list must show the file just as a relative
    // include would.
    folder.Write("Printers/a.xml", Doc("a", "<i File=\"" + (folder / "Common/c.xml") + "\"></i>"));
    Load("Printers");
    EXPECT_EQ((std::vector<std::string>{"Printers/a.xml", "Common/c.xml"}), Files(mgr.get()));
}

TEST_F(Fixture, ALinkSwappedDuringTheLoadNeverReadsOutside) {
    TempFolder outside;
    outside.Write("secret.xml", Doc("secret"));
    folder.Write("Common/c.xml", Doc("common"));
    folder.Link("Printers/a.xml", folder / "Common/c.xml");
    std::atomic<bool> stop{false};
    // The thread works on the test's own variables by reference, so it has to be joined before
    // they go out of scope.
    std::thread swapper([&] {
        const std::string link = folder / "Printers/a.xml";
        // The leading dot keeps this temporary link out of the listing, so a load sees only
        // "a.xml".
        const std::string fresh = folder / "Printers/.a.xml";
        for (bool out = true; !stop; out = !out) {
            // Clears what an earlier round may have left, since symlink fails if the name already
            // exists.
            unlink(fresh.c_str());
            if (symlink((out ? outside / "secret.xml" : folder / "Common/c.xml").c_str(),
                        fresh.c_str()) == 0) {
                // Renaming replaces the old link in one step, so "a.xml" always exists and points
                // to one of the two targets.
                rename(fresh.c_str(), link.c_str());
            }
        }
    });
    int secrets = 0;
    for (int i = 0; i < 3000; ++i) {
        // A load that meets the outside link may fail with AQWInternalException. One that succeeds
        // must have read the inside file, so any top element other than "common" is counted.
        try {
            Load("Printers");
            if (TopNames(mgr.get()) != std::vector<std::string>{"common"}) ++secrets;
        } catch (AQWInternalException const&) {
        }
    }
    // Must come before the join, because the thread runs until it sees this flag.
    stop = true;
    swapper.join();
    EXPECT_EQ(0, secrets);
}

}  // namespace
