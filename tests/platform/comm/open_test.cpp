// Opening and closing ports on real pseudo-terminals: which names open, which are refused
// and with what reason, and how the last error behaves.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/platform/comm/comm_fixture.h"

namespace comm_test {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    const char* label;
    const char* name;  // "{slave}" stands for the pty's slave path, "{home}" for the temp dir
    DWORD error;       // 0: the open succeeds on the mapped pseudo-terminal
};

// Lets gtest print a case by its label alone in failure messages, rather than as raw struct bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class OpenNameTest : public CommTest, public ::testing::WithParamInterface<NameCase> {
  protected:
    // Builds four things that exist or are named but are not terminals: a regular file with known
    // text, a directory, a fifo and a path that is never created. It maps COM41 to COM44 onto
    // them, so each refusal in the table has a real target behind it.
    void SetUp() override {
        CommTest::SetUp();
        { std::ofstream(home.Path() / "notes.txt") << "untouched"; }
        fs::create_directory(home.Path() / "folder");
        // A failed mkfifo ends the setup here, so no case runs against a missing fifo.
        ASSERT_EQ(::mkfifo((home.Path() / "fifo").c_str(), 0600), 0);
        home.MapPort("COM41", home.Path() / "notes.txt");
        home.MapPort("COM42", home.Path() / "folder");
        home.MapPort("COM43", home.Path() / "fifo");
        home.MapPort("COM44", home.Path() / "gone");
    }

    std::string Expand(std::string text) {
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"{slave}", line.SlavePath()},
              {"{home}", home.Path().string()}}) {
            if (auto at = text.find(key); at != std::string::npos) {
                text.replace(at, key.size(), value);
            }
        }
        return text;
    }

    // Reads the whole file as one string; a missing file yields an empty string, because the
    // failed stream's iterator already equals the end iterator.
    std::string FileText(const fs::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

// The share mode is 0, so the open asks for exclusive use. On success the test must also prove the
// handle is on this fixture's line: the byte written must arrive at the far end within one second.
TEST_P(OpenNameTest, OpensOnlyTerminalDevicesItCanResolve) {
    const std::string name = Expand(GetParam().name);
    Port port(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                          nullptr));
    if (GetParam().error != 0) {
        EXPECT_FALSE(port.valid());
        EXPECT_EQ(GetLastError(), GetParam().error);
    } else {
        ASSERT_TRUE(port.valid()) << "error " << GetLastError();
        // The handle is on our line: a byte written to it reaches the far end.
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(port.get(), "A", 1, &written, nullptr));
        EXPECT_EQ(line.Receive(1, 1s), "A");
    }
    // Checked in every case, success or refusal: nothing that was refused, including COM41 and
    // path_outside_dev, may truncate or write the regular file.
    EXPECT_EQ(FileText(home.Path() / "notes.txt"), "untouched");
}

// The last argument names each instantiation after its label, so labels must stay unique and use
// only letters, digits and underscores. In dev_path_that_leaves_dev the prefix /dev/.. climbs out
// of /dev into the temp dir, so a plain prefix check would let it through.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenNameTest,
    ::testing::Values(NameCase{"mapped_name", R"(\\.\COM40)", 0},
                      NameCase{"mapped_name_other_case", R"(\\.\com40)", 0},
                      NameCase{"absolute_dev_path", R"(\\.\{slave})", 0},
                      NameCase{"regular_file_entry", R"(\\.\COM41)", ERROR_FILE_NOT_FOUND},
                      NameCase{"directory_entry", R"(\\.\COM42)", ERROR_FILE_NOT_FOUND},
                      NameCase{"fifo_entry", R"(\\.\COM43)", ERROR_FILE_NOT_FOUND},
                      NameCase{"dangling_entry", R"(\\.\COM44)", ERROR_FILE_NOT_FOUND},
                      NameCase{"masked_default", R"(\\.\COM1)", ERROR_FILE_NOT_FOUND},
                      NameCase{"no_default_no_entry", R"(\\.\COM129)", ERROR_FILE_NOT_FOUND},
                      NameCase{"empty_name", R"(\\.\)", ERROR_FILE_NOT_FOUND},
                      NameCase{"relative_path", R"(\\.\pts/0)", ERROR_FILE_NOT_FOUND},
                      NameCase{"path_outside_dev", R"(\\.\{home}/notes.txt)", ERROR_FILE_NOT_FOUND},
                      NameCase{"dev_directory", R"(\\.\/dev/pts)", ERROR_FILE_NOT_FOUND},
                      NameCase{"dev_path_that_leaves_dev", R"(\\.\/dev/..{home}/notes.txt)",
                               ERROR_FILE_NOT_FOUND},
                      NameCase{"missing_dev_path", R"(\\.\/dev/ttyUSB-none)",
                               ERROR_FILE_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.label); });

// A null name and creation disposition 2 are both refused with ERROR_INVALID_PARAMETER, which is
// distinct from the not-found error that bad names get.
TEST_F(CommTest, RefusesArgumentsItCannotHonour) {
    EXPECT_EQ(
        CreateFileA(nullptr, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    constexpr DWORD kCreateAlways = 2;  // devices are opened, never created
    EXPECT_EQ(CreateFileA(DevicePath(kLineName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          kCreateAlways, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The order matters. A failed open first sets ERROR_FILE_NOT_FOUND. The later successful open and
// the close at the end of the block must leave that value unchanged.
TEST_F(CommTest, LastErrorIsSetOnlyByFailuresAndOnlyForTheCallingThread) {
    EXPECT_FALSE(OpenPort("COM129").valid());
    ASSERT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    {
        Port port = OpenPort(kLineName);
        ASSERT_TRUE(port.valid());
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);  // success leaves it alone

        // The value starts at 99 so that reading 0 proves the new thread began with a cleared
        // error. The thread's open fails because this thread still holds the port exclusively.
        DWORD other_before = 99;
        DWORD other_after = 0;
        std::thread([&] {
            other_before = GetLastError();
            OpenPort(kLineName);  // busy: held by this test's thread
            other_after = GetLastError();
        }).join();
        EXPECT_EQ(other_before, 0u);
        EXPECT_EQ(other_after, ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A closed handle, INVALID_HANDLE_VALUE, null and the address of an int are each fed to every
// call. The DCB and timeouts are valid settings, so only the handle can be the reason for the
// failure. Closing the already closed handle a second time must fail too.
TEST_F(CommTest, CallsOnAHandleThatIsNotOpenFailWithInvalidHandle) {
    HANDLE closed = CreateFileA(DevicePath(kLineName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(closed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(CloseHandle(closed));

    int not_a_port = 0;
    for (HANDLE handle : {closed, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr),
                          reinterpret_cast<HANDLE>(&not_a_port)}) {
        BYTE byte = 0;
        DWORD count = 7;
        DCB dcb = ProgramLineSettings();
        COMMTIMEOUTS timeouts = ProgramTimeouts();
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(ReadFile(handle, &byte, 1, &count, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(WriteFile(handle, &byte, 1, &count, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetCommState(handle, &dcb));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetCommTimeouts(handle, &timeouts));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

}  // namespace
}  // namespace comm_test
