// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the preferences sheet, each as its table says: a control changed as the user
// does, OK, and the registry value the options record saved, with the change bits the open
// windows were told; then the edge cases of single pages.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>
#include <string>

#include "klu/dialogs/preferences/advanced_page.h"
#include "klu/dialogs/preferences/appearance_page.h"
#include "klu/dialogs/preferences/cache_page.h"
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
constexpr wchar_t kCache[] = L"Preferences\\Cache";

class SetupPagesTest : public SheetFixture {};

// Strips spaces only, at both ends. Text with nothing but spaces has to leave early, because
// substr with npos as its start would throw. For "  50 %" the first kept index is 2 and the last
// is 5, so 5 - 2 + 1 = 4 characters remain: "50 %".
std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  return first == std::wstring::npos ? L"" : text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// One case of the table: prepare sets the record before the sheet opens, act works the open page,
// and key, value and stored say what the registry must hold after OK.
struct Row {
  const char* what;
  UINT page;
  // Gives the control a known start where the act has to make a real change: a click on a check
  // box only toggles it, so the box must begin in the opposite state.
  std::function<void(CKluCoordinator&)> prepare;
  std::function<void(HWND)> act;
  const wchar_t* key;
  const wchar_t* value;
  int stored;
  uint32_t bits, bits2;  // told to the windows; 0 and 0: nobody is told
};

// The rows share one record and are not reset between runs, so each starts from what the rows
// before it saved; a row that depends on another start sets it in prepare. The tool bar background
// row, for example, first puts the colour theme back to 0, because the row before it stored 1 and
// the background list is enabled only with theme 0. The row that turns the cache off comes last,
// since the size field is disabled without the cache.
TEST_F(SetupPagesTest, EachPageStoresItsValuesWithTheirChangeBits) {
  const auto none = [](CKluCoordinator&) {};
  // Typed numbers out of range are stored at the nearest limit: quality 500 becomes 100, a preview
  // delay of 20 becomes 50, a cache size of 500 becomes 1000 and 300000 becomes 250000. A list's
  // index is not always its stored value: entry 2 of the display quality stores 3.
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
      {"colour theme", CSetupSkinPage::kTemplate, none, [](HWND p) { Select(p, 22456, 1); }, kGeneral, L"UIColorTheme",
       1, OC_LOOK, 0},
      {"tool bar background", CSetupSkinPage::kTemplate, [](CKluCoordinator& o) { o.nUIColorTheme = 0; },
       [](HWND p) { Select(p, 22455, 1); }, kGeneral, L"ToolBarBGTheme", 1, OC_LOOK, 0},
      {"large icons are not stored here", CSetupSkinPage::kTemplate, none, [](HWND p) { Click(p, 22460); }, kGeneral,
       L"LargeIcons", 0, 0, 0},
      {"cache size clamped up", CSetupCachePage::kTemplate, none, [](HWND p) { Type(p, 22308, L"500"); }, kCache,
       L"CacheSize", 1000, OC_CACHE_SIZE, 0},
      {"cache size clamped down", CSetupCachePage::kTemplate, none, [](HWND p) { Type(p, 22308, L"300000"); },
       kCache, L"CacheSize", 250000, OC_CACHE_SIZE, 0},
      {"high-quality cache", CSetupCachePage::kTemplate, none, [](HWND p) { Click(p, 22304); }, kCache,
       L"CacheFormat", 90, OC_CACHE_FORMAT, 0},
      {"cache off", CSetupCachePage::kTemplate, none, [](HWND p) { Click(p, 22299); }, kCache, L"CacheEnabled", 0,
       OC_CACHE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.prepare(*coordinator_);
    // Drops the bits left by the previous row, so that what the windows are told comes from this
    // row's change alone.
    coordinator_->ClearChanges();
    told_.clear();
    // Run hands the open sheet to the callback and returns the button that closed it; the callback
    // must therefore close the sheet itself.
    EXPECT_EQ(IDOK, Run(row.page, [&](CSetupSheet& sheet) {
                row.act(ActivePage(sheet));
                Press(sheet, IDOK);
              }));
    EXPECT_EQ(Stored(row.key, row.value), row.stored);
    // Both masks at zero mean that no notice goes out at all, which is stricter than a notice
    // carrying two zeros.
    if (row.bits == 0 && row.bits2 == 0) {
      EXPECT_TRUE(told_.empty());
    } else {
      // This has to be an ASSERT, as the next lines index the first entry. A failure here also
      // ends the whole test, so the rows after it do not run.
      ASSERT_EQ(told_.size(), 1u);
      EXPECT_EQ(told_[0].first, row.bits);
      EXPECT_EQ(told_[0].second, row.bits2);
    }
  }
}

