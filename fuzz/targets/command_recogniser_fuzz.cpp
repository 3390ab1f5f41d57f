// Fuzz target: the simulator's command recogniser.

#include "fuzz/properties.h"
#include "fuzz/targets/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::RunCheck(fuzz::CommandRecogniserProperties, data, size);
}
