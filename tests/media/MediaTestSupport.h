// Helpers of the media tests: dictionaries written as property-list text, custom-media
// dictionaries from a few fields.
#ifndef QW_TESTS_MEDIA_MEDIATESTSUPPORT_H
#define QW_TESTS_MEDIA_MEDIATESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "foundation/CF_auto_ptr.h"

namespace mediatest {

using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AQWString;

// The body is inserted as it stands, without escaping, so it must already be well-formed XML made
// of key and value pairs.
inline std::string PlistText(std::string const& dictionaryBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           dictionaryBody + "</dict></plist>\n";
}

// The dictionary whose entries `dictionaryBody` writes as property-list XML.
inline ADictionary Dict(std::string const& dictionaryBody) {
    const std::string text = PlistText(dictionaryBody);
    // CFDataCreate copies the bytes, and the wrapper releases the data object once the dictionary
    // has been read from it.
    CF_auto_ptr<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(text.data()),
                                             static_cast<CFIndex>(text.size())));
    return ADictionary::FromPropertyList(data.get());
}

// Key and value are not escaped; a "<" or "&" in either would make the property list unreadable.
inline std::string Key(std::string const& key, std::string const& value) {
    return "<key>" + key + "</key><string>" + value + "</string>";
}

// An ICC-profile entry.
inline std::string Profile(int id, std::string const& url, std::string const& gloss) {
    std::string body = Key("ICCName", "profile " + std::to_string(id)) +
                       "<key>ProfileIdNumber</key><integer>" + std::to_string(id) + "</integer>" +
                       Key("URL", url);
    // A gloss of "-" leaves the key out altogether, while an empty string still writes the key
    // with an empty value. Tests can therefore tell a missing entry from an empty one.
    if (gloss != "-") body += Key("GlossEnhancer", gloss);
    return "<dict>" + body + "</dict>";
}

// The required keys of a custom media, then `extra` (more entries, such as "ICCProfiles").
inline std::string MediaBody(std::string const& id, std::string const& parent,
                             int defaultProfileID = 1, std::string const& extra = "") {
    // Most fields derive from the id: "a" gives the name "Media a" and the category "cat-a". The
    // extra text is appended inside the same dictionary, so it has to be complete key and value
    // pairs.
    return Key("Name", "Media " + id) + Key("ID", id) + Key("ParentID", parent) +
           Key("CategoryID", "cat-" + id) + Key("DefaultQuality", "normal") +
           Key("DefaultMaxDetail", "off") + "<key>ProfileIDByDefault</key><integer>" +
           std::to_string(defaultProfileID) + "</integer>" + extra;
}

// Returns a copy, which stays usable after the string itself is gone.
inline std::string Text(AQWString const& string) {
    return string.GetCString();
}

}  // namespace mediatest

#endif
