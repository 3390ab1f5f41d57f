// The file dialog as the program uses it: what it offers the backend, and what a save's name
// typed without an extension becomes.

#include "platform/afx/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/afx/app.h"
#include "platform/afx/dialog.h"
#include "platform/afx/headless/headless_backend.h"
#include "tests/support/config_home.h"
#include "tests/support/file_text.h"

namespace {

namespace fs = std::filesystem;
using afx::headless::HeadlessBackend;

// Display name and pattern pairs separated by '|' and ended by "||"; the backend receives them as
// two parsed pairs.
constexpr const char* kFilter = "Race setups (*.json)|*.json|All files (*.*)|*.*||";

class FileDialogTest : public testing::Test {
  protected:
    fs::path Folder() const { return home_.Path(); }
    // A save dialog (FALSE) with default extension "json", the suggested name setup.json and the
    // overwrite prompt, opening in the test's config folder.
    CFileDialog SaveDialog() {
        CFileDialog dialog(FALSE, "json", "setup.json", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           kFilter);
        dialog.m_ofn.strInitialDir = CString(Folder().string());
        return dialog;
    }

    CWinApp app_{"file_dialog_test"};
    test_support::ScopedConfigHome home_;
    HeadlessBackend backend_;
};

// ChooseFileNext scripts the path the backend will pick; the dialog splits it into path, file name
// and folder. The backend records each dialog it was offered, so the open flag, must-exist flag,
// title, folder and parsed filters can be checked.
TEST_F(FileDialogTest, OffersWhatTheProgramAsksFor) {
    CFileDialog dialog(TRUE, "json", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFilter);
    dialog.m_ofn.strInitialDir = CString(Folder().string());
    dialog.m_ofn.strTitle = "Open a setup";
    backend_.ChooseFileNext((Folder() / "a.json").string());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), CString((Folder() / "a.json").string()));
    EXPECT_EQ(dialog.GetFileName(), "a.json");
    EXPECT_EQ(dialog.GetFolderPath(), CString(Folder().string()));

    ASSERT_EQ(backend_.FileDialogs().size(), 1u);
    const afx::FileChoice& offered = backend_.FileDialogs()[0].choice;
    EXPECT_TRUE(offered.open);
    EXPECT_TRUE(offered.mustExist);
    EXPECT_EQ(offered.title, "Open a setup");
    EXPECT_EQ(offered.folder, Folder().string());
    using Filter = std::pair<std::string, std::string>;
    EXPECT_EQ(offered.filters, (std::vector<Filter>{{"Race setups (*.json)", "*.json"},
                                                    {"All files (*.*)", "*.*"}}));
}

// A nullopt choice acts as the person cancelling: IDCANCEL and an empty path.
TEST_F(FileDialogTest, CancelChoosesNothing) {
    CFileDialog dialog = SaveDialog();
    backend_.ChooseFileNext(std::nullopt);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), "");
}

struct ExtensionCase {
    const char* name;
    const char* typed;
    bool existing;     // the name with the extension is a file already
    int answer;        // to the question whether to replace it, when asked
    const char* kept;  // what the dialog gives at the end; empty: asked again, then cancelled
    friend void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }
};

class SaveExtension : public FileDialogTest, public testing::WithParamInterface<ExtensionCase> {};

// Only a name without an extension gets ".json"; "heats.txt" is kept as typed. When the extended
// name exists, the replace question is asked. IDYES keeps the name, while IDNO reopens the dialog
// with the extended name, and that second dialog, which has no scripted choice, ends in IDCANCEL.
TEST_P(SaveExtension, ANameWithoutOneGetsTheDefaultAndAFileThereIsReplacedOnlyOnYes) {
    const ExtensionCase& c = GetParam();
    if (c.existing) test_support::WriteFile(Folder() / (std::string(c.typed) + ".json"), "{}");
    CFileDialog dialog = SaveDialog();
    backend_.ChooseFileNext((Folder() / c.typed).string());
    backend_.AnswerNext(c.answer);
    const int result = dialog.DoModal();
    // Any message box counts as the replace question, and only the cases with an existing file
    // should see one.
    const bool asked = !backend_.Boxes().empty();
    EXPECT_EQ(asked, c.existing);
    if (std::string(c.kept).empty()) {
        EXPECT_EQ(result, IDCANCEL);
        // Offered again where it was, with the name it would have had.
        ASSERT_EQ(backend_.FileDialogs().size(), 2u);
        EXPECT_EQ(backend_.FileDialogs()[1].choice.fileName, std::string(c.typed) + ".json");
        return;
    }
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetPathName(), CString((Folder() / c.kept).string()));
    EXPECT_EQ(backend_.FileDialogs().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveExtension,
    testing::Values(ExtensionCase{"New", "heats", false, IDOK, "heats.json"},
                    ExtensionCase{"HasOne", "heats.txt", false, IDOK, "heats.txt"},
                    ExtensionCase{"ThereYes", "final", true, IDYES, "final.json"},
                    ExtensionCase{"ThereNo", "final", true, IDNO, ""}));

}  // namespace
