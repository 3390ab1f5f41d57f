// The program's entry point on a desktop: starts the toolkit, puts the real-window backend in
// place and hands over to the application object, as the framework the program was written
// for did. The modal dialog runs from OnRun, so a normal close ends the process with status 0.

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/afx/wx/display_check.h"
#include "platform/afx/wx/program_options.h"
#include "platform/afx/wx/run_program.h"
#include "platform/basics/shown_text.h"
#include "program_info/program_info.h"

namespace {

class ZelvoraApp : public wxApp {
  public:
    // The program takes no command line: skip wx's option parsing.
    bool OnInit() override { return true; }

    int OnRun() override { return afx::wx::RunProgram(); }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ZelvoraApp);

int main(int argc, char** argv) {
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
    // A record asked for and not kept would be found missing only when it is needed.
    if (!options.traceFile.empty()) {
        std::FILE* trace = std::fopen(options.traceFile.c_str(), "ae");
        if (trace == nullptr) {
            std::fprintf(stderr, "zelvora: cannot append to the trace file '%s'\n",
                         basics::ShownText(options.traceFile).c_str());
            return program_info::kUsageError;
        }
        std::fclose(trace);
    }
    if (const std::string why = afx::wx::WhyNoDisplay(); !why.empty()) {
        std::fprintf(stderr, "zelvora: cannot open a window: %s\n", basics::ShownText(why).c_str());
        return EXIT_FAILURE;
    }
    // The serial link traces the line when its variable names a file; the program above it
    // never needs to know.
    if (!options.traceFile.empty()) setenv("ZELVORA_TRACE", options.traceFile.c_str(), 1);
    // The options are ours: the toolkit sees the program's name alone.
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
