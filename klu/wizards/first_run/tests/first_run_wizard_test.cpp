// SPDX-License-Identifier: GPL-3.0-or-later
// The first-run wizard and the first start on the headless host, with older versions planted
// in the user's settings: which pages show, what the import and configuration pages offer, the
// page text written into the embedded browser, what Finish and Cancel do, and the take-over of
// an older version's settings tree. File types are checked with xdg-mime.
#include "klu/wizards/first_run/first_run_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/services/desktop_associations.h"
#include "klu/wizards/first_run/first_run.h"
#include "klu/wizards/first_run/html_template.h"
#include "klu/wizards/first_run/older_versions.h"
#include "platform/ui/button.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// Plants registry values for older versions under HKEY_CURRENT_USER, runs the wizard or the import
// function over them, and compares what the controls, the registry and the desktop then hold.
// DoModal and RunFirstRunWizard block, so a test queues a host::WhenIdle callback beforehand,
// which presses buttons from inside the modal loop. A callback queues the next one after its
// button press, because the following page's controls can be read only once that page is up.
// Values read there mostly go into locals of the test body and are checked after the modal call
// returns.
constexpr char kRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";

// The zeroed buffer makes an item that gives no text come back as an empty string; longer texts
// are cut to 511 characters.
std::wstring ItemText(HWND window, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(window, id, text, 512);
  return text;
}

