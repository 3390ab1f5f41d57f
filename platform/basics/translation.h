#pragma once
// The texts people read, in their language: each is written in English where it is used, and
// looked up in the program's message catalog when shown. English is the source and what shows
// when no catalog answers (no catalog for the language, a language the system does not have, or
// a program that never started translations, such as the tests' own processes).
//
// Only texts for people go through here. What scripts read (JSON, exit statuses, setting words,
// the trace, the bytes on the wire) never does.

#include <cstdarg>
#include <string>

namespace basics {

// Sets the language from the environment and finds the program's catalogs: beside the program
// in a build tree (locale/), else in the share/locale/ of the prefix it was installed in, else
// where the system keeps them. Never fails: a language it cannot set leaves English.
void StartTranslations(const char* domain);

// The text in the user's language; the English text itself when there is none. An empty text
// stays empty.
const char* Translated(const char* english) __attribute__((format_arg(1)));
// The same for a text with a count in it, in the form the language uses for that count.
const char* TranslatedCount(const char* singular, const char* plural, unsigned long count)
    __attribute__((format_arg(1), format_arg(2)));

// The language of the program's catalog that was found for the user ("de", "pt_BR"), or empty
// when none was: the program speaks English then, and so should everything it shows.
std::string CatalogLanguage();

// printf's formatting into a string. A translation may take the arguments in another order
// (%2$s before %1$s).
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the arguments already gathered; `args` is used up.
std::string FormattedList(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace basics

// Marks a text for the catalog and translates it where it is used.
#ifndef _
#define _(english) ::basics::Translated(english)
#endif
// Marks a text for the catalog that is translated later, where it is shown.
#ifndef N_
#define N_(english) english
#endif
