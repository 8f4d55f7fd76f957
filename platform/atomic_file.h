#pragma once

#include <filesystem>
#include <string_view>

namespace keydeck {

// Replaces `target` with `bytes` so that a crash at any moment leaves either the
// old or the new file: a temporary file beside it is written, flushed to disk
// and renamed over it. Returns false (and leaves the target alone) on failure.
//
// - A link is followed: its final target is replaced and the link stays.
// - An existing file keeps its permissions and owner; a new one is readable
//   by its user only.
// - A read-only file is never replaced.
// - When the folder refuses new files but the file itself is writable, the
//   file is rewritten in place and flushed, and one line on standard error
//   says that this save could not be made crash-safe.
// - Temporary files that earlier saves of `target` left behind when their
//   process was killed are removed first (see IsSaveLeftoverName).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Whether `name` is the name of a temporary file that WriteFileAtomically
// makes for a target called `target_name`: "." + target_name + ".keydeck-save-"
// + the writing process's id + "-" + a suffix of letters and digits.
// `pid` receives the process id.
bool IsSaveLeftoverName(std::string_view name, std::string_view target_name, long* pid);

// Removes the temporary files of earlier, killed saves of `target` (those of
// a process that no longer runs). Returns how many were removed.
int RemoveSaveLeftovers(const std::filesystem::path& target);

}  // namespace keydeck
