// The profile store on disk when it is not a plain file of ours: a symbolic link, a file with
// set-ID bits, and a folder holding what killed writers left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/afx/profile_store.h"
#include "tests/support/config_home.h"
#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using afx::ReadProfileValue;
using afx::WriteProfileValue;

using test_support::ReadFile;
using test_support::WriteFile;

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Names in the folder that start with a dot: temporary files, when they are ours.
std::vector<std::string> Hidden(const fs::path& folder) {
    std::vector<std::string> names = Names(folder);
    std::erase_if(names, [](const std::string& name) { return name.front() != '.'; });
    return names;
}

mode_t ModeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

class StoreFile : public testing::Test {
  protected:
    test_support::ScopedConfigHome home_;
    fs::path file_ = afx::ProfileStorePath("Tavrick", "zelvora");
    fs::path dotfiles_ = home_.Path() / "dotfiles";
};

struct LinkCase {
    const char* name;
    std::vector<std::string> chain;  // links from the store on, each to the next; last: the file
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class StoreThroughLinks : public StoreFile, public testing::WithParamInterface<LinkCase> {};

// A dotfiles repository keeps the real file; the store's place holds a link to it.
TEST_P(StoreThroughLinks, WriteReplacesTheTargetAndKeepsTheLinks) {
    const std::vector<std::string>& chain = GetParam().chain;
    fs::create_directories(file_.parent_path());
    fs::create_directories(dotfiles_);
    const fs::path target = dotfiles_ / "zelvora.ini";
    WriteFile(target, "[Settings]\nComPort=COM1\n");
    fs::path link = file_;
    for (const std::string& next : chain) {
        fs::create_symlink(next, link);
        link = next.front() == '/' ? fs::path(next) : link.parent_path() / next;
    }

    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM2"));
    EXPECT_EQ(ReadFile(target), "[Settings]\nComPort=COM2\n");
    EXPECT_EQ(ReadProfileValue(file_, "Settings", "ComPort"), "COM2");
    ASSERT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(fs::read_symlink(file_), chain.front());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    // Nothing left beside the link or the target.
    EXPECT_EQ(Names(file_.parent_path()), std::vector<std::string>{"zelvora.ini"});
    EXPECT_EQ(Hidden(dotfiles_), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Links, StoreThroughLinks,
                         testing::Values(LinkCase{"Relative", {"../dotfiles/zelvora.ini"}},
                                         LinkCase{"Chain",
                                                  {"../dotfiles/middle.ini", "zelvora.ini"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFile, WriteThroughAnAbsoluteLinkReplacesTheTarget) {
    fs::create_directories(file_.parent_path());
    const fs::path target = dotfiles_ / "store.ini";
    WriteFile(target, "[Other]\nA=1\n");
    fs::create_symlink(target, file_);
    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM4"));
    EXPECT_EQ(ReadFile(target), "[Other]\nA=1\n\n[Settings]\nComPort=COM4\n");
    EXPECT_EQ(fs::read_symlink(file_), target);
    EXPECT_EQ(Names(dotfiles_), std::vector<std::string>{"store.ini"});
}

TEST_F(StoreFile, LinkToAFileNotYetThereMakesTheFile) {
    fs::create_directories(file_.parent_path());
    fs::create_directories(dotfiles_);
    fs::create_symlink("../dotfiles/zelvora.ini", file_);
    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM5"));
    EXPECT_EQ(ReadFile(dotfiles_ / "zelvora.ini"), "[Settings]\nComPort=COM5\n");
    EXPECT_TRUE(fs::is_symlink(file_));
}

TEST_F(StoreFile, LinksInALoopFailTheWriteAndStayAsTheyAre) {
    fs::create_directories(file_.parent_path());
    fs::create_symlink("other.ini", file_);
    fs::create_symlink("zelvora.ini", file_.parent_path() / "other.ini");
    EXPECT_FALSE(WriteProfileValue(file_, "Settings", "ComPort", "COM1"));
    EXPECT_EQ(fs::read_symlink(file_), "other.ini");
    EXPECT_EQ(Names(file_.parent_path()), (std::vector<std::string>{"other.ini", "zelvora.ini"}));
}

struct ModeCase {
    mode_t before;
    mode_t after;
};

TEST_F(StoreFile, OnlyPermissionBitsCarryOverToTheNewFile) {
    for (const ModeCase c : {ModeCase{06755, 0755}, ModeCase{04700, 0700}, ModeCase{02640, 0640},
                             ModeCase{01600, 0600}, ModeCase{0644, 0644}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.before);
        WriteFile(file_, "[Settings]\nComPort=COM1\n");
        ASSERT_EQ(::chmod(file_.c_str(), c.before), 0);
        ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM2"));
        EXPECT_EQ(ModeOf(file_), c.after);
        fs::remove(file_);
    }
}

struct OwnerCase {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
};

class StoreOwners : public StoreFile, public testing::WithParamInterface<OwnerCase> {};

// A store kept elsewhere, reached through a link, keeps who may read it.
TEST_P(StoreOwners, WriteThroughALinkKeepsTheTargetsOwnerGroupAndBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner or group";
    const OwnerCase& c = GetParam();
    fs::create_directories(file_.parent_path());
    const fs::path target = dotfiles_ / "zelvora.ini";
    WriteFile(target, "[Settings]\nComPort=COM1\n");
    ASSERT_EQ(::chown(target.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    fs::create_symlink(target, file_);

    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM2"));
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.uid);
    EXPECT_EQ(after.st_gid, c.gid);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(ReadFile(target), "[Settings]\nComPort=COM2\n");
}

INSTANTIATE_TEST_SUITE_P(Owners, StoreOwners,
                         testing::Values(OwnerCase{"RootAndAnotherGroup", 0, 4, 0640},
                                         OwnerCase{"AnotherUser", 4242, 4242, 0600},
                                         OwnerCase{"GroupMayWrite", 0, 20, 0660}),
                         [](const auto& info) { return std::string(info.param.name); });

// A leftover is what a killed writer leaves: a temporary file nobody holds. One that a live
// writer holds (here: locked through a descriptor of its own) is left alone.
TEST_F(StoreFile, WriteSweepsLeftoversButNotATemporaryFileInUse) {
    WriteFile(file_, "[Settings]\nComPort=COM1\n");
    const fs::path folder = file_.parent_path();
    WriteFile(folder / ".zelvora.ini.a1B2c3", "[Settings]\nComPort=half");
    WriteFile(folder / ".zelvora.ini.Zz9yY8", "");
    const fs::path inUse = folder / ".zelvora.ini.LiVe00";
    WriteFile(inUse, "[Settings]\n");
    const int holder = ::open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Names that only look alike are not ours.
    WriteFile(folder / ".zelvora.ini.backup-1", "keep");
    WriteFile(folder / ".other.ini.a1B2c3", "keep");

    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM2"));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{".other.ini.a1B2c3", ".zelvora.ini.LiVe00",
                                                       ".zelvora.ini.backup-1", "zelvora.ini"}));
    ::close(holder);
    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM3"));
    EXPECT_FALSE(fs::exists(inUse));
}

// Kills a writer that writes the store over and over while one of its temporary files is in
// the folder, at the first of the file's changes of the given kind (made, its mode set, text
// written) that finds the file still there once the writer is stopped. The kernel tells of
// each change (inotify). Names already in the folder before are not the writer's. Returns the
// name of the file left behind, or nothing when the writer changed no file for 10 s.
std::string KillWhileWriting(int changes, uint32_t kind, pid_t writer, const fs::path& folder,
                             const std::vector<std::string>& before) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready{changes, POLLIN, 0};
        if (::poll(&ready, 1, 10'000) != 1) return "";
        const ssize_t n = ::read(changes, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* change = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + change->len);
            const std::string name = change->len > 0 ? change->name : "";
            if ((change->mask & kind) == 0 || !name.starts_with(".zelvora.ini.") ||
                std::find(before.begin(), before.end(), name) != before.end()) {
                continue;
            }
            ::kill(writer, SIGSTOP);
            int status = 0;
            if (::waitpid(writer, &status, WUNTRACED) != writer || !WIFSTOPPED(status)) return "";
            if (fs::exists(folder / name)) {
                ::kill(writer, SIGKILL);
                return name;
            }
            ::kill(writer, SIGCONT);
        }
    }
}

void DropPendingChanges(int changes) {
    char buffer[4096];
    while (::read(changes, buffer, sizeof buffer) > 0) {
    }
}

TEST_F(StoreFile, WritesKilledMidwayLeaveNothingAfterTheNextWrite) {
    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM1"));
    const fs::path folder = file_.parent_path();
    const std::string filler(64 * 1024 - 64, ';');
    WriteFile(file_, filler + "\n[Settings]\nComPort=COM1\n");
    const int changes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(changes, 0);
    ASSERT_GE(::inotify_add_watch(changes, folder.c_str(), IN_CREATE | IN_ATTRIB | IN_MODIFY), 0);
    const uint32_t kinds[] = {IN_CREATE, IN_ATTRIB, IN_MODIFY};
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> before = Hidden(folder);
        DropPendingChanges(changes);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            for (int n = 0;; ++n)
                WriteProfileValue(file_, "Settings", "ComPort", std::to_string(n));
        }
        const std::string left =
            KillWhileWriting(changes, kinds[round % 3], writer, folder, before);
        if (left.empty()) ::kill(writer, SIGKILL);
        ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
        ASSERT_NE(left, "") << "the writer made no temporary file";
        // Every round leaves a file behind for the next write to sweep.
        EXPECT_TRUE(fs::exists(folder / left));
    }
    ::close(changes);
    ASSERT_TRUE(WriteProfileValue(file_, "Settings", "ComPort", "COM9"));
    EXPECT_EQ(Names(file_.parent_path()), std::vector<std::string>{"zelvora.ini"});
    EXPECT_EQ(ReadProfileValue(file_, "Settings", "ComPort"), "COM9");
}

}  // namespace
