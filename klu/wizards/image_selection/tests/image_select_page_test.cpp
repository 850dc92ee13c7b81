// SPDX-License-Identifier: GPL-3.0-or-later
// The image-selection page in a wizard on the headless host, over real folders of photos made
// by ImageMagick: which items become rows and which start ticked, the count and the wizard's
// buttons as ticks change, a folder listed only after the page opened, the skip box on a first
// and a later page, a folder that does not open, folders chosen in the combo and the folder
// picker that the wizard then owns, what the page remembers, the pictures folder a later page
// opens without a history, and F1's topic.
#include "klu/wizards/image_selection/image_select_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "platform/com/unknown.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// Runs a modal wizard on the headless host and checks its image page from a step called once the
// wizard's loop is idle. DoModal blocks, so checks on the live page must sit in that step, which
// ends by posting Cancel. The fixture owns the media context and, in folder_, the reference a
// browser would hold; TestWizard closes just a folder that the page opened itself. Registry values
// under kKey outlast a single wizard, which lets one test run a second wizard on what the first
// one stored.
constexpr wchar_t kKey[] = L"Dialogs\\ImageSelectTest";
constexpr UINT kOtherPageTemplate = 3067;

// Sets in its constructor what OnInitDialog reads: the history name, whether a page comes before,
// and the registry key. The override counts calls, not rows, so ticking three rows with one click
// adds 1.
class TestImagePage : public CExtImageSelectPage {
 public:
  explicit TestImagePage(bool later) {
    m_strHistoryName = L"TestSourceFolder";
    m_bHasPreviousPage = later ? TRUE : FALSE;
    SetRegistryKey(kKey);
  }
  void OnCheckedChanged() override { ++changes; }
  int changes = 0;
};

// A wizard started on a folder it was given; it closes only the folders the page opened.
class TestWizard : public CExtWizard {
 public:
  TestWizard(tagKdaContext* context, IKdaFolder* folder, bool imagePageLater)
      : CExtWizard(31099, nullptr, 0, kKey, 0x07), imagePage(imagePageLater) {
    // Both are set before DoModal, because the page's OnInitDialog takes the context for its sink
    // and the folder for its first listing.
    m_pContext = context;
    m_pSourceFolder = folder;
    // The order of these calls is the order of the pages, so a later image page is reached with
    // Next from the one before it.
    if (imagePageLater) AddPage(&before);
    AddPage(&imagePage);
    AddPage(&after);
  }
  ~TestWizard() override {
    if (m_bFolderOwned && m_pSourceFolder != nullptr) KdaFolderClose(m_pSourceFolder);
  }
  CExtPropertyPage before{kOtherPageTemplate};
  CExtPropertyPage after{kOtherPageTemplate};
  TestImagePage imagePage;
  // Runs once in the loop of a dialog the wizard owns, with that dialog.
  std::function<void(HWND)> onDialogIdle;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A modal dialog sends this message to its owner when its queue runs empty, with its own
    // window in lParam. The function is emptied before it is called, so further idle messages do
    // not run it again.
    if (message == WM_ENTERIDLE && onDialogIdle) std::exchange(onDialogIdle, {})(reinterpret_cast<HWND>(lParam));
    return CExtWizard::WindowProc(message, wParam, lParam);
  }
};