// Creates the key if needed and writes one string below the tree of the given version. A failed
// ASSERT_EQ leaves only this helper, so the calling test is marked as failed but runs on.
void PlantString(int version, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (VersionTree(version) + L"\\" + key).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the terminating null: L"/old" counts as 5 characters times
  // sizeof(wchar_t).
  RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

// An older version present for the user: its cache path stored.
void PlantVersion(int version) {
  PlantString(version, L"Preferences\\Cache", version == 12 ? L"CachePathEx" : L"CachePath", L"/old/cache");
}

// The fallback tells a missing value from one stored as empty text, so a test can prove that
// something was not copied.
std::wstring CurrentString(const wchar_t* key, const wchar_t* name) { return LoadRegString(key, name, L"<none>"); }

// Asks the desktop itself rather than the suite which program opens a type. XDG_CURRENT_DESKTOP is
// emptied so that the tool does not pick its desktop from that variable of the test machine.
std::string DefaultFor(const std::string& mimeType) {
  std::string out =
      kelvo::test::RunProgram("/usr/bin/xdg-mime", {"query", "default", mimeType}, {{"XDG_CURRENT_DESKTOP", ""}}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  // The trailing line break is gone by now, so the result compares directly with a name such as
  // "kelvo.desktop".
  return out;
}

// A page that records the text and the base it was given.
class RecordingPage final : public kp::ui::WebPage {
 public:
  // Both references must outlive the page; the list belongs to the RecordingPages object that
  // created it, so the records remain after the wizard has destroyed its page.
  RecordingPage(kp::ui::WebPageEvents& events, std::vector<std::pair<std::string, std::wstring>>& written)
      : events_(events), written_(written) {}
  void LoadHtml(std::string_view html, const std::wstring& base) override {
    written_.emplace_back(std::string(html), base);
    // The address is set before the event is raised, so a handler that asks HasDocument or Url
    // during DocumentComplete already sees the new page. Completion is reported inside the call,
    // without waiting for a loop.
    url_ = base;
    events_.DocumentComplete(base);
  }
  void Navigate(const std::wstring& url) override {
    url_ = url;
    events_.DocumentComplete(url);
  }
  bool HasDocument() const override { return !url_.empty(); }
  std::wstring Url() const override { return url_; }
  std::wstring Title() const override { return L""; }
  bool Busy() const override { return false; }
  // Every script is answered at once with true and none is run, so a caller waiting for its answer
  // can go on.
  void RunScript(const std::wstring&, std::function<void(kp::ui::ScriptAnswer)> answer) override { answer(L"true"); }
  bool ExposeBridge(const std::wstring&) override { return false; }

 private:
  kp::ui::WebPageEvents& events_;
  std::vector<std::pair<std::string, std::wstring>>& written_;
  std::wstring url_;
};

// Stands in for the browser host: it hands out recording pages that share one list, in the order
// of their loads.
class RecordingPages final : public kp::ui::WebPageHost {
 public:
  std::unique_ptr<kp::ui::WebPage> CreatePage(HWND, kp::ui::WebPageEvents& events, const kp::ui::WebPageOptions&) override {
    return std::make_unique<RecordingPage>(events, written);
  }
  std::vector<std::pair<std::string, std::wstring>> written;
};

class FirstRunWizardTest : public ShellDialogTest {
 protected:
  FirstRunWizardTest() : ShellDialogTest(kRoot) {}
  void TearDown() override {
    // The planted trees lie outside kRoot, the tree given to the base fixture, so they are deleted
    // here; one left behind would be detected as an older version by the next test.
    for (int version = 7; version <= 12; ++version) RegDeleteTreeW(HKEY_CURRENT_USER, VersionTree(version).c_str());
    ShellDialogTest::TearDown();
  }
  // Posted rather than sent, so the idle callback returns before the wizard handles the cancel.
  static void Cancel(CFirstRunWizard& wizard) { wizard.PostMessage(WM_COMMAND, IDCANCEL, 0); }
};

TEST_F(FirstRunWizardTest, TheImportPageShowsUnlessPrevented) {
  for (const int prevented : {0, 1}) {
    KbaSaveRegIntW(L"Preferences", L"PreventImportFromPreviousVersions", prevented, 0);
    // The setting must be stored before the wizard is constructed: the counts below are read
    // without DoModal, so the constructor has already chosen the pages. With the import page there
    // are 5, thanks last at index 4; without it 4, thanks at 3, and the import page's index is -1.
    CFirstRunWizard wizard(nullptr, 0, L"FirstRunWizard");
    EXPECT_EQ(wizard.GetPageCount(), prevented ? 4 : 5);
    EXPECT_EQ(wizard.GetPageIndex(&wizard.importPage), prevented ? -1 : 1);
    EXPECT_EQ(wizard.GetPageIndex(&wizard.thanksPage), prevented ? 3 : 4);
  }
}

// Versions 9 and 11 are present (version 12's value exists but is empty): the import page names
// version 11, and the configuration page starts with version 11's pictures folder.
TEST_F(FirstRunWizardTest, TheNewestOlderVersionIsNamedAndLendsItsFolder) {
  PlantVersion(9);
  PlantVersion(11);
  // The empty string matters: if the mere existence of the value counted, version 12 would be the
  // newest and the label and folder checks below would fail.
  PlantString(12, L"Preferences\\Cache", L"CachePathEx", L"");
  PlantString(11, L"Preferences\\Folders", L"MyPicturesFolder", L"/home/someone/Photos11");
  PlantString(9, L"Preferences\\Folders", L"MyPicturesFolder", L"/home/someone/Photos9");
  CFirstRunWizard wizard(nullptr, 0, L"FirstRunWizard");
  std::wstring label, folder;
  bool enabled = false;
  // Capturing by reference is sound because the test body stays inside DoModal while these
  // callbacks run.
  host::WhenIdle([&] {
    wizard.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      label = ItemText(wizard.importPage.m_hWnd, CImportSettingsPage::kLabelId);
      enabled = ::IsWindowEnabled(::GetDlgItem(wizard.importPage.m_hWnd, CImportSettingsPage::kBoxIds[0])) != FALSE;
      wizard.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        folder = ItemText(wizard.configPage.m_hWnd, CAppConfigPage::kFolderId);
        Cancel(wizard);
      });
    });
  });
  wizard.DoModal();
  // The index is the version less 7, so 9 and 11 set entries 2 and 4, while entry 5, version 12,
  // stays 0.
  EXPECT_EQ(wizard.olderVersionPresent, (std::array<int32_t, 6>{0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(label, LoadText(30564) + L" Kelvo Lumiva 11");
  EXPECT_TRUE(enabled);
  EXPECT_EQ(folder, L"/home/someone/Photos11");
}

// Version 12 counts by its own value name only.
TEST_F(FirstRunWizardTest, VersionTwelveIsFoundByItsOwnValue) {
  // CachePath is the name the versions before 12 use, so under version 12 it gives 0, no older
  // version found.
  PlantString(12, L"Preferences\\Cache", L"CachePath", L"/old");
  EXPECT_EQ(NewestOlderVersion(DetectOlderVersions()), 0);
  PlantString(12, L"Preferences\\Cache", L"CachePathEx", L"/old");
  EXPECT_EQ(NewestOlderVersion(DetectOlderVersions()), 12);
}

// Without an older version the choices are greyed; the folder is the suite's own setting.
TEST_F(FirstRunWizardTest, WithoutAnOlderVersionTheChoicesAreGreyed) {
  WriteRegPath(L"Preferences\\Folders", L"MyPicturesFolder", L"/home/someone/Mine");
  CFirstRunWizard wizard(nullptr, 0, L"FirstRunWizard");
  std::vector<bool> enabled;
  std::wstring folder;
  host::WhenIdle([&] {
    wizard.PressButton(PSBTN_NEXT);
    host::WhenIdle([&] {
      for (const int id : CImportSettingsPage::kBoxIds) {
        enabled.push_back(::IsWindowEnabled(::GetDlgItem(wizard.importPage.m_hWnd, id)) != FALSE);
        // Greyed does not mean cleared: the boxes are still ticked while disabled.
        EXPECT_EQ(::IsDlgButtonChecked(wizard.importPage.m_hWnd, id), BST_CHECKED) << id;
      }
      wizard.PressButton(PSBTN_NEXT);
      host::WhenIdle([&] {
        folder = ItemText(wizard.configPage.m_hWnd, CAppConfigPage::kFolderId);
        Cancel(wizard);
      });
    });
  });
  wizard.DoModal();
  // Seven entries are expected, so a box added to or taken from kBoxIds fails here too.
  EXPECT_EQ(enabled, std::vector<bool>(7, false));
  EXPECT_EQ(folder, L"/home/someone/Mine");
}

// The welcome page's file goes through the template reader into the page, whose base is the
// file's folder.
TEST_F(FirstRunWizardTest, TheWelcomePageWritesItsFileOverItsFolder) {
  RecordingPages pages;
  // The previous host is kept because the replacement is a local object. It is put back before the
  // first ASSERT, which could otherwise leave the test with the host still pointing at a destroyed
  // object.
  kp::ui::WebPageHost* const previous = kp::ui::SetWebPageHost(&pages);
  CFirstRunWizard wizard(nullptr, 0, L"FirstRunWizard");
  std::wstring path;
  host::WhenIdle([&] {
    path = wizard.welcomePage.PagePath();
    Cancel(wizard);
  });
  wizard.DoModal();
  kp::ui::SetWebPageHost(previous);
  ASSERT_EQ(pages.written.size(), 1u);
  ASSERT_TRUE(fs::exists(kp::WideToUtf8(path))) << kp::WideToUtf8(path);
  EXPECT_EQ(pages.written[0].first, kp::WideToUtf8(LoadHtmlTemplate(path.c_str())));
  // No placeholder may remain, so the page file may use each of the reader's placeholders once at
  // most; only the first of each is filled in.
  EXPECT_EQ(pages.written[0].first.find("${"), std::string::npos);
  const std::string folder = fs::path(kp::WideToUtf8(path)).parent_path().string();
  EXPECT_NE(pages.written[0].first.find(folder + "/welcome_picture.png"), std::string::npos);
  EXPECT_EQ(pages.written[0].second, kp::Utf8ToWide("file://" + folder + "/"));
}

// Finish stores the folder and the viewer, gives the ticked types to the suite (the desktop's
// default for JPEG changes, PNG's does not) and keeps the wizard from showing again.
TEST_F(FirstRunWizardTest, FinishAppliesTheChoicesOnce) {
  // Read before the wizard runs, so the later checks show that Finish changed the default and that
  // it was not already the suite's.
  const std::string before = DefaultFor("image/jpeg");
  const fs::path pictures = kelvo::test::MakeTempDir("pictures");
  BOOL finished = FALSE;
  host::WhenIdle([&] {
    // RunFirstRunWizard builds its own wizard, so the test reaches the object through the active
    // window. The pointer is captured by value further in, because this local is gone when the
    // inner callbacks run.
    auto* wizard = static_cast<CFirstRunWizard*>(CWnd::FromHandle(::GetActiveWindow()));
    wizard->PressButton(PSBTN_NEXT);
    host::WhenIdle([wizard, &pictures] {
      // With all import boxes cleared, the archiveDatabase choice must read false at the end.
      for (const int id : CImportSettingsPage::kBoxIds) ::CheckDlgButton(wizard->importPage.m_hWnd, id, BST_UNCHECKED);
      wizard->PressButton(PSBTN_NEXT);
      host::WhenIdle([wizard, &pictures] {
        ::SetDlgItemTextW(wizard->configPage.m_hWnd, CAppConfigPage::kFolderId, kp::Utf8ToWide(pictures.string()).c_str());
        ::CheckRadioButton(wizard->configPage.m_hWnd, CAppConfigPage::kFirstViewerId, CAppConfigPage::kFirstViewerId + 1,
                           CAppConfigPage::kFirstViewerId + 1);
        // The second viewer button was chosen just above; it is stored as BrowseViewerType 1,
        // counting from 0.
        wizard->PressButton(PSBTN_NEXT);
        host::WhenIdle([wizard] {
          CFileAssocXPPage& types = wizard->fileTypesPage;
          // Everything is cleared first so that .jpg is the only ticked type; that is what makes
          // the unchanged PNG default a meaningful check.
          types.SendMessage(WM_COMMAND, MAKEWPARAM(CFileAssocXPPage::kClearAllId, BN_CLICKED), 0);
          types.List().SetCheck(types.ItemOf(".jpg"), 1);
          wizard->PressButton(PSBTN_NEXT);
          host::WhenIdle([wizard] { wizard->PressButton(PSBTN_FINISH); });
        });
      });
    });
  });
  finished = RunFirstRunWizard(nullptr, FALSE);
  EXPECT_TRUE(finished);
  EXPECT_NE(before, "kelvo.desktop");
  EXPECT_EQ(DefaultFor("image/jpeg"), "kelvo.desktop");
  EXPECT_NE(DefaultFor("image/png"), "kelvo.desktop");
  EXPECT_EQ(CurrentString(L"Preferences\\Folders", L"MyPicturesFolder"), kp::Utf8ToWide(pictures.string()));
  // The fallback of -1 differs from the expected 1, so a value that was not written cannot pass;
  // the two checks below use 0 in the same way.
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences\\General", L"BrowseViewerType", -1, -1, 9, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"PreventFirstRunWizard", 0, 0, 1, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"PreventImportFromPreviousVersions", 0, 0, 1, 0), 1);
  EXPECT_FALSE(GetCarryOverChoices().archiveDatabase);

  // A second start shows nothing (a wizard shown would be cancelled and give FALSE).
  host::WhenIdle([] {
    if (const HWND shown = ::GetActiveWindow()) ::PostMessageW(shown, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(RunFirstRunWizard(nullptr, FALSE));
}

// Cancelling still offers the take-over; with Yes, version 11's settings arrive.
TEST_F(FirstRunWizardTest, CancelStillOffersTheTakeOver) {
  PlantVersion(11);
  PlantString(11, L"Dialogs\\Resize", L"Mode", L"percent");
  std::wstring question;
  host::WhenIdle([&] {
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    // Once the wizard has closed, the question box is the active window. 0xFFFF is the id a
    // message box gives its text.
    host::WhenIdle([&] {
      const HWND box = ::GetActiveWindow();
      question = ItemText(box, 0xFFFF);
      ::PostMessageW(box, WM_COMMAND, IDYES, 0);
    });
  });
  // The result tells only whether the wizard was finished, so it is FALSE here even though the
  // settings were taken over.
  EXPECT_FALSE(RunFirstRunWizard(nullptr, FALSE));
  EXPECT_EQ(question, LoadText(30797));
  EXPECT_EQ(CurrentString(L"Dialogs\\Resize", L"Mode"), L"percent");
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"PreventFirstRunWizard", 0, 0, 1, 0), 1);
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"PreventImportFromPreviousVersions", 0, 0, 1, 0), 1);
}

// The newest version's tree arrives without the keys and values that belong to one
// installation; version 7's tool bars stay behind, version 12's do not.
TEST_F(FirstRunWizardTest, TheTakeOverLeavesWhatBelongsToOneInstallation) {
  // Versions are listed in ascending order, because the last one is taken as the expected source.
  // With {9, 11} both trees hold the value, so "from 11" also proves that version 9 did not win.
  const struct {
    std::vector<int> versions;
    const wchar_t* key;
    const wchar_t* name;
    bool copied;
  } cases[] = {
      {{9, 11}, L"Dialogs\\Resize", L"Mode", true},
      {{9, 11}, L"Workspaces\\One", L"Name", false},
      {{9, 11}, L"UpdateInfo", L"Last", false},
      {{9, 11}, L"Preferences\\Folders", L"DataFolder", false},
      {{9, 11}, L"Preferences\\Folders", L"Other", true},
      {{7}, L"ToolBars\\Main", L"Shown", false},
      {{12}, L"ToolBars\\Main", L"Shown", true},
      {{12}, L"Workspaces0", L"Name", false},
  };
  for (const auto& c : cases) {
    // The settings and older trees are cleared before each case; otherwise a value copied earlier
    // could satisfy or spoil a later check.
    KbaDeleteRegKeyW(nullptr, nullptr);
    for (int version = 7; version <= 12; ++version) RegDeleteTreeW(HKEY_CURRENT_USER, VersionTree(version).c_str());
    for (const int version : c.versions) {
      PlantVersion(version);
      PlantString(version, c.key, c.name, L"from " + std::to_wstring(version));
    }
    // The import succeeds even when the planted key is one that stays behind; leaving it out is no
    // failure.
    ASSERT_TRUE(ImportPreviousVersionSettings(FALSE));
    const std::wstring expected = c.copied ? L"from " + std::to_wstring(c.versions.back()) : L"<none>";
    EXPECT_EQ(CurrentString(c.key, c.name), expected) << kp::WideToUtf8(c.key);
    EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"PreventImportFromPreviousVersions", 0, 0, 1, 0), 1);
  }
}

}  // namespace
