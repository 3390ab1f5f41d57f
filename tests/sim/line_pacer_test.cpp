// The 9600 baud schedule as arithmetic: no clock is read here.

#include "sim/line_pacer.h"

#include <gtest/gtest.h>

namespace sim_test {
using namespace sim;
namespace {

using Clock = LinePacer::Clock;
using std::chrono::nanoseconds;

TEST(LinePacerTest, ABurstOfBytesKeepsTheLineRateWithoutDrift) {
    LinePacer pacer(true);
    const Clock::time_point start{std::chrono::seconds(100)};
    Clock::time_point end;
    for (int k = 0; k < 9600; ++k) end = pacer.Book(start);
    // 9600 bytes of ten bits each take exactly ten seconds.
    EXPECT_EQ(end - start, std::chrono::seconds(10));
}

TEST(LinePacerTest, EachByteEndsOneByteTimeAfterThePrevious) {
    LinePacer pacer(true);
    const Clock::time_point start{std::chrono::seconds(5)};
    EXPECT_EQ(pacer.Book(start) - start, nanoseconds(1'041'666));
    EXPECT_EQ(pacer.Book(start) - start, nanoseconds(2'083'333));
    EXPECT_EQ(pacer.Book(start) - start, nanoseconds(3'125'000));
    EXPECT_EQ(pacer.ByteTime(), nanoseconds(1'041'666));
}

TEST(LinePacerTest, AByteReadyAfterAnIdleLineStartsANewBurst) {
    LinePacer pacer(true);
    const Clock::time_point start{std::chrono::seconds(5)};
    pacer.Book(start);
    const Clock::time_point later = start + std::chrono::milliseconds(50);
    EXPECT_EQ(pacer.Book(later) - later, nanoseconds(1'041'666));
    // A byte ready while the line is still busy waits for its slot.
    EXPECT_EQ(pacer.Book(later) - later, nanoseconds(2'083'333));
}

// Years of bytes without a pause still land on the line's rate: no step of the arithmetic
// outgrows 64 bits.
TEST(LinePacerTest, AnEndlessBurstKeepsItsRate) {
    using std::chrono::seconds;
    for (const std::int64_t k :
         {std::int64_t{1} << 30, std::int64_t{1} << 40, std::int64_t{9600} * 100'000'000}) {
        SCOPED_TRACE(k);
        const nanoseconds at = LinePacer::BurstOffset(k);
        // Every 9600 bytes take ten seconds, from wherever the burst is.
        EXPECT_EQ(LinePacer::BurstOffset(k + 9600) - at, seconds(10));
        EXPECT_EQ(LinePacer::BurstOffset(k + 1) - at,
                  LinePacer::BurstOffset(k % 9600 + 1) - LinePacer::BurstOffset(k % 9600));
        EXPECT_GT(at, nanoseconds::zero());
    }
    EXPECT_EQ(LinePacer::BurstOffset(std::int64_t{9600} * 100'000'000), seconds(1'000'000'000));
}

TEST(LinePacerTest, AnUnpacedLineTakesBytesAtOnce) {
    LinePacer pacer(false);
    const Clock::time_point start{std::chrono::seconds(5)};
    EXPECT_EQ(pacer.Book(start), start);
    EXPECT_EQ(pacer.Book(start), start);
    EXPECT_EQ(pacer.ByteTime(), nanoseconds(0));
}

}  // namespace
}  // namespace sim_test
