// Find: which port the timer is on, without trying one port after another by hand.

#include <string>
#include <vector>

#include "link/timer_search.h"
#include "platform/basics/shown_text.h"
#include "platform/basics/translation.h"
#include "window/TimerConfigDlg.h"

namespace {

// A name or a text from outside, shown escaped as in every message of the window.
std::string Shown(const CString& text) {
    return basics::ShownText(text.Text());
}

// "COM33 (FTDI FT232R USB UART, serial number A50285BI)": the name and what tells it apart.
std::string PortAndAdapter(const timerlink::SearchedPort& port) {
    const std::string maker = port.description.MakerLine();
    const std::string what = !maker.empty()               ? maker
                             : port.description.Present() ? port.description.device
                                                          : std::string(_("no device"));
    return Shown(port.port) + " (" + basics::ShownText(what) + ")";
}

}  // namespace

// The search takes one probe's time whatever the number of ports; the window paints
// meanwhile and takes the user's input after it, as while connecting. One timer found: its
// port goes into the box, and the user connects when ready. Several, or none: said so.
void CTimerConfigDlg::OnFindPort() {
    const std::vector<CString> candidates = timerlink::SearchCandidates();
    if (candidates.empty()) {
        AfxMessageBox(_("No serial port found to look for the timer on."), MB_ICONWARNING);
        return;
    }
    const timerlink::SearchResult result = timerlink::SearchForTimers(candidates);
    // Asked to end meanwhile: nothing more to say.
    if (result.stopped) return;
    const std::vector<timerlink::SearchedPort> found = result.Found();
    if (found.size() == 1) {
        m_cboPort.SetWindowText(found.front().port);
        OnEditChangePort();
        m_btnConnect.SetFocus();
        return;
    }
    if (found.empty()) {
        std::string text = std::string(_("No timer answered on any port.")) + "\r\n";
        for (const timerlink::SearchedPort& port : result.ports)
            text +=
                "\r\n" + Shown(port.port) + ": " + Shown(timerlink::WhyNoTimer(port, m_systemView));
        AfxMessageBox(text.c_str(), MB_ICONWARNING);
        return;
    }
    std::string text = std::string(_("A timer answered on each of these ports:")) + "\r\n";
    for (const timerlink::SearchedPort& port : found) text += "\r\n" + PortAndAdapter(port);
    text += std::string("\r\n\r\n") +
            _("Choose the one to set up in the port box, then press Connect.");
    AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
}
