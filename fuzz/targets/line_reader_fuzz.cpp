// Fuzz target: the reply line reader over a scripted port.

#include "fuzz/properties.h"
#include "fuzz/targets/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::RunCheck(fuzz::LineReaderProperties, data, size);
}
