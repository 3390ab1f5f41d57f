// The main window's help, shown by F1 and the Help button.

#include "platform/afx/resources.h"
#include "platform/basics/translation.h"
#include "resources/resource.h"

// extern gives the const topic external linkage, so resources.cpp can put it in the resource table
// by name.
extern const afx::HelpTopic kHelp102;
// The context number is the help base plus IDD_TIMERCONFIG_DIALOG (102), which ties this topic to
// the main window. Title and body are N_-marked, so the whole raw string is the translation key,
// and changing any word leaves existing translations unmatched until they are updated. The text
// names the dialog's labels and mnemonics (Alt+P, Alt+F, Alt+T, Alt+L) and zelvora-cli commands,
// so a changed label, mnemonic or command must be changed here too.
const afx::HelpTopic kHelp102{
    afx::kHelpContextBase + IDD_TIMERCONFIG_DIALOG, N_("Zelvora Help"),
    N_(R"(Zelvora sets up a six-lane race timer over its serial line. The timer keeps its settings; Zelvora reads them and changes them one at a time, asking before each change where the timer would otherwise race differently.

GETTING CONNECTED
Plug the timer's serial adapter in, choose its port in the Port box (the list names each adapter beside its port), and press Connect. Zelvora shows the timer's version and reads every setting. Disconnect, Close or ending the program lets the timer go back to racing. The port that answered last is filled in the next time. Not sure which port it is? Press Find: every port is asked at once ("V", and "X" where that gets no answer; nothing is changed), and the port where the timer answers is filled in for you to connect.

THE SETTINGS
Race Timeout: the seconds before the timer ends a race even if not every lane has finished, 1 to 255; 0 turns the timeout off. Type it, then press Set or Enter.
Starting Gate: whether the starting gate's switch is on or off while the gate is closed. Change Starting Gate Mode switches it.
Finish Line: whether a car reaching the finish line pulls the sensor's pin high (+5v) or low (GND). Change Finish Line Mode switches it.
Active Lanes: the lanes that race; the timer ignores the others. Tick them, then press Set Active Lanes or Enter.
7-Segment LED Display: whether the display's segments, and its digits, light when their pin is high (+5v) or low (GND). Change Segment Mode and Change Digit Mode switch them.
Refresh reads every setting again.

AN EDIT NOT YET SENT
A timeout typed or a lane ticked is only sent with Set, Set Active Lanes or Enter. Closing the window, saving a setup or opening one with an edit not yet sent asks first whether to send it, leave it, or do neither.

RACE SETUPS
Save Setup writes the timer's settings to a file; Open Setup reads one, shows what would change, and sends it only when you say yes. Use them to keep a race's setup, or to set up a spare timer the same way. The files are the ones zelvora-cli show --json writes and zelvora-cli apply reads.

THE KEYBOARD
Tab and Shift+Tab move between the controls. Alt with an underlined letter goes to that control (Alt+P the Port box, Alt+F Find, Alt+T the timeout, Alt+L the lanes). The Up and Down keys step the timeout. Enter in the Port box connects; Escape closes the window. F1 shows this help.

WITHOUT A DESKTOP
zelvora-cli does all of this from a shell, on boards with no screen: zelvora-cli ports, zelvora-cli --port COM3 show, zelvora-cli --port COM3 set timeout 20. Each control's tooltip names the zelvora-cli setting it changes. See man zelvora-cli.)")};
