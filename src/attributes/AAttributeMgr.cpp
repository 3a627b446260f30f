// AAttributeMgr: loading (the entry's files, their includes depth first, each file once,
// merged in reading order), lookups by path, keywords and the list of loaded files.
#include "attributes/AAttributeMgr.h"

#include <fcntl.h>
#include <qwplatform/FileRead.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cwctype>

#include "attributes/AAttribLoadPolicy.h"
#include "attributes/AAttribXMLParser.h"
#include "attributes/AAttributeLoadError.h"
#include "foundation/AQWExceptions.h"

using com_qw_dropwell_util_2_3_3::AAttribute;
using com_qw_dropwell_util_2_3_3::AAttributePath;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWString;

namespace {

CFURLRef Checked(CFURLRef url) {
    if (url == nullptr) throw std::bad_alloc();
    return url;
}

std::string Utf8(CFStringRef text) {
    if (text == nullptr) return std::string();
    const CFIndex length = CFStringGetLength(text);
    CFIndex used = 0;
    CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0,
                     &used);
    std::string out(static_cast<size_t>(used), '\0');
    if (used > 0) {
        CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                         reinterpret_cast<UInt8*>(&out[0]), used, &used);
    }
    return out;
}

bool Exists(CFURLRef absolute) {
    CFTypeRef exists =
        CFURLCreatePropertyFromResource(kCFAllocatorDefault, absolute, kCFURLFileExists, nullptr);
    if (exists == nullptr) return false;
    const bool answer = CFGetTypeID(exists) == CFBooleanGetTypeID() &&
                        CFBooleanGetValue(static_cast<CFBooleanRef>(exists));
    CFRelease(exists);
    return answer;
}

// The path with every link resolved, or "" when it cannot be resolved.
std::string RealPath(CFURLRef absolute) {
    char path[PATH_MAX + 1];
    if (!CFURLGetFileSystemRepresentation(absolute, true, reinterpret_cast<UInt8*>(path),
                                          sizeof(path))) {
        return std::string();
    }
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return std::string();
    std::string answer(resolved);
    free(resolved);
    return answer;
}

// Closes the descriptor it holds.
class AFileDescriptor {
public:
    explicit AFileDescriptor(int fd) : fFD(fd) {}
    ~AFileDescriptor() {
        if (fFD >= 0) close(fFD);
    }
    AFileDescriptor(AFileDescriptor const&) = delete;
    AFileDescriptor& operator=(AFileDescriptor const&) = delete;
    int get() const { return fFD; }
    bool valid() const { return fFD >= 0; }

private:
    int fFD;
};

// The path of what the descriptor holds, with every link resolved; "" when unknown.
std::string OpenedPath(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[PATH_MAX + 1];
    const ssize_t length = readlink(link.c_str(), target, PATH_MAX);
    if (length <= 0 || target[0] != '/') return std::string();
    return std::string(target, static_cast<size_t>(length));
}

std::string AbsoluteText(CFURLRef absolute) {
    return Utf8(CFURLGetString(absolute));
}

// The URL of a POSIX path relative to `root` (a folder URL), as a URL without base whose text
// is the escaped path; an absolute path gives its absolute file URL. Null for an empty path.
// Escaping through the root spares asking for the current folder once per file.
CFURLRef CreatePathURL(CFURLRef root, CFStringRef path, bool isFolder) {
    if (CFStringGetLength(path) == 0) return nullptr;
    if (CFStringGetCharacterAtIndex(path, 0) == '/') {
        return CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle,
                                             isFolder);
    }
    CF_auto_ptr<CFURLRef> inRoot(
        CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, root, path, isFolder));
    if (!inRoot) return nullptr;
    CFStringRef full = CFURLGetString(inRoot.get());
    const CFIndex prefix = CFStringGetLength(CFURLGetString(root));
    const CFIndex length = CFStringGetLength(full);
    if (length <= prefix) return nullptr;
    CF_auto_ptr<CFStringRef> relative(CFStringCreateWithSubstring(
        kCFAllocatorDefault, full, CFRangeMake(prefix, length - prefix)));
    if (!relative) throw std::bad_alloc();
    return CFURLCreateWithString(kCFAllocatorDefault, relative.get(), nullptr);
}

// Deletes a tree: one made wholly of the arena's nodes goes with the arena's blocks and the
// references it keeps, without a visit of every node.
void DropTree(std::unique_ptr<AAttribute>& tree, ANodeArena const* arena) {
    if (tree && arena != nullptr && tree->GetArenaPrivate() == arena && arena->HoldsWholeTrees()) {
        (void)tree.release();  // its memory is the arena's
        return;
    }
    tree.reset();
}

}  // namespace

