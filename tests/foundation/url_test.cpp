// AUrl: empty values, parts, edits that copies never see, equality and order by absolute
// text, and the resource calls.
#include "foundation/AUrl.h"

#include "foundation/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::AUrl;
using filetest::TempFolder;

std::string S(AQWString const& text) {
    char const* const bytes = text.GetCString();
    return bytes != nullptr ? bytes : "";
}

AUrl FromText(char const* text, AUrl const& base = AUrl()) { return AUrl(base, AQWString(text)); }

AUrl FromPath(std::string const& path, bool folder = false) {
    return AUrl(AQWString(path.c_str()), folder, kCFURLPOSIXPathStyle);
}

TEST(AUrl, EmptyValueAnswersEmptyAndStaysEmpty) {
    for (AUrl url : {AUrl(), AUrl(nullptr, false), AUrl(nullptr, true)}) {
        EXPECT_EQ(nullptr, url.GetCFUrl());
        EXPECT_EQ("", S(url.GetString()));
        EXPECT_EQ("", S(url.GetSystemPath(kCFURLPOSIXPathStyle)));
        EXPECT_EQ("", S(url.GetLastComponent()));
        EXPECT_EQ("", S(url.GetExtension()));
        EXPECT_EQ("", S(url.GetHostName()));
        EXPECT_EQ("", S(url.GetScheme()));
        EXPECT_EQ("", S(url.GetNetLocation()));
        EXPECT_EQ(-1, url.GetPortNumber());
        EXPECT_EQ(nullptr, url.GetBase().GetCFUrl());
        EXPECT_EQ(nullptr, url.GetAbsolute().GetCFUrl());
        EXPECT_FALSE(url.Exists());
        EXPECT_EQ(0, url.GetFileLength());
        unsigned short mode = 0777;
        EXPECT_FALSE(url.GetPOSIXMode(mode));
        EXPECT_EQ(0, mode);
        EXPECT_EQ(nullptr, url.CreateData());
        EXPECT_EQ(nullptr, url.CopyFolderContents());
        EXPECT_FALSE(url.SetPOSIXMode(0644));
        EXPECT_FALSE(url.WriteData(nullptr));
        EXPECT_FALSE(url.DeleteResource());

        url.AppendComponent(AQWString("x"), false);
        url.AppendExtension(AQWString("txt"));
        url.DeleteExtension();
        url.DeleteLastComponent();
        EXPECT_EQ(nullptr, url.GetCFUrl());
        EXPECT_TRUE(url == AUrl());
    }
}

TEST(AUrl, WrapsWithOrWithoutTakingAReference) {
    CFURLRef const raw = filetest::Url("/tmp/file").release();
    CFIndex const before = CFGetRetainCount(raw);
    {
        AUrl retained(raw, true);
        EXPECT_EQ(before + 1, CFGetRetainCount(raw));
        AUrl copy(retained);
        EXPECT_EQ(before + 2, CFGetRetainCount(raw));
    }
    EXPECT_EQ(before, CFGetRetainCount(raw));
    AUrl adopting(raw, false);  // takes over our reference
    EXPECT_EQ(before, CFGetRetainCount(raw));
    EXPECT_EQ("file:///tmp/file", S(adopting.GetString()));
}

TEST(AUrl, AnswersItsParts) {
    AUrl const web = FromText("http://ann:secret@host.example:8080/dir/archive.tar.gz");
    EXPECT_EQ("http", S(web.GetScheme()));
    EXPECT_EQ("host.example", S(web.GetHostName()));
    EXPECT_EQ("ann", S(web.GetUserName()));
    EXPECT_EQ("secret", S(web.GetPassword()));
    EXPECT_EQ("ann:secret@host.example:8080", S(web.GetNetLocation()));
    EXPECT_EQ(8080, web.GetPortNumber());
    EXPECT_EQ("archive.tar.gz", S(web.GetLastComponent()));
    EXPECT_EQ("gz", S(web.GetExtension()));

    AUrl file = FromPath("/var/tmp/a b.plist");
    EXPECT_EQ("file:///var/tmp/a%20b.plist", S(file.GetString()));
    EXPECT_EQ("/var/tmp/a b.plist", S(file.GetSystemPath(kCFURLPOSIXPathStyle)));
    EXPECT_EQ(-1, file.GetPortNumber());
    EXPECT_EQ("", S(file.GetHostName()));

    AUrl const base = FromPath("/var/tmp/", true);
    AUrl const relative = FromText("sub/x.txt", base);
    EXPECT_EQ("sub/x.txt", S(relative.GetString()));
    EXPECT_TRUE(relative.GetBase() == base);
    EXPECT_EQ("file:///var/tmp/sub/x.txt", S(relative.GetAbsolute().GetString()));
}