// Reads the window's own style bit. IsWindowVisible would also depend on whether the parent
// windows are shown.
bool Visible(HWND window) { return (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

class ImageSelectPageTest : public ShellDialogTest {
 protected:
  ImageSelectPageTest() : ShellDialogTest("Software\\KelvoImageSelectPageTest") {}
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; the macro makes this one
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    root_ = kelvo::test::MakeTempDir("image-select");
    first_ = MakeFolder("first", {"a.jpg", "b.png", "c.jpg"});
    second_ = MakeFolder("second", {"d.jpg"});
  }
  void TearDown() override {
    // The reverse of SetUp: the folder goes before the context it was opened in, and the context
    // before the library is shut down.
    folder_.Reset();
    KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }
  // Photos, a text file and a subfolder.
  fs::path MakeFolder(const std::string& name, const std::vector<std::string>& photos) {
    const fs::path folder = root_ / name;
    // Makes the folder and its subfolder in one call, ahead of the photos written into it. With
    // three photos, the text file and the subfolder it has five entries, of which three should
    // become rows.
    fs::create_directories(folder / "sub");
    for (const std::string& photo : photos) {
      // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal
      // macros.
      EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "plasma:", (folder / photo).string()})
                    .exit_code,
                0);
    }
    kelvo::test::WriteFileBytes(folder / "notes.txt", "not a photo");
    return folder;
  }
  static std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }
  // The folder the wizard is started on, as the browser holds it, with the named items selected.
  IKdaFolder* OpenBrowserFolder(const fs::path& path, const std::vector<std::string>& selected) {
    IUnknown* handle = KdaFolderOpenFromPathW(context_, Wide(path).c_str());
    EXPECT_NE(handle, nullptr);
    KdaFolderForceRescan(handle);
    handle->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
    KdaFolderClose(handle);
    // Takes in the listing the rescan asked for; FindItem below needs the items to be there.
    folder_->CheckForEvents();
    for (const std::string& name : selected) {
      kp::ComPtr<IKluPath> item;
      EXPECT_EQ(KluCreateShellPathFromPath(Wide(path / name).c_str(), item.Put()), S_OK);
      KDAITEM found = nullptr;
      EXPECT_EQ(folder_->FindItem(item.Get(), &found), S_OK) << name;
      folder_->SelectItem(found);
    }
    // No reference is added for the caller: the pointer is good as long as folder_ holds the
    // object.
    return folder_.Get();
  }
  void Run(IKdaFolder* folder, bool later, const std::function<void(TestWizard&, TestImagePage&)>& steps) {
    TestWizard wizard(context_, folder, later);
    // Registered before DoModal, which does not return until the wizard ends.
    host::WhenIdle([&] {
      // A later image page is second in line and must be brought up before the steps can look at
      // its controls.
      if (later) wizard.PressButton(PSBTN_NEXT);
      steps(wizard, wizard.imagePage);
      // Posted, not sent, so the step is finished before the wizard handles the cancel.
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  // One string per row in list order, the file name with + for ticked or - for unticked, so a
  // comparison checks rows, order and ticks together.
  static std::vector<std::string> Rows(TestImagePage& page) {
    std::vector<std::string> rows;
    for (int i = 0; i < page.GetImageCount(); ++i) {
      rows.push_back(fs::path(kp::WideToUtf8(page.GetImagePath(i))).filename().string() +
                     (page.IsImageChecked(i) ? "+" : "-"));
    }
    return rows;
  }
  static std::wstring Count(TestImagePage& page) {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(page.m_hWnd, CExtImageSelectPage::kCountId, text, 128);
    return text;
  }
  // Sends the parent the notice a clicked button would send. The button itself is not touched, so
  // a check box keeps its state unless the test changes it first.
  static void Click(CWnd& page, int id) {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
  }

  tagKdaContext* context_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
  fs::path root_, first_, second_;
};

TEST_F(ImageSelectPageTest, ThePhotosOfTheFolderAreRowsTickedAsTheBrowserSelectionSays) {
  // No selection ticks all rows and a selected photo ticks just itself. The selected text file
  // gets no row, yet it makes the selection non-empty, so no photo is ticked.
  const struct {
    std::vector<std::string> selected;
    std::vector<std::string> rows;
  } cases[] = {
      {{}, {"a.jpg+", "b.png+", "c.jpg+"}},
      {{"b.png"}, {"a.jpg-", "b.png+", "c.jpg-"}},
      {{"notes.txt"}, {"a.jpg-", "b.png-", "c.jpg-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected.size() << " selected");
    IKdaFolder* folder = OpenBrowserFolder(first_, c.selected);
    Run(folder, false, [&](TestWizard& wizard, TestImagePage& page) {
      EXPECT_EQ(Rows(page), c.rows);
      EXPECT_EQ(wizard.m_pSourceFolder, folder) << "the given folder stays the wizard's";
      EXPECT_FALSE(wizard.m_bFolderOwned);
    });
    folder_.Reset();
  }
}

TEST_F(ImageSelectPageTest, AFolderListedAfterThePageOpensFillsTheListAndANewPhotoKeepsTheTicks) {
  // Opened by hand because OpenBrowserFolder would already take in the listing. Here the page must
  // start on a folder whose items have not arrived.
  IUnknown* handle = KdaFolderOpenFromPathW(context_, Wide(first_).c_str());
  ASSERT_NE(handle, nullptr);
  KdaFolderForceRescan(handle);
  handle->QueryInterface(IID_IKdaFolder, folder_.PutVoid());
  KdaFolderClose(handle);
  Run(folder_.Get(), false, [&](TestWizard& wizard, TestImagePage& page) {
    // The listing arrives as the message loop dispatches the folder's events.
    folder_->CheckForEvents();
    // The folder's event only makes the page post itself a message; the rows change when that
    // message is dispatched here.
    host::PumpMessages();
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"a.jpg+", "b.png+", "c.jpg+"}));
    EXPECT_EQ(Count(page), L"3 of 3 photos ticked");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT)));
    // Unticks b.png so that the refill has a tick state to preserve.
    page.List().SetItemCheck(1, 0);
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "plasma:", (first_ / "d.jpg").string()})
                  .exit_code,
              0);
    KdaFolderForceRescan(folder_.Get());
    folder_->CheckForEvents();
    host::PumpMessages();
    // The new d.jpg starts ticked because the folder has no selection; with a.jpg and c.jpg that
    // makes 3 of 4.
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"a.jpg+", "b.png-", "c.jpg+", "d.jpg+"}));
    EXPECT_EQ(Count(page), L"3 of 4 photos ticked");
  });
}

