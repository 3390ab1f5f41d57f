// Where COM names and typed paths lead, before anything is opened.

#include "platform/comm/port_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"

namespace {

namespace fs = std::filesystem;
using comm::ResolvePortName;

// One row of the table: a name as typed and the device path it should resolve to.
struct NameCase {
    const char* name;
    const char* expected;  // nullptr: not found
};

// Quotes the name so that the empty-name case shows up as "" in test output.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

// Built-in defaults and typed paths, with an empty port map.
class DefaultNameTest : public ::testing::TestWithParam<NameCase> {
  protected:
    test_support::ScopedConfigHome home;
};

// The streamed *device is evaluated only when EXPECT_FALSE fails, that is when a value is present,
// so the dereference never touches an empty optional.
TEST_P(DefaultNameTest, Resolves) {
    const auto device = ResolvePortName(GetParam().name);
    if (GetParam().expected == nullptr) {
        EXPECT_FALSE(device.has_value()) << *device;
    } else {
        // The result is compared as an optional, so a missing result prints as nullopt instead of
        // being dereferenced.
        EXPECT_EQ(device, std::optional<std::string>(GetParam().expected));
    }
}

// The defaults come in four blocks of 32 with case-free matching. COM1 to COM32 map to ttyS0 to
// ttyS31, COM33 to COM64 to ttyUSB0 to ttyUSB31, COM65 to COM96 to ttyACM0 to ttyACM31, and COM97
// to COM128 to ttyAMA0 to ttyAMA31. For example, COM65 gives ttyACM(65−65)=ttyACM0. Zero, leading
// zeros, trailing text and backslashes are refused. Typed paths must be absolute, stay under /dev
// after normalising, and name something below it.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultNameTest,
    ::testing::Values(NameCase{"COM1", "/dev/ttyS0"}, NameCase{"com2", "/dev/ttyS1"},
                      NameCase{"COM32", "/dev/ttyS31"}, NameCase{"COM33", "/dev/ttyUSB0"},
                      NameCase{"Com64", "/dev/ttyUSB31"}, NameCase{"COM65", "/dev/ttyACM0"},
                      NameCase{"cOM96", "/dev/ttyACM31"}, NameCase{"COM97", "/dev/ttyAMA0"},
                      NameCase{"com128", "/dev/ttyAMA31"}, NameCase{"COM129", nullptr},
                      NameCase{"COM255", nullptr}, NameCase{"COM0", nullptr},
                      NameCase{"COM01", nullptr}, NameCase{"COM", nullptr},
                      NameCase{"COM3x", nullptr}, NameCase{"LPT1", nullptr}, NameCase{"", nullptr},
                      NameCase{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                      NameCase{"/dev/./pts/7", "/dev/pts/7"},
                      NameCase{"/dev/../etc/passwd", nullptr}, NameCase{"/dev/", nullptr},
                      NameCase{"/dev", nullptr}, NameCase{"dev/ttyUSB0", nullptr},
                      NameCase{"../dev/ttyUSB0", nullptr}, NameCase{"/tmp/ttyUSB0", nullptr},
                      NameCase{"COM3/", nullptr}, NameCase{R"(\dev\ttyUSB0)", nullptr},
                      NameCase{R"(COM1\x)", nullptr}));

// Two pseudo-terminals give two distinct real devices to map. Canonical resolves links the way
// mapped answers do, and it throws if the path is missing.
class MappedNameTest : public ::testing::Test {
  protected:
    std::string Canonical(const std::string& path) { return fs::canonical(path).string(); }