AAttributeMgr::AAttributeMgr() = default;

AAttributeMgr::~AAttributeMgr() {
    DropTree(fTree, fArena.get());
}

bool AAttributeMgr::IsXMLFile(AQWString const& name) {
    const unsigned int length = name.Length();
    if (length == 0) return false;
    unsigned int dot = length;
    for (unsigned int i = length; i > 0; --i) {
        if (name[i - 1] == '.') {
            dot = i - 1;
            break;
        }
    }
    if (dot == length) return false;
    if (!(name.GetSubString(dot + 1, length - dot - 1) == AQWString("xml"))) return false;
    for (unsigned int i = 0; i < length; ++i) {
        if (name[i] == '~') return false;
    }
    const UniChar first = name[0];
    if (first < 0x80) {
        return (first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') ||
               (first >= 'a' && first <= 'z');
    }
    // Beyond ASCII the locale decides; a UTF-16 unit is a wide character, not a byte.
    return std::iswalnum(static_cast<wint_t>(first)) != 0;
}

std::string AAttributeMgr::ReadInRoot(CFURLRef absolute, std::string& real) const {
    char path[PATH_MAX + 1];
    if (!CFURLGetFileSystemRepresentation(absolute, true, reinterpret_cast<UInt8*>(path),
                                          sizeof(path))) {
        throw AQWInternalException();
    }
    // Opened first, then checked: what is read is what was checked, whatever a link does
    // meanwhile. The open never blocks on a FIFO; the read refuses what is no regular file.
    AFileDescriptor file(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) throw AQWInternalException();
    // Files are read only from inside the root folder, also through links.
    real = OpenedPath(file.get());
    if (real.empty() || real.compare(0, fRealRoot.size(), fRealRoot) != 0) {
        throw AQWInternalException();
    }
    std::string bytes;
    if (qwplatform::ReadWholeFile(file.get(), kMaxXMLFileSize, &bytes) != 0) {
        throw AQWBadParameterException();
    }
    return bytes;
}

CF_auto_ptr<CFURLRef> AAttributeMgr::ListedURL(CFURLRef file, std::string const& real) const {
    CF_auto_ptr<CFStringRef> scheme(CFURLCopyScheme(file));
    if (!scheme) return CF_auto_ptr<CFURLRef>(file, true);  // relative already
    CFStringRef text = CFURLGetString(file);
    CFStringRef root = CFURLGetString(fRoot.get());
    const CFIndex prefix = CFStringGetLength(root);
    const CFIndex length = CFStringGetLength(text);
    if (length > prefix && CFStringHasPrefix(text, root)) {
        CF_auto_ptr<CFStringRef> relative(CFStringCreateWithSubstring(
            kCFAllocatorDefault, text, CFRangeMake(prefix, length - prefix)));
        if (!relative) throw std::bad_alloc();
        CF_auto_ptr<CFURLRef> url(
            CFURLCreateWithString(kCFAllocatorDefault, relative.get(), nullptr));
        if (url) return url;
    }
    // Reached through a link to the root: named by its place inside the root.
    const std::string inside = real.substr(fRealRoot.size());
    CF_auto_ptr<CFStringRef> path(
        CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(inside.data()),
                                static_cast<CFIndex>(inside.size()), kCFStringEncodingUTF8, false));
    if (!path) throw AQWInternalException();
    return CF_auto_ptr<CFURLRef>(Checked(CreatePathURL(fRoot.get(), path.get(), false)));
}

