// The dialog contract on the in-memory window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/afx/headless/headless_backend.h"
#include "tests/platform/afx/dialog_contract.h"

namespace afx_test {
namespace {

using afx::headless::HeadlessBackend;
using afx::headless::HeadlessDialog;

// Lets the shared contract cases drive the in-memory window: PlayCase presses keys and clicks
// through this Hand, and each call lands on the headless dialog's own methods.
class HeadlessHand : public Hand {
  public:
    explicit HeadlessHand(HeadlessDialog& window) : window_(window) {}

    // Each contract key maps to one headless key method; ShiftTab is the same Tab press with the
    // backwards flag set.
    void Press(afx::DialogKey key) override {
        switch (key) {
            case afx::DialogKey::Tab:
                return window_.PressTab();
            case afx::DialogKey::ShiftTab:
                return window_.PressTab(true);
            case afx::DialogKey::Enter:
                return window_.PressEnter();
            case afx::DialogKey::Escape:
                return window_.PressEscape();
            case afx::DialogKey::F1:
                return window_.PressF1();
        }
    }
    void PressAlt(char letter) override { window_.PressAlt(letter); }
    void Click(int id) override { window_.Click(id); }
    int Focus() override { return window_.Focus(); }

  private:
    // Held by reference, so the hand must not outlive the dialog the driver was given; here both
    // end when the driver returns.
    HeadlessDialog& window_;
};

class HeadlessContract : public ::testing::TestWithParam<ContractCase> {};

TEST_P(HeadlessContract, KeepsTheContract) {
    const ContractCase& c = GetParam();
    HeadlessBackend backend;
    RecordingSink program;
    std::unique_ptr<afx::DialogPeer> window =
        backend.CreateDialogPeer(ContractDialog(c.defaultButton), program);
    bool opened = false;
    // The backend calls the driver only once the modal loop has opened the window. It plays the
    // case, then ends the loop with 0 so RunModal returns.
    backend.SetDriver([&](HeadlessDialog& open) {
        opened = true;
        HeadlessHand hand(open);
        PlayCase(c, open, program, hand);
        open.EndModal(0);
    });
    window->RunModal();
    EXPECT_TRUE(opened) << "the dialog never opened";
}

// Each generated test takes its name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Table, HeadlessContract, ::testing::ValuesIn(ContractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace afx_test
