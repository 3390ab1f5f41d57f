// Help where the user is: a tooltip on every control that does something (naming the
// zelvora-cli setting it changes, for those who script the same timer), the help topic and the
// About box.

#include <string>

#include "link/timer_settings.h"
#include "platform/basics/translation.h"
#include "program_info/program_info.h"
#include "window/TimerConfigDlg.h"

namespace {

// One row per control that gets a tooltip. The text is an untranslated message id, marked with N_
// for extraction and translated only when TipText builds the tip, so the tips follow the language
// in force at that moment.
struct ControlTip {
    int id;
    const char* text;
    const char* setting;  // zelvora-cli's name of the setting the control changes, if any
};

// Kept out of kTips because the port box's tip is not fixed. PortTip builds it anew each time the
// name in the box changes, adding the device under this text.
const char* const kPortTip =
    N_("The serial port the timer is plugged into: choose it from the list or type its name.");

// The lane boxes are missing here because ShowControlTips numbers their six tips itself. The mode
// rows take their setting name from timerlink::SettingName rather than a literal, so each name
// matches the one the link uses.
const ControlTip kTips[] = {
    {IDC_FIND_PORT,
     N_("Look for the timer on every port at once and fill in the port it answers on; press "
        "Connect then."),
     nullptr},
    {IDC_CONNECT, N_("Open the port, then read the timer's version and its settings."), nullptr},
    {IDC_DISCONNECT, N_("Let the timer go back to racing and close the port."), nullptr},
    {IDC_REFRESH, N_("Read every setting from the timer again."), nullptr},
    {IDC_VERSION, N_("What the timer says about itself when it connects."), nullptr},
    {IDC_RACE_TIMEOUT,
     N_("Seconds before the timer ends a race even if not every lane has finished, 1 to 255; "
        "0 turns the timeout off. Press Set or Enter to send it."),
     "timeout"},
    {IDC_RACE_TIMEOUT_SPIN, N_("Step the race timeout up or down by a second."), "timeout"},
    {IDC_SET_TIMEOUT, N_("Send the race timeout to the timer."), "timeout"},
    {IDC_GATE_TEXT, N_("Whether the starting gate's switch is on or off while the gate is closed."),
     timerlink::SettingName(timerlink::Mode::Gate)},
    {IDC_CHANGE_GATE_MODE,
     N_("Switch how the timer reads the starting gate's switch, after asking."),
     timerlink::SettingName(timerlink::Mode::Gate)},
    {IDC_FINISH_TEXT, N_("How the timer senses a car reaching the finish line."),
     timerlink::SettingName(timerlink::Mode::Finish)},
    {IDC_CHANGE_FINISH_MODE,
     N_("Switch the finish line's sensing between high and low, after asking."),
     timerlink::SettingName(timerlink::Mode::Finish)},
    {IDC_SET_ACTIVE_LANES, N_("Send the ticked lanes to the timer as the lanes that race."),
     "lanes"},
    {IDC_SEGMENT_TEXT, N_("How the display's segments are driven."),
     timerlink::SettingName(timerlink::Mode::Segment)},
    {IDC_CHANGE_SEGMENT_MODE,
     N_("Switch the segments between lit on high and lit on low, after asking."),
     timerlink::SettingName(timerlink::Mode::Segment)},
    {IDC_DIGIT_TEXT, N_("How the display's digits are driven."),
     timerlink::SettingName(timerlink::Mode::Digit)},
    {IDC_CHANGE_DIGIT_MODE,
     N_("Switch the digits between lit on high and lit on low, after asking."),
     timerlink::SettingName(timerlink::Mode::Digit)},
    {IDC_CLOSE, N_("Close the window; the timer goes back to racing."), nullptr},
    {IDC_OPEN_SETUP,
     N_("Open a race setup saved earlier: see what would change, then send it to the timer."),
     nullptr},
    {IDC_SAVE_SETUP, N_("Save the timer's settings to a file, to use again or on a spare timer."),
     nullptr},
    {IDC_SHOW_HELP, N_("What each setting means, and the keys to use (F1)."), nullptr},
    {IDC_ABOUT, N_("This program's version and licence."), nullptr},
};

// With no setting, the tip is the translated text alone. With one, it is wrapped in the translated
// format: "Send the race timeout to the timer." with "timeout" becomes "Send the race timeout to
// the timer. (zelvora-cli setting: timeout)". The setting name is never translated, since scripts
// must type it as is.
CString TipText(const char* text, const char* setting) {
    if (setting == nullptr) return CString(_(text));
    return CString(basics::Formatted(_("%s (zelvora-cli setting: %s)"), _(text), setting));
}

}  // namespace

void CTimerConfigDlg::ShowControlTips() {
    // GetDlgItem's result is used directly, so each id in kTips must name a control this dialog
    // has.
    for (const ControlTip& tip : kTips)
        GetDlgItem(tip.id)->SetDescription(TipText(tip.text, tip.setting));
    // This assumes IDC_LANE1 to IDC_LANE6 are consecutive ids, as OnOK and DoDataExchange do too.
    // For example, IDC_LANE1 + 2 gives lane 3.
    for (int nID = IDC_LANE1; nID <= IDC_LANE6; ++nID) {
        const std::string text = basics::Formatted(
            _("Tick lane %d if it races; press Set Active Lanes or Enter to send the lanes."),
            nID - IDC_LANE1 + 1);
        // This builds the same combined form as TipText, with "lanes" for every box.
        GetDlgItem(nID)->SetDescription(
            CString(basics::Formatted(_("%s (zelvora-cli setting: %s)"), text.c_str(), "lanes")));
    }
}

// What the port box is for, and under it what the name in it leads to, so that the user sees
// which adapter COM33 is before connecting.
CString CTimerConfigDlg::PortTip(const CString& strDevice) {
    CString strTip(_(kPortTip));
    // An empty description, as for a name that leads to no device, leaves the purpose alone on one
    // line.
    if (!strDevice.IsEmpty()) strTip += "\n" + strDevice;
    return strTip;
}

void CTimerConfigDlg::OnShowHelp() {
    // The button and F1 both reach CWinApp::OnHelp, because the application maps ID_HELP to it.
    AfxGetApp()->OnHelp();
}

void CTimerConfigDlg::OnAbout() {
    // Each part is translated separately and joined with \r\n, as the window's other message texts
    // are, so the version can be formatted into its own line.
    const std::string text =
        basics::Formatted(_("Zelvora, version %s"), program_info::Version()) + "\r\n\r\n" +
        _("Sets up a six-lane race timer over a serial line.") + "\r\n\r\n" +
        _("Copyright (c) 2026 the Zelvora authors.") + "\r\n" +
        _("Released under the MIT licence: free to use, copy, change and pass on, with no "
          "warranty.");
    AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
}
