// A fresh temporary folder for one test, removed with everything in it.
#ifndef QW_TESTS_PLATFORM_TEMPFOLDER_H
#define QW_TESTS_PLATFORM_TEMPFOLDER_H

#include <stdlib.h>

#include <filesystem>
#include <string>

// Makes a uniquely named folder and deletes the whole tree when the object goes out of scope.
// Symbolic links in the path are resolved, so it compares equal to paths that were resolved
// elsewhere. If the folder cannot be made the path stays empty and the destructor removes nothing.
class ATempFolder {
public:
    ATempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qwplatform-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made != nullptr) {
            char* resolved = realpath(made, nullptr);
            mPath = resolved ? resolved : made;
            free(resolved);
        }
    }
    ~ATempFolder() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    ATempFolder(const ATempFolder&) = delete;
    ATempFolder& operator=(const ATempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

#endif
