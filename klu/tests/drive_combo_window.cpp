// SPDX-License-Identifier: GPL-3.0-or-later
// The location chooser on a real desktop, over folders the program makes: a dialog holds the
// editable chooser with its command and browse buttons, filled with a history of folders, the
// computer's drives and a favourite folder, and answers its base-folder request with the
// photo folder. Through the X server (XTEST) the list is dropped down, a heading is clicked
// (the list stays open and nothing is chosen), a folder entry is chosen, the field is
// clicked to edit, a folder path below the photo folder is typed (photographed in the edit) and
// Enter commits it, then the browse button opens the folder browser, where a folder is typed and
// chosen; the program checks each notification and the selected location, drops the list down
// again and photographs the screen. Exits 0 only when every check passes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/drive_combo/drive_combo_edit.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/favorite_folders.h"
#include "klu/tests/scripted_window.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/listbox.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr int kChooserId = 501, kOkId = 1;
// The script counts its limits in these ticks: at 250 ms each, 200 ticks come to about 50 seconds
// and 8 ticks to about 2 seconds.
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 200;
constexpr int kPatience = 8;
constexpr int kMinColours = 16;
constexpr unsigned kReturnKeysym = 0xFF0D;

// Positions are in dialog units, which follow the dialog's font. The empty Static only reserves
// the chooser's place: OnInitDialog reads its rectangle, destroys it and makes the chooser there
// under the same id.
kp::ui::DialogSpec ChooserTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 260;
  spec.cy = 170;
  spec.title = L"Choose a place";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"", kChooserId, 0, 8, 8, 244, 13),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 202, 150, 50, 14),
  };
  return spec;
}

// Photos / 2024 / Summer, Photos / 2025.
fs::path MakeFolders() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/kelvo-drive-combo-window-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
  const fs::path root = fs::path(pattern) / "Photos";
  fs::create_directories(root / "2024" / "Summer");
  fs::create_directories(root / "2025");
  return root;
}

// Throws when the folder can't be turned into a location, so callers use the result without a null
// check.
kp::ComPtr<IKluPath> Location(const fs::path& folder) {
  kp::ComPtr<IKluPath> path;
  if (FAILED(KluCreateShellPathFromPath(folder.wstring().c_str(), path.Put()))) throw std::runtime_error("no location");
  return path;
}