// The browser closing its folder (as it does when the main window goes) while the wizard's page
// is its sink: the page goes on listing the folder, and the wizard's folder lives to its end.
TEST_F(ImageSelectPageTest, TheBrowserClosingItsFolderLeavesTheWizardALiveFolder) {
  {
    // Built without Run, because the wizard is needed once more after DoModal has returned.
    TestWizard wizard(context_, OpenBrowserFolder(first_, {}), false);
    host::WhenIdle([&] {
      // Drops the reference OpenBrowserFolder took, so the folder is reached through the wizard's
      // pointer from here on.
      folder_.Reset();
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "plasma:", (first_ / "d.jpg").string()})
                    .exit_code,
                0);
      KdaFolderForceRescan(wizard.m_pSourceFolder);
      wizard.m_pSourceFolder->CheckForEvents();
      host::PumpMessages();
      EXPECT_EQ(Rows(wizard.imagePage), (std::vector<std::string>{"a.jpg+", "b.png+", "c.jpg+", "d.jpg+"}));
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
    int32_t count = 0;
    // By now WM_DESTROY has made the page give up its folder reference, so the call needs a folder
    // that outlives the page.
    EXPECT_EQ(wizard.m_pSourceFolder->GetItemCount(&count, KDA_LIST_ITEMS), S_OK) << "the page is gone";
  }
}

