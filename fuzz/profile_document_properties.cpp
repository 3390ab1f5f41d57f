// The profile store's document: parsed, changed, written and parsed again, every value reads
// as it did.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/properties.h"
#include "platform/afx/ini_document.h"
#include "platform/basics/ascii.h"

namespace fuzz {
namespace {

struct Name {
    std::string section;
    std::string key;
};

std::vector<std::string_view> SplitAtNul(std::string_view input) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t nul = input.find('\0');
        parts.push_back(input.substr(0, nul));
        if (nul == std::string_view::npos) return parts;
        input.remove_prefix(nul + 1);
    }
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Names worth asking for: every bracketed section and every key before an '=' in the text,
// in each pairing, found by a looser reading than the document's own.
std::vector<Name> NamesIn(std::string_view text) {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    for (std::string_view line : SplitAtNul(text)) {
        while (!line.empty()) {
            const size_t end = line.find('\n');
            const std::string_view one = Trimmed(line.substr(0, end));
            if (one.starts_with('[') && one.find(']') != std::string_view::npos)
                sections.emplace_back(Trimmed(one.substr(1, one.find(']') - 1)));
            else if (one.find('=') != std::string_view::npos)
                keys.emplace_back(Trimmed(one.substr(0, one.find('='))));
            if (end == std::string_view::npos) break;
            line.remove_prefix(end + 1);
        }
    }
    std::vector<Name> names;
    for (size_t s = 0; s < sections.size() && s < 16; ++s)
        for (size_t k = 0; k < keys.size() && k < 16; ++k) names.push_back({sections[s], keys[k]});
    return names;
}

}  // namespace

std::string ProfileDocumentProperties(std::string_view input) {
    const std::vector<std::string_view> parts = SplitAtNul(input);
    afx::IniDocument document = afx::IniDocument::Parse(parts[0]);

    // What each name should read after the changes: as parsed, unless a change took.
    std::vector<std::pair<Name, std::optional<std::string>>> expected;
    for (Name& name : NamesIn(parts[0])) {
        std::optional<std::string> value = document.Get(name.section, name.key);
        expected.emplace_back(std::move(name), std::move(value));
    }
    for (size_t i = 1; i + 2 < parts.size(); i += 3) {
        const Name name{std::string(parts[i]), std::string(parts[i + 1])};
        const std::string value(parts[i + 2]);
        if (!document.Set(name.section, name.key, value)) continue;
        if (document.Get(name.section, name.key) != value)
            return "a value set does not read back at once";
        // Names are the same entry's when they differ in ASCII case only.
        for (auto& [known, was] : expected)
            if (basics::EqualNoCase(known.section, name.section) &&
                basics::EqualNoCase(known.key, name.key))
                was = value;
        expected.emplace_back(name, value);
    }

    const std::string written = document.Serialize();
    const afx::IniDocument reread = afx::IniDocument::Parse(written);
    for (const auto& [name, value] : expected) {
        if (document.Get(name.section, name.key) != value)
            return "a value changed although nothing was set under its name";
        if (reread.Get(name.section, name.key) != value)
            return "a value read differently after writing and parsing again";
    }
    if (reread.Serialize() != written) return "writing a parsed document changed its text";
    return "";
}

}  // namespace fuzz
