// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the preferences sheet, each as its table says: a control changed as the user
// does, OK, and the registry value the options record saved, with the change bits the open
// windows were told; then the edge cases of single pages.
#include <filesystem>
#include <string>

#include "klu/dialogs/preferences/advanced_page.h"
#include "klu/dialogs/preferences/editor_page.h"
#include "klu/dialogs/preferences/folders_page.h"
#include "klu/dialogs/preferences/general_page.h"
#include "klu/dialogs/preferences/misc_page.h"
#include "klu/dialogs/preferences/tests/sheet_fixture.h"
#include "klu/dialogs/preferences/viewer_page.h"
#include <unistd.h>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kGeneral[] = L"Preferences\\General";
constexpr wchar_t kEditor[] = L"Preferences\\Editor";
constexpr wchar_t kViewer[] = L"Preferences\\Viewer";
constexpr wchar_t kBlowouts[] = L"Preferences\\Blowouts";

class SetupPagesTest : public SheetFixture {};

std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  return first == std::wstring::npos ? L"" : text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

struct Row {
  const char* what;
  UINT page;
  std::function<void(CKluCoordinator&)> prepare;
  std::function<void(HWND)> act;
  const wchar_t* key;
  const wchar_t* value;
  int stored;
  uint32_t bits, bits2;  // told to the windows; 0 and 0: nobody is told
};

