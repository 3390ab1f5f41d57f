#pragma once
// Byte rates from the times bytes were seen, on the line or in the simulator's transcript.

#include <vector>

#include "sim/transcript.h"

namespace bench {

// Bytes per second from the times the bytes were seen: the inverse of the least-squares slope
// of time over byte index, so that one late wake-up at either end does not skew the figure.
inline double FittedRate(const std::vector<double>& seconds) {
    const double n = static_cast<double>(seconds.size());
    if (seconds.size() < 2) return 0;
    double sumK = 0, sumT = 0, sumKK = 0, sumKT = 0;
    for (size_t k = 0; k < seconds.size(); ++k) {
        const double x = static_cast<double>(k);
        sumK += x;
        sumT += seconds[k];
        sumKK += x * x;
        sumKT += x * seconds[k];
    }
    const double slope = (n * sumKT - sumK * sumT) / (n * sumKK - sumK * sumK);
    return slope > 0 ? 1.0 / slope : 0;
}

// The fitted rate of the bytes of one direction.
inline double RateOf(const std::vector<sim::TranscriptEntry>& bytes,
                     sim::Transcript::Direction direction) {
    std::vector<double> seconds;
    for (const sim::TranscriptEntry& logged : bytes) {
        if (logged.direction == direction) {
            seconds.push_back(static_cast<double>(logged.micros) / 1e6);
        }
    }
    return FittedRate(seconds);
}

}  // namespace bench
