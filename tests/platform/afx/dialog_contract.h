#pragma once
// The contract both window backends keep: one table of keys and clicks, each with the focus
// before, what the program must be told and where the focus must be after. Every window test
// trusts the in-memory window; this table is what makes that trust hold for the real one.
// Each backend's test supplies a Hand that acts on its own windows as a person would.

#include <ostream>
#include <vector>

#include "platform/afx/backend.h"
#include "platform/afx/dialog_manager.h"

namespace afx_test {

enum : int {
    kValue = 201,  // edit, after the group box "&Numbers"
    kName,         // edit, after the label "&Name:"
    kKeep,         // check box "&Keep"
    kNoTab,        // check box "No &tab stop", not a tab stop
    kNote,         // static text "Ham &Eggs", shown as typed (no mnemonic)
    kList,         // combo box, after the label "Fish && &Chips"
    kApply,        // push button "&Apply"
    kDisabled,     // push button "&Disabled", disabled in the template
    kApplyAgain,   // push button "&apply again"
    kGo,           // push button "&Go", the default button where the case asks for one
};

// What the window tells the program of F1, next to the control numbers it reports.
inline constexpr int kHelp = -100;

// The dialog with or without "&Go" marked as the default button.
const afx::DialogTemplate& ContractDialog(bool defaultButton);

struct Act {
    enum class Kind { None, Key, AltLetter, Click, ProgramDisables } kind;
    afx::DialogKey key = afx::DialogKey::Tab;
    char letter = 0;
    int id = 0;  // the control clicked or disabled
};

struct ContractCase {
    const char* name;
    bool defaultButton;
    int focusBefore;     // placed by the program; 0 leaves the focus where opening put it
    int disabledBefore;  // a control the program disables before the act; 0 for none
    Act act;
    std::vector<int> told;  // what the program is told, in order
    int focusAfter;
    int keepAfter;  // the check of "&Keep"
};

std::ostream& operator<<(std::ostream& out, const ContractCase& c);

const std::vector<ContractCase>& ContractCases();

// The program's side of the window: records each command and help request.
class RecordingSink : public afx::DialogSink {
  public:
    bool OnPeerInit() override { return true; }
    void OnPeerCommand(int id) override { told.push_back(id); }
    void OnPeerDropDown(int) override {}
    void OnPeerEditChange(int id) override { edited.push_back(id); }
    void OnPeerHelp() override { told.push_back(kHelp); }
    void OnPeerPaint() override {}
    void OnPeerDestroy() override {}
    void OnPeerHangUp() override { ++hangUps; }

    std::vector<int> told;
    int hangUps = 0;
    std::vector<int> edited;  // the combo boxes whose text the person changed, in order
};

// A person at one backend's window. Each call returns once the window has dealt with it.
class Hand {
  public:
    virtual ~Hand() = default;
    virtual void Press(afx::DialogKey key) = 0;
    virtual void PressAlt(char letter) = 0;
    virtual void Click(int id) = 0;
    virtual int Focus() = 0;  // the focused control's number, 0 for none
};

// Plays one case on an open window and checks the outcome (GoogleTest expectations).
void PlayCase(const ContractCase& c, afx::DialogPeer& window, RecordingSink& program, Hand& hand);

}  // namespace afx_test