// The list has three entries for the stored values 0, 2 and 3, so a stored 2 shows as entry 1. A
// page that wrote back the entry's index on every Apply would turn the 2 into 1.
TEST_F(SetupPagesTest, TheGeneralPageKeepsAStoredMiddleQualityAndItsDefaultsPickTheBest) {
  // Set straight in the record before the page opens, so the list starts on its middle entry.
  coordinator_->nImageQuality = 2;
  int shown = -1, defaults = -1;
  std::wstring status;
  Run(CSetupGeneralPage::kTemplate, [&](CSetupSheet& sheet) {
    const HWND page = ActivePage(sheet);
    shown = static_cast<int>(::SendDlgItemMessageW(page, 22372, CB_GETCURSEL, 0, 0));
    // Apply needs something to commit; with this box changed the page saves while the quality list
    // stays untouched.
    Click(page, 22370);  // another value changes
    Press(sheet, ID_APPLY_NOW);
    // Pressed after Apply, so the defaults fill the controls of a page whose values are already
    // saved, and the Cancel below throws them away.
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
  EXPECT_EQ(coordinator_->GetImageQuality(), 2) << "the defaults were not committed";
}

// Percent and alpha convert with rounding: 128 * 100 / 255 is 50.2 and shows as 50, and 50 * 255 /
// 100 is 127.5 and is stored as 128. So 50 percent survives being shown and typed again.
TEST_F(SetupPagesTest, TheEditorPageShowsTheDarkeningInPercentAndItsDefaultsKeepTheZoom) {
  std::wstring shown[2];
  int zoom = -1;
  int i = 0;
  // Each pass opens a new sheet on its own alpha, and i picks the slot of shown that the pass
  // fills. The zoom is overwritten each time, so the check below sees the value of the last pass.
  for (const int alpha : {128, 255}) {
    coordinator_->nEditorCropDarkenAlpha = alpha;
    Run(CSetupEditorPage::kTemplate, [&](CSetupSheet& sheet) {
      const HWND page = ActivePage(sheet);
      wchar_t text[32] = {};
      ::GetDlgItemTextW(page, 22329, text, 32);
      shown[i++] = text;
      // Entry 2 is picked before the defaults are asked for; if they reset the zoom, the index
      // read afterwards would differ from 2.
      Choose(page, 22338, 2);
      Press(sheet, CSetupSheet::kDefaultsId);
      zoom = static_cast<int>(::SendDlgItemMessageW(page, 22338, CB_GETCURSEL, 0, 0));
      Press(sheet, IDCANCEL);
    });
  }
  // The field may pad its number with spaces, so only the text between them is compared.
  EXPECT_EQ(Trimmed(shown[0]), L"50 %");
  EXPECT_EQ(Trimmed(shown[1]), L"100 %");
  EXPECT_EQ(zoom, 2) << "the defaults leave the zoom type";
  EXPECT_EQ(CSetupEditorPage::AlphaFromPercent(50), 128);
  EXPECT_EQ(CSetupEditorPage::PercentFromAlpha(128), 50);
}

TEST_F(SetupPagesTest, AReadOnlyScratchFolderCannotBeWritten) {
  const fs::path folder = kelvo::test::MakeTempDir("scratch");
  // CanWriteIn finds out by creating a file, so the folder must be empty again afterwards.
  EXPECT_TRUE(CSetupEditorPage::CanWriteIn(folder.wstring()));
  EXPECT_TRUE(fs::is_empty(folder)) << "the test file is removed";
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  // The superuser can write in spite of the mode bits. access tells whether the missing permission
  // has an effect for this user, and without one there is nothing to check.
  if (::access(folder.c_str(), W_OK) != 0) EXPECT_FALSE(CSetupEditorPage::CanWriteIn(folder.wstring()));
  // Write permission returns before the cleanup, because an ordinary user cannot delete the
  // entries of a folder without it.
  fs::permissions(folder, fs::perms::owner_all);
  fs::remove_all(folder);
}

// The box of what the host lacks cannot stay checked: OpenGL itself, or (as under Xvfb) its
// 10-bit colour output; the 10-bit box follows the OpenGL box.
TEST_F(SetupPagesTest, ABoxCannotStayCheckedForWhatTheHostsOpenGLLacks) {
  const bool openGL = coordinator_->IsOpenGLAvailable() != 0;
  // A host with both features refuses neither box, so there would be no message to wait for.
  if (openGL && coordinator_->Is10BitColorAvailable()) GTEST_SKIP() << "this host offers 10-bit output";
  // Picks the box that must fail here: the OpenGL box where OpenGL is missing, otherwise the
  // 10-bit box.
  const int refused = openGL ? CSetupAdvancedPage::kTenBitId : CSetupAdvancedPage::kOpenGLId;
  std::wstring message;
  bool checked = true, tenBitEnabled = false;
  Run(CSetupAdvancedPage::kTemplate, [&](CSetupSheet& sheet) {
    const HWND page = ActivePage(sheet);
    // The 10-bit box is enabled only while the OpenGL box is checked, so where OpenGL exists it is
    // checked first.
    if (openGL) Click(page, CSetupAdvancedPage::kOpenGLId);
    tenBitEnabled = ::IsWindowEnabled(::GetDlgItem(page, CSetupAdvancedPage::kTenBitId)) != 0;
    // The answer is arranged before the click, because the message box is modal and the click does
    // not return until the box is closed.
    AnswerNextBox(IDOK, &message);
    Click(page, refused);
    checked = ::IsDlgButtonChecked(page, refused) == BST_CHECKED;
    Press(sheet, IDOK);
  });
  EXPECT_EQ(message, LoadText(openGL ? CSetupAdvancedPage::kNoTenBitText : CSetupAdvancedPage::kNoOpenGLText));
  EXPECT_FALSE(checked);
  EXPECT_EQ(tenBitEnabled, openGL);
  // OK saves what is left on the page: 1 where the OpenGL box could be checked, 0 where it was
  // refused.
  EXPECT_EQ(Stored(kGeneral, L"OpenGlSupport"), openGL ? 1 : 0);
  EXPECT_EQ(Stored(kGeneral, L"OpenGl10BitColorSupport"), 0);
}

// The defaults of this page write the data folder to the record as soon as the button is pressed,
// so Cancel does not bring the old one back. The display quality on the general page behaves
// differently: its default waits for a commit.
TEST_F(SetupPagesTest, TheFoldersDefaultsChangeTheDataFolderEvenWhenCancelled) {
  const fs::path home = kelvo::test::MakeTempDir("folders");
  // A folder other than the default is set first; otherwise the record would match the default
  // without any change.
  coordinator_->SetDataFolder((home / "data/").wstring().c_str());
  coordinator_->ClearChanges();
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
  EXPECT_EQ(std::wstring(coordinator_->GetDataFolder(false)), defaults);
  EXPECT_EQ(shown, defaults);
  fs::remove_all(home);
}

// The default pictures folder is the desktop's, as xdg-user-dir reads the user folder settings.
TEST_F(SetupPagesTest, TheFoldersDefaultsTakeThePicturesFolderOfTheUserFolders) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The test writes into the configuration folder and the home, so both must be given by the
  // environment.
  if (config == nullptr || home == nullptr) GTEST_SKIP() << "the test runs without its own home";
  fs::create_directories(fs::path(home) / "Photo Shelf");
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before the page and the tool read it. The $HOME inside the value has to be expanded by
  // the reader.
  std::ofstream(fs::path(config) / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Photo Shelf\"\n";
  std::wstring shown;
  Run(CSetupFoldersPage::kTemplate, [&](CSetupSheet& sheet) {
    Press(sheet, CSetupSheet::kDefaultsId);
    wchar_t text[MAX_PATH] = {};
    ::GetDlgItemTextW(ActivePage(sheet), CSetupFoldersPage::kPicturesId, text, MAX_PATH);
    shown = text;
    Press(sheet, IDCANCEL);
  });
  // The desktop's own tool gives the expected answer, so the page is compared with it and not with
  // a path built here.
  auto read = kelvo::test::RunProgram("/usr/bin/xdg-user-dir", {"PICTURES"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  while (!read.out.empty() && read.out.back() == '\n') read.out.pop_back();
  // Both sides become paths because one is wide text and the other narrow.
  EXPECT_EQ(fs::path(shown), fs::path(read.out));
  // Removed so that later tests in this home do not find the setting.
  fs::remove(fs::path(config) / "user-dirs.dirs");
}

// The record's start folder becomes empty, yet the next opening still shows the old path in a
// disabled field. The page must therefore remember that text apart from the record's value.
TEST_F(SetupPagesTest, ClearingTheStartFolderRemovesItButKeepsItsText) {
  const fs::path start = kelvo::test::MakeTempDir("start");
  coordinator_->SetBrowserStartupFolder(start.wstring().c_str());
  Run(CSetupFoldersPage::kTemplate, [&](CSetupSheet& sheet) {
    // The page opens with this box checked, because a start folder is set; the click clears it.
    Click(ActivePage(sheet), CSetupFoldersPage::kOpenStartId);
    Press(sheet, IDOK);
  });
  EXPECT_STREQ(coordinator_->GetBrowserStartupFolder(), L"");
  // Both start at the value that would fail, so the checks pass only if the callback really read
  // the controls.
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

// Turning the cache off disables the size field but leaves the tokenizer control enabled, so the
// page cannot simply disable everything below the box.
TEST_F(SetupPagesTest, TheCachePageKeepsTheTokenizerUsableAndItsDefaultsPointAtTheCacheHome) {
  const fs::path home = kelvo::test::MakeTempDir("cachehome");
  ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
  std::wstring folder;
  bool sizeEnabled = true, tokenizerEnabled = false;
  Run(CSetupCachePage::kTemplate, [&](CSetupSheet& sheet) {
    const HWND page = ActivePage(sheet);
    Click(page, CSetupCachePage::kEnabledId);
    sizeEnabled = ::IsWindowEnabled(::GetDlgItem(page, CSetupCachePage::kSizeId)) != 0;
    tokenizerEnabled = ::IsWindowEnabled(::GetDlgItem(page, CSetupCachePage::kTokenizerId)) != 0;
    // The default folder is worked out from XDG_CACHE_HOME at this moment, so the variable must be
    // set by now and stay set until the text is read.
    Press(sheet, CSetupSheet::kDefaultsId);
    wchar_t text[MAX_PATH] = {};
    ::GetDlgItemTextW(page, CSetupCachePage::kFolderId, text, MAX_PATH);
    folder = text;
    Press(sheet, IDCANCEL);
  });
  ::unsetenv("XDG_CACHE_HOME");
  EXPECT_FALSE(sizeEnabled);
  EXPECT_TRUE(tokenizerEnabled);
  EXPECT_EQ(folder, (home / "kelvo/").wstring());
  // The sheet was cancelled, so the folder exists without any commit.
  EXPECT_TRUE(fs::is_directory(home / "kelvo")) << "made when missing";
  fs::remove_all(home);
}

// Folders are compared without regard to case and the first spelling stays: "/photos/trips/"
// matches the listed "/photos/Trips/" and is dropped, so three calls leave two entries.
TEST_F(SetupPagesTest, AFolderIsListedOnce) {
  std::vector<std::wstring> list;
  for (const wchar_t* folder : {L"/photos/Trips/", L"/photos/trips/", L"/photos/Family/"}) {
    CSetupCachePage::AddFolder(list, folder);
  }
  EXPECT_EQ(list, (std::vector<std::wstring>{L"/photos/Trips/", L"/photos/Family/"}));
}

// The size the information line shows is what du finds the folder takes on disk.
TEST_F(SetupPagesTest, TheCacheFolderSizeAgreesWithDu) {
  const fs::path folder = kelvo::test::MakeTempDir("cachesize");
  fs::create_directories(folder / "sub");
  // Only the first element names std::pair; the compiler deduces the list's type from it, and the
  // other braces follow.
  for (const auto& [name, bytes] : {std::pair{"a.dat", 300000}, {"sub/b.dat", 5000}, {"sub/c.dat", 1}}) {
    std::ofstream(folder / name, std::ios::binary) << std::string(static_cast<size_t>(bytes), 'x');
  }
  // Appending an empty name gives the path its closing slash.
  coordinator_->strCachePathEx = (folder / "").wstring();
  const auto du = kelvo::test::RunProgram("/usr/bin/du", {"-s", "-B1", folder.string()});
  ASSERT_EQ(du.exit_code, 0) << du.err;
  // With -B1 du prints bytes, then a tab and the path; stod stops at the tab. Dividing by 1048576
  // turns the bytes into megabytes.
  EXPECT_DOUBLE_EQ(coordinator_->GetCacheFolderMegabytes(), std::stod(du.out) / (1024.0 * 1024.0));
  fs::remove_all(folder);
}

TEST_F(SetupPagesTest, TheBackgroundThemeIsOfferedOnlyWithTheSystemColours) {
  // A value other than 0, so that losing it while the list is disabled would show in the registry.
  coordinator_->nToolBarBGTheme = 1;
  bool withDark = true, withSystem = false;
  Run(CSetupSkinPage::kTemplate, [&](CSetupSheet& sheet) {
    const HWND page = ActivePage(sheet);
    withDark = ::IsWindowEnabled(::GetDlgItem(page, CSetupSkinPage::kBackgroundThemeId)) != 0;
    // Theme 0 enables the background list at once, before anything is applied.
    Select(page, CSetupSkinPage::kColourThemeId, 0);
    withSystem = ::IsWindowEnabled(::GetDlgItem(page, CSetupSkinPage::kBackgroundThemeId)) != 0;
    // Leaves theme 0 again before OK, so the page is committed while the background list is
    // disabled.
    Select(page, CSetupSkinPage::kColourThemeId, 2);
    Press(sheet, IDOK);
  });
  EXPECT_FALSE(withDark);
  EXPECT_TRUE(withSystem);
  EXPECT_EQ(Stored(kGeneral, L"UIColorTheme"), 2);
  EXPECT_EQ(Stored(kGeneral, L"ToolBarBGTheme"), 1) << "kept while disabled";
}

// A cleared gallery box lasts until the application ends: the page opens it checked again.
TEST_F(SetupPagesTest, TheGalleryBoxOpensCheckedAfterItWasCleared) {
  bool reopened = false;
  Run(CSetupSkinPage::kTemplate, [&](CSetupSheet& sheet) {
    Click(ActivePage(sheet), CSetupSkinPage::kHideGalleryId);
    Press(sheet, IDOK);
  });
  // The record does hold the cleared state after OK, so the second opening shows that the page
  // does not take the box from it.
  EXPECT_FALSE(coordinator_->GetHideGalButtons());
  Run(CSetupSkinPage::kTemplate, [&](CSetupSheet& sheet) {
    reopened = ::IsDlgButtonChecked(ActivePage(sheet), CSetupSkinPage::kHideGalleryId) == BST_CHECKED;
    Press(sheet, IDCANCEL);
  });
  EXPECT_TRUE(reopened);
}

// The key is emptied directly by the Yes answer: Apply stays disabled, and the Cancel that follows
// does not restore the warning.
TEST_F(SetupPagesTest, ShowingAllWarningsAgainEmptiesTheOnceOnlyKey) {
  KbaSaveRegIntW(L"Dialogs\\ShowOnce", L"SomeWarning", 1, 0);
  std::wstring question;
  bool modified = true;
  // No has to come first: it must leave the stored 1 in place, which Yes then removes. After a Yes
  // there would be nothing left for No to keep.
  for (const int answer : {IDNO, IDYES}) {
    Run(CSetupMiscPage::kTemplate, [&](CSetupSheet& sheet) {
      AnswerNextBox(answer, &question);
      Click(ActivePage(sheet), CSetupMiscPage::kShowWarningsId);
      modified = ApplyEnabled(sheet);
      Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(question, LoadText(CSetupMiscPage::kShowWarningsQuestion));
    EXPECT_FALSE(modified);
    // Stored gives -1 for a value that does not exist, which differs from a value stored as 0.
    EXPECT_EQ(Stored(L"Dialogs\\ShowOnce", L"SomeWarning"), answer == IDNO ? 1 : -1);
  }
}

}  // namespace
