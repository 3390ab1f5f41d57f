// Fuzz target: the reply readers: the number, the four modes, the lanes.

#include "fuzz/properties.h"
#include "fuzz/targets/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::RunCheck(fuzz::ReplyReaderProperties, data, size);
}
