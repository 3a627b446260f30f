// AAttributeLoadError: the per-thread record of a failed attribute-database load.
#include "attributes/AAttributeLoadError.h"

#include <limits.h>

#include <cstdlib>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Created empty at a thread's first use; the functions below all reach the record through here, so
// no lock is needed.
AAttributeLoadError& Slot() {
    thread_local AAttributeLoadError record;
    return record;
}

// The line of the XML reader's "... at line L, column C" text; 0 when it names none.
long LineOf(std::string const& message) {
    static char const kMarker[] = " at line ";
    std::string::size_type const at = message.rfind(kMarker);
    if (at == std::string::npos) return 0;
    char const* digits = message.c_str() + at + sizeof kMarker - 1;
    char* end = nullptr;
    long const line = std::strtol(digits, &end, 10);
    // Without digits after the marker, strtol leaves end at digits and the answer is 0.
    return end != digits && line > 0 ? line : 0;
}

}  // namespace

std::string AAttributeLoadError::ToString() const {
    std::string text = file;
    if (line > 0) text += (text.empty() ? "line " : ", line ") + std::to_string(line);
    if (!message.empty()) text += (text.empty() ? "" : ": ") + message;
    if (code != 0) {
        text += text.empty() ? "status " + std::to_string(code)
                             : " (status " + std::to_string(code) + ")";
    }
    return text;
}

// The reference is to the live record, so later notes on this thread change it; copy it to keep
// it.
AAttributeLoadError const& AAttributeLoadError::Last() {
    return Slot();
}

void AAttributeLoadError::Clear() {
    Slot() = AAttributeLoadError();
}

void AAttributeLoadError::NoteFile(std::string const& path) {
    AAttributeLoadError& record = Slot();
    record.file = path;
    // The line and message belong to the previous file and must not be shown with this one; the
    // code is left as it is.
    record.line = 0;
    record.message.clear();
}

void AAttributeLoadError::NoteFile(CFURLRef url) {
    char path[PATH_MAX + 1];
    if (url == nullptr ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        // A null or unconvertible URL is recorded as an empty name, which also drops the previous
        // file's name.
        path[0] = '\0';
    }
    NoteFile(std::string(path));
}

void AAttributeLoadError::NoteParserMessage(std::string const& message) {
    AAttributeLoadError& record = Slot();
    record.message = message;
    record.line = LineOf(message);
}

void AAttributeLoadError::NoteStatus(OstrelError status) {
    AAttributeLoadError& record = Slot();
    record.code = status;
    // The code is already stored, so a parser message keeps its more precise text and still gains
    // the status.
    if (!record.message.empty()) return;
    switch (status) {
        case -43:
            record.message = "a file or element the load needs is missing";
            break;
        case -50:
            record.message = "the XML folder or entry is missing or unreadable";
            break;
        case -30870:
            record.message = "the XML could not be read into a tree";
            break;
        default:
            record.message = "the load raised status " + std::to_string(status);
            break;
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
