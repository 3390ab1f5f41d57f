// The transcript's one format: what the simulator writes is what the readers get back.

#include "sim/transcript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/config_home.h"

namespace sim_test {
using namespace sim;
namespace {

namespace fs = std::filesystem;
using Direction = Transcript::Direction;

// scratch_ is declared before path_, and members are built in that order, so path_ can use the
// directory scratch_ has already made.
class TranscriptTest : public ::testing::Test {
  protected:
    test_support::ScopedConfigHome scratch_;
    std::string path_ = (scratch_.Path() / "transcript.txt").string();
};

TEST_F(TranscriptTest, EveryByteEitherWayReadsBackWithItsTime) {
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner scope ends the Transcript's life before the file is read back.
        Transcript transcript;
        transcript.Open(path_);
        for (int value = 0; value < 256; ++value) {
            const auto when = start + std::chrono::microseconds(value);
            // Every byte value from 0 to 255 is logged once, even values as In and odd values as
            // Out, each one microsecond after the last.
            transcript.Log(when, value % 2 == 0 ? Direction::In : Direction::Out,
                           static_cast<char>(value));
        }
    }
    const auto entries = ReadTranscript(path_);
    ASSERT_EQ(entries.size(), 256u);
    // Times are checked relative to the first entry, so only the spacing matters: entry 5 must
    // read as first + 5.
    const long long first = entries.front().micros;
    for (int value = 0; value < 256; ++value) {
        const TranscriptEntry& entry = entries[static_cast<size_t>(value)];
        // The cast matters where char is signed: byte 200 would otherwise compare as -56.
        EXPECT_EQ(static_cast<unsigned char>(entry.byte), value);
        EXPECT_EQ(entry.direction, value % 2 == 0 ? Direction::In : Direction::Out);
        EXPECT_EQ(entry.micros - first, value);
    }
}

class MalformedTranscriptTest : public TranscriptTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(MalformedTranscriptTest, IsRefusedNamingTheLine) {
    std::ofstream(path_) << "5 in 56 V\n" << GetParam() << "\n";
    try {
        ReadTranscript(path_);
        ADD_FAILURE() << "read as a transcript";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(":2:"), std::string::npos) << error.what();
    }
}

// Each value differs from the accepted first line in one way: it is empty, lacks fields, has an
// unknown direction, has a field of another shape, has an extra field, or has a non-numeric time.
INSTANTIATE_TEST_SUITE_P(Lines, MalformedTranscriptTest,
                         ::testing::Values("", "7 in", "7 sideways 56 V", "7 in 5", "7 in 0x5",
                                           "7 in 56", "7 in 56 W", "7 out 0D x", "7 in 56 V V",
                                           "seven in 56 V"));

TEST_F(TranscriptTest, AMissingFileIsAnError) {
    EXPECT_THROW(ReadTranscript((scratch_.Path() / "none.txt").string()), std::runtime_error);
}

}  // namespace
}  // namespace sim_test
