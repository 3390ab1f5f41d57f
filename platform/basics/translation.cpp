#include "platform/basics/translation.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace basics {
namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder the running program lies in, or empty when the kernel does not say.
std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

// Whether the environment asks for the C library's own messages: no locale set, or the C
// locale in any spelling. The C library translates nothing then (LANGUAGE included), so a shell
// tool started in such a locale need not load a locale or a catalog at all.
bool AsksForTheCLocale() {
    const char* chosen = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            chosen = value;
            break;
        }
    }
    if (chosen == nullptr) return true;
    const std::string_view locale = chosen;
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

}  // namespace

void StartTranslations(const char* domain) {
    // Messages only: how numbers, dates and character classes are read stays the C library's
    // default, so nothing a script reads or the program parses changes with the language.
    if (AsksForTheCLocale() || std::setlocale(LC_MESSAGES, "") == nullptr) return;
    // A build tree keeps its catalogs beside the programs, an install in its prefix's share/;
    // the one found is used, so that a program run from either place speaks as it was built.
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        for (const std::string& candidate : {folder + "/locale", folder + "/../share/locale"}) {
            if (IsFolder(candidate)) {
                ::bindtextdomain(domain, candidate.c_str());
                break;
            }
        }
    }
    // The catalogs are UTF-8, as the programs' output is, whatever the terminal's character
    // type setting says.
    ::bind_textdomain_codeset(domain, "UTF-8");
    ::textdomain(domain);
}

const char* Translated(const char* english) {
    if (english == nullptr || *english == '\0') return english;
    return ::gettext(english);
}

const char* TranslatedCount(const char* singular, const char* plural, unsigned long count) {
    return ::ngettext(singular, plural, count);
}

std::string CatalogLanguage() {
    // A loaded catalog answers the empty text with its header, which names its language. (Not
    // written as a literal: the text extractor would take it for a message.)
    static constexpr char kHeaderKey[] = "";
    const std::string header = ::gettext(kHeaderKey);
    constexpr std::string_view kField = "Language: ";
    const size_t at = header.find(kField);
    if (at == std::string::npos) return "";
    const size_t begin = at + kField.size();
    return header.substr(begin, header.find('\n', begin) - begin);
}

std::string FormattedList(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

std::string Formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormattedList(format, args);
    va_end(args);
    return text;
}

}  // namespace basics
