// IAttributeMgr: the interface of the printer attribute database, through which nodes find
// their files and keywords and modules ask for nodes by path.
#ifndef QW_ATTRIBUTES_IATTRIBUTEMGR_H
#define QW_ATTRIBUTES_IATTRIBUTEMGR_H

#include "attributes/AAttributePath.h"
#include "foundation/AQWString.h"
#include "runtime/CreatableProtocol.h"

class AAttribLoadPolicy;

namespace com_qw_dropwell_util_2_3_3 {
class AAttribute;
}

// Kinds of load: everything, or only what the files mark as needed for discovery.
enum LoadType { kFullLoad = 0, kDiscoveryLoad = 1 };

class IAttributeMgr : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    // Replaces the database by the XML under root (a folder's POSIX path) and entry (a file
    // or folder relative to it); every keyword registered before is gone afterwards.
    virtual void Load(com_qw_dropwell_util_2_3_3::AQWString const& root, unsigned int loadType,
                      AAttribLoadPolicy const& policy,
                      com_qw_dropwell_util_2_3_3::AQWString const& entry) = 0;
    // The node the path names from the document node (keywords substituted, links followed);
    // owned by the manager. A path that names no node raises AQWNotFoundException (-43); a
    // manager that holds no tree, AQWInternalException (-30870).
    virtual com_qw_dropwell_util_2_3_3::AAttribute* GetAttribute(
        com_qw_dropwell_util_2_3_3::AAttributePath const& path) const = 0;
    virtual void AddPathKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                            com_qw_dropwell_util_2_3_3::AQWString const& path) = 0;
    // True and `path` set when `key` is registered; otherwise `path` is left as it is.
    virtual bool GetPathForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                               com_qw_dropwell_util_2_3_3::AQWString& path) const = 0;
    // Rewrites a text that begins with a keyword name; answers whether it did.
    virtual bool TransformPath(com_qw_dropwell_util_2_3_3::AQWString& path) const = 0;
    // The root-relative URL text of the index-th XML file read by the last load.
    virtual com_qw_dropwell_util_2_3_3::AQWString GetFileAtIndex(unsigned int index) const = 0;
    virtual unsigned int GetFilesCount() const = 0;

protected:
    ~IAttributeMgr() override {}
};

#endif
