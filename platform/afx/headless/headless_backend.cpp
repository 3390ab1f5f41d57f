/*
 * Installs an in-memory backend for tests over whichever backend was current, and puts that one
 * back when destroyed. Message boxes and file dialogs take their answers from first-in, first-out
 * queues that the test fills beforehand. Each box and file dialog shown is recorded together with
 * the answer it gave, so the test can check what appeared. Dialog peers it creates are
 * HeadlessDialog objects bound to it. A close request latches the first time a predicate supplied
 * by the test returns true.
 */
#include "platform/afx/headless/headless_backend.h"

#include <cstdio>

#include "platform/afx/app.h"
#include "platform/afx/dialog.h"

namespace afx::headless {
namespace {

// What a box closed without choosing answers: the button that changes nothing.
int Refusal(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
            return IDNO;
        case MB_YESNOCANCEL:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

// A box can only return one of its own buttons.
bool Offers(UINT type, int answer) {
    switch (type & MB_TYPEMASK) {
        case MB_YESNO:
            return answer == IDYES || answer == IDNO;
        case MB_YESNOCANCEL:
            return answer == IDYES || answer == IDNO || answer == IDCANCEL;
        default:
            return answer == IDOK;
    }
}

}  // namespace

// previous_ is read before SetBackend replaces it, so the destructor can reinstate it; backends
// created one inside another must be destroyed in reverse order for each to restore the right one.
HeadlessBackend::HeadlessBackend() : previous_(&CurrentBackend()) {
    SetBackend(this);
}

HeadlessBackend::~HeadlessBackend() {
    SetBackend(previous_);
}

void HeadlessBackend::SetDriver(std::function<void(HeadlessDialog&)> driver) {
    driver_ = std::move(driver);
}

void HeadlessBackend::AnswerNext(int answer) {
    answers_.push_back(answer);
}

std::unique_ptr<DialogPeer> HeadlessBackend::CreateDialogPeer(const DialogTemplate& dialog,
                                                              DialogSink& sink) {
    return std::make_unique<HeadlessDialog>(*this, dialog, sink);
}

bool HeadlessBackend::CloseRequested() const {
    // The flag latches: once closeWhen_ has said yes it is never asked again, and it is mutable
    // because the override is const.
    if (!closeRequested_ && closeWhen_ && closeWhen_()) closeRequested_ = true;
    return closeRequested_;
}

void HeadlessBackend::ChooseFileNext(std::optional<std::string> path) {
    files_.push_back(std::move(path));
}

std::optional<std::string> HeadlessBackend::ChooseFile(const FileChoice& choice) {
    std::optional<std::string> answer;
    if (!files_.empty()) {
        answer = std::move(files_.front());
        files_.pop_front();
    }
    // Recorded even when the queue was empty and the dialog cancelled, so every dialog shown
    // appears in FileDialogs.
    fileDialogs_.push_back({choice, answer});
    return answer;
}

int HeadlessBackend::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    int answer = Refusal(type);
    // A scripted answer is consumed even when the box lacks that button, keeping later answers
    // lined up with later boxes; e.g. IDYES scripted for an MB_OK box prints a warning and the box
    // returns IDOK.
    if (!answers_.empty()) {
        const int scripted = answers_.front();
        answers_.pop_front();
        if (Offers(type, scripted)) {
            answer = scripted;
        } else {
            // A script that answers with a button the box lacks is a mistake in the test.
            std::fprintf(stderr, "headless: box \"%s\" has no button for answer %d\n", text.c_str(),
                         scripted);
        }
    }
    boxes_.push_back({text, caption, type, answer});
    return answer;
}

}  // namespace afx::headless
