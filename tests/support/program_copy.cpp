/*
 * Makes a fresh folder under /tmp with mkdtemp and refuses a noexec mount. It then opens the
 * folder and a copy of the program to everyone's read and execute, and the destructor removes the
 * folder. If any step after mkdtemp throws, the folder is removed before the exception goes on,
 * because a constructor that throws gets no destructor call.
 */
#include "tests/support/program_copy.h"

#include <stdlib.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {
namespace fs = std::filesystem;

namespace {
// These permissions equal mode 0755: rwx for the owner and r-x for group and others.
constexpr fs::perms kForAnyone = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;
}  // namespace

ProgramCopyForAnyone::ProgramCopyForAnyone(const fs::path& program) {
    // /tmp itself, not TMPDIR: that may be as private as the build folder.
    std::string pattern = "/tmp/zelvora-program-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    folder_ = pattern;
    path_ = folder_ / program.filename();
    try {
        struct statvfs mounted {};
        // A failed statvfs is not taken as noexec; the copy goes ahead.
        if (::statvfs(folder_.c_str(), &mounted) == 0 && (mounted.f_flag & ST_NOEXEC) != 0)
            throw std::runtime_error("/tmp is mounted noexec: a copy of " + program.string() +
                                     " there cannot run as another user");
        // mkdtemp makes the folder for its owner alone.
        fs::permissions(folder_, kForAnyone);
        fs::copy_file(program, path_);
        fs::permissions(path_, kForAnyone);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        throw;
    }
}

ProgramCopyForAnyone::~ProgramCopyForAnyone() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace test_support
