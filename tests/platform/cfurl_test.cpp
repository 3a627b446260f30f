// URL texts from paths and strings, escaping, resolution and path edits.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/CFTestSupport.h"
#include "platform/TempFolder.h"

namespace {

// Checks URLs as texts: how paths and strings become URLs, which characters are escaped or
// refused, how references resolve against a base, and how path parts are read, added and removed.
// Most tests run tables of input and expected text through the same few steps, and no file needs
// to exist at the paths named. A relative URL keeps its own text and a reference to its base, and
// a separate copy gives the absolute form. Relative paths take the current folder as base, which
// the function here spells as a URL by asking the system.
std::string CurrentFolderURL() {
    char* cwd = getcwd(nullptr, 0);
    std::string text = std::string("file://") + cwd + "/";
    free(cwd);
    return text;
}

TEST(CFURL, AbsolutePathsGiveFileURLsWithEscapedBytes) {
    // The folder flag alone decides the final slash: "/a/b/" without it loses the slash, and
    // "/a/b" with it gains one. The root keeps its single slash. Bytes that would end the path or
    // start an escape are escaped, so "%", "#" and "?" become %25, %23 and %3F, and each byte of a
    // non-ASCII character is escaped separately.
    const struct {
        const char* path;
        bool folder;
        const char* text;
    } cases[] = {
        {"/a/b", false, "file:///a/b"},
        {"/a/b", true, "file:///a/b/"},
        {"/a/b/", false, "file:///a/b"},
        {"/", true, "file:///"},
        {"/with space/100%/#?", false, "file:///with%20space/100%25/%23%3F"},
        {"/keep-._~!$&'()*+,;=:@", false, "file:///keep-._~!$&'()*+,;=:@"},
        {"/caf\xC3\xA9", false, "file:///caf%C3%A9"},
        {"/a/./../b", false, "file:///a/./../b"},  // nothing else normalised
    };
    for (const auto& c : cases) {
        CFOwned<CFURLRef> url = PathURL(c.path, c.folder);
        ASSERT_TRUE(url) << c.path;
        EXPECT_EQ(c.text, URLText(url.get())) << c.path;
        EXPECT_EQ(nullptr, CFURLGetBaseURL(url.get()));
        EXPECT_EQ(c.folder, bool(CFURLHasDirectoryPath(url.get()))) << c.path;
    }
    // An empty path names nothing and gives no URL.
    EXPECT_FALSE(PathURL("", false));
    EXPECT_EQ(nullptr, CFURLCreateWithFileSystemPath(nullptr, CFSTR("/a"), 1, false));
}

TEST(CFURL, EscapingRoundTripsThroughTheFileSystemPath) {
    // The path "/p%25/q#r?s" contains the literal characters "%25". The URL holds them as "%2525",
    // and decoding once brings back "%25"; a second decode would turn them into a bare "%".
    for (const char* path :
         {"/plain", "/with space", "/p%25/q#r?s", "/caf\xC3\xA9/\xE2\x82\xAC", "/a:b@c", "/"}) {
        CFOwned<CFURLRef> url = PathURL(path, false);
        ASSERT_TRUE(url) << path;
        EXPECT_EQ(path, TakeText(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle)));
        UInt8 buffer[64];
        ASSERT_TRUE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, sizeof buffer));
        EXPECT_STREQ(path, reinterpret_cast<const char*>(buffer));
        // The decoded text makes the same URL again.
        CFOwned<CFURLRef> again = StringURL(URLText(url.get()));
        ASSERT_TRUE(again);
        EXPECT_TRUE(CFEqual(url.get(), again.get()));
    }
    // The path has 9 bytes and needs a tenth for the terminating zero, so a buffer of 9 is refused
    // and the path is not cut short.
    CFOwned<CFURLRef> url = PathURL("/12345678", false);
    UInt8 small[9];
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, small, sizeof small));
}

