#pragma once
// Replacing a small settings file whole, so that a crash at any moment leaves either the old
// or the new file, never a mixture.
//
// - A store that is a symbolic link (kept in a dotfiles repository, say) stays a link: the
//   file it leads to is replaced, in that file's own folder.
// - The file's owner and group carry over, and its permission bits; set-user-ID, set-group-ID
//   and sticky bits never do. A file whose owner and group cannot be kept is not replaced.
// - The new text goes to a temporary file beside the target, ".<name>.XXXXXX", locked while it
//   is being written. A writer that was killed leaves one behind, unlocked; the next write
//   removes every such leftover, and never one that a live writer still holds.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace afx {

// The file a write to `file` replaces: `file` itself, or where its chain of links ends.
// Empty when the chain does not end (a loop, or links too many to follow).
std::filesystem::path StoreTarget(const std::filesystem::path& file);

// Writes `text` as the new content of `file` (through its links), with `mode`'s permission
// bits. The target's folder must exist. Returns false, leaving the old file, on any failure,
// with errno saying why.
bool ReplaceStoreFile(const std::filesystem::path& file, std::string_view text, mode_t mode);

}  // namespace afx