std::vector<CF_auto_ptr<CFURLRef>> AAttributeMgr::FindXMLFiles(CFURLRef entry,
                                                               bool entryIsFile) const {
    std::vector<CF_auto_ptr<CFURLRef>> files;
    if (entryIsFile) {
        files.emplace_back(entry, true);
        return files;
    }
    // The folder root/entry, or the root itself for an empty entry.
    CF_auto_ptr<CFURLRef> folder;
    std::string prefix;
    if (entry == nullptr) {
        folder.reset(fRoot.get(), true);
    } else {
        CF_auto_ptr<CFURLRef> inRoot(
            CFURLCreateWithString(kCFAllocatorDefault, CFURLGetString(entry), fRoot.get()));
        if (!inRoot) throw AQWInternalException();
        folder.reset(Checked(CFURLCopyAbsoluteURL(inRoot.get())));
        CFStringRef path = CFURLCopyFileSystemPath(entry, kCFURLPOSIXPathStyle);
        prefix = Utf8(path) + "/";
        if (path != nullptr) CFRelease(path);
    }
    SInt32 error = 0;
    CFTypeRef contents = CFURLCreatePropertyFromResource(kCFAllocatorDefault, folder.get(),
                                                         kCFURLFileDirectoryContents, &error);
    if (contents == nullptr) throw AQWInternalException();
    CF_auto_ptr<CFTypeRef> owner(contents);
    if (CFGetTypeID(contents) != CFArrayGetTypeID()) throw AQWInternalException();
    CFArrayRef items = static_cast<CFArrayRef>(contents);
    const CFIndex count = CFArrayGetCount(items);
    for (CFIndex i = 0; i < count; ++i) {
        CFURLRef item = static_cast<CFURLRef>(CFArrayGetValueAtIndex(items, i));
        if (CFURLHasDirectoryPath(item)) continue;  // folders are not entered
        CFStringRef name = CFURLCopyLastPathComponent(item);
        if (name == nullptr) continue;
        CF_auto_ptr<CFStringRef> nameOwner(name);
        if (!IsXMLFile(AQWString(name))) continue;
        // Rebuilt from the decoded name, so names that a URL escapes are read as they stand.
        const std::string relative = prefix + Utf8(name);
        CF_auto_ptr<CFStringRef> text(CFStringCreateWithBytes(
            kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(relative.data()),
            static_cast<CFIndex>(relative.size()), kCFStringEncodingUTF8, false));
        if (!text) throw std::bad_alloc();
        files.emplace_back(Checked(CreatePathURL(fRoot.get(), text.get(), false)));
    }
    return files;
}

void AAttributeMgr::ReadXMLFiles(std::vector<CF_auto_ptr<CFURLRef>> const& files,
                                 AAttribXMLParser const& reader, Documents& documents) {
    // Depth first: a file, then each file it includes (with their own includes), then the
    // next file. The walk keeps its own stack, so a long chain of includes cannot exhaust
    // the thread's.
    struct APending {
        std::vector<CF_auto_ptr<CFURLRef>> files;
        size_t next;
    };
    std::vector<APending> pending;
    pending.push_back(APending{files, 0});
    while (!pending.empty()) {
        if (pending.back().next == pending.back().files.size()) {
            pending.pop_back();
            continue;
        }
        CF_auto_ptr<CFURLRef> const file = pending.back().files[pending.back().next++];
        CF_auto_ptr<CFURLRef> inRoot(
            CFURLCreateWithString(kCFAllocatorDefault, CFURLGetString(file.get()), fRoot.get()));
        if (!inRoot) throw AQWInternalException();
        CF_auto_ptr<CFURLRef> absolute(Checked(CFURLCopyAbsoluteURL(inRoot.get())));
        const std::string text = AbsoluteText(absolute.get());
        if (fFileTexts.count(text) != 0) continue;  // read once, at its first mention
        std::string real;
        com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteFile(absolute.get());
        std::string bytes = ReadInRoot(absolute.get(), real);
        // The file's size sizes the arena's next block.
        if (ANodeArena* arena = reader.GetArena()) {
            arena->Expect(bytes.size() * ANodeArena::kBytesPerXMLByte);
        }
        std::list<AQWString> includeTexts;
        const unsigned int index = static_cast<unsigned int>(fFiles.size());
        std::unique_ptr<AAttribute> document(reader.ParseBytes(bytes, index, includeTexts));
        std::string().swap(bytes);
        if (!document) throw AQWInternalException();
        fFiles.emplace_back(ListedURL(file.get(), real).get(), true);
        fFileTexts.insert(text);
        documents.push_back(std::move(document));

        // Includes name files relative to the root, not to the including file.
        if (includeTexts.empty()) continue;
        APending includes{{}, 0};
        for (AQWString const& include : includeTexts) {
            CFURLRef url = CreatePathURL(fRoot.get(), include.GetCFString(), false);
            if (url == nullptr) throw AQWInternalException();
            includes.files.emplace_back(url);
        }
        pending.push_back(std::move(includes));
    }
    com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteFile(std::string());
}

void AAttributeMgr::MergeSubTrees(AAttribLoadPolicy const& policy, Documents& documents) {
    if (documents.empty()) throw AQWInternalException();
    std::unique_ptr<AAttribute> tree = std::move(documents.front());
    for (size_t i = 1; i < documents.size(); ++i) {
        tree->MergeWith(policy, *documents[i]);
        DropTree(documents[i], fArena.get());
    }
    fTree = std::move(tree);
}

