// SPDX-License-Identifier: GPL-3.0-or-later
// The add-medium wizard on a real desktop over a real offline archive. The browser shows an
// ordinary folder; its add-medium command opens the options' archive and the wizard over it. A
// folder of photos stands for the card (the home folder, which the drive list offers as a
// volume): it is chosen in the drive list, each page is photographed and left with a click on
// Next, and Finish reads the card into the archive, which the program reads back with sqlite3;
// the browser, left in the archive, is photographed last with the new medium.
// The folder model makes an archive folder only with the archive icon beside the program, so
// the program first runs itself again from a scratch program folder that holds one. Exits 0 only
// when every check passes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/archive/add_medium_sheet.h"
#include "klu/tests/browser_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr char kInProgramFolder[] = "KELVO_ARCHIVE_ICON_BESIDE";
constexpr UINT kAddMediumCommand = 10066;
constexpr int kNextId = 0x3024;
constexpr int kFinishId = 0x3025;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 520};

// What sqlite3 prints for the query on the database.
std::string Sqlite(const fs::path& database, const std::string& sql) {
  const std::string command = "sqlite3 '" + database.string() + "' \"" + sql + "\" 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The window of the sheet page holding the control, or null.
HWND PageWith(HWND sheet, int id) {
  if (sheet == nullptr) return nullptr;
  for (HWND child = ::GetWindow(sheet, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgItem(child, id) != nullptr) return child;
  }
  return nullptr;
}

// The wizard while it is the active window, known by its caption.
HWND Wizard() {
  const HWND active = ::GetActiveWindow();
  wchar_t caption[256] = {};
  if (active != nullptr) ::GetWindowTextW(active, caption, 256);
  return caption == LoadText(30013) ? active : nullptr;
}
bool Shows(int id) {
  const HWND page = PageWith(Wizard(), id);
  return page != nullptr && ::IsWindowVisible(page);
}
std::wstring PageText(int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(PageWith(Wizard(), id), id, text, 256);
  return text;
}
void ClickButton(HWND window, int id) { qt::FakeClick(CentreOf(::GetDlgItem(window, id))); }
// Next, unless the page that holds the control has been left: a second Next would skip a page.
std::function<void()> NextFrom(int id) {
  return [id] {
    if (Shows(id)) ClickButton(Wizard(), kNextId);
  };
}

// Selects the drive list's entry of the folder; false when the list has none.
bool ChooseDrive(const fs::path& folder) {
  auto* drives = dynamic_cast<CDriveComboBox*>(
      CWnd::FromHandlePermanent(::GetDlgItem(PageWith(Wizard(), CAddMediumPathPage::kDrivesId),
                                             CAddMediumPathPage::kDrivesId)));
  if (drives == nullptr) return false;
  for (int entry = 0; entry < drives->combo.GetCount(); ++entry) {
    drives->SetCurSel(entry);
    kp::ComPtr<IKluPath> location;
    drives->GetSelectedPathPart(0, location.Put());
    wchar_t text[1024] = {};
    if (drives->GetSelectedPathDepth() == 1 && location &&
        SUCCEEDED(KluGetPathStringFromShellPathObjHack(location.Get(), text, 1024)) &&
        (fs::path(text) / "").lexically_normal() == (folder / "").lexically_normal()) {
      return true;
    }
  }
  return false;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_add_medium_window");
  const fs::path card = scratch.path() / "card";
  fs::create_directories(card / "DCIM");
  fs::create_directories(scratch.path() / "photos");
  window_program::MakePhotoSeries(card / "DCIM", 3, 41, 2);
  window_program::MakePhotoSeries(scratch.path() / "photos", 1, 51, 2);
  setenv("HOME", card.c_str(), 1);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoAddMediumWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  window_program::BrowserShell shell(session.media());
  shell.coordinator().SetDataFolder(kp::Utf8ToWide((scratch.path() / "data").string()).c_str());
  const fs::path database = scratch.path() / "data" / "Archive";
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    window_program::ScriptedBrowserFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((scratch.path() / "photos").string()).c_str());
    frame.SetSteps({
        {"the browser shows the ordinary folder", [] {}, [&] { return frame.browser.Folder().GetCounts().items == 1; }},
        {"the add-medium command opens the wizard on its drive page",
         // Posted once: a second one would open a second wizard inside the first one's loop.
         [&, posted = false]() mutable {
           if (!std::exchange(posted, true)) frame.browser.PostMessage(WM_COMMAND, kAddMediumCommand, 0);
         },
         [&] { return Shows(CAddMediumPathPage::kFoldersId); }},
        {"the card is chosen in the drive list", [] {}, [&] { return ChooseDrive(card); }},
        {"the drive page photographed", [&] { frame.Photograph(stem + "_drive.png"); }, [] { return true; }},
        {"Next reads the card and shows the formats", NextFrom(CAddMediumPathPage::kFoldersId),
         [&] { return Shows(CAddMediumFilterPage::kEveryFileId); }},
        {"the formats page photographed", [&] { frame.Photograph(stem + "_formats.png"); }, [] { return true; }},
        {"Next shows the card's folders with its three photos", NextFrom(CAddMediumFilterPage::kEveryFileId),
         [&] {
           return Shows(CAddMediumFoldersPage::kTreeId) && PageText(CAddMediumFoldersPage::kFileCountId) == L"3 / 3";
         }},
        {"the folders page photographed", [&] { frame.Photograph(stem + "_folders.png"); }, [] { return true; }},
        {"Next shows the thumbnails' settings", NextFrom(CAddMediumFoldersPage::kTreeId),
         [&] { return Shows(20051); }},
        {"the thumbnails page photographed", [&] { frame.Photograph(stem + "_thumbnails.png"); },
         [] { return true; }},
        {"Next shows the large previews' settings", NextFrom(20051),
         [&] { return Shows(20037); }},
        {"Next shows the name, taken from the card", NextFrom(20037),
         [&] {
           const HWND wizard = Wizard();
           return Shows(CAddMediumNamePage::kNameId) && !PageText(CAddMediumNamePage::kNameId).empty() &&
                  ::IsWindowVisible(::GetDlgItem(wizard, kFinishId)) && !::IsWindowVisible(::GetDlgItem(wizard, kNextId));
         }},
        {"the medium named, the card left in",
         [&] {
           const HWND page = PageWith(Wizard(), CAddMediumNamePage::kNameId);
           ::SetDlgItemTextW(page, CAddMediumNamePage::kNameId, L"Holiday card");
           ::CheckDlgButton(page, CAddMediumNamePage::kEjectId, BST_UNCHECKED);
         },
         [&] { return PageText(CAddMediumNamePage::kNameId) == L"Holiday card"; }},
        {"the name page photographed", [&] { frame.Photograph(stem + "_name.png"); }, [] { return true; }},
        // Clicked again only while the name page is in front: the message over it means Finish has run.
        {"Finish reads the card into the archive and says so",
         [&] {
           if (Shows(CAddMediumNamePage::kNameId)) ClickButton(Wizard(), kFinishId);
         },
         [&] { return window_program::OpenMessageBoxText(frame.m_hWnd) == LoadText(30021); }},
        {"OK closes the wizard; the archive holds the card's three photos",
         [&] {
           if (const HWND box = window_program::OpenMessageBox(frame.m_hWnd)) ClickButton(box, IDOK);
         },
         [&] {
           if (Wizard() != nullptr || window_program::OpenMessageBox(frame.m_hWnd) != nullptr) return false;
           return Sqlite(database / "kdadb.mdb",
                         "SELECT MED_DisplayName || ':' || (SELECT count(*) FROM Images) FROM Mediums") ==
                  "Holiday card:3\n";
         }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  return window_program::ReportFailures("klu_add_medium_window", failures);
}

// Runs this program again from a scratch program folder that holds everything beside it, a copy
// of it and the archive icon ImageMagick makes; its exit code, or 1 when it cannot be made.
int RunFromProgramCopy(char** argv) {
  const fs::path program = fs::read_symlink("/proc/self/exe");
  const fs::path folder = fs::temp_directory_path() / ("klu_add_medium_program-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path())) {
    if (entry.path() != program) fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  fs::copy_file(program, folder / program.filename());
  const std::string icon = "convert -size 16x16 xc:steelblue '" + (folder / "_@KdaArchive.ico").string() + "'";
  int code = 1;
  if (std::system(icon.c_str()) == 0) {
    setenv(kInProgramFolder, "1", 1);
    std::string command = "'" + (folder / program.filename()).string() + "'";
    for (char** argument = argv + 1; *argument != nullptr; ++argument) command += std::string(" '") + *argument + "'";
    const int status = std::system(command.c_str());
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  }
  fs::remove_all(folder);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kInProgramFolder) == nullptr) return RunFromProgramCopy(argv);
  return RunScreenshotProgram(argc, argv, "klu_add_medium_window", Run);
}