TEST(CFURL, RelativePathKeepsItsTextAndResolvesAgainstTheCurrentFolder) {
    CFOwned<CFURLRef> url = PathURL("Printers/a b.xml", false);
    ASSERT_TRUE(url);
    EXPECT_EQ("Printers/a%20b.xml", URLText(url.get()));
    ASSERT_NE(nullptr, CFURLGetBaseURL(url.get()));
    EXPECT_EQ(CurrentFolderURL(), URLText(CFURLGetBaseURL(url.get())));
    EXPECT_EQ("Printers/a b.xml",
              TakeText(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle)));
    // The absolute copy joins base and text into one URL, so it has no base left.
    CFOwned<CFURLRef> absolute(CFURLCopyAbsoluteURL(url.get()));
    EXPECT_EQ(CurrentFolderURL() + "Printers/a%20b.xml", URLText(absolute.get()));
    EXPECT_EQ(nullptr, CFURLGetBaseURL(absolute.get()));

    CFOwned<CFURLRef> folder = PathURL("Printers", true);
    EXPECT_EQ("Printers/", URLText(folder.get()));
    // A colon in the first segment never reads as a scheme.
    CFOwned<CFURLRef> colon = PathURL("a:b/c:d", false);
    // Unescaped, "a:" at the start would be read as a scheme. After the first slash that can no
    // longer happen, so the colon in "c:d" stays as it is.
    EXPECT_EQ("a%3Ab/c:d", URLText(colon.get()));
    EXPECT_EQ("a:b/c:d", TakeText(CFURLCopyFileSystemPath(colon.get(), kCFURLPOSIXPathStyle)));
}

TEST(CFURL, ResolutionRemovesDotSegmentsAndGivesOneTextPerPath) {
    // The trailing slash matters: the last folder counts as part of the base, so "x" lands inside
    // t and not beside it.
    CFOwned<CFURLRef> base = PathURL("/r/s/t/", true);
    // A relative path is appended to /r/s/t/ and then its dots are removed: "../x" becomes
    // /r/s/t/../x and so /r/s/x. Four steps up from three levels stop at the root. A reference
    // starting with a slash replaces the whole path, and an empty one gives the base itself.
    const struct {
        const char* reference;
        const char* absolute;
    } cases[] = {
        {"x", "file:///r/s/t/x"},
        {"./x/", "file:///r/s/t/x/"},
        {"../x", "file:///r/s/x"},
        {"../../../../x", "file:///x"},
        {".", "file:///r/s/t/"},
        {"..", "file:///r/s/"},
        {"a/./b/../c", "file:///r/s/t/a/c"},
        {"/abs/./p/..", "file:///abs/"},
        {"", "file:///r/s/t/"},
        {"KRVInfo.bundle", "file:///r/s/t/KRVInfo.bundle"},
        {"http://h/p/../q", "http://h/p/../q"},  // absolute: no base, kept as given
        {"?q", "file:///r/s/t/?q"},
    };
    for (const auto& c : cases) {
        CFOwned<CFURLRef> url = StringURL(c.reference, base.get());
        ASSERT_TRUE(url) << c.reference;
        // Resolving happens in the copy; the URL itself still shows the reference as it was given.
        EXPECT_EQ(c.reference, URLText(url.get()));
        CFOwned<CFURLRef> absolute(CFURLCopyAbsoluteURL(url.get()));
        EXPECT_EQ(c.absolute, URLText(absolute.get())) << c.reference;
    }
    // One absolute path through different bases gives one text.
    CFOwned<CFURLRef> other = PathURL("/r/q/", true);
    // From /r/s/t/ two steps up and from /r/q/ one step up both reach /r/z. The absolute forms
    // compare equal, while the relative URLs differ because their texts and bases do.
    CFOwned<CFURLRef> viaT = StringURL("../../z", base.get());
    CFOwned<CFURLRef> viaQ = StringURL("../z", other.get());
    CFOwned<CFURLRef> a(CFURLCopyAbsoluteURL(viaT.get()));
    CFOwned<CFURLRef> b(CFURLCopyAbsoluteURL(viaQ.get()));
    EXPECT_TRUE(CFEqual(a.get(), b.get()));
    EXPECT_FALSE(CFEqual(viaT.get(), viaQ.get()));
    // A URL without base is its own absolute form, with one more reference.
    const CFIndex count = CFGetRetainCount(other.get());
    CFOwned<CFURLRef> same(CFURLCopyAbsoluteURL(other.get()));
    EXPECT_EQ(other.get(), same.get());
    EXPECT_EQ(count + 1, CFGetRetainCount(other.get()));
}

