#pragma once
// What must hold for any input to the parsers the program and the simulator expose to the
// outside world: the reply line reader, the reply readers, the profile store's document,
// port-name resolution, the simulator's command recogniser and the settings file the command
// line applies.
//
// Each check takes the raw bytes a fuzzer made and returns "" when every rule held, else a
// sentence saying which broke. The fuzz targets (fuzz/targets/) abort on such a sentence;
// the regular suite (tests/fuzz/) runs the same checks over the seed corpora and over every
// input a fuzzer ever found, so a finding stays fixed.

#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The input is a script of bytes arriving in their own time (line_reader_properties.cpp
// describes its encoding), read line after line as the window reads replies.
std::string LineReaderProperties(std::string_view input);

// The input's first byte chooses the starting flags; the rest is one reply line, read as a
// number, as each of the four modes and as the lanes.
std::string ReplyReaderProperties(std::string_view input);

// The input is a store's text, a NUL, then NUL-separated section, key and value triples set
// into it; every value must read back the same after writing and parsing again.
std::string ProfileDocumentProperties(std::string_view input);

// The input is a port name, resolved against the port map that MakePortMap made in the
// configuration home (XDG_CONFIG_HOME) of this process.
std::string PortNameProperties(std::string_view input);
void MakePortMap(const std::filesystem::path& portMapDirectory);

// The input's first byte chooses the timer's quirks; the rest is what a host sends.
std::string CommandRecogniserProperties(std::string_view input);

// The input is a settings file for zelvora-cli apply, as it stands.
std::string SettingsFileProperties(std::string_view input);

}  // namespace fuzz
