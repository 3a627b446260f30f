// AAttributeLoadError: why the calling thread's last load of a printer attribute database
// failed, kept after the load has answered an empty owner: the XML file being read, the line
// the XML parser stopped at, the parser's own message and the status the load raised. Each
// thread has its own record; a new load through AttributeMgrHelper::CreateAttributeMgr
// empties it first.
#ifndef QW_ATTRIBUTES_AATTRIBUTELOADERROR_H
#define QW_ATTRIBUTES_AATTRIBUTELOADERROR_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

class AAttributeLoadError {
public:
    // The POSIX path of the file being read when the load failed; empty when the failure
    // came before or after the files were read (a missing XML folder, say).
    std::string file;
    // The line (from 1) at which the XML parser stopped; 0 when no parser message applies.
    long line = 0;
    // The XML parser's message ("not well-formed (invalid token) at line 3, column 5"), or
    // a description of the status when the parser said nothing.
    std::string message;
    // The status the load raised (see the README's table of status codes); 0 for none.
    OstrelError code = 0;

    // No failure recorded.
    bool IsEmpty() const { return code == 0 && message.empty(); }
    // "file, line N: message (status C)", the parts that are known.
    std::string ToString() const;

    // The calling thread's record.
    static AAttributeLoadError const& Last();

    // Used by the loader: start afresh, name the file being read (empty when none), keep the
    // parser's message, and keep the status the load ends with (a message describing it when
    // the parser gave none).
    static void Clear();
    static void NoteFile(std::string const& path);
    static void NoteFile(CFURLRef url);
    static void NoteParserMessage(std::string const& message);
    static void NoteStatus(OstrelError status);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