TEST(CFURL, StringsAreKeptAsGivenOrRefused) {
    CFOwned<CFURLRef> base = PathURL("/b/", true);
    CFOwned<CFURLRef> localhost = StringURL("file://localhost/p%20q", base.get());
    ASSERT_TRUE(localhost);
    EXPECT_EQ("file://localhost/p%20q", URLText(localhost.get()));
    EXPECT_EQ(nullptr, CFURLGetBaseURL(localhost.get()));  // absolute text drops the base
    EXPECT_EQ("/p q", TakeText(CFURLCopyFileSystemPath(localhost.get(), kCFURLPOSIXPathStyle)));
    // Text is not repaired: characters that should have been escaped, raw non-ASCII bytes and a
    // "%" without two hex digits after it all make the creation fail, even with a valid base.
    for (const char* bad : {"a b", "a\"b", "a<b", "a>b", "a\\b", "a^b", "a`b", "a{b", "a|b", "a}b",
                            "a%", "a%4", "a%zz", "caf\xC3\xA9", "a\tb"}) {
        EXPECT_FALSE(StringURL(bad, base.get())) << bad;
    }
    // Another host or scheme has no file-system path.
    EXPECT_EQ(nullptr,
              CFURLCopyFileSystemPath(StringURL("file://other/p").get(), kCFURLPOSIXPathStyle));
    EXPECT_EQ(nullptr,
              CFURLCopyFileSystemPath(StringURL("http://h/p").get(), kCFURLPOSIXPathStyle));
    // The escape decodes to a byte that is not valid UTF-8, so no path string can be made from it.
    EXPECT_EQ(nullptr,
              CFURLCopyFileSystemPath(StringURL("file:///%FF").get(), kCFURLPOSIXPathStyle));
}

TEST(CFURL, PartsOfTheAbsoluteForm) {
    CFOwned<CFURLRef> url = StringURL("http://us%20er:pw@host.example:8080/a/b.c/?x#y");
    ASSERT_TRUE(url);
    EXPECT_EQ("http", TakeText(CFURLCopyScheme(url.get())));
    EXPECT_EQ("host.example", TakeText(CFURLCopyHostName(url.get())));
    // Single parts come back decoded, while the net location further down keeps its escapes,
    // because decoded text could no longer be split again with certainty.
    EXPECT_EQ("us er", TakeText(CFURLCopyUserName(url.get())));
    EXPECT_EQ("pw", TakeText(CFURLCopyPassword(url.get())));
    EXPECT_EQ("us%20er:pw@host.example:8080", TakeText(CFURLCopyNetLocation(url.get())));
    EXPECT_EQ(8080, CFURLGetPortNumber(url.get()));
    // The path ends before the "?" and keeps its final slash; the last component and the extension
    // are taken without that slash.
    EXPECT_EQ("/a/b.c/", TakeText(CFURLCopyPath(url.get())));
    EXPECT_EQ("b.c", TakeText(CFURLCopyLastPathComponent(url.get())));
    EXPECT_EQ("c", TakeText(CFURLCopyPathExtension(url.get())));

    CFOwned<CFURLRef> file = PathURL("/x/.hidden", false);
    EXPECT_EQ("file", TakeText(CFURLCopyScheme(file.get())));
    EXPECT_EQ(nullptr, CFURLCopyHostName(file.get()));
    EXPECT_EQ(nullptr, CFURLCopyUserName(file.get()));
    EXPECT_EQ(nullptr, CFURLCopyPassword(file.get()));
    // A port of -1 stands for none given.
    EXPECT_EQ(-1, CFURLGetPortNumber(file.get()));
    // A name that merely starts with a dot has no extension.
    EXPECT_EQ(nullptr, CFURLCopyPathExtension(file.get()));
    EXPECT_EQ("/", TakeText(CFURLCopyLastPathComponent(PathURL("/", true).get())));
    EXPECT_EQ("a b", TakeText(CFURLCopyLastPathComponent(PathURL("/q/a b", true).get())));
    // A relative URL's scheme is its base's.
    CFOwned<CFURLRef> relative = PathURL("rel", false);
    EXPECT_EQ("file", TakeText(CFURLCopyScheme(relative.get())));
    // With neither a scheme nor a base to take one from, the answer is null.
    EXPECT_EQ(nullptr, CFURLCopyScheme(StringURL("a/b").get()));
}

