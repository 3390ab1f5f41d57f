/*
 * Supplies the shared dialog contract: a dialog template in two variants, the table of cases, and
 * the routine that plays one case. The template's control order is both the tab order and the
 * order an Alt letter is searched in, and labels with identifier -1 hand their mnemonic to the
 * control after them. ContractCases builds its table once, on first call, and returns it by
 * reference. PlayCase places the focus and any disabled control, checks that the focus is where it
 * should be, clears the record, performs the act, then checks what the program was told, where the
 * focus went and the check of "&Keep".
 */
#include "tests/platform/afx/dialog_contract.h"

#include <gtest/gtest.h>

#include "platform/afx/dialog.h"

namespace afx_test {
namespace {

using afx::ControlKind;
using afx::DialogKey;
using Kind = Act::Kind;

constexpr unsigned kTab = afx::kStyleTabStop;

afx::DialogTemplate MakeDialog(bool defaultButton) {
    // The two variants differ only in their identifiers, 301 and 300, and in whether "&Go" carries
    // the default style. "&&" is a literal ampersand, so "Fish && &Chips" has C as its letter, and
    // kNote's no-prefix style keeps its "&E" from being a mnemonic at all.
    return {
        defaultButton ? 301 : 300,
        "Contract",
        220,
        130,
        "Sans",
        8,
        false,
        true,
        {
            {-1, ControlKind::GroupBox, "&Numbers", 4, 4, 212, 30, 0},
            {kValue, ControlKind::Edit, "12", 10, 14, 40, 14, kTab | afx::kStyleBorder},
            {-1, ControlKind::StaticText, "&Name:", 60, 16, 30, 8, 0},
            {kName, ControlKind::Edit, "abc", 90, 14, 60, 14, kTab | afx::kStyleBorder},
            {kKeep, ControlKind::CheckBox, "&Keep", 10, 40, 40, 10, kTab},
            {kNoTab, ControlKind::CheckBox, "No &tab stop", 60, 40, 60, 10, 0},
            {kNote, ControlKind::StaticText, "Ham &Eggs", 130, 40, 60, 8, afx::kStyleNoPrefix},
            {-1, ControlKind::StaticText, "Fish && &Chips", 10, 58, 50, 8, 0},
            {kList, ControlKind::ComboBox, "", 60, 56, 60, 80, kTab | afx::kStyleDropDown},
            {kApply, ControlKind::PushButton, "&Apply", 10, 80, 40, 14, kTab},
            {kDisabled, ControlKind::PushButton, "&Disabled", 55, 80, 40, 14,
             kTab | afx::kStyleDisabled},
            {kApplyAgain, ControlKind::PushButton, "&apply again", 100, 80, 50, 14, kTab},
            {kGo, ControlKind::PushButton, "&Go", 155, 80, 40, 14,
             kTab | (defaultButton ? afx::kStyleDefault : 0u)},
            {IDOK, ControlKind::PushButton, "OK", 100, 106, 50, 14, kTab},
            {IDCANCEL, ControlKind::PushButton, "Cancel", 155, 106, 50, 14, kTab},
        },
    };
}

// Built once at start-up, so the references ContractDialog hands out stay valid for the whole run.
const afx::DialogTemplate kWithDefault = MakeDialog(true);
const afx::DialogTemplate kWithoutDefault = MakeDialog(false);

// Designated initialisers leave the fields an act does not use at their defaults.
Act Key(DialogKey key) {
    return {.kind = Kind::Key, .key = key};
}
Act Alt(char letter) {
    return {.kind = Kind::AltLetter, .letter = letter};
}
Act Click(int id) {
    return {.kind = Kind::Click, .id = id};
}
Act Disable(int id) {
    return {.kind = Kind::ProgramDisables, .id = id};
}
// Plays nothing, so the case checks only where opening put the focus.
const Act kNothing{.kind = Kind::None};

const DialogKey kTabKey = DialogKey::Tab;
const DialogKey kShiftTab = DialogKey::ShiftTab;
const DialogKey kEnter = DialogKey::Enter;

}  // namespace

const afx::DialogTemplate& ContractDialog(bool defaultButton) {
    return defaultButton ? kWithDefault : kWithoutDefault;
}

// Lets GoogleTest show a case by its name.
std::ostream& operator<<(std::ostream& out, const ContractCase& c) {
    return out << c.name;
}

// Worked Alt search: in "AltSearchWrapsToTheGroupBox" the focus is on kName; nothing after it has
// the letter n, so the search wraps to the group box "&Numbers", which hands the focus to kValue.
// Letters match without case, so 'a' moves from "&Apply" to "&apply again".
const std::vector<ContractCase>& ContractCases() {
    // name, default button, focus before, disabled before, act, told, focus after, Keep after
    static const std::vector<ContractCase> cases{
        {"OpensOnTheFirstTabStop", false, 0, 0, kNothing, {}, kValue, 0},
        // Tab order: template order, wrapping, only enabled tab stops.
        {"TabPassesLabels", false, kValue, 0, Key(kTabKey), {}, kName, 0},
        {"TabPassesNonTabStopsAndTexts", false, kKeep, 0, Key(kTabKey), {}, kList, 0},
        {"TabPassesADisabledButton", false, kApply, 0, Key(kTabKey), {}, kApplyAgain, 0},
        {"TabWraps", false, IDCANCEL, 0, Key(kTabKey), {}, kValue, 0},
        {"ShiftTabWraps", false, kValue, 0, Key(kShiftTab), {}, IDCANCEL, 0},
        {"ShiftTabPassesADisabledButton", false, kApplyAgain, 0, Key(kShiftTab), {}, kApply, 0},
        {"TabPassesWhatTheProgramDisabled", false, kValue, kName, Key(kTabKey), {}, kKeep, 0},
        // Enter: the focused push button, else the default button, else OK.
        {"EnterClicksTheFocusedButton", false, kApply, 0, Key(kEnter), {kApply}, kApply, 0},
        {"EnterPrefersTheFocusedButton",
         true,
         kApplyAgain,
         0,
         Key(kEnter),
         {kApplyAgain},
         kApplyAgain,
         0},
        {"EnterInAFieldClicksTheDefault", true, kValue, 0, Key(kEnter), {kGo}, kValue, 0},
        {"EnterOnACheckBoxClicksTheDefault", true, kKeep, 0, Key(kEnter), {kGo}, kKeep, 0},
        {"EnterWithoutDefaultAsksForOk", false, kValue, 0, Key(kEnter), {IDOK}, kValue, 0},
        {"EnterWithTheDefaultDisabledDoesNothing", true, kValue, kGo, Key(kEnter), {}, kValue, 0},
        {"EscapeAsksForCancel", false, kName, 0, Key(DialogKey::Escape), {IDCANCEL}, kName, 0},
        {"F1AsksForHelp", false, kName, 0, Key(DialogKey::F1), {kHelp}, kName, 0},
        // Alt with a marked letter, searched from after the focus, wrapping.
        {"AltLabelLeadsToItsField", false, kValue, 0, Alt('n'), {}, kName, 0},
        {"AltSearchWrapsToTheGroupBox", false, kName, 0, Alt('n'), {}, kValue, 0},
        {"AltLabelAfterAnEscapedAmpersand", false, kValue, 0, Alt('c'), {}, kList, 0},
        {"AltCheckBoxFlipsAndNotifies", false, kValue, 0, Alt('k'), {kKeep}, kKeep, 1},
        {"AltCheckBoxWithoutTabStop", false, kValue, 0, Alt('t'), {kNoTab}, kNoTab, 0},
        {"AltClicksAButton", false, kValue, 0, Alt('a'), {kApply}, kApply, 0},
        {"AltSharedLetterMovesOn", false, kApply, 0, Alt('a'), {kApplyAgain}, kApplyAgain, 0},
        {"AltSharedLetterWraps", false, kApplyAgain, 0, Alt('a'), {kApply}, kApply, 0},
        {"AltPassesADisabledButton", false, kValue, 0, Alt('d'), {}, kValue, 0},
        {"AltPassesATextShownAsTyped", false, kValue, 0, Alt('e'), {}, kValue, 0},
        {"AltUnknownLetter", false, kValue, 0, Alt('q'), {}, kValue, 0},
        // The mouse.
        {"ClickCheckBoxFlipsAndNotifies", false, kValue, 0, Click(kKeep), {kKeep}, kKeep, 1},
        {"ClickButton", false, kValue, 0, Click(kApply), {kApply}, kApply, 0},
        {"ClickDisabledButton", false, kValue, 0, Click(kDisabled), {}, kValue, 0},
        // The program disables the focused control.
        {"DisablingHandsTheFocusOn", false, kApply, 0, Disable(kApply), {}, kApplyAgain, 0},
        {"DisablingHandsTheFocusOnWrapping", false, IDCANCEL, 0, Disable(IDCANCEL), {}, kValue, 0},
    };
    return cases;
}

void PlayCase(const ContractCase& c, afx::DialogPeer& window, RecordingSink& program, Hand& hand) {
    if (c.focusBefore != 0) window.FocusControl(c.focusBefore);
    if (c.disabledBefore != 0) window.EnableControl(c.disabledBefore, false);
    // Opening puts the focus on kValue, the first tab stop. The ASSERT ends the case early if
    // setting up did not place the focus.
    ASSERT_EQ(hand.Focus(), c.focusBefore != 0 ? c.focusBefore : kValue) << "focus before";
    // Cleared here so that only what the act causes is compared, not anything reported while
    // setting up.
    program.told.clear();
    switch (c.act.kind) {
        case Kind::None:
            break;
        case Kind::Key:
            hand.Press(c.act.key);
            break;
        case Kind::AltLetter:
            hand.PressAlt(c.act.letter);
            break;
        case Kind::Click:
            hand.Click(c.act.id);
            break;
        case Kind::ProgramDisables:
            // The program, not the person, disables the control; when it has the focus the window
            // must move the focus on, wrapping from IDCANCEL back to kValue.
            window.EnableControl(c.act.id, false);
            break;
    }
    EXPECT_EQ(program.told, c.told) << "told the program";
    EXPECT_EQ(hand.Focus(), c.focusAfter) << "focus after";
    // Only the check-box acts on "&Keep" turn it to 1; every other case must leave it clear.
    EXPECT_EQ(window.GetCheck(kKeep), c.keepAfter) << "check of Keep";
}

}  // namespace afx_test
