/*
 * Reads and writes single values in a per-user INI store, with ReadStore as the one reader the
 * three public calls share. ReadProfileValue and StoreReadProblem treat a missing file as having
 * no entries. WriteProfileValue goes on past a missing file but stops at one it cannot read. It
 * then parses the text, sets the entry, creates the folders and hands the whole new text to
 * ReplaceStoreFile.
 */
#include "platform/afx/profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/afx/ini_document.h"
#include "platform/afx/store_file.h"
#include "platform/basics/config_home.h"
#include "platform/basics/owned_fd.h"
#include "platform/basics/read_up_to.h"

namespace afx {
namespace {

namespace fs = std::filesystem;

// A store this large is not one this program wrote; refuse it rather than load it.
constexpr off_t kMaxStoreSize = 1 << 20;
constexpr const char* kTooLarge =
    "it is larger than 1 MiB, more than any store this program writes";

using Fd = basics::OwnedFd;

// Missing is kept apart from Failed so that a writer may create an absent store yet never
// overwrite one it could not read.
enum class ReadResult { Ok, Missing, Failed };

// Non-blocking open so that a FIFO or device put in the store's place cannot hang the program.
// A failure says why in `why`.
ReadResult ReadStore(const fs::path& file, std::string& text, mode_t& mode, std::string& why) {
    const Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        why = std::strerror(errno);
        return ReadResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
        return ReadResult::Failed;
    }
    if (info.st_size > kMaxStoreSize) {
        why = kTooLarge;
        return ReadResult::Failed;
    }
    mode = info.st_mode & 0777;  // permission bits only: set-ID bits never carry over
    text.clear();
    const int error = basics::ReadUpTo(fd.get(), static_cast<size_t>(kMaxStoreSize), text);
    if (error != 0) {
        why = std::strerror(error);
        return ReadResult::Failed;
    }
    // Checked again on the text itself, since the file can change between fstat and the read.
    if (text.size() > static_cast<size_t>(kMaxStoreSize)) {
        why = kTooLarge;
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

bool MakeFolders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    // Confirms the path is a folder whether create_directories made it now or it was already
    // there.
    return fs::is_directory(folder, error);
}

}  // namespace

fs::path ProfileStorePath(std::string_view company, std::string_view application) {
    const auto home = basics::ConfigHome();
    if (!home) return {};
    fs::path folder = *home;
    if (!company.empty()) folder /= company;
    // For company "Tools" and application "viewer" this gives <config home>/Tools/viewer.ini.
    return folder / (std::string(application) + ".ini");
}

std::optional<std::string> ReadProfileValue(const fs::path& file, std::string_view section,
                                            std::string_view key) {
    std::string text;
    mode_t mode = 0;
    std::string why;
    // An empty path is what ProfileStorePath returns when the user has no configuration folder.
    if (file.empty()) return std::nullopt;
    if (ReadStore(file, text, mode, why) != ReadResult::Ok) return std::nullopt;
    return IniDocument::Parse(text).Get(section, key);
}

std::optional<std::string> StoreReadProblem(const fs::path& file) {
    std::string text;
    mode_t mode = 0;
    std::string why;
    // Only Failed carries a reason; Ok and Missing both give nothing.
    if (file.empty() || ReadStore(file, text, mode, why) != ReadResult::Failed) return std::nullopt;
    return why;
}

bool WriteProfileValue(const fs::path& file, std::string_view section, std::string_view key,
                       std::string_view value) {
    std::string text;
    // The mode for a new store; ReadStore replaces it with an existing file's permission bits.
    mode_t mode = 0600;
    std::string why;
    if (file.empty()) return false;
    // On Missing the text stays empty, so the new store holds only this entry.
    if (ReadStore(file, text, mode, why) == ReadResult::Failed) return false;
    IniDocument document = IniDocument::Parse(text);
    if (!document.Set(section, key, value)) return false;
    return MakeFolders(file.parent_path()) && ReplaceStoreFile(file, document.Serialize(), mode);
}

}  // namespace afx
