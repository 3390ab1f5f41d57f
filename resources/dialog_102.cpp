// The main window's layout, in dialog units, in tab order.
// The starting-gate group sits between the timeout and finish-line groups on screen but
// comes after them in tab order: it was added to the window after the others. So were the
// bottom row (setups, help, about), Find beside the port box and the port box's label; the
// label comes last, so that its mnemonic wraps round to the port box, the first control.

#include "platform/afx/resources.h"
#include "platform/basics/translation.h"
#include "resources/resource.h"

using afx::ControlKind;
using namespace afx;  // the style flags

namespace {

// Push buttons get only a tab stop here. A button that starts disabled adds kStyleDisabled where
// it is listed, as Disconnect, Set and the two setup buttons do.
constexpr unsigned kButton = kStyleTabStop;
// Each lane box has its own tab stop, so Tab stops at all six. The "Active &Lanes:" label comes
// just before the first lane box in the list, so its Alt+L goes to that box.
constexpr unsigned kLaneBox = kStyleTabStop;

}  // namespace

// A const object at namespace scope has internal linkage. Declaring it extern first gives it
// external linkage, so the resource table can refer to it by name from another file.
extern const afx::DialogTemplate kDialog102;
// Fields in order: dialog number, title, width and height in dialog units, font and point size,
// window flags, then the controls. Each control has a number, kind, text, x, y, width, height and
// style. N_ marks a text for translation without translating it here, and '&' makes the next
// letter the Alt mnemonic. Tab order follows list order, not position, so moving an entry changes
// Tab and mnemonic behaviour but not layout. Keep the port label last so Alt+P wraps round to
// IDC_PORT. kStyleNoPrefix on the gate text shows any '&' in it as it is.
const afx::DialogTemplate kDialog102{
    IDD_TIMERCONFIG_DIALOG,
    "Zelvora",
    321,
    371,
    "MS Sans Serif",
    8,
    /*minimizeBox=*/true,
    /*appWindow=*/true,
    {
        {IDC_PORT, ControlKind::ComboBox, "", 31, 7, 67, 193,
         kStyleDropDown | kStyleSort | kStyleVScroll | kStyleTabStop},
        {IDC_CONNECT, ControlKind::PushButton, N_("Connect"), 142, 7, 50, 14, kButton},
        {IDC_DISCONNECT, ControlKind::PushButton, N_("Disconnect"), 198, 7, 50, 14,
         kButton | kStyleDisabled},
        {IDC_REFRESH, ControlKind::PushButton, N_("&Refresh"), 264, 7, 50, 14, kButton},
        {IDC_VERSION, ControlKind::StaticText, "Static", 7, 26, 307, 31, kStyleSunken},
        {IDC_STATIC, ControlKind::GroupBox, N_("Race &Timeout"), 7, 59, 307, 37, 0},
        {IDC_RACE_TIMEOUT, ControlKind::Edit, "", 13, 76, 38, 14,
         kStyleNumber | kStyleAutoHScroll | kStyleBorder | kStyleTabStop},
        {IDC_RACE_TIMEOUT_SPIN, ControlKind::UpDown, "", 45, 76, 11, 14,
         kStyleAutoBuddy | kStyleAlignRight | kStyleSetBuddyInt | kStyleArrowKeys},
        {IDC_SET_TIMEOUT, ControlKind::PushButton, N_("Set"), 61, 76, 25, 14, kButton | kStyleDisabled},
        {IDC_STATIC, ControlKind::StaticText,
         N_("This is the time in seconds before the timer will end a race, even if not all "
            "lanes have finished. 1 to 255 (or 0 to disable the timeout.)"),
         96, 73, 211, 21, 0},
        {IDC_STATIC, ControlKind::GroupBox, N_("Finish Line Configuration"), 7, 132, 307, 94, 0},
        {IDC_FINISH_TEXT, ControlKind::StaticText, "Static", 17, 145, 287, 12, 0},
        {IDC_CHANGE_FINISH_MODE, ControlKind::PushButton, N_("Change Finish Line Mode"), 111, 159, 98,
         14, kButton},
        {IDC_STATIC, ControlKind::StaticText, N_("Active &Lanes:"), 17, 182, 42, 8, 0},
        {IDC_LANE1 + 0, ControlKind::CheckBox, N_("Lane&1"), 17, 192, 36, 10, kLaneBox},
        {IDC_LANE1 + 1, ControlKind::CheckBox, N_("Lane&2"), 66, 192, 36, 10, kLaneBox},
        {IDC_LANE1 + 2, ControlKind::CheckBox, N_("Lane&3"), 115, 192, 36, 10, kLaneBox},
        {IDC_LANE1 + 3, ControlKind::CheckBox, N_("Lane&4"), 164, 192, 36, 10, kLaneBox},
        {IDC_LANE1 + 4, ControlKind::CheckBox, N_("Lane&5"), 213, 192, 36, 10, kLaneBox},
        {IDC_LANE1 + 5, ControlKind::CheckBox, N_("Lane&6"), 262, 192, 36, 10, kLaneBox},
        {IDC_SET_ACTIVE_LANES, ControlKind::PushButton, N_("Set Active Lanes"), 112, 207, 98, 14,
         kButton},
        {IDC_STATIC, ControlKind::GroupBox, N_("7-Segment LED Display Configuration"), 7, 231, 307, 98,
         0},
        {IDC_SEGMENT_TEXT, ControlKind::StaticText, "Static", 17, 247, 287, 10, 0},
        {IDC_CHANGE_SEGMENT_MODE, ControlKind::PushButton, N_("Change Segment Mode"), 111, 262, 98, 14,
         kButton},
        {IDC_DIGIT_TEXT, ControlKind::StaticText, "Static", 17, 286, 287, 12, 0},
        {IDC_CHANGE_DIGIT_MODE, ControlKind::PushButton, N_("Change Digit Mode"), 111, 302, 98, 14,
         kButton},
        {IDC_STATIC, ControlKind::StaticText, "Version 1.23", 7, 338, 40, 8, 0},
        {IDC_CLOSE, ControlKind::PushButton, N_("Close"), 264, 332, 50, 14, kButton},
        {IDC_STATIC, ControlKind::GroupBox, N_("Starting Gate Configuration"), 7, 99, 307, 30, 0},
        {IDC_GATE_TEXT, ControlKind::StaticText, "Static", 17, 112, 180, 8, kStyleNoPrefix},
        {IDC_CHANGE_GATE_MODE, ControlKind::PushButton, N_("Change Starting Gate Mode"), 202, 108, 98,
         14, kButton},
        {IDC_OPEN_SETUP, ControlKind::PushButton, N_("&Open Setup..."), 7, 350, 72, 14,
         kButton | kStyleDisabled},
        {IDC_SAVE_SETUP, ControlKind::PushButton, N_("&Save Setup..."), 85, 350, 72, 14,
         kButton | kStyleDisabled},
        {IDC_SHOW_HELP, ControlKind::PushButton, N_("&Help"), 163, 350, 72, 14, kButton},
        {IDC_ABOUT, ControlKind::PushButton, N_("&About"), 242, 350, 72, 14, kButton},
        {IDC_FIND_PORT, ControlKind::PushButton, N_("&Find"), 102, 7, 34, 14, kButton},
        {IDC_STATIC, ControlKind::StaticText, N_("&Port:"), 7, 9, 22, 8, 0},
    },
};
