// SPDX-License-Identifier: GPL-3.0-or-later
// The favourites organiser and the folder icon dialog on a real desktop. The organiser lists three
// stored favourites of real folders, is photographed, and its Delete button is clicked through the
// X server: the stored list loses the first favourite. The folder icon dialog opens on an .ico file
// that ImageMagick makes, shows its icon, is photographed, and OK is clicked: the folder's
// desktop.ini names the file. Exits 0 only when every check passes.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/dialogs/customize_folder/customize_folder_dialog.h"
#include "klu/dialogs/favorites/favorite_organizer_dialog.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// Holds at most 1023 characters and a terminator; longer text arrives cut. The zeroed buffer makes
// the result empty when the item has no text or does not exist.
std::wstring Text(HWND dialog, int id) {
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

// Watches the dialog's own state while it runs: the path text and the count in GetFavorites().
// What reached the settings is checked by Run afterwards.
class OrganizerWindow : public ScriptedModal<CFavOrgDlg> {
 public:
  OrganizerWindow(const std::string& screenshot, std::wstring firstFolder)
      : ScriptedModal(screenshot, IDOK, nullptr), firstFolder_(std::move(firstFolder)) {}

 private:
  std::vector<ScriptStep> Steps() override {
    // A step is a description, an action and a condition. The empty action of the first step
    // leaves the dialog to reach the condition by itself.
    return {
        {"the organiser shows the first favourite's folder", [] {},
         [this] { return ::IsWindowVisible(m_hWnd) && Text(m_hWnd, kPathTextId) == firstFolder_; }},
        PhotographStep(),
        // Each click removes one more: sent again only while all three are there.
        {"a click on Delete removes the first favourite",
         [this] {
           if (GetFavorites().GetCount() == 3) qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kDeleteId)));
         },
         [this] { return GetFavorites().GetCount() == 2; }},
    };
  }
  // Compared character for character with the path text, so it must be spelled as the stored
  // location is. Kept as a copy because the step lambdas read it after the constructor's argument
  // is gone.
  const std::wstring firstFolder_;
};

class CustomizeWindow : public ScriptedModal<CDlgCustomizeFolder> {
 public:
  CustomizeWindow(const std::string& screenshot, const std::wstring& folder)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, nullptr, folder.c_str()) {}

 private:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the icon of the file is listed and selected", [] {},
         [this] {
           const HWND list = ::GetDlgItem(m_hWnd, kIconListId);
           // One entry is expected although the file holds a 16 and a 32 pixel picture: they are
           // sizes of a single icon. The search from -1 answers the first selected index, or -1
           // with no selection, so 0 means that this icon is selected.
           return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 1 &&
                  ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 0;
         }},
        PhotographStep(),
        {"a click on OK applies the icon", [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK))); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
};

// A file that is missing or cannot be opened gives an empty string, which Run then reports as a
// desktop.ini without the icon. Bytes are read unconverted, so the CR LF that Run searches for
// stays intact.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The second photograph beside the first, named after its dialog.
std::string SecondScreenshot(const std::string& first) {
  const fs::path path(first);
  // For example "out/organizer.png" gives "out/customize_folder.png"; a bare file name gives a
  // bare file name.
  return (path.parent_path() / "customize_folder.png").string();
}

// Failures are collected instead of ending the run, so the second dialog is tested even when the
// first one fails. Both halves share the scratch folder.
int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSmallFileDialogsWindow", .media = true, .scheme = 0, .language = true});
  SetAppMediaContext(session.media());
  const window_program::ScratchFolder scratch("klu_small_file_dialogs_window");
  std::vector<std::string> failures;

  // Favourites left in the settings would upset the counts: the script clicks Delete only at
  // exactly three.
  KbaDeleteRegKeyRecursiveW(L"Favorites", 0);
  CFavoriteFolders stored;
  // The order matters: the first name is the one deleted, and the second must then stand at index
  // 0.
  for (const char* name : {"Harbour at dawn", "Mountains", "Old town"}) {
    fs::create_directories(scratch.path() / name);
    kp::ComPtr<IKluPath> location;
    KluCreateShellPathFromPath((scratch.path() / name).wstring().c_str(), location.Put());
    stored.Add({fs::path(name).wstring(), location});
  }
  // The organiser is not handed this list, so it has to be in the settings before the dialog runs.
  stored.Save();
  OrganizerWindow organizer(screenshot, (scratch.path() / "Harbour at dawn").wstring());
  organizer.DoModal();
  failures.insert(failures.end(), organizer.failures.begin(), organizer.failures.end());
  // A fresh object loaded from the settings shows what was really stored, not what the dialog held
  // in memory.
  CFavoriteFolders after;
  after.Load();
  SFavoriteFolder first;
  if (after.GetCount() != 2 || !after.GetAt(0, &first) || first.name != L"Mountains") {
    failures.push_back("the stored favourites do not start with Mountains after the delete");
  }

  const fs::path icon = scratch.path() / "harbour.ico";
  const std::string tango = "/usr/share/icons/Tango/";
  if (!RunQuietly({"convert", tango + "16x16/places/folder.png", tango + "32x32/places/folder.png", icon.string()})) {
    failures.push_back("ImageMagick did not make the icon file");
  }
  // The dialog's constructor is given only the folder. The icon file and the index 0 reach it
  // through these settings, so they are written before it is made.
  KbaSaveRegStringW(L"History\\CustomizeFolderSourceFiles", L"0", icon.wstring().c_str(), 0);
  KbaSaveRegIntW(CDlgCustomizeFolder::kSettingsKey, L"IconIndex", 0, 0);
  const fs::path folder = scratch.path() / "Old town";
  CustomizeWindow customize(SecondScreenshot(screenshot), folder.wstring());
  if (customize.DoModal() != IDOK) failures.push_back("the folder icon dialog did not end with OK");
  failures.insert(failures.end(), customize.failures.begin(), customize.failures.end());
  const std::string ini = ReadAll(folder / "desktop.ini");
  // Both lines must be adjacent and in this order, but other content may stand around them.
  if (ini.find("IconFile=" + icon.string() + "\r\nIconIndex=0") == std::string::npos) {
    failures.push_back("desktop.ini does not name the icon: " + ini);
  }
  // The global pointer is cleared while the session that supplied the context still exists; the
  // session ends when Run returns.
  SetAppMediaContext(nullptr);
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_small_file_dialogs_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_small_file_dialogs_window", Run); }
