// AUrl: a value over one CoreFoundation URL: building, editing, parts, the resource it names,
// and comparison by absolute text.
#ifndef QW_FOUNDATION_AURL_H
#define QW_FOUNDATION_AURL_H

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class AUrl {
public:
    // An empty value: names nothing.
    AUrl();
    // Wraps the URL: retains it when `retain`, else takes over the caller's reference. Null
    // gives an empty value.
    AUrl(CFURLRef url, bool retain);
    // A file URL from a file-system path.
    AUrl(AQWString const& path, unsigned char isFolder, long pathStyle);
    // A URL from a URL text relative to `base`.
    AUrl(AUrl const& base, AQWString const& text);
    AUrl(AUrl const& other);
    AUrl& operator=(AUrl other);
    void swap(AUrl& other) noexcept;
    ~AUrl();

    // Not retained.
    CFURLRef GetCFUrl() const { return fURL; }

    // Parts; the empty string for an empty value or a missing part.
    AQWString GetString() const;
    AQWString GetSystemPath(long pathStyle);
    AQWString GetLastComponent() const;
    AQWString GetExtension() const;
    AQWString GetHostName() const;
    AQWString GetUserName() const;
    AQWString GetPassword() const;
    AQWString GetScheme() const;
    AQWString GetNetLocation() const;
    // -1 when there is none.
    SInt32 GetPortNumber() const;
    AUrl GetBase() const;
    AUrl GetAbsolute() const;

    // Edits replace the URL by an edited copy; an empty value stays empty, and a copy that
    // cannot be made leaves the value empty.
    void AppendComponent(AQWString const& component, unsigned char isFolder);
    void DeleteLastComponent();
    void DeleteExtension();
    // Only when the last component is not empty.
    void AppendExtension(AQWString const& extension);

    // The resource the URL names.
    bool Exists() const;
    SInt32 GetFileLength() const;
    bool GetPOSIXMode(unsigned short& mode) const;
    bool SetPOSIXMode(unsigned short mode);
    // The whole contents, released by the caller; null on failure.
    CFDataRef CreateData() const;
    bool WriteData(CFDataRef data);
    bool DeleteResource();
    // The URLs of the folder's entries, released by the caller; null on failure.
    CFArrayRef CopyFolderContents() const;

    // Compare the texts of the absolute forms exactly.
    bool operator==(AUrl const& other) const;
    bool operator!=(AUrl const& other) const;

private:
    CFURLRef fURL;  // one reference, or null
};

bool operator<(AUrl const& left, AUrl const& right);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
