#include "platform/afx/app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/afx/dialog.h"
#include "platform/afx/headless/headless_backend.h"
#include "tests/platform/afx/test_dialog.h"
#include "tests/support/config_home.h"
#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using afx::headless::HeadlessBackend;
using afx::headless::MessageBoxRecord;

using test_support::ReadFile;

TEST(AppTest, NamedAfterTheExecutableWhenUnnamed) {
    CWinApp app;
    // The test executable is named afx_tests, so an unnamed object takes that name.
    EXPECT_EQ(app.m_strAppName, "afx_tests");
    EXPECT_EQ(AfxGetApp(), &app);
}

TEST(AppTest, GivenNameWinsAndRegistrationEndsWithTheObject) {
    {
        CWinApp app("Named");
        EXPECT_EQ(app.m_strAppName, "Named");
        EXPECT_EQ(AfxGetApp(), &app);
    }
    // Leaving the scope destroys the object, which also clears the registration.
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(AppDeathTest, SecondApplicationObjectIsRefused) {
    // The threadsafe style runs the death test in a freshly started copy of the test program
    // rather than a fork, so the child builds "first" again before it reaches the refused second
    // object.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CWinApp first("first");
    // The message must contain this text; building the second object has to end the process, not
    // fail quietly.
    EXPECT_DEATH(CWinApp second("second"), "second application object");
}

TEST(AppTest, IconsComeFromTheResources) {
    CWinApp app;
    ASSERT_NE(app.LoadIcon(afx_test::kTestIconId), nullptr);
    EXPECT_EQ(app.LoadIcon(afx_test::kTestIconId)->id, static_cast<int>(afx_test::kTestIconId));
    // An identifier with no resource gives null rather than a blank icon.
    EXPECT_EQ(app.LoadIcon(4242), nullptr);
}

TEST(AppTest, HarmlessFrameworkSwitches) {
    CWinApp app;
    AfxEnableControlContainer();
    EXPECT_TRUE(Enable3dControlsStatic());
    app.OnHelp();  // no help file ships: nothing happens
    // The base InitInstance reports success, so a program relying on it keeps starting.
    EXPECT_TRUE(app.InitInstance());
}

// Each test gets its own config home, so files written here never reach another test.
class AppProfileTest : public ::testing::Test {
  protected:
    test_support::ScopedConfigHome home_;
    CWinApp app_{"zelvora"};
};

TEST_F(AppProfileTest, MissingValueReadsAsDefault) {
    app_.SetRegistryKey("Tavrick");
    EXPECT_EQ(app_.GetProfileString("Settings", "ComPort", ""), "");
    EXPECT_EQ(app_.GetProfileString("Settings", "ComPort", "COM1"), "COM1");
    // With the default left out, a missing value reads as the empty string.
    EXPECT_EQ(app_.GetProfileString("Settings", "ComPort"), "");
}

TEST_F(AppProfileTest, WrittenValueLandsInTheCompanyFolderAndReadsBack) {
    app_.SetRegistryKey("Tavrick");
    ASSERT_TRUE(app_.WriteProfileString("Settings", "ComPort", "COM7"));
    // The file holds a section header line, then key=value lines, in the registry key's folder
    // under the config home.
    EXPECT_EQ(ReadFile(home_.Path() / "Tavrick" / "zelvora.ini"), "[Settings]\nComPort=COM7\n");
    EXPECT_EQ(app_.GetProfileString("Settings", "ComPort", ""), "COM7");
    ASSERT_TRUE(app_.WriteProfileString("Settings", "ComPort", "COM8"));
    EXPECT_EQ(app_.GetProfileString("Settings", "ComPort", ""), "COM8");
}

TEST_F(AppProfileTest, WithoutCompanyTheFileSitsInTheConfigHome) {
    ASSERT_TRUE(app_.WriteProfileString("Settings", "ComPort", "COM2"));
    EXPECT_TRUE(fs::exists(home_.Path() / "zelvora.ini"));
}

TEST_F(AppProfileTest, StoreLocationFollowsTheEnvironmentOnEveryCall) {
    app_.SetRegistryKey("Tavrick");
    ASSERT_TRUE(app_.WriteProfileString("Settings", "ComPort", "COM7"));
    {
        test_support::ScopedConfigHome other;
        // Inside the nested config home the earlier value is out of sight, so no path was cached
        // when it was written.
        EXPECT_EQ(app_.GetProfileString("Settings", "ComPort", ""), "");
        ASSERT_TRUE(app_.WriteProfileString("Settings", "ComPort", "COM9"));
        EXPECT_TRUE(fs::exists(other.Path() / "Tavrick" / "zelvora.ini"));
    }
    // The write made in the nested home left the outer file untouched.
    EXPECT_EQ(app_.GetProfileString("Settings", "ComPort", ""), "COM7");
}

TEST_F(AppProfileTest, NullArgumentsAreRefused) {
    app_.SetRegistryKey("Tavrick");
    EXPECT_FALSE(app_.WriteProfileString("Settings", "ComPort", nullptr));
    EXPECT_FALSE(app_.WriteProfileString("Settings", nullptr, "x"));
    EXPECT_EQ(app_.GetProfileString(nullptr, "ComPort", "d"), "d");
    // A refused write must not even create the company folder.
    EXPECT_FALSE(fs::exists(home_.Path() / "Tavrick"));
}

TEST(MessageBoxTest, CaptionedWithTheApplicationName) {
    CWinApp app;
    HeadlessBackend backend;
    // One scripted answer, given to the next box that offers it.
    backend.AnswerNext(IDYES);
    EXPECT_EQ(AfxMessageBox("Proceed?", MB_ICONQUESTION | MB_YESNO), IDYES);
    // A box with only an icon gets an OK button added, as the recorded type shows.
    EXPECT_EQ(AfxMessageBox("Careful", MB_ICONWARNING), IDOK);
    // With no scripted answer left, a yes/no box answers No.
    EXPECT_EQ(AfxMessageBox("Again?", MB_ICONQUESTION | MB_YESNO), IDNO);
    ASSERT_EQ(backend.Boxes().size(), 3u);
    const MessageBoxRecord& question = backend.Boxes()[0];
    EXPECT_EQ(question.text, "Proceed?");
    EXPECT_EQ(question.caption, "afx_tests");
    EXPECT_EQ(question.type, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(question.answer, IDYES);
    EXPECT_EQ(backend.Boxes()[1].type, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(backend.Boxes()[1].caption, "afx_tests");
    EXPECT_EQ(backend.Boxes()[2].answer, IDNO);
}

TEST(MessageBoxTest, ScriptedAnswerTheBoxLacksIsNotGiven) {
    CWinApp app("Zed");
    HeadlessBackend backend;
    backend.AnswerNext(IDYES);
    EXPECT_EQ(AfxMessageBox("Only OK here"), IDOK);
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].caption, "Zed");
    // The box offers only OK, so the scripted Yes is not used.
    EXPECT_EQ(backend.Boxes()[0].answer, IDOK);
}

TEST(MessageBoxTest, BackendIsRestoredWhenTheTestBackendEnds) {
    HeadlessBackend outer;
    {
        HeadlessBackend inner;
        // Backends nest: the newest is current and its destruction restores the one before.
        EXPECT_EQ(&afx::CurrentBackend(), &inner);
    }
    EXPECT_EQ(&afx::CurrentBackend(), &outer);
    CWinApp app;
    AfxMessageBox("to the outer one");
    EXPECT_EQ(outer.Boxes().size(), 1u);
}

}  // namespace