TEST_F(ImageSelectPageTest, TheCountAndNextFollowTheTicks) {
  Run(OpenBrowserFolder(first_, {}), false, [&](TestWizard& wizard, TestImagePage& page) {
    const HWND next = ::GetDlgItem(wizard.m_hWnd, ID_WIZNEXT);
    const HWND back = ::GetDlgItem(wizard.m_hWnd, ID_WIZBACK);
    EXPECT_EQ(Count(page), L"3 of 3 photos ticked");
    EXPECT_TRUE(::IsWindowEnabled(next));
    EXPECT_TRUE(Visible(back)) << "a first page shows Back greyed";
    EXPECT_FALSE(::IsWindowEnabled(back));
    Click(page, CExtImageSelectPage::kCheckNoneId);
    EXPECT_EQ(Count(page), L"0 of 3 photos ticked");
    EXPECT_TRUE(Visible(next)) << "nothing ticked: Next shows greyed";
    EXPECT_FALSE(::IsWindowEnabled(next));
    page.List().SetItemCheck(1, 1);
    // SetItemCheck changes the row without telling the page, so the notice of a user's toggle is
    // sent by hand, with the control id in the low word and the notice code in the high one.
    page.SendMessage(WM_EXTLIST_NOTIFY, MAKEWPARAM(CExtImageSelectPage::kListId, kExtListCheckToggled), 1);
    EXPECT_EQ(Count(page), L"1 of 3 photos ticked");
    EXPECT_TRUE(::IsWindowEnabled(next));
    Click(page, CExtImageSelectPage::kCheckAllId);
    EXPECT_EQ(page.GetCheckedCount(), 3);
    // One call each for Check none, the toggle notice and Check all; the bare SetItemCheck adds
    // none.
    EXPECT_EQ(page.changes, 3);
    EXPECT_FALSE(page.IsImageChecked(3)) << "beyond the rows";
    EXPECT_EQ(page.GetImagePath(-1), L"");
  });
}

TEST_F(ImageSelectPageTest, TheSkipBoxShowsOnAFirstPageOnlyAndIsStoredWhenThePageIsLeft) {
  // Stored as TRUE so that the FALSE read at the end can come only from the page saving its
  // cleared box.
  KbaSaveRegBOOLW(kKey, L"bSkipImageSelectPage", TRUE, 0);
  IKdaFolder* folder = OpenBrowserFolder(first_, {});
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "later page" : "first page");
    TestWizard wizard(context_, folder, later);
    // The test loads the flag into the wizard itself, as the page takes the box's first state from
    // there.
    wizard.m_bSkipImagePage = KbaLoadRegBOOLW(kKey, L"bSkipImageSelectPage", FALSE, 0);
    host::WhenIdle([&] {
      if (later) wizard.PressButton(PSBTN_NEXT);
      TestImagePage& page = wizard.imagePage;
      const HWND skip = ::GetDlgItem(page.m_hWnd, CExtImageSelectPage::kSkipId);
      EXPECT_EQ(Visible(skip), !later);
      EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, CExtImageSelectPage::kSkipId), BST_CHECKED);
      ::CheckDlgButton(page.m_hWnd, CExtImageSelectPage::kSkipId, BST_UNCHECKED);
      // Clear the box first, then send the click: the handler reads the box's present state, and
      // Click does not flip it.
      Click(page, CExtImageSelectPage::kSkipId);
      EXPECT_FALSE(wizard.m_bSkipImagePage);
      // Leaving the page is what writes the flag to the registry, through OnKillActive.
      wizard.PressButton(PSBTN_NEXT);
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    wizard.DoModal();
    // Read with TRUE as the default, so a missing value would fail the check too. The next line
    // stores TRUE again for the second round.
    EXPECT_FALSE(KbaLoadRegBOOLW(kKey, L"bSkipImageSelectPage", TRUE, 0));
    KbaSaveRegBOOLW(kKey, L"bSkipImageSelectPage", TRUE, 0);
  }
}

