#pragma once
// The toolkit's own words (Yes, No, Cancel, the file dialog's) in the language the program
// speaks.

namespace afx::wx {

// Loads the toolkit's catalog for the program's language, once, before the first box or dialog
// that shows the toolkit's words. Not at start-up: the toolkit reads its whole catalog into
// memory, which the window's start would pay for whether or not a box is ever shown. Nothing
// is loaded while the program speaks English.
void SpeakProgramLanguage();

// Leaves the names and descriptions of the toolkit's widget properties in English. Only
// developer tools ever show them, yet the toolkit looks each one up in its catalog as a widget
// kind is first used: over a thousand lookups before a translated window can show. Called once
// the toolkit has started, as starting binds its catalogs.
void KeepToolkitPropertyNamesUntranslated();

}  // namespace afx::wx
