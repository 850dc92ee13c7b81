// SPDX-License-Identifier: GPL-3.0-or-later
// The folder icon dialog on the headless host over real folders and icon files that ImageMagick
// makes: a path typed and confirmed with Enter loads its icons, OK writes each folder's
// "desktop.ini" (read back with Python's configparser) with its marks, a missing file is named in
// a message and written with index -1, and removing the icon keeps the file's other keys.
#include "klu/dialogs/customize_folder/customize_folder_dialog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/combobox.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/file_ops.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// Drives the real dialog through its modal loop and then checks what it left on disk and in the
// registry. Callbacks queued with WhenIdle before DoModal run inside that loop in the order they
// were queued: one types a path, the next looks at the result and presses a button. They only
// record what they see, and most checks follow once DoModal has returned. The folder's settings
// are read back by a Python process started through Run, so the dialog's own code does not vouch
// for itself. Python, ImageMagick's convert and the Tango icons must be installed.
std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[512];
  while (fgets(line, sizeof line, pipe)) out += line;
  pclose(pipe);
  return out;
}

// The icon part of the folder's desktop.ini as configparser reads it: "file|index", or "-" when
// the section or file has no icon.
std::string IniIcon(const fs::path& folder) {
  // Interpolation is off so that a "%" in a path is plain text, and optionxform keeps the case of
  // the keys. An InfoTip is added at the end, as in "-|tip=Harbour album".
  return Run("python3 -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
             "c.optionxform=str; c.read(sys.argv[1], encoding='utf-8'); s=c['.ShellClassInfo'] if "
             "c.has_section('.ShellClassInfo') else {}; print(s.get('IconFile','-') + ('|' + s['IconIndex'] if "
             "'IconIndex' in s else '') + ('|tip=' + s['InfoTip'] if 'InfoTip' in s else ''), end='')\" '" +
             (folder / "desktop.ini").string() + "'");
}

class CustomizeFolderDialogTest : public OwnedDialogTest {
 protected:
  CustomizeFolderDialogTest() : OwnedDialogTest("Software\\KelvoCustomizeFolderTest", L"CustomizeOwner") {}

  void SetUp() override {
    // The two runtimes start before the base fixture and stop after it, in reverse order, so they
    // are up for as long as the fixture is.
    KbaInit();
    KdaInit();
    OwnedDialogTest::SetUp();
    // The process id keeps test runs going on side by side out of each other's folders.
    root_ = fs::temp_directory_path() / ("kelvo_customize_folder_" + std::to_string(getpid()));
    fs::create_directories(root_ / "icons");
    // The dot in the first name is there for the title check, which expects the part before it.
    for (const char* name : {"trip.2024", "harbour"}) fs::create_directories(root_ / "photos" / name);
    const std::string tango = "/usr/share/icons/Tango/";
    // Two sizes of one picture go into a single .ico file, which counts as one icon with two
    // images.
    ASSERT_EQ(std::system(("convert " + tango + "16x16/places/folder.png " + tango + "32x32/places/folder.png '" +
                           Icon("folder.ico") + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("convert -size 48x48 xc:orange '" + Icon("orange.png") + "'").c_str()), 0);
    std::ofstream(Icon("notes.txt")) << "no icons here\n";
  }
  void TearDown() override {
    OwnedDialogTest::TearDown();
    fs::remove_all(root_);
    KdaDone();
    KbaDone();
  }

  std::string Icon(const char* name) const { return (root_ / "icons" / name).string(); }
  std::wstring WideIcon(const char* name) const { return (root_ / "icons" / name).wstring(); }
  fs::path Photos(const char* name) const { return root_ / "photos" / name; }

  // Types the path into the icon file box and presses Enter in its edit.
  static void TypeSource(HWND dialog, const std::wstring& path) {
    const HWND combo = GetDlgItem(dialog, CDlgCustomizeFolder::kSourceId);
    // With no entry selected, the dialog reads the typed text instead of a list entry.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(combo, path.c_str());
    const HWND edit = GetDlgItem(combo, 1001);
    // The key is posted, not sent, because only messages fetched by the loop pass through
    // PreTranslateMessage, where the dialog catches Enter.
    PostMessageW(edit ? edit : combo, WM_KEYDOWN, VK_RETURN, 0);
  }
  static int IconCount(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, CDlgCustomizeFolder::kIconListId, LVM_GETITEMCOUNT, 0, 0));
  }

  fs::path root_;
};

