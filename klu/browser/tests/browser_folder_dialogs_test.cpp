// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that open a folder dialog, on the headless host: the import from a
// camera or card (held off while a connected volume's own offer is open, and followed by the
// folder the photos went to), the favourites button's drop-down and organiser, and the
// customisation of the selected folders, whose icon Python's configparser reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klu/acquire/import/disk_device_dialog.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/tests/idle_module_host.h"
#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/customize_folder/customize_folder_dialog.h"
#include "klu/dialogs/favorites/favorite_organizer_dialog.h"
#include "klu/shell/favorite_folders.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

namespace null_host = kp::ui::null_host;

constexpr UINT kImport = 10008, kCustomizeFolder = 10390;

// A module host whose volume gate runs the work only while no volume's offer is open.
class GatedHost : public IdleModuleHost {
 public:
  void WhileVolumeOffersWait(const std::function<void()>& work) override {
    if (!offerOpen) work();
  }
  bool offerOpen = false;
};

// The dialog that is active once the command's modal loop runs, by its template's control.
bool ActiveHas(int controlId) { return ::GetDlgItem(::GetActiveWindow(), controlId) != nullptr; }

void Click(HWND dialog, int id) { ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class BrowserFolderDialogsTest : public BrowserWindowTest {
 protected:
  BrowserFolderDialogsTest()
      : BrowserWindowTest("Software\\KelvoBrowserFolderDialogsTest", L"BrowserFolderDialogsMain", "folder-dialogs") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    SetBrowserModuleHost(&host_);
    for (const char* folder : {"harbour", "quay"}) fs::create_directories(root_ / "photos" / folder);
    browser_test::MakePhoto(root_ / "photos" / "a.jpg", "64x48");
    Browse(root_ / "photos");
  }
  void TearDown() override {
    SetBrowserModuleHost(nullptr);
    BrowserWindowTest::TearDown();
  }
  void Browse(const fs::path& folder) {
    browser_.BrowseToPath(folder.wstring().c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return Shown() == folder; }, true));
  }
  fs::path Shown() const {
    wchar_t text[MAX_PATH] = {};
    browser_.GetCurrentFolderText(text, MAX_PATH);
    return fs::path(kp::WideToUtf8(text)).lexically_normal();
  }
  // The favourites button's drop-down as the navigation bar asks for it.
  LRESULT DropFavorites() {
    SExtToolBarDropDown notice{};
    notice.hdr = {nullptr, static_cast<UINT_PTR>(CKluBrowser::kFavoritesCommand), kToolBarDropDownNotify};
    notice.id = static_cast<int>(CKluBrowser::kFavoritesCommand);
    notice.button = RECT{10, 10, 30, 30};
    return ::SendMessageW(browser_.GetSafeHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
  }

  GatedHost host_;
};

// The open drop-down's commands in order; the item of the command chosen when given.
std::vector<UINT> OpenMenuCommands(UINT choose = 0) {
  std::vector<UINT> commands;
  auto* level = static_cast<CExtMenuPopup*>(
      CWnd::FromHandlePermanent(::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr)));
  for (int i = 0; level != nullptr && i < level->ItemCount(); ++i) {
    if (!level->Item(i).bSeparator) commands.push_back(level->Item(i).nCommand);
  }
  for (int i = 0; level != nullptr && i < level->ItemCount(); ++i) {
    if (choose != 0 && level->Item(i).nCommand == choose) {
      level->ActivateItem(i);
      return commands;
    }
  }
  if (level != nullptr) level->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  return commands;
}

}  // namespace