// A timer drives the script: each tick lets script_ act or look at the dialog's state, and the
// chooser's notifications, gathered in notices_, serve as evidence for its conditions. When the
// script has no more to do, Finish makes the closing checks and ends the dialog; Run reads the
// failures afterwards.
class ChooserDialog : public ScriptedWindow<CDialog> {
 public:
  ChooserDialog(const fs::path& photos, std::string screenshot)
      : photos_(photos), screenshot_(std::move(screenshot)), script_(kMaxTicks, kPatience) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CWnd* placeholder = GetDlgItem(kChooserId);
    RECT place{};
    ::GetWindowRect(placeholder->m_hWnd, &place);
    // GetWindowRect answers in screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(&place);
    // The placeholder goes before the chooser comes, so that id 501 belongs to one child at a
    // time.
    placeholder->DestroyWindow();
    chooser.SetThemed(TRUE);
    if (!chooser.Create(this, place, kChooserId,
                        kDriveComboEditable | kDriveComboCommandButton | kDriveComboBrowseButton)) {
      throw std::runtime_error("the location chooser could not be made");
    }
    chooser.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
    chooser.AddDrives();
    chooser.ShowFavorites();
    // 2024 is selected last, so choosing 2025 in the script is a real change. The heading step
    // demands an empty notices_, so a notification recorded during this filling would make that
    // step fail.
    for (const fs::path& folder : {photos_, photos_ / "2025", photos_ / "2024"}) chooser.SelectPath(Location(folder).Get());
    // The steps must be in place before the timer starts, since a tick goes straight to script_.
    SetSteps();
    StartTicks(kTickMs);
    return TRUE;
  }

  std::vector<std::string> Failures() const { return failures_; }

  CDriveComboBox chooser;

 protected:
  // Notifications with the chooser's id end here, and the result of OnChooserNotice is the answer
  // the chooser gets. All other messages go on to the base class.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY && wParam == kChooserId) return OnChooserNotice(reinterpret_cast<NMDRIVECOMBO*>(lParam));
    return ScriptedWindow::WindowProc(message, wParam, lParam);
  }

  void OnScriptTick() override {
    if (!script_.Tick()) Finish();
  }

 private:
  // Holds the path as text, so a record stays readable after the notification and its path object
  // are gone. A notification without a path is kept with an empty string.
  struct Notice {
    UINT code;
    std::wstring path;
  };

  // Records each notification first and then answers. Only the base-folder request gets a location
  // and a result of 1. With Photos as the base, the typed "2024/Summer" has to come back as
  // Photos/2024/Summer, which the Enter step looks for.
  LRESULT OnChooserNotice(NMDRIVECOMBO* notice) {
    wchar_t text[1024] = {};
    if (notice->path) KluGetPathStringFromShellPathObjHack(notice->path, text, 1024);
    notices_.push_back({notice->hdr.code, text});
    if (notice->hdr.code != kDriveComboBaseFolder) return 0;
    // Detach gives up this side's reference without releasing it; otherwise the temporary would
    // drop it at the end of the statement.
    notice->path = Location(photos_).Detach();  // the chooser releases it
    return 1;
  }

  HWND List() const { return chooser.combo.GetListBox()->m_hWnd; }
  // The search starts before the first entry (-1) and compares whole texts without regard to case.
  // It gives CB_ERR, a negative number, when no entry matches, so "< 0" means missing and 0 means
  // the top of the list.
  int Index(const std::wstring& text) const {
    return static_cast<int>(chooser.combo.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(text.c_str())));
  }
  // Entries of kind 1 count as headings. Without one the result is -1, which the heading step's
  // condition rejects.
  int FirstHeading() const {
    for (int i = 0; i < chooser.combo.GetCount(); ++i) {
      if (chooser.combo.Entry(i)->kind == 1) return i;
    }
    return -1;
  }
  // The item's rectangle is in the list window's own coordinates, so the centre is converted from
  // that window and not from the combo box. The item must be scrolled into view, or the point lies
  // outside the list.
  POINT ItemCentre(int index) const {
    RECT rect{};
    ::SendMessageW(List(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return ScreenPoint(List(), (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  // Aims half a scroll bar's width in from the right edge: in a field 400 wide with a 16 wide
  // scroll bar, x is 392.
  POINT DropButton() const {
    RECT field{};
    chooser.combo.GetClientRect(&field);
    return ScreenPoint(chooser.combo.m_hWnd, field.right - ::GetSystemMetrics(SM_CXVSCROLL) / 2, field.bottom / 2);
  }
  // The pointer is moved first, with no button, so that it already stands on the target when the
  // press and release arrive.
  static void Click(POINT at) {
    qt::FakeMouse(at, 0, false);
    qt::FakeMouse(at, 1, true);
    qt::FakeMouse(at, 1, false);
  }
  // The folder browser the browse button opens, and its folder field; null while it is closed.
  static HWND Browser() { return ::FindWindowW(nullptr, L"Browse for Folder"); }
  // Looks the window up anew on each call, because the browser opens and closes while the script
  // runs and a kept handle would go stale.
  static HWND BrowserField() { return Browser() ? ::GetDlgItem(Browser(), kFileNameId) : nullptr; }
  bool Dropped() const { return chooser.combo.GetDroppedState() != FALSE; }
  // Searches the whole record, so it tells that a notification came, not when or how often. An
  // empty folder matches a notification that carried no path.
  bool Told(UINT code, const fs::path& folder) const {
    for (const Notice& notice : notices_) {
      if (notice.code == code && notice.path == folder.wstring()) return true;
    }
    return false;
  }
  // The comparison is with S_OK itself, since S_FALSE would also pass as success. No selected
  // location counts as not selected.
  bool Selects(const fs::path& folder) const {
    kp::ComPtr<IKluPath> selected;
    chooser.GetSelectedPathPart(0, selected.Put());
    return selected && selected->IsEqual(Location(folder).Get()) == S_OK;
  }

  // Each step has a name for the report, an action and a condition. The lambdas run on later
  // ticks, when this function has returned, so year and summer are captured by value.
  void SetSteps() {
    const std::wstring year = (photos_ / "2025").wstring();
    const fs::path summer = photos_ / "2024" / "Summer";
    script_.SetSteps({
        // A click on the drop-down button closes an open list: it goes again only while the list is closed.
        {"the drop-down button opens the list",
         [this] {
           if (!Dropped()) Click(DropButton());
         },
         [this] { return Dropped(); }},
        {"a click on a heading leaves the list open and chooses nothing",
         [this] {
           heading_ = FirstHeading();
           Click(ItemCentre(heading_));
         },
         [this] {
           // heading_ >= 0 has to be asked too: without a heading it is -1, which equals the
           // LB_ERR that LB_GETCURSEL gives when nothing is selected. The heading may become the
           // list's current row, but no notification may follow.
           return heading_ >= 0 && Dropped() && ::SendMessageW(List(), LB_GETCURSEL, 0, 0) == heading_ &&
                  notices_.empty();
         }},
        {"a click on a folder entry chooses it", [this, year] { Click(ItemCentre(Index(year))); },
         [this] { return !Dropped() && Told(kDriveComboSelChange, photos_ / "2025") && ::GetCapture() == nullptr; }},
        {"a click on the field opens the edit", [this] { Click(ScreenPoint(chooser.combo.m_hWnd, 60, 8)); },
         [this] { return chooser.IsEditing() && ::GetFocus() == chooser.combo.GetEdit()->m_hWnd; }},
        {"a folder path is typed",
         [this] {
           // Selects the whole text, so that the typing replaces the present path instead of being
           // inserted into it.
           chooser.combo.GetEdit()->SetSel(0, -1);
           qt::FakeTyping(L"2024/Summer");
         },
         [this] { return chooser.IsEditing() && WindowTextOf(chooser.combo.GetEdit()->m_hWnd) == L"2024/Summer"; }},
        {"the typed folder is photographed in the edit",
         [this] {
           const fs::path shot(screenshot_);
           // The second picture lies beside the first: "chooser.png" gives "chooser_edit.png".
           PhotographScreen((shot.parent_path() / (shot.stem().string() + "_edit.png")).string(), kMinColours, failures_);
           editPhotographed_ = true;
         },
         [this] { return editPhotographed_; }},
        {"Enter commits the typed folder", [] { qt::FakeKey(kReturnKeysym); },
         [this, summer] { return !chooser.IsEditing() && Told(kDriveComboSelChange, summer); }},
        {"the browse button opens the folder browser",
         [this] {
           // As with the list, the click is held back once the browser is open.
           if (!Browser()) Click(CentreOf(chooser.browseButton.m_hWnd));
         },
         [this] { return Browser() && ::IsWindowVisible(Browser()) && ::GetCapture() == nullptr; }},
        {"a click puts the focus into the browser's folder field", [this] { Click(CentreOf(BrowserField())); },
         [this] { return BrowserField() && ::GetFocus() == BrowserField(); }},
        {"a folder is typed into the browser",
         [this, year] {
           ::SendMessageW(BrowserField(), EM_SETSEL, 0, -1);
           // The browser gets the full path, while the chooser's edit got one relative to the base
           // folder.
           qt::FakeTyping(year);
         },
         [this, year] { return BrowserField() && WindowTextOf(BrowserField()) == year; }},
        {"Enter chooses the typed folder in the browser", [] { qt::FakeKey(kReturnKeysym); },
         [this] { return !Browser() && Selects(photos_ / "2025"); }},
        // The history entry of 2024 goes: the favourite holds the same folder.
        {"the list drops down again with the browsed folder on top",
         [this] {
           if (!Dropped()) Click(DropButton());
         },
         [this, year, summer] {
           // The indices show the order: 2025 at 0 and Summer somewhere below it. "> 0" rules out
           // both the top place and a missing entry. The favourite is listed under its own name,
           // so a search for the path of 2024 finds nothing.
           return Dropped() && Index(year) == 0 && Index(summer.wstring()) > 0 &&
                  Index((photos_ / "2024").wstring()) < 0;
         }},
    });
  }

  // Stops the timer first, so no further tick reaches the script. The photograph is taken while
  // the list is still down; only then is the list closed and the dialog ended.
  void Finish() {
    StopTicks();
    std::vector<std::string> unfinished = script_.Unfinished();
    failures_.insert(failures_.end(), unfinished.begin(), unfinished.end());
    const fs::path summer = photos_ / "2024" / "Summer";
    // The base-folder request comes without a path, so it stands in the record under the empty
    // text.
    if (!Told(kDriveComboBaseFolder, L"")) failures_.push_back("the chooser never asked for the base folder");
    if (!Told(kDriveComboSelChange, summer)) failures_.push_back("the typed folder was not told");
    if (!Selects(photos_ / "2025")) failures_.push_back("the browsed folder is not selected");
    if (chooser.GetCommandMode() != 1) failures_.push_back("the command button stayed in edit mode");
    if (Index(L"Favourite folders") < 0) failures_.push_back("the favourites section is missing");
    if (failures_.empty()) PhotographScreen(screenshot_, kMinColours, failures_);
    chooser.combo.ShowDropDown(FALSE);
    EndDialog(IDOK);
  }

  const fs::path photos_;
  const std::string screenshot_;
  StepScript script_;
  std::vector<Notice> notices_;
  int heading_ = -1;
  bool editPhotographed_ = false;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const fs::path photos = MakeFolders();
  KbaInit();
  KdaInit();
  KbaSetRegRoot("Software\\KelvoDriveComboWindow");
  // Favourites left by an earlier run would add entries to the list, so the key is emptied before
  // the one favourite is saved.
  KbaDeleteRegKeyRecursiveW(L"Favorites", 0);
  kp::ui::qt_host::Scope host;
  // The texts lie beside the executable. Following /proc/self/exe finds them whatever the working
  // directory is.
  const HMODULE texts =
      LoadLibraryW((fs::read_symlink("/proc/self/exe").parent_path() / "KLURes.res").wstring().c_str());
  AfxSetResourceHandle(texts);
  CCommandTable::Initialize();
  theThemeManager.Initialize(0, 0, 100, 0);
  int result = 0;
  {
    CFavoriteFolders favorites;
    // Its name differs from its folder's path, which lets the last step tell the favourite from a
    // history entry.
    favorites.Add({L"Best of 2024", Location(photos / "2024")});
    favorites.Save();
    ChooserDialog dialog(photos, screenshot);
    result = RunScriptedDialog("drive_combo_window", dialog, ChooserTemplate(), [&] { return dialog.Failures(); });
  }
  // The block above has ended, so the dialog and the favourites are gone before the theme, the
  // command table and the texts they may use are taken down, in the reverse order of their making.
  theThemeManager.Release();
  CCommandTable::Shutdown(false);
  AfxSetResourceHandle(nullptr);
  if (texts) FreeLibrary(texts);
  KdaDone();
  KbaDone();
  // The parent is the temporary folder itself; removing only Photos would leave it behind.
  fs::remove_all(photos.parent_path());
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "drive_combo_window", Run); }
