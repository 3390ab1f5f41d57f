#include "platform/afx/store_file.h"
#include "platform/basics/owned_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace afx {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows when opening a path.
constexpr int kMaxLinks = 40;
// A temporary file is ".<name>." and mkostemp's six random characters.
constexpr size_t kTempRandomLength = 6;
// Tries at creating a temporary file that a sweeping writer does not remove under us.
constexpr int kTempTries = 3;

using Fd = basics::OwnedFd;

std::string TempPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".";
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A leftover is a regular file named like our temporary files that nobody holds locked: its
// writer is gone (a lock dies with its process). It is removed only if the name still leads
// to the very file that was checked.
void SweepLeftovers(const fs::path& folder, const std::string& prefix) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTempRandomLength || !name.starts_with(prefix)) {
            continue;
        }
        const Fd fd(::openat(dirFd, entry->d_name,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {};
        if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
            held.st_uid != ::geteuid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        struct stat named {};
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// A temporary file of our own, locked, and still in the folder: a sweeping writer could have
// taken it for a leftover between its creation and our lock.
int MakeLockedTemp(const fs::path& folder, const std::string& prefix, std::string& path) {
    for (int attempt = 0; attempt < kTempTries; ++attempt) {
        path = (folder / (prefix + std::string(kTempRandomLength, 'X'))).string();
        Fd fd(::mkostemp(path.data(), O_CLOEXEC));
        if (fd.get() < 0) return -1;
        if (::flock(fd.get(), LOCK_EX) != 0) {
            const int why = errno;
            ::unlink(path.c_str());
            errno = why;
            return -1;
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) == 0 && info.st_nlink > 0) return fd.release();
    }
    errno = EAGAIN;  // swept away each time: other writers keep the folder busy
    return -1;
}

// The new file belongs to whoever the old one belonged to: a store kept as root:adm 0640 does
// not become root:root, readable by other people or no longer by the group. When that cannot
// be done (the file is someone else's), nothing is replaced. Done before the mode is set, as
// a change of owner clears set-ID bits.
bool KeepOwners(int fd, const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) return errno == ENOENT;
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

}  // namespace

fs::path StoreTarget(const fs::path& file) {
    fs::path target = file;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error))) return target;
        const fs::path next = fs::read_symlink(target, error);
        if (error) return {};
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return {};
}

bool ReplaceStoreFile(const fs::path& file, std::string_view text, mode_t mode) {
    const fs::path target = StoreTarget(file);
    if (target.empty()) {
        errno = ELOOP;
        return false;
    }
    const fs::path folder = target.parent_path();
    const std::string prefix = TempPrefix(target);
    SweepLeftovers(folder, prefix);

    std::string temp;
    Fd fd(MakeLockedTemp(folder, prefix, temp));
    if (fd.get() < 0) return false;
    // The lock goes with the close, after the rename: a sweeper never sees our file unlocked.
    const bool written = KeepOwners(fd.get(), target) && ::fchmod(fd.get(), mode & 0777) == 0 &&
                         WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0 &&
                         ::rename(temp.c_str(), target.c_str()) == 0;
    if (!written) {
        const int why = errno;
        ::unlink(temp.c_str());
        errno = why;
        return false;
    }
    // The content is on disk (fsync) and in place: a late close error changes neither.
    ::close(fd.release());
    // Make the rename itself durable; a failure here does not undo a completed write.
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

}  // namespace afx