TEST_F(CustomizeFolderDialogTest, ATypedIconFileIsLoadedAndOkGivesEveryFolderItsIcon) {
  const std::vector<std::wstring> folders{Photos("trip.2024").wstring(), Photos("harbour").wstring()};
  struct Seen {
    std::wstring title, source;
    // The counts start at -1, which no list can report, so a callback that never ran fails the
    // checks.
    int defaultIcons = -1, icons = -1;
    bool open = false;
  } seen;
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    wchar_t title[256] = {};
    GetWindowTextW(dialog, title, 256);
    seen.title = title;
    seen.source = ItemText(dialog, CDlgCustomizeFolder::kSourceId);
    seen.defaultIcons = IconCount(dialog);
    TypeSource(dialog, WideIcon("folder.ico"));
  });
  // Queued second, so it runs after the posted Enter has been handled and sees the new icon list.
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    seen.open = IsWindow(dialog) && GetActiveWindow() == dialog;
    seen.icons = IconCount(dialog);
    Press(dialog, IDOK);
  });
  // The first folder supplies the title, while the vector supplies the folders that are changed.
  CDlgCustomizeFolder dialog(&ownerWnd_, nullptr, folders[0].c_str(), &folders);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(seen.title, L"Folder Icon trip") << "the template title, a blank, the name before its dot";
  EXPECT_EQ(seen.source, CDlgCustomizeFolder::kDefaultIconFile);
  EXPECT_EQ(seen.defaultIcons, 1);
  EXPECT_TRUE(seen.open) << "Enter in the box loads the icons without closing";
  // One item, although the file holds two images: the list counts icons, not sizes.
  EXPECT_EQ(seen.icons, 1);
  for (const char* name : {"trip.2024", "harbour"}) {
    SCOPED_TRACE(name);
    // Nobody clicks an item here. Index 0 comes from the remembered index, which falls back to 0
    // and selects the first icon when the list is filled.
    EXPECT_EQ(IniIcon(Photos(name)), Icon("folder.ico") + "|0");
    const DWORD marks = GetFileAttributesW((Photos(name) / "desktop.ini").wstring().c_str());
    EXPECT_EQ(marks & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_TRUE(GetFileAttributesW(Photos(name).wstring().c_str()) & FILE_ATTRIBUTE_READONLY)
        << "the folder is marked customised";
  }
  // The fallback of -5 is a value the dialog does not store, so reading 0 shows that the index was
  // saved.
  EXPECT_EQ(KbaLoadRegIntW(CDlgCustomizeFolder::kSettingsKey, L"IconIndex", -5, INT_MIN, INT_MAX, 0), 0);
  wchar_t* top = KbaLoadRegStringW(L"History\\CustomizeFolderSourceFiles", L"0", L"", 0);
  EXPECT_EQ(std::wstring(top), WideIcon("folder.ico"));
  // The string loaded from the registry belongs to the caller, who frees it with delete[].
  delete[] top;
}

TEST_F(CustomizeFolderDialogTest, TheKindOfIconFileDecidesTheListAndAMissingOneIsNamedAndWrittenWithoutAnIcon) {
  struct Case {
    const char* what;
    std::wstring file;
    int icons;
    bool message;
    std::string written;
  };
  // An index of -1 is written wherever the list ended up empty, whether the file holds no icons or
  // does not exist. Only the missing file brings up a message.
  const Case cases[] = {
      {"a PNG picture", WideIcon("orange.png"), 1, false, Icon("orange.png") + "|0"},
      {"a file without icons", WideIcon("notes.txt"), 0, false, Icon("notes.txt") + "|-1"},
      {"a missing file", WideIcon("gone.ico"), 0, true, Icon("gone.ico") + "|-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int icons = -1;
    std::wstring message;
    null_host::WhenIdle([&] { TypeSource(GetActiveWindow(), c.file); });
    // The message box runs its own loop inside the handling of Enter, so its callback is queued
    // between the typing and the final OK. Without it, the last callback would find the box as the
    // active window.
    if (c.message) {
      null_host::WhenIdle([&] {
        const HWND box = ActiveMessageBox();
        message = box ? ItemText(box, 0xFFFF) : L"";
        if (box) Press(box, IDOK);
      });
    }
    null_host::WhenIdle([&] {
      const HWND dialog = GetActiveWindow();
      icons = IconCount(dialog);
      Press(dialog, IDOK);
    });
    // The path is a temporary that lasts until the end of this statement, which is enough because
    // the dialog copies the folder's name.
    CDlgCustomizeFolder dialog(&ownerWnd_, nullptr, Photos("harbour").wstring().c_str());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(icons, c.icons);
    // Also checks the other direction: a file that exists but has no icons must stay without a
    // message.
    EXPECT_EQ(message.empty(), !c.message);
    if (c.message) EXPECT_NE(message.find(c.file), std::wstring::npos);
    EXPECT_EQ(IniIcon(Photos("harbour")), c.written);
  }
}

TEST_F(CustomizeFolderDialogTest, RemovingTheIconKeepsTheFileOtherKeysAndClosesAsCancelled) {
  // Binary mode keeps the line ends exactly as given. The stream is a temporary, so the file is
  // written and closed before the dialog opens.
  std::ofstream(Photos("harbour") / "desktop.ini", std::ios::binary)
      << "[.ShellClassInfo]\r\nIconFile=" << Icon("folder.ico") << "\r\nIconIndex=0\r\nInfoTip=Harbour album\r\n";
  null_host::WhenIdle([] { Press(GetActiveWindow(), CDlgCustomizeFolder::kResetId); });
  CDlgCustomizeFolder dialog(&ownerWnd_, nullptr, Photos("harbour").wstring().c_str());
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The "-" shows that IconFile is gone, the absent index part shows the same for IconIndex, and
  // the tip has survived.
  EXPECT_EQ(IniIcon(Photos("harbour")), "-|tip=Harbour album");
}

}  // namespace
