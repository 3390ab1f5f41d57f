// The program's entry point on a desktop: starts the toolkit, puts the real-window backend in
// place and hands over to the application object, as the framework the program was written
// for did. The modal dialog runs from OnRun, so a normal close ends the process with status 0.

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/line_trace.h"
#include "platform/afx/wx/display_check.h"
#include "platform/afx/wx/program_options.h"
#include "platform/afx/wx/run_program.h"
#include "platform/afx/wx/toolkit_language.h"
#include "platform/basics/shown_text.h"
#include "program_info/program_info.h"
#include "platform/basics/translation.h"

namespace {

// The display found by the check, held until the toolkit has its own connection.
std::unique_ptr<afx::wx::DisplayCheck> heldDisplay;
bool toolkitStarted = false;

// What the toolkit logs while it starts, kept back (a buffer of the toolkit's own would show
// itself when flushed).
class KeptLog : public wxLog {
  public:
    const wxString& Text() const { return text_; }

  protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { text_ += message + "\n"; }

  private:
    wxString text_;
};

class ZelvoraApp : public wxApp {
  public:
    bool Initialize(int& argc, wxChar** argv) override {
        // Should the toolkit fail all the same, its complaint is not the program's: it is kept
        // from the terminal, and the program says what happened in its own words.
        KeptLog complaints;
        wxLog* const previous = wxLog::SetActiveTarget(&complaints);
        toolkitStarted = wxApp::Initialize(argc, argv);
        if (toolkitStarted) afx::wx::KeepToolkitPropertyNamesUntranslated();
        wxLog::SetActiveTarget(previous);
        heldDisplay.reset();
        if (toolkitStarted && !complaints.Text().empty()) {
            // The toolkit's own lines, each shown as any text from outside is.
            const std::string text(complaints.Text().utf8_str());
            for (size_t begin = 0; begin <= text.size();) {
                const size_t end = std::min(text.find('\n', begin), text.size());
                std::fputs((basics::ShownText(text.substr(begin, end - begin)) + "\n").c_str(),
                           stderr);
                begin = end + 1;
            }
        }
        return toolkitStarted;
    }

    // The program takes no command line: skip wx's option parsing.
    bool OnInit() override { return true; }

    int OnRun() override { return afx::wx::RunProgram(); }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ZelvoraApp);

int main(int argc, char** argv) {
    basics::StartTranslations("zelvora");
    const afx::wx::ProgramOptions options = afx::wx::ReadProgramOptions(argc, argv);
    // As GNU programs do, --help and --version met before a fault in the line are obeyed.
    if (options.help) {
        std::fputs(afx::wx::ProgramUsage().c_str(), stdout);
        return EXIT_SUCCESS;
    }
    if (options.version) {
        std::fputs(program_info::VersionText("zelvora").c_str(), stdout);
        return EXIT_SUCCESS;
    }
    if (!options.error.empty()) {
        std::fputs(program_info::UsageErrorText("zelvora", options.error).c_str(), stderr);
        return program_info::kUsageError;
    }
    // A record asked for and not kept would be found missing only when it is needed. The file
    // is opened without waiting: a FIFO nobody reads is refused, not waited on for ever.
    const char* traceVariable = std::getenv(timerlink::kTraceVariable);
    const std::string trace = !options.traceFile.empty() ? options.traceFile
                              : traceVariable != nullptr ? traceVariable
                                                         : "";
    if (std::string why; !trace.empty() && !timerlink::StartLineTrace(trace, "zelvora", &why)) {
        std::fprintf(stderr, "zelvora: %s\n",
                     basics::Formatted(basics::Translated("cannot append to the trace file '%s': %s"),
                                       basics::ShownText(trace).c_str(),
                                       basics::ShownText(why).c_str())
                         .c_str());
        return program_info::kUsageError;
    }
    heldDisplay = std::make_unique<afx::wx::DisplayCheck>();
    if (const std::string& why = heldDisplay->WhyNot(); !why.empty()) {
        std::fprintf(stderr, "zelvora: %s\n",
                     basics::Formatted(basics::Translated("cannot open a window: %s"), basics::ShownText(why).c_str())
                         .c_str());
        return EXIT_FAILURE;
    }
    // The options are ours: the toolkit sees the program's name alone.
    int toolkitArgc = 1;
    const int status = wxEntry(toolkitArgc, argv);
    if (!toolkitStarted) {
        std::fprintf(stderr, "zelvora: %s\n",
                     basics::Translated("cannot open a window: the display refused the toolkit"));
        return EXIT_FAILURE;
    }
    return status;
}
