// AAttributeMgr: the attribute database of one driver: reads a folder of attribute XML (and
// the files they include) into one tree, answers nodes by path and keeps the keywords.
#ifndef QW_ATTRIBUTES_AATTRIBUTEMGR_H
#define QW_ATTRIBUTES_AATTRIBUTEMGR_H

#include <CoreFoundation/CoreFoundation.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "attributes/AAttribute.h"
#include "attributes/ANodeArena.h"
#include "attributes/IAttributeMgr.h"
#include "foundation/AQWString.h"
#include "foundation/AUrl.h"
#include "foundation/CF_auto_ptr.h"
#include "runtime/ACreatable.h"
#include "runtime/ALightLockThreadsModel.h"

class AAttribXMLParser;

class AAttributeMgr : public ACreatable<IAttributeMgr, void*, ALightLockThreadsModel> {
public:
    void Load(com_qw_dropwell_util_2_3_3::AQWString const& root, unsigned int loadType,
              AAttribLoadPolicy const& policy,
              com_qw_dropwell_util_2_3_3::AQWString const& entry) override;
    com_qw_dropwell_util_2_3_3::AAttribute* GetAttribute(
        com_qw_dropwell_util_2_3_3::AAttributePath const& path) const override;
    void AddPathKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                    com_qw_dropwell_util_2_3_3::AQWString const& path) override;
    bool GetPathForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                       com_qw_dropwell_util_2_3_3::AQWString& path) const override;
    bool TransformPath(com_qw_dropwell_util_2_3_3::AQWString& path) const override;
    com_qw_dropwell_util_2_3_3::AQWString GetFileAtIndex(unsigned int index) const override;
    unsigned int GetFilesCount() const override;

    // Whether a file name is read as attribute XML: extension exactly "xml", no "~", and a
    // letter or digit first. Looks at the name only.
    // The largest XML file read; a larger one fails the load.
    static constexpr size_t kMaxXMLFileSize = 64u << 20;

    static bool IsXMLFile(com_qw_dropwell_util_2_3_3::AQWString const& name);

protected:
    AAttributeMgr();
    ~AAttributeMgr() override;

private:
    // Keyword names in descending order, so a longer name comes before its own beginning.
    struct ADescendingName {
        bool operator()(com_qw_dropwell_util_2_3_3::AQWString const& left,
                        com_qw_dropwell_util_2_3_3::AQWString const& right) const {
            return CFStringCompare(left.GetCFString(), right.GetCFString(), 0) ==
                   kCFCompareGreaterThan;
        }
    };
    typedef std::map<com_qw_dropwell_util_2_3_3::AQWString, com_qw_dropwell_util_2_3_3::AQWString,
                     ADescendingName>
        KeywordMap;
    typedef std::vector<std::unique_ptr<com_qw_dropwell_util_2_3_3::AAttribute>> Documents;

    // Root-relative URLs of the XML files an entry names.
    std::vector<CF_auto_ptr<CFURLRef>> FindXMLFiles(CFURLRef entry, bool entryIsFile) const;
    void ReadXMLFiles(std::vector<CF_auto_ptr<CFURLRef>> const& files,
                      AAttribXMLParser const& reader, Documents& documents);
    void MergeSubTrees(AAttribLoadPolicy const& policy, Documents& documents);
    // The bytes of the file at the absolute URL, opened first and then checked to lie inside
    // the root folder (its path with links resolved in `real`): AQWInternalException when it
    // names nothing or leads out of the root, AQWBadParameterException when it is no regular
    // file, is larger than kMaxXMLFileSize or cannot be read.
    std::string ReadInRoot(CFURLRef absolute, std::string& real) const;
    // The URL kept in the list of loaded files for `file`: root-relative, also for an
    // absolute path inside the root (`real` is the opened file's resolved path).
    CF_auto_ptr<CFURLRef> ListedURL(CFURLRef file, std::string const& real) const;

    // Destroyed in reverse order: the tree first, the root last.
    CF_auto_ptr<CFURLRef> fRoot;
    std::string fRealRoot;  // the root folder with links resolved, ending with "/"
    std::unique_ptr<KeywordMap> fKeywords;
    std::vector<com_qw_dropwell_util_2_3_3::AUrl> fFiles;  // root-relative, in reading order
    std::set<std::string> fFileTexts;                      // their absolute URL texts
    // The memory of the tree: goes after it, and is replaced only once the tree is gone.
    std::unique_ptr<ANodeArena> fArena;
    std::unique_ptr<com_qw_dropwell_util_2_3_3::AAttribute> fTree;
};

#endif
