#pragma once
// An application object, the headless backend and the test dialog, ready to run modally with
// a driver that plays the person at the keyboard.

#include <gtest/gtest.h>

#include <functional>

#include "platform/afx/headless/headless_backend.h"
#include "tests/platform/afx/test_dialog.h"
#include "tests/support/config_home.h"

namespace afx_test {

using afx::headless::HeadlessBackend;
using afx::headless::HeadlessDialog;

class DialogFixture : public ::testing::Test {
  protected:
    // Runs the dialog modally with `driver` at the keyboard; a dialog that never opened, so
    // that the driver never ran, fails the test.
    int Run(std::function<void(HeadlessDialog&)> driver) {
        bool opened = false;
        backend_.SetDriver([&](HeadlessDialog& dialog) {
            opened = true;
            driver(dialog);
        });
        const int result = dlg_.DoModal();
        backend_.SetDriver(nullptr);  // it refers to this call's locals
        EXPECT_TRUE(opened) << "the dialog never opened";
        return result;
    }

    test_support::ScopedConfigHome home_;
    CWinApp app_;
    HeadlessBackend backend_;
    CTestDlg dlg_;
};

}  // namespace afx_test