TEST(AUrl, EditsReplaceTheUrlAndCopiesKeepTheirs) {
    AUrl url = FromPath("/var/tmp/report.txt");
    AUrl const original = url;
    url.DeleteExtension();
    EXPECT_EQ("file:///var/tmp/report", S(url.GetString()));
    url.AppendExtension(AQWString("plist"));
    EXPECT_EQ("file:///var/tmp/report.plist", S(url.GetString()));
    url.DeleteLastComponent();
    EXPECT_EQ("file:///var/tmp/", S(url.GetString()));
    url.AppendComponent(AQWString("new folder"), true);
    EXPECT_EQ("file:///var/tmp/new%20folder/", S(url.GetString()));
    EXPECT_EQ("file:///var/tmp/report.txt", S(original.GetString()));

    // No last component: no extension is appended.
    AUrl host = FromText("http://host.example");
    ASSERT_EQ("", S(host.GetLastComponent()));
    host.AppendExtension(AQWString("txt"));
    EXPECT_EQ("http://host.example", S(host.GetString()));
}

TEST(AUrl, EqualityAndOrderFollowTheAbsoluteText) {
    AUrl const direct = FromPath("/a/b/c.txt");
    AUrl const viaB = FromText("c.txt", FromPath("/a/b/", true));
    AUrl const viaA = FromText("b/c.txt", FromPath("/a/", true));
    AUrl const viaDots = FromText("../b/./c.txt", FromPath("/a/x/", true));
    for (AUrl const* other : {&viaB, &viaA, &viaDots}) {
        EXPECT_TRUE(direct == *other) << S(other->GetString());
        EXPECT_FALSE(direct != *other);
        EXPECT_FALSE(direct < *other);
        EXPECT_FALSE(*other < direct);
    }
    EXPECT_TRUE(direct != FromPath("/a/b/c.txt", true));
    EXPECT_TRUE(direct != AUrl());

    // Exact order of the texts: capitals before small letters, a prefix first.
    std::vector<std::string> const texts = {"file:///a/B", "file:///a/b", "file:///a/b/",
                                            "file:///a/b/c", "file:///a/ba", "http://a/"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts.size(); ++j) {
            AUrl const left = FromText(texts[i].c_str());
            AUrl const right = FromText(texts[j].c_str());
            EXPECT_EQ(i < j, left < right) << texts[i] << " < " << texts[j];
            EXPECT_EQ(i == j, left == right) << texts[i] << " == " << texts[j];
        }
    }
}

TEST(AUrl, ReadsWritesAndDestroysTheResource) {
    TempFolder temp;
    filetest::Umask const mask(077);
    AUrl url = FromPath(temp / "data.bin");
    EXPECT_FALSE(url.Exists());

    UInt8 const bytes[] = {1, 2, 3, 4, 5};
    CF_auto_ptr<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
    ASSERT_TRUE(url.WriteData(data.get()));
    EXPECT_TRUE(url.Exists());
    EXPECT_EQ(5, url.GetFileLength());
    CF_auto_ptr<CFDataRef> read(url.CreateData());
    ASSERT_TRUE(read);
    EXPECT_TRUE(CFEqual(data.get(), read.get()));

    ASSERT_TRUE(url.SetPOSIXMode(0640));
    unsigned short mode = 0;
    ASSERT_TRUE(url.GetPOSIXMode(mode));
    EXPECT_EQ(0640, mode);
    EXPECT_EQ(0640, filetest::ModeOf(temp / "data.bin"));

    AUrl folder = FromPath(temp.path(), true);
    CF_auto_ptr<CFArrayRef> entries(folder.CopyFolderContents());
    ASSERT_TRUE(entries);
    ASSERT_EQ(1, CFArrayGetCount(entries.get()));
    EXPECT_TRUE(url == AUrl(static_cast<CFURLRef>(CFArrayGetValueAtIndex(entries.get(), 0)), true));

    EXPECT_TRUE(url.DeleteResource());
    EXPECT_FALSE(url.Exists());
    EXPECT_EQ(nullptr, url.CreateData());
    EXPECT_FALSE(url.DeleteResource());
}

}  // namespace