TEST_F(ImageSelectPageTest, AFolderChosenInTheComboOrThePickerReplacesTheListAndIsRemembered) {
  Run(OpenBrowserFolder(first_, {"a.jpg"}), false, [&](TestWizard& wizard, TestImagePage& page) {
    page.OpenFolder((Wide(root_) + L"/missing").c_str());
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"a.jpg+", "b.png-", "c.jpg-"})) << "a folder that does not open";
    EXPECT_FALSE(wizard.m_bFolderOwned);
    // Ends on the folder the wizard was started on, so the ticks tell the two objects apart: the
    // browser's has a.jpg selected and ticks one row, the page's own has no selection and ticks
    // three.
    for (const fs::path& folder : {second_, first_}) {
      ::SetWindowTextW(page.FolderCombo().m_hWnd, Wide(folder).c_str());
      page.SendMessage(WM_COMMAND, MAKEWPARAM(CExtImageSelectPage::kFolderComboId, CBN_SELENDOK),
                       reinterpret_cast<LPARAM>(page.FolderCombo().m_hWnd));
    }
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"a.jpg+", "b.png+", "c.jpg+"})) << "the page's own folder has no selection";
    EXPECT_TRUE(wizard.m_bFolderOwned);
    EXPECT_NE(wizard.m_pSourceFolder, folder_.Get());
    // An unusual size, which PressButton below stores as the page is left and the second wizard
    // must read back.
    page.List().SetItemSize(90, 90);
    // The folder typed into the picker is listed.
    wizard.onDialogIdle = [this](HWND picker) {
      ::SetDlgItemTextW(picker, kFileNameId, Wide(second_).c_str());
      ::SendDlgItemMessageW(picker, IDOK, BM_CLICK, 0, 0);
    };
    // Does not return until the picker has closed, so the idle step that fills in and accepts the
    // picker had to be set before.
    Click(page, CExtImageSelectPage::kBrowseId);
    EXPECT_EQ(Rows(page), std::vector<std::string>{"d.jpg+"});
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.after);
  });
  EXPECT_EQ(KbaLoadRegIntW(kKey, L"ListCtrlThumbnailSize", 0, 0, 0, 0), 90);
  // A later page opens the folder at the top of its history.
  Run(nullptr, true, [&](TestWizard& wizard, TestImagePage& page) {
    EXPECT_EQ(page.List().GetItemSize().cx, 90) << "the thumbnail size of the last run";
    EXPECT_EQ(Rows(page), std::vector<std::string>{"d.jpg+"});
    EXPECT_TRUE(wizard.m_bFolderOwned);
  });
}

}  // namespace

TEST_F(ImageSelectPageTest, ALaterPageWithoutHistoryOpensThePicturesFolderAndShowsIt) {
  coordinator_->SetMyPicturesFolder(Wide(second_).c_str());
  // With neither a folder nor history entries, OpenDefaultFolder takes the coordinator's path;
  // LoadFolderHistory then goes on to add that folder to the history, which fills the combo
  // checked below.
  Run(nullptr, true, [&](TestWizard& wizard, TestImagePage& page) {
    EXPECT_EQ(Rows(page), std::vector<std::string>{"d.jpg+"});
    EXPECT_TRUE(wizard.m_bFolderOwned);
    wchar_t text[520] = {};
    ::GetWindowTextW(page.FolderCombo().m_hWnd, text, 520);
    EXPECT_EQ(std::wstring(text), Wide(second_)) << "the folder's path heads the history";
  });
}

TEST_F(ImageSelectPageTest, F1WithAHelpTopicOpensThatTopicsHelp) {
  Run(OpenBrowserFolder(first_, {}), false, [&](TestWizard& wizard, TestImagePage& page) {
    HWND shown = nullptr;
    // The notice is modal and holds up the SendMessage below, so this step must be set first. It
    // notes the window and posts OK to close it.
    wizard.onDialogIdle = [&](HWND notice) {
      shown = notice;
      ::PostMessageW(notice, WM_COMMAND, IDOK, 0);
    };
    // Any topic other than 0 makes the page answer F1 itself; with 0 the message would go to the
    // base class.
    page.SetHelpTopic(10068);
    HELPINFO help{};
    help.cbSize = sizeof(help);
    EXPECT_EQ(page.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
    EXPECT_NE(shown, nullptr) << "the help's notice (this system ships no help files)";
  });
}
