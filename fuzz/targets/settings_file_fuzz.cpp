// Fuzz target: the settings file zelvora-cli apply reads.

#include "fuzz/properties.h"
#include "fuzz/targets/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::RunCheck(fuzz::SettingsFileProperties, data, size);
}