TEST_F(SetupPagesTest, EachPageStoresItsValuesWithTheirChangeBits) {
  const auto none = [](CKluCoordinator&) {};
  const Row rows[] = {
      {"JPEG quality clamped", CSetupGeneralPage::kTemplate, none, [](HWND p) { Type(p, 22369, L"500"); }, kGeneral,
       L"DefaultJPEGQuality", 100, 0, 0},
      {"JPEG quality", CSetupGeneralPage::kTemplate, none, [](HWND p) { Type(p, 22369, L"60"); }, kGeneral,
       L"DefaultJPEGQuality", 60, 0, 0},
      {"preview delay clamped", CSetupGeneralPage::kTemplate, none, [](HWND p) { Type(p, 22373, L"20"); }, kGeneral,
       L"FilterPreviewTimer", 50, 0, 0},
      {"rotation", CSetupGeneralPage::kTemplate, [](CKluCoordinator& o) { o.bAutoRotate = 1; },
       [](HWND p) { Click(p, 22367); }, kGeneral, L"AutoRotate", 0, OC_ROTATION | OC_THUMB_REBUILD, 0},
      {"trim", CSetupGeneralPage::kTemplate, none, [](HWND p) { Click(p, 22377); }, kGeneral, L"TransformTrim", 1, 0, 0},
      {"display quality", CSetupGeneralPage::kTemplate, [](CKluCoordinator& o) { o.nImageQuality = 2; },
       [](HWND p) { Choose(p, 22372, 0); }, kGeneral, L"ImageQuality", 0, OC_IMAGE_QUALITY, 0},
      {"best display quality", CSetupGeneralPage::kTemplate, [](CKluCoordinator& o) { o.nImageQuality = 0; },
       [](HWND p) { Choose(p, 22372, 2); }, kGeneral, L"ImageQuality", 3, OC_IMAGE_QUALITY, 0},
      {"opens in the editor", CSetupGeneralPage::kTemplate, none, [](HWND p) { Choose(p, 22378, 1); }, kGeneral,
       L"BrowseViewerType", 1, 0, 0},
      {"crop darkening", CSetupEditorPage::kTemplate, none, [](HWND p) { Type(p, 22329, L"100"); }, kEditor,
       L"EditorCropDarkenAlpha", 255, 0, 0},
      {"crop darkening half", CSetupEditorPage::kTemplate, [](CKluCoordinator& o) { o.nEditorCropDarkenAlpha = 0; },
       [](HWND p) { Type(p, 22329, L"50"); }, kEditor, L"EditorCropDarkenAlpha", 128, 0, 0},
      {"undo memory clamped", CSetupEditorPage::kTemplate, none, [](HWND p) { Type(p, 22330, L"20000"); }, kEditor,
       L"ScratchMaxUsageForUndoInMB", 10000, 0, 0},
      {"undo steps", CSetupEditorPage::kTemplate, none, [](HWND p) { Type(p, 22331, L"12"); }, kEditor,
       L"UndoMinSteps", 12, 0, 0},
      {"mouse wheel", CSetupEditorPage::kTemplate, none, [](HWND p) { Click(p, 22332); }, kEditor, L"EditorMouseWheel",
       0, 0, 0},
      {"save as", CSetupEditorPage::kTemplate, none, [](HWND p) { Click(p, 22334); }, kEditor,
       L"EditorSaveAsPreferRegPath", 1, 0, 0},
      {"loop", CSetupViewerPage::kTemplate, none, [](HWND p) { Click(p, 22502); }, kViewer, L"Loop", 0, 0, OC2_VIEWER},
      {"zoom by mouse", CSetupViewerPage::kTemplate, none, [](HWND p) { Click(p, 22505); }, kViewer, L"ZoomByMouse", 1,
       0, OC2_VIEWER},
      {"large preview", CSetupMiscPage::kTemplate, [](CKluCoordinator& o) { o.bLargePreview = 1; },
       [](HWND p) { Click(p, 22436); }, kGeneral, L"LargePreview", 0, OC_LARGE_PREVIEW, 0},
      {"exposure fix", CSetupMiscPage::kTemplate, [](CKluCoordinator& o) { o.bFixCanonExp = 1; },
       [](HWND p) { Click(p, 22432); }, kGeneral, L"FixCanonExp", 0, OC_THUMB_TEXT, 0},
      {"symbolic links", CSetupMiscPage::kTemplate, none, [](HWND p) { Click(p, 22434); }, kGeneral,
       L"IgnoreSymbolicLinks", 0, 0, 0},
      {"under-exposure", CSetupMiscPage::kTemplate, none, [](HWND p) { Click(p, 22293); }, kBlowouts,
       L"ShowUnderExposure", 0, OC_BLOWOUTS, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.prepare(options_);
    options_.ClearChanges();
    told_.clear();
    EXPECT_EQ(IDOK, Run(row.page, [&](CSetupSheet& sheet) {
                row.act(ActivePage(sheet));
                Press(sheet, IDOK);
              }));
    EXPECT_EQ(Stored(row.key, row.value), row.stored);
    if (row.bits == 0 && row.bits2 == 0) {
      EXPECT_TRUE(told_.empty());
    } else {
      ASSERT_EQ(told_.size(), 1u);
      EXPECT_EQ(told_[0].first, row.bits);
      EXPECT_EQ(told_[0].second, row.bits2);
    }
  }
}

TEST_F(SetupPagesTest, TheGeneralPageKeepsAStoredMiddleQualityAndItsDefaultsPickTheBest) {
  options_.nImageQuality = 2;
  int shown = -1, defaults = -1;
  std::wstring status;
  Run(CSetupGeneralPage::kTemplate, [&](CSetupSheet& sheet) {
    const HWND page = ActivePage(sheet);
    shown = static_cast<int>(::SendDlgItemMessageW(page, 22372, CB_GETCURSEL, 0, 0));
    Click(page, 22370);  // another value changes
    Press(sheet, ID_APPLY_NOW);
    Press(sheet, CSetupSheet::kDefaultsId);
    defaults = static_cast<int>(::SendDlgItemMessageW(page, 22372, CB_GETCURSEL, 0, 0));
    wchar_t text[256] = {};
    ::GetDlgItemTextW(page, 22374, text, 256);
    status = text;
    Press(sheet, IDCANCEL);
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Stored(kGeneral, L"ImageQuality"), 2) << "kept while its entry was not changed";
  EXPECT_EQ(defaults, 2);
  EXPECT_EQ(status, CSetupGeneralPage::kDefaultStatusBar);
  EXPECT_EQ(options_.GetImageQuality(), 2) << "the defaults were not committed";
}

TEST_F(SetupPagesTest, TheEditorPageShowsTheDarkeningInPercentAndItsDefaultsKeepTheZoom) {
  std::wstring shown[2];
  int zoom = -1;
  int i = 0;
  for (const int alpha : {128, 255}) {
    options_.nEditorCropDarkenAlpha = alpha;
    Run(CSetupEditorPage::kTemplate, [&](CSetupSheet& sheet) {
      const HWND page = ActivePage(sheet);
      wchar_t text[32] = {};
      ::GetDlgItemTextW(page, 22329, text, 32);
      shown[i++] = text;
      Choose(page, 22338, 2);
      Press(sheet, CSetupSheet::kDefaultsId);
      zoom = static_cast<int>(::SendDlgItemMessageW(page, 22338, CB_GETCURSEL, 0, 0));
      Press(sheet, IDCANCEL);
    });
  }
  EXPECT_EQ(Trimmed(shown[0]), L"50 %");
  EXPECT_EQ(Trimmed(shown[1]), L"100 %");
  EXPECT_EQ(zoom, 2) << "the defaults leave the zoom type";
  EXPECT_EQ(CSetupEditorPage::AlphaFromPercent(50), 128);
  EXPECT_EQ(CSetupEditorPage::PercentFromAlpha(128), 50);
}

TEST_F(SetupPagesTest, AReadOnlyScratchFolderCannotBeWritten) {
  const fs::path folder = kelvo::test::MakeTempDir("scratch");
  EXPECT_TRUE(CSetupEditorPage::CanWriteIn(folder.wstring()));
  EXPECT_TRUE(fs::is_empty(folder)) << "the test file is removed";
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(folder.c_str(), W_OK) != 0) EXPECT_FALSE(CSetupEditorPage::CanWriteIn(folder.wstring()));
  fs::permissions(folder, fs::perms::owner_all);
  fs::remove_all(folder);
}

// The box of what the host lacks cannot stay checked: OpenGL itself, or (as under Xvfb) its
// 10-bit colour output; the 10-bit box follows the OpenGL box.
TEST_F(SetupPagesTest, ABoxCannotStayCheckedForWhatTheHostsOpenGLLacks) {
  const bool openGL = options_.IsOpenGLAvailable() != 0;
  if (openGL && options_.Is10BitColorAvailable()) GTEST_SKIP() << "this host offers 10-bit output";
  const int refused = openGL ? CSetupAdvancedPage::kTenBitId : CSetupAdvancedPage::kOpenGLId;
  std::wstring message;
  bool checked = true, tenBitEnabled = false;
  Run(CSetupAdvancedPage::kTemplate, [&](CSetupSheet& sheet) {
    const HWND page = ActivePage(sheet);
    if (openGL) Click(page, CSetupAdvancedPage::kOpenGLId);
    tenBitEnabled = ::IsWindowEnabled(::GetDlgItem(page, CSetupAdvancedPage::kTenBitId)) != 0;
    AnswerNextBox(IDOK, &message);
    Click(page, refused);
    checked = ::IsDlgButtonChecked(page, refused) == BST_CHECKED;
    Press(sheet, IDOK);
  });
  EXPECT_EQ(message, LoadText(openGL ? CSetupAdvancedPage::kNoTenBitText : CSetupAdvancedPage::kNoOpenGLText));
  EXPECT_FALSE(checked);
  EXPECT_EQ(tenBitEnabled, openGL);
  EXPECT_EQ(Stored(kGeneral, L"OpenGlSupport"), openGL ? 1 : 0);
  EXPECT_EQ(Stored(kGeneral, L"OpenGl10BitColorSupport"), 0);
}

TEST_F(SetupPagesTest, TheFoldersDefaultsChangeTheDataFolderEvenWhenCancelled) {
  const fs::path home = kelvo::test::MakeTempDir("folders");
  options_.SetDataFolder((home / "data/").wstring().c_str());
  options_.ClearChanges();
  std::wstring shown;
  EXPECT_EQ(IDCANCEL, Run(CSetupFoldersPage::kTemplate, [&](CSetupSheet& sheet) {
              Press(sheet, CSetupSheet::kDefaultsId);
              wchar_t text[MAX_PATH] = {};
              ::GetDlgItemTextW(ActivePage(sheet), CSetupFoldersPage::kDataId, text, MAX_PATH);
              shown = text;
              Press(sheet, IDCANCEL);
            }));
  wchar_t defaults[MAX_PATH] = {};
  GetDefaultDataFolder(defaults, MAX_PATH);
  EXPECT_EQ(std::wstring(options_.GetDataFolder(false)), defaults);
  EXPECT_EQ(shown, defaults);
  fs::remove_all(home);
}

TEST_F(SetupPagesTest, ClearingTheStartFolderRemovesItButKeepsItsText) {
  const fs::path start = kelvo::test::MakeTempDir("start");
  options_.SetBrowserStartupFolder(start.wstring().c_str());
  Run(CSetupFoldersPage::kTemplate, [&](CSetupSheet& sheet) {
    Click(ActivePage(sheet), CSetupFoldersPage::kOpenStartId);
    Press(sheet, IDOK);
  });
  EXPECT_STREQ(options_.GetBrowserStartupFolder(), L"");
  bool checked = true, enabled = true;
  std::wstring text;
  Run(CSetupFoldersPage::kTemplate, [&](CSetupSheet& sheet) {
    const HWND page = ActivePage(sheet);
    checked = ::IsDlgButtonChecked(page, CSetupFoldersPage::kOpenStartId) == BST_CHECKED;
    enabled = ::IsWindowEnabled(::GetDlgItem(page, CSetupFoldersPage::kStartId)) != 0;
    wchar_t shown[MAX_PATH] = {};
    ::GetDlgItemTextW(page, CSetupFoldersPage::kStartId, shown, MAX_PATH);
    text = shown;
    Press(sheet, IDCANCEL);
  });
  EXPECT_FALSE(checked);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(text, start.wstring());
  fs::remove_all(start);
}

TEST_F(SetupPagesTest, ShowingAllWarningsAgainEmptiesTheOnceOnlyKey) {
  KbaSaveRegIntW(L"Dialogs\\ShowOnce", L"SomeWarning", 1, 0);
  std::wstring question;
  bool modified = true;
  for (const int answer : {IDNO, IDYES}) {
    Run(CSetupMiscPage::kTemplate, [&](CSetupSheet& sheet) {
      AnswerNextBox(answer, &question);
      Click(ActivePage(sheet), CSetupMiscPage::kShowWarningsId);
      modified = ApplyEnabled(sheet);
      Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(question, LoadText(CSetupMiscPage::kShowWarningsQuestion));
    EXPECT_FALSE(modified);
    EXPECT_EQ(Stored(L"Dialogs\\ShowOnce", L"SomeWarning"), answer == IDNO ? 1 : -1);
  }
}

}  // namespace
