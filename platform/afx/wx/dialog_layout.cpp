/*
 * Turns a dialog template's units into pixels for the font actually used, and widens the
 * horizontal unit when a text would not fit its control. Measure takes the average letter width
 * and the line height. FitTexts asks Shortfall of each control, which asks NeededWidth, and widens
 * the units by the largest ratio found, so one factor scales the whole dialog and its proportions
 * stay. Texts are measured with the mnemonic '&' removed, and static text may wrap within the
 * lines its height holds.
 */
#include "platform/afx/wx/dialog_layout.h"

#include <wx/font.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/afx/wx/text.h"

namespace afx::wx {

DialogUnits DialogUnits::Measure(const wxWindow& window, const wxFont& font, int checkMark) {
    wxCoord width = 0;
    wxCoord height = 0;
    window.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height,
                         nullptr, nullptr, &font);
    // 52 is the number of letters in the sample string. A zero extent falls back to one pixel per
    // character and a one-pixel line, so the units never collapse to zero.
    return {width > 0 ? width / 52.0 : 1.0, height > 0 ? height : 1, checkMark};
}

namespace {

int TextWidth(const wxWindow& window, const wxFont& font, const wxString& text) {
    int width = 0;
    window.GetTextExtent(text, &width, nullptr, nullptr, nullptr, &font);
    return width;
}

// The text as shown: '&' marks a mnemonic unless the control shows it as typed.
wxString ShownText(const ControlTemplate& control, const std::string& bytes) {
    const wxString text = ToWx(bytes);
    // With the no-prefix style, ampersands are shown as typed.
    if (control.style & kStyleNoPrefix) return text;
    wxString shown;
    for (std::size_t i = 0; i < text.length(); ++i) {
        // The '&' is dropped and the character after it kept, so "&&" shows as one '&' and "&Save"
        // as "Save"; a trailing '&' has nothing after it and stays.
        if (text[i] == '&' && i + 1 < text.length()) ++i;
        shown += text[i];
    }
    return shown;
}

// A text's words, each with its width alone and with the space before it, paragraph by
// paragraph: measured once, however many widths the text is then tried at.
struct Word {
    int alone;
    int spaced;
};
using Paragraphs = std::vector<std::vector<Word>>;

Paragraphs MeasureWords(const wxWindow& window, const wxFont& font, const wxString& text) {
    Paragraphs paragraphs;
    // The '\0' escape character turns escaping off, so a backslash splits as ordinary text.
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        std::vector<Word>& words = paragraphs.emplace_back();
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            // The spaced width is what a word adds when it follows another word on the same line.
            words.push_back({TextWidth(window, font, word), TextWidth(window, font, " " + word)});
        }
    }
    return paragraphs;
}

// Lines a text takes when wrapped at word boundaries to `width` pixels.
int WrappedLines(const Paragraphs& paragraphs, int width) {
    int lines = 0;
    for (const std::vector<Word>& words : paragraphs) {
        // Every paragraph takes at least one line, even an empty one.
        ++lines;
        int used = 0;
        for (const Word& word : words) {
            const int spaced = used == 0 ? word.alone : used + word.spaced;
            // A word that alone is wider than `width` is never broken: it takes a line of its own
            // and overflows it. Example at width 100 with words 40 px alone and 45 px spaced: 40,
            // then 85, then 130 exceeds 100, so the third word starts a second line.
            if (used > 0 && spaced > width) {
                ++lines;
                used = word.alone;
            } else {
                used = spaced;
            }
        }
    }
    return lines;
}

// Width in pixels that `control` needs for its text, given its height in pixels.
int NeededWidth(const wxWindow& window, const wxFont& font, const DialogUnits& units,
                const ControlTemplate& control, const std::string& bytes) {
    const wxString text = ShownText(control, bytes);
    if (text.empty()) return 0;
    const int textWidth = TextWidth(window, font, text);
    const int em = units.CharHeight();
    switch (control.kind) {
        case ControlKind::PushButton:
            return textWidth + em + 4;  // padding and border
        case ControlKind::CheckBox:
            return textWidth + units.CheckMark() + em / 2;  // the box and its gap
        case ControlKind::GroupBox:
            return textWidth + em;
        case ControlKind::StaticText: {
            // A sunken frame takes 4 pixels from both the width and the height before the text is
            // laid out in them.
            const int frame = (control.style & kStyleSunken) ? 4 : 0;
            // How many lines the control's height holds, at least one. With a 16-pixel line and a
            // height of 16 units, Y gives (16*16+4)/8 = 32 pixels, which holds two lines.
            const int lines = std::max(1, (units.Y(control.cy) - frame) / units.CharHeight());
            int width = units.X(control.cx) - frame;
            // Widening starts only when the one-line text is wider than the control. The width
            // then grows by about one percent, one pixel at least, until the wrapped text fits the
            // lines, and it stops once it reaches the one-line width.
            if (width < textWidth) {
                const Paragraphs words = MeasureWords(window, font, text);
                while (width < textWidth && WrappedLines(words, width) > lines) {
                    width += std::max(1, width / 100);
                }
            }
            return width + frame;
        }
        default:
            return 0;
    }
}

}  // namespace

double DialogUnits::Shortfall(const wxWindow& window, const wxFont& font,
                              const ControlTemplate& control, const std::string& text) const {
    const int have = X(control.cx);
    // A control with no width is never taken as short, so no division by zero happens.
    if (have <= 0) return 1.0;
    // Example: a text needing 130 pixels in a 100-pixel cell gives 1.3; a text that fits gives 1.
    return std::max(1.0, NeededWidth(window, font, *this, control, text) / double(have));
}

DialogUnits DialogUnits::FitTexts(const wxWindow& window, const wxFont& font,
                                  const DialogTemplate& dialog, int checkMark) {
    const DialogUnits units = Measure(window, font, checkMark);
    // Every shortfall is measured against the unwidened units, and only the largest is applied, so
    // the whole dialog widens by a single factor.
    double factor = 1.0;
    for (const ControlTemplate& control : dialog.controls) {
        factor = std::max(factor, units.Shortfall(window, font, control, control.text));
    }
    return units.Widened(factor);
}

wxFont DialogFont(const DialogTemplate& dialog) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // A size of zero or less keeps the GUI font's own point size.
    if (dialog.fontPointSize > 0) font.SetPointSize(dialog.fontPointSize);
    return font;
}

}  // namespace afx::wx