    test_support::ScopedConfigHome home;
    test_support::PtyPair first;
    test_support::PtyPair second;
};

TEST_F(MappedNameTest, EntryMatchesWithoutCaseAndOverridesTheDefault) {
    home.MapPort("com1", first.SlavePath());
    home.MapPort("COM40", second.SlavePath());
    EXPECT_EQ(ResolvePortName("COM1"), Canonical(first.SlavePath()));
    EXPECT_EQ(ResolvePortName("Com1"), Canonical(first.SlavePath()));
    EXPECT_EQ(ResolvePortName("com40"), Canonical(second.SlavePath()));
    // COM2 is untouched by the entries, so it still falls back to its default.
    EXPECT_EQ(ResolvePortName("COM2"), "/dev/ttyS1");  // defaults around it are untouched
}

// The exact spelling is chosen first. Com7 matches neither entry exactly, so it falls back to
// case-free matching.
TEST_F(MappedNameTest, ExactSpellingWinsOverOtherCase) {
    home.MapPort("COM7", first.SlavePath());
    home.MapPort("com7", second.SlavePath());
    EXPECT_EQ(ResolvePortName("COM7"), Canonical(first.SlavePath()));
    EXPECT_EQ(ResolvePortName("com7"), Canonical(second.SlavePath()));
    EXPECT_EQ(ResolvePortName("Com7"), Canonical(first.SlavePath()));  // first in text order
}

// COM41 would default to /dev/ttyUSB8 (41−33=8). Its entry leads nowhere, yet it gives nullopt
// rather than falling back to that default. COM3's mask also hides its default.
TEST_F(MappedNameTest, DanglingEntryIsNotFoundAndHidesTheDefault) {
    home.MaskPort("COM3");
    home.MapPort("COM41", home.Path() / "unplugged-adapter");
    EXPECT_EQ(ResolvePortName("COM3"), std::nullopt);
    EXPECT_EQ(ResolvePortName("com3"), std::nullopt);
    EXPECT_EQ(ResolvePortName("COM41"), std::nullopt);
    EXPECT_EQ(ResolvePortName("COM4"), "/dev/ttyS3");
}

// An entry's name need not follow the COMn pattern or stay within 128. The chain own_link, then
// the slave path, is followed through to the device.
TEST_F(MappedNameTest, EntryMayNameAnyPortAndLinkThroughOtherLinks) {
    // A user's own link (as made for a pair of linked ptys) may itself be a link.
    const fs::path own_link = home.Path() / "timer-line";
    fs::create_symlink(first.SlavePath(), own_link);
    home.MapPort("TIMER", own_link);
    home.MapPort("COM200", own_link);
    EXPECT_EQ(ResolvePortName("timer"), Canonical(first.SlavePath()));
    EXPECT_EQ(ResolvePortName("COM200"), Canonical(first.SlavePath()));
}

// With no zelvora directory under the home, COM33 keeps its default, /dev/ttyUSB0.
TEST_F(MappedNameTest, MissingMapDirectoryLeavesTheDefaults) {
    ASSERT_FALSE(fs::exists(home.Path() / "zelvora"));
    EXPECT_EQ(ResolvePortName("COM33"), "/dev/ttyUSB0");
}

// Listing the ports reads the map once for all names: the answers are the same.
TEST_F(MappedNameTest, OneReadingForManyNamesAnswersAsReadingEachTime) {
    // The names cover an exact match, a case fallback, a mask, a plain default, a non-COM name and
    // an out-of-range number. Each is resolved once without a reading and once while a reading
    // exists, and both answers must match.
    home.MapPort("COM7", first.SlavePath());
    home.MapPort("com7", second.SlavePath());
    home.MaskPort("COM3");
    home.MapPort("TIMER", second.SlavePath());
    const char* const names[] = {"COM7", "com7", "Com7", "COM3", "COM4", "timer", "COM150"};
    for (const char* name : names) {
        const auto eachTime = ResolvePortName(name);
        const comm::PortMapReading reading;
        EXPECT_EQ(ResolvePortName(name), eachTime) << name;
    }
}

// While the reading lives, COM150, added after it, stays unknown. COM7's changed target is seen at
// once. Once the reading is gone, COM150 resolves.
TEST_F(MappedNameTest, OneReadingSeesNewEntriesAfterItButWhereEntriesLeadAtOnce) {
    home.MapPort("COM7", first.SlavePath());
    {
        const comm::PortMapReading reading;
        home.MapPort("COM150", first.SlavePath());
        home.Unmap("COM7");
        home.MapPort("COM7", second.SlavePath());
        EXPECT_EQ(ResolvePortName("COM150"), std::nullopt);
        EXPECT_EQ(ResolvePortName("COM7"), Canonical(second.SlavePath()));
    }
    EXPECT_EQ(ResolvePortName("COM150"), Canonical(first.SlavePath()));
}

}  // namespace