void AAttributeMgr::Load(AQWString const& root, unsigned int loadType,
                         AAttribLoadPolicy const& policy, AQWString const& entry) {
    // 1. The root folder must exist; otherwise nothing changes.
    CFURLRef rootURL = root.IsEmpty()
                           ? nullptr
                           : CFURLCreateWithFileSystemPath(kCFAllocatorDefault, root.GetCFString(),
                                                           kCFURLPOSIXPathStyle, true);
    if (rootURL == nullptr) throw AQWBadParameterException();
    CF_auto_ptr<CFURLRef> rootOwner(rootURL);
    CF_auto_ptr<CFURLRef> absoluteRoot(Checked(CFURLCopyAbsoluteURL(rootURL)));
    if (!Exists(absoluteRoot.get())) throw AQWBadParameterException();
    fRoot = absoluteRoot;
    fRealRoot = RealPath(fRoot.get());
    if (fRealRoot.empty() || fRealRoot.back() != '/') fRealRoot += '/';

    // 2. Reset.
    DropTree(fTree, fArena.get());
    fArena.reset();
    fKeywords.reset();
    fFiles.clear();
    fFileTexts.clear();

    try {
        // 3. The entry, as a relative folder URL (a file URL when it names an XML file).
        CF_auto_ptr<CFURLRef> entryURL;
        bool entryIsFile = false;
        if (!entry.IsEmpty()) {
            entryURL.reset(CreatePathURL(fRoot.get(), entry.GetCFString(), true));
            if (!entryURL) throw AQWInternalException();
            CF_auto_ptr<CFStringRef> last(CFURLCopyLastPathComponent(entryURL.get()));
            entryIsFile = last && IsXMLFile(AQWString(last.get()));
            if (entryIsFile) {
                entryURL.reset(CreatePathURL(fRoot.get(), entry.GetCFString(), false));
                if (!entryURL) throw AQWInternalException();
            }
        }
        // 4. to 7.
        std::vector<CF_auto_ptr<CFURLRef>> const files = FindXMLFiles(entryURL.get(), entryIsFile);
        // The policy may remember answers until the load ends, however it ends.
        struct APolicyLoad {
            explicit APolicyLoad(AAttribLoadPolicy const& policy) : policy(policy) {
                policy.BeginLoad();
            }
            ~APolicyLoad() { policy.EndLoad(); }
            AAttribLoadPolicy const& policy;
        } policyLoad(policy);
        fArena.reset(new ANodeArena);
        AAttribXMLParser reader(*this, policy, static_cast<int>(loadType));
        reader.SetArena(fArena.get());
        Documents documents;
        ReadXMLFiles(files, reader, documents);
        MergeSubTrees(policy, documents);
    } catch (...) {
        DropTree(fTree, fArena.get());
        fArena.reset();
        fFiles.clear();
        fFileTexts.clear();
        throw;
    }
}

AAttribute* AAttributeMgr::GetAttribute(AAttributePath const& path) const {
    if (!fTree) throw AQWInternalException();
    return fTree->GetRelativeChild(path, true);
}

void AAttributeMgr::AddPathKey(AQWString const& key, AQWString const& path) {
    if (!fKeywords) fKeywords.reset(new KeywordMap);
    auto found = fKeywords->find(key);
    if (found == fKeywords->end()) {
        fKeywords->emplace(key, path);
        return;
    }
    found->second = path;
    // Links resolved with the old value resolve again at their next use.
    if (fTree) fTree->FlushLinksWithKeywords();
}

bool AAttributeMgr::GetPathForKey(AQWString const& key, AQWString& path) const {
    if (!fKeywords) return false;
    auto found = fKeywords->find(key);
    if (found == fKeywords->end()) return false;
    path = found->second;
    return true;
}

bool AAttributeMgr::TransformPath(AQWString& path) const {
    if (!fKeywords) return false;
    bool replaced = false;
    for (auto const& keyword : *fKeywords) {
        AQWString const& name = keyword.first;
        const unsigned int length = name.Length();
        if (length == 0 || path.IsEmpty() || path.Length() < length) continue;
        if (!(path.GetSubString(0, length) == name)) continue;
        path.Replace(keyword.second, 0, length);
        replaced = true;
    }
    return replaced;
}

AQWString AAttributeMgr::GetFileAtIndex(unsigned int index) const {
    if (index >= fFiles.size()) throw AQWBadParameterException();
    return fFiles[index].GetString();
}

unsigned int AAttributeMgr::GetFilesCount() const {
    return static_cast<unsigned int>(fFiles.size());
}