TEST(CFURL, PathEdits) {
    const auto append = [](const std::string& text, const std::string& component, bool folder) {
        CFOwned<CFURLRef> url = StringURL(text);
        CFOwned<CFURLRef> copy(CFURLCreateCopyAppendingPathComponent(
            nullptr, url.get(), MakeString(component).get(), folder));
        return URLText(copy.get());
    };
    EXPECT_EQ("file:///a/b", append("file:///a", "b", false));
    EXPECT_EQ("file:///a/b/", append("file:///a/", "b", true));
    // A slash inside the added component stays a separator and is not escaped, so several levels
    // can be added in one call.
    EXPECT_EQ("file:///a/KRVInfo.bundle/Contents/",
              append("file:///a/", "KRVInfo.bundle/Contents", true));
    EXPECT_EQ("file:///a/x%20y%2520", append("file:///a/", "x y%20", false));  // escaped again
    // The base text has no path at all, so a slash is put in between to keep the name from
    // becoming the host.
    EXPECT_EQ("file:///b", append("file://", "b", false));

    // Both deleting calls have the same signature, so one helper can take either as a function
    // pointer.
    const auto edit = [](const std::string& text, CFURLRef (*call)(CFAllocatorRef, CFURLRef)) {
        CFOwned<CFURLRef> url = StringURL(text);
        CFOwned<CFURLRef> copy(call(nullptr, url.get()));
        return URLText(copy.get());
    };
    // Results name a folder and end in a slash. Taking the last name from "a" leaves the current
    // folder, "./". Removing ".." cannot simply drop it, since the parent of the parent is one
    // step further up: "../../". The root has nothing to remove and stays.
    const struct {
        const char* text;
        const char* deleted;
    } deletions[] = {
        {"file:///a/b/", "file:///a/"},
        {"file:///a/b", "file:///a/"},
        {"file:///", "file:///"},
        {"a", "./"},
        {"a/b", "a/"},
        {"..", "../../"},
    };
    for (const auto& d : deletions) {
        EXPECT_EQ(d.deleted, edit(d.text, CFURLCreateCopyDeletingLastPathComponent)) << d.text;
    }
    EXPECT_EQ("file:///a/b", edit("file:///a/b.xml", CFURLCreateCopyDeletingPathExtension));
    // One extension goes at a time, so "b.c.d" becomes "b.c", and the folder's slash is kept.
    EXPECT_EQ("file:///a/b.c/", edit("file:///a/b.c.d/", CFURLCreateCopyDeletingPathExtension));
    EXPECT_EQ("file:///a/.rc", edit("file:///a/.rc", CFURLCreateCopyDeletingPathExtension));

    CFOwned<CFURLRef> folder = StringURL("file:///a/b/");
    CFOwned<CFURLRef> extended(
        CFURLCreateCopyAppendingPathExtension(nullptr, folder.get(), CFSTR("bundle")));
    // The extension belongs to the folder's name, so it goes in before the final slash.
    EXPECT_EQ("file:///a/b.bundle/", URLText(extended.get()));

    // A relative URL's edits keep its base.
    CFOwned<CFURLRef> relative = PathURL("Printers", true);
    CFOwned<CFURLRef> child(
        CFURLCreateCopyAppendingPathComponent(nullptr, relative.get(), CFSTR("a.xml"), false));
    EXPECT_EQ("Printers/a.xml", URLText(child.get()));
    // The pointers are compared, so the edited copy must share the base object and not hold an
    // equal one.
    EXPECT_EQ(CFURLGetBaseURL(relative.get()), CFURLGetBaseURL(child.get()));
}

TEST(CFURL, CountsAreExact) {
    // Taken before any URL exists. The owners are released at the end of the inner block, so an
    // equal count afterwards means that the URL also gave up its base.
    const long live = qwplatform::testing::LiveObjectCount();
    {
        CFOwned<CFURLRef> base = PathURL("/b/", true);
        CFOwned<CFURLRef> url = StringURL("c", base.get());
        EXPECT_EQ(2, CFGetRetainCount(base.get()));  // the relative URL keeps its base
        EXPECT_EQ(1, CFGetRetainCount(url.get()));
        EXPECT_EQ(CFURLGetTypeID(), CFGetTypeID(url.get()));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

}  // namespace