TEST_F(BrowserFolderDialogsTest, TheImportWaitsForAVolumesOfferAndTheBrowserThenShowsWhereThePhotosWent) {
  const fs::path card = root_ / "card", target = root_ / "imported";
  fs::create_directories(card);
  fs::create_directories(target);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:orange", (card / "IMG_0001.JPG").string()})
                .exit_code,
            0);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original",
                                                           "-DateTimeOriginal=2025:08:09 10:11:12",
                                                           (card / "IMG_0001.JPG").string()})
                .exit_code,
            0);
  EXPECT_TRUE(Enabled(kImport));

  // While a connected volume's import is offered, the browser's import does not open. Should it
  // open, the first idle action closes it; otherwise that action passes its turn in the next
  // modal loop, the allowed import's.
  host_.offerOpen = true;
  bool allowed = false, openedWhileOffered = false, opened = false;
  null_host::WhenIdle([&] {
    if (allowed) return;
    openedWhileOffered = true;
    Click(::GetActiveWindow(), IDCANCEL);
  });
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kImport, 0);
  EXPECT_FALSE(openedWhileOffered);

  host_.offerOpen = false;
  allowed = true;
  KbaSaveRegStringW(L"History\\DiskDeviceSourceFolders", L"0", card.wstring().c_str(), 0);
  KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", target.wstring().c_str(), 0);
  null_host::WhenIdle([&] {
    opened = ActiveHas(CDiskDeviceDlg::kTransferId);
    const HWND dialog = ::GetActiveWindow();
    Click(dialog, CDiskDeviceDlg::kTransferId);
    // A transfer closes the dialog; one that failed leaves it open.
    if (::IsWindowVisible(dialog)) Click(dialog, IDCANCEL);
  });
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kImport, 0);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(fs::exists(target / "2025-08-09" / "IMG_0001.JPG"));
  EXPECT_TRUE(browser_test::WaitUntil([&] { return Shown() == target / "2025-08-09"; }, true)) << Shown();
}

TEST_F(BrowserFolderDialogsTest, TheFavouritesDropDownListsTheFavouritesAndOpensTheChosenOne) {
  for (const char* name : {"a", "b"}) fs::create_directories(root_ / name);
  CFavoriteFolders favorites;
  for (const char* name : {"a", "b"}) {
    kp::ComPtr<IKluPath> path;
    ASSERT_EQ(KluCreateShellPathFromPath((root_ / name).wstring().c_str(), path.Put()), S_OK);
    favorites.Add({kp::Utf8ToWide(name), path});
  }
  favorites.Save();

  std::vector<UINT> offered;
  null_host::WhenIdle([&] { offered = OpenMenuCommands(kFirstFavoriteCommand + 1); });
  EXPECT_NE(DropFavorites(), 0) << "a favourite was chosen";
  EXPECT_EQ(offered, (std::vector<UINT>{kAddFavoriteCommand, kOrganizeFavoritesCommand, kFirstFavoriteCommand,
                                        kFirstFavoriteCommand + 1}))
      << "adding and organising, then the favourites in list order; no removal";
  EXPECT_TRUE(browser_test::WaitUntil([&] { return Shown() == root_ / "b"; }, true)) << Shown();

  // A favourite whose folder went is named as not opened, and the browser stays.
  fs::remove(root_ / "a");
  bool told = false;
  null_host::WhenIdle([&] {
    OpenMenuCommands(kFirstFavoriteCommand);
    null_host::WhenIdle([&] {
      told = ::GetActiveWindow() != browser_.GetSafeHwnd() && ::GetActiveWindow() != main_;
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
  });
  DropFavorites();
  EXPECT_TRUE(told) << "the user hears that the favourite did not open";
  EXPECT_EQ(Shown(), root_ / "b");
}

TEST_F(BrowserFolderDialogsTest, TheFavouritesButtonAndTheOrganiseCommandOpenTheOrganiser) {
  for (const UINT command : {CKluBrowser::kFavoritesCommand, kOrganizeFavoritesCommand}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(Enabled(command));
    bool opened = false;
    null_host::WhenIdle([&] {
      opened = ActiveHas(CFavOrgDlg::kListId);
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    });
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    EXPECT_TRUE(opened);
  }
}

TEST_F(BrowserFolderDialogsTest, TheSelectedFoldersTakeTheChosenIcon) {
  Select({"a.jpg"});
  EXPECT_FALSE(Enabled(kCustomizeFolder)) << "a file is not customised";
  Select({"harbour", "quay"});
  EXPECT_TRUE(Enabled(kCustomizeFolder));
  null_host::WhenIdle([] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); });
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kCustomizeFolder, 0);
  for (const char* folder : {"harbour", "quay"}) {
    const auto read = kelvo::test::RunProgram(
        "/usr/bin/python3", {"-c", "import configparser,sys; c=configparser.ConfigParser(); c.optionxform=str; "
                                   "c.read(sys.argv[1]); print(c['.ShellClassInfo']['IconFile'])",
                             (root_ / "photos" / folder / "desktop.ini").string()});
    EXPECT_EQ(read.exit_code, 0) << folder << " has no icon settings";
    EXPECT_EQ(read.out, kp::WideToUtf8(CDlgCustomizeFolder::kDefaultIconFile) + "\n") << folder;
  }
}
