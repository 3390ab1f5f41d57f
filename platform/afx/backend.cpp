/*
 * Keeps the current backend behind a file-local pointer. It starts at a fallback that shows
 * nothing, prints one line to stderr for each request, and gives the answer a dismissed window
 * would give.
 */
#include "platform/afx/backend.h"

#include <cstdio>

#include "platform/afx/app.h"
#include "platform/afx/dialog.h"
#include "platform/basics/shown_text.h"

namespace afx {
namespace {

// Stands in until a real backend is installed, so a missing set-up is reported in one line
// instead of crashing on a null reference.
class NoBackend : public Backend {
  public:
    std::unique_ptr<DialogPeer> CreateDialogPeer(const DialogTemplate& dialog,
                                                 DialogSink&) override {
        std::fprintf(stderr, "zelvora: no window backend installed; dialog %d not shown\n",
                     dialog.id);
        // The caller gets no peer: a null result means the dialog was not shown.
        return nullptr;
    }
    int MessageBox(const std::string& text, const std::string&, UINT type) override {
        std::fprintf(stderr, "zelvora: no window backend installed; message not shown: %s\n",
                     basics::ShownText(text).c_str());
        // A Yes/No question answers No, as when such a box is closed; every other type answers OK.
        return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
    void ShowHelp(const HelpTopic& topic) override {
        std::fprintf(stderr, "zelvora: no window backend installed; help not shown: %s\n",
                     basics::ShownText(topic.title).c_str());
    }
    std::optional<std::string> ChooseFile(const FileChoice& choice) override {
        std::fprintf(stderr, "zelvora: no window backend installed; file dialog not shown: %s\n",
                     basics::ShownText(choice.title).c_str());
        return std::nullopt;
    }
    int IconMetric() const override { return 32; }
};

NoBackend noBackend;
Backend* current = &noBackend;

}  // namespace

Backend& CurrentBackend() {
    return *current;
}

void SetBackend(Backend* backend) {
    // Passing null restores the fallback, so CurrentBackend never dereferences a null pointer.
    current = backend != nullptr ? backend : &noBackend;
}

}  // namespace afx
