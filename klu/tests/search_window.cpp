// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter on a real desktop: the browser window shows a folder of real photos made
// by ImageMagick as thumbnails; the filter command opens the filter sheet, a file-name pattern is
// typed into it through the X server and Return closes it, and the thumbnails narrow to the
// photos the pattern names, which the status bar counts; the clearing command brings every photo
// back, and a search typed into the search sheet shows the photos it finds. Then the filter sheet's
// date page is switched on by a click on its tab's box and filled by clicks for a range of dates,
// and OK leaves exactly the photos that `find` lists as changed in that range. Then the
// information page is switched on by its tab's box, asked for at least four stars by a click on
// the fourth, and OK leaves exactly the photos exiftool lists as rated so. Last, the search
// sheet's location chooser is dropped by a click, the user's pictures folder chosen by a click in
// its list, and OK shows exactly the photos of that folder that `find` lists for the pattern.
// Photographed with the filter sheet open, with the narrowed thumbnails, with the date page, with
// the information page, with the chooser's places dropped, and at the end.
// Exits 0 only when every check passes.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/thumbs/thumb_layout.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/browser_sheet_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kKeyReturn = 0xFF0D, kKeyHome = 0xFF50, kKeyEnd = 0xFF57, kKeyShift = 0xFFE1;
constexpr SIZE kFrameSize{900, 620};
// The middle of the first thumbnail cell and the distance between the cells' middles.
constexpr int kFirstCellX = 80;
constexpr int kFirstCellY = 60;
constexpr int kCellStep = 170;
// The date and size page's tab, after the fixed first page, and the information page's.
constexpr int kDateTab = 1;
constexpr int kInfoTab = 2;

// A point of a window's client area on the screen.
POINT ScreenOf(HWND window, POINT client) {
  ::ClientToScreen(window, &client);
  return client;
}

// The file names a shell command lists, one path a line; empty when it fails.
std::set<std::wstring> ListedNames(const fs::path& scratch, const std::string& command) {
  const fs::path listing = scratch.parent_path() / (scratch.filename().string() + "_found.txt");
  std::set<std::wstring> names;
  if (!RunQuietly({"sh", "-c", command + " > '" + listing.string() + "'"})) return names;
  std::ifstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) names.insert(fs::path(line).filename().wstring());
  }
  fs::remove(listing);
  return names;
}

// The file names `find` lists for the shell words after it; empty when it fails.
std::set<std::wstring> FoundNames(const fs::path& scratch, const std::string& words) {
  return ListedNames(scratch, "find " + words);
}

// The frame around the browser window, which fills its client area.
class SearchFrame : public BrowserSheetFrame {
 public:
  explicit SearchFrame(std::string screenshot) : BrowserSheetFrame(std::move(screenshot)) {}

  std::set<std::wstring> Shown() {
    std::set<std::wstring> names;
    IKdaFolder* folder = browser.Folder().GetFolder();
    if (folder == nullptr || !folder->IsSourceComplete()) return names;
    for (KDAITEM handle : browser.Folder().GetItemArray(KDA_LIST_ITEMS)) {
      kp::ComPtr<IKdaItem> item;
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(folder->GetItem(handle, item.Put(), 5)) && item->GetFilePath(path, MAX_PATH) == S_OK) {
        names.insert(fs::path(path).filename().wstring());
      }
    }
    return names;
  }
  // The item drawn in the thumbnail cell at a point of the browser's client area, null for none.
  KDAITEM ItemAt(POINT point) {
    SThumbLayoutEntry entry{};
    return browser.Thumbs().HitTest(point, kThumbSpaceClient, &entry) ? entry.item : nullptr;
  }
  // The names drawn in the first row's cells, left to right, until an empty cell.
  std::vector<std::wstring> FirstRow() {
    std::vector<std::wstring> names;
    IKdaFolder* folder = browser.Folder().GetFolder();
    for (int x = kFirstCellX; folder != nullptr && x < kFrameSize.cx; x += kCellStep) {
      const KDAITEM item = ItemAt(POINT{x, kFirstCellY});
      kp::ComPtr<IKdaItem> object;
      wchar_t path[MAX_PATH] = {};
      if (item == nullptr || FAILED(folder->GetItem(item, object.Put(), 5)) || object->GetFilePath(path, MAX_PATH) != S_OK) {
        break;
      }
      names.push_back(fs::path(path).filename().wstring());
    }
    return names;
  }
  std::string Count() const { return kp::WideToUtf8(std::wstring(browser.GetStatusPaneText(1))); }
  // Clicks the open sheet's OK; a click sent again once the sheet has closed (the search it
  // started may take its time) would land nowhere.
  void ClickOk() {
    if (Sheet() != nullptr) qt::FakeClick(CentreOf(::GetDlgItem(Sheet(), IDOK)));
  }

 protected:
  // When a step had no effect, what the browser showed at the end.
  void Check() override {
    if (failures_.empty()) return;
    std::string names;
    for (const std::wstring& name : Shown()) names += " " + kp::WideToUtf8(name);
    failures_.push_back(std::string("at the end: sheet ") + (Sheet() != nullptr ? "open" : "closed") + ", search bar " +
                        (browser.IsSearchBarShown() ? "shown" : "hidden") + ", count \"" + Count() + "\", shown:" + names);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_search_window");
  const fs::path folder = scratch.path();
  // The user's pictures folder, named by user folder settings of this program's own, holds
  // other photos; the search sheet's chooser offers it among its places.
  const window_program::ScratchFolder settings("klu_search_window_settings");
  const fs::path pictures = settings.path() / "Photo Shelf";
  fs::create_directories(pictures);
  std::ofstream(settings.path() / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSearchWindow", .media = true, .scheme = 0, .language = true});
  // The sheet opens on the page it showed last: start from no remembered settings.
  KbaDeleteRegKeyW(nullptr, nullptr);
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  const wchar_t* names[] = {L"beach_morning.jpg", L"beach_evening.jpg", L"city_1.jpg", L"city_2.jpg",
                            L"forest.jpg", L"harbour.png"};
  int seed = 21;
  for (const wchar_t* name : names) {
    window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", seed++), folder / fs::path(name));
  }
  const std::set<std::wstring> all(std::begin(names), std::end(names));
  const std::set<std::wstring> beaches = {L"beach_evening.jpg", L"beach_morning.jpg"};
  // Two photos last changed in 2019, as `find` sees them.
  const std::set<std::wstring> old = {L"forest.jpg", L"harbour.png"};
  for (const wchar_t* name : {L"forest.jpg", L"harbour.png"}) {
    if (!RunQuietly({"touch", "-m", "-d", "2019-06-15 12:00:00", (folder / fs::path(name)).string()})) {
      return window_program::ReportFailures("klu_search_window", {"touch could not date the 2019 photos"});
    }
  }
  const std::set<std::wstring> listed =
      FoundNames(folder, "'" + folder.string() + "' -type f -newermt 2019-01-01 ! -newermt 2020-01-01");
  if (listed != old) return window_program::ReportFailures("klu_search_window", {"find does not list the 2019 photos"});
  for (const char* name : {"beach_noon.jpg", "beach_dusk.jpg", "cliffs.png"}) {
    window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", seed++), pictures / name);
  }
  const std::set<std::wstring> shelfBeaches = FoundNames(pictures, "'" + pictures.string() + "' -type f -name 'beach*'");
  if (shelfBeaches.size() != 2) {
    return window_program::ReportFailures("klu_search_window", {"find does not list the pictures folder's beaches"});
  }
  const auto Chooser = [&] { return PageLocationChooser(SheetPageWith(::GetActiveWindow(), CSearchFilePage::kPatternId)); };
  const auto DropButton = [&] {
    RECT field{};
    Chooser()->combo.GetClientRect(&field);
    return ScreenOf(Chooser()->combo.m_hWnd, POINT{field.right - ::GetSystemMetrics(SM_CXVSCROLL) / 2, field.bottom / 2});
  };
  const auto ShelfEntry = [&] {
    CDriveComboBoxCtl& combo = Chooser()->combo;
    const LRESULT index = combo.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(pictures.filename().wstring().c_str()));
    RECT rect{};
    ::SendMessageW(combo.GetListBox()->m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return ScreenOf(combo.GetListBox()->m_hWnd, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  };
  // Four stars on a beach and a city photo, two on the forest, as exiftool writes and lists them
  // (file times kept).
  for (const auto& [name, stars] : {std::pair{"beach_morning.jpg", "4"}, {"city_1.jpg", "5"}, {"forest.jpg", "2"}}) {
    if (!RunQuietly({"exiftool", "-q", "-P", "-overwrite_original", std::string("-XMP:Rating=") + stars,
                     (folder / name).string()})) {
      return window_program::ReportFailures("klu_search_window", {"exiftool could not rate the photos"});
    }
  }
  const std::set<std::wstring> rated =
      ListedNames(folder, "exiftool -q -if '$XMP:Rating >= 4' -p '$FileName' '" + folder.string() + "'");
  if (rated != std::set<std::wstring>{L"beach_morning.jpg", L"city_1.jpg"}) {
    return window_program::ReportFailures("klu_search_window", {"exiftool does not list the rated photos"});
  }
  const auto InfoPage = [] { return SheetPageWith(::GetActiveWindow(), CSearchExifPage::kComparisonId); };
  const auto DatePage = [] { return SheetPageWith(::GetActiveWindow(), CSearchDatePage::kDateId); };
  const std::set<std::wstring> cities = {L"city_1.jpg", L"city_2.jpg"};
  std::vector<std::string> failures;
  {
    SearchFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Filter the browser", POINT{60, 40}, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    const std::string base = screenshot.substr(0, screenshot.size() - 4);
    const std::string sheetShot = base + "_sheet.png";
    const std::string filtered = base + "_filtered.png";
    // Types the pattern into the open sheet's field, or what it lacks of it.
    const auto typePattern = [&](const std::wstring& pattern) {
      window_program::TypeMissing(pattern, frame.Pattern(), frame.PatternWhollySelected());
    };
    // A command posted to the browser once: posted again, a command that opens a sheet would open a
    // second one inside the first one's loop.
    const auto postOnce = [&](UINT command) {
      return [&frame, command, posted = false]() mutable {
        if (!std::exchange(posted, true)) ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, command, 0);
      };
    };
    // Return is sent again only while the sheet is open: in the browser it would open the focused photo.
    frame.SetSteps({
        {"the browser shows every photo of the folder, five in its first row", [] {},
         [&] { return frame.Shown() == all && frame.Count() == " 6 items" && frame.FirstRow().size() == 5; }},
        {"the filter command opens the filter sheet with the pattern field ready",
         postOnce(CKluBrowser::kFilterDialogCommand),
         [&] {
           if (frame.Sheet() == nullptr) return false;
           const HWND pattern = ::GetDlgItem(frame.FilePage(), CSearchFilePage::kPatternId);
           return ::GetFocus() == pattern || ::IsChild(pattern, ::GetFocus());
         }},
        {"a pattern typed through the X server replaces the offered one", [&] { typePattern(L"beach*"); },
         [&] { return frame.Pattern() == L"beach*"; }},
        {"the sheet photographed with the pattern typed", [&] { frame.Photograph(sheetShot); }, [] { return true; }},
        {"Return closes the sheet and the thumbnails narrow to the two beach photos",
         [&] {
           if (frame.Sheet() != nullptr) qt::FakeKey(kKeyReturn);
         },
         [&] {
           frame.browser.UpdateStatusBar();
           return frame.Sheet() == nullptr && frame.Shown() == beaches && frame.Count() == " 2 items";
         }},
        {"the two beach photos alone fill the first cells", [&] { frame.browser.Thumbs().Invalidate(); },
         [&] {
           const std::vector<std::wstring> row = frame.FirstRow();
           return std::set<std::wstring>(row.begin(), row.end()) == beaches && row.size() == 2;
         }},
        {"the narrowed thumbnails photographed", [&] { frame.Photograph(filtered); }, [] { return true; }},
        // Once the filter is empty the clearing command opens the filter sheet instead.
        {"the clearing command brings every photo back",
         postOnce(CKluBrowser::kClearFilterCommand),
         [&] { return frame.browser.IsFilterEmpty() && frame.Shown() == all && frame.FirstRow().size() == 5; }},
        {"the search command opens the search sheet on the open folder",
         postOnce(CKluBrowser::kSearchDialogCommand),
         [&] { return frame.Sheet() != nullptr && fs::path(ChosenLocation(frame.FilePage())) == folder; }},
        {"a pattern for the city photos typed through the X server", [&] { typePattern(L"city*"); },
         [&] { return frame.Pattern() == L"city*"; }},
        {"Return searches the folder and the two city photos are found",
         [&] {
           if (frame.Sheet() != nullptr) qt::FakeKey(kKeyReturn);
         },
         [&] {
           frame.browser.UpdateStatusBar();
           const std::vector<std::wstring> row = frame.FirstRow();
           return frame.Sheet() == nullptr && !frame.browser.IsSearchBarShown() &&
                  std::set<std::wstring>(row.begin(), row.end()) == cities && row.size() == 2 &&
                  frame.Count() == " 2 items";
         }},
        {"the status says the search has finished", [] {},
         [&] { return frame.browser.GetStatusPaneText(0) == CString(LoadText(30092).c_str()); }},
        {"the folder is opened again with every photo",
         [&] { frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str()); },
         [&] { return frame.Shown() == all; }},
        {"the filter command opens the filter sheet",
         postOnce(CKluBrowser::kFilterDialogCommand),
         [&] { return frame.Sheet() != nullptr; }},
        {"Reset, clicked through the X server, brings back every name",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.Sheet(), CSearchSheet::kResetId))); },
         [&] { return frame.Pattern() == L"*.*"; }},
        // The boxes are clicked again only while unchecked: a second click would uncheck them.
        {"a click on the date page's tab box switches the page on and shows it",
         [&] {
           if (TabBoxImage(frame.Sheet(), kDateTab) != CCheckTabCtrl::kChecked) {
             qt::FakeClick(ScreenOf(SheetTabs(frame.Sheet()), TabBoxCentre(frame.Sheet(), kDateTab)));
           }
         },
         [&] { return TabBoxImage(frame.Sheet(), kDateTab) == CCheckTabCtrl::kChecked && DatePage() != nullptr &&
                      ::IsWindowVisible(DatePage()); }},
        {"a click on \"Search by date\" enables the ways of giving the date",
         [&] {
           if (::IsDlgButtonChecked(DatePage(), CSearchDatePage::kDateId) != BST_CHECKED) {
             qt::FakeClick(CentreOf(::GetDlgItem(DatePage(), CSearchDatePage::kDateId)));
           }
         },
         [&] { return ::IsWindowEnabled(::GetDlgItem(DatePage(), CSearchDatePage::kRangeChoiceId)) != FALSE; }},
        {"a click on \"Between\" enables the range's dates",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(DatePage(), CSearchDatePage::kRangeChoiceId))); },
         [&] { return ::IsWindowEnabled(::GetDlgItem(DatePage(), CSearchDatePage::kFromId)) != FALSE; }},
        {"the range set to the year 2019",
         [&] {
           SetPickedDay(DatePage(), CSearchDatePage::kFromId, 2019, 1, 1);
           SetPickedDay(DatePage(), CSearchDatePage::kToId, 2019, 12, 31);
         },
         [] { return true; }},
        {"the date page photographed", [&] { frame.Photograph(base + "_date_page.png"); }, [] { return true; }},
        {"OK, clicked through the X server, leaves only the two photos changed in 2019",
         [&] { frame.ClickOk(); },
         [&] {
           frame.browser.UpdateStatusBar();
           const std::vector<std::wstring> row = frame.FirstRow();
           return frame.Sheet() == nullptr && frame.Shown() == old &&
                  std::set<std::wstring>(row.begin(), row.end()) == old && row.size() == 2 && frame.Count() == " 2 items";
         }},
        {"the filter command opens the filter sheet again",
         postOnce(CKluBrowser::kFilterDialogCommand),
         [&] { return frame.Sheet() != nullptr; }},
        {"Reset, clicked through the X server, switches the date page off",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.Sheet(), CSearchSheet::kResetId))); },
         [&] { return TabBoxImage(frame.Sheet(), kDateTab) == CCheckTabCtrl::kUnchecked; }},
        {"a click on the information page's tab box switches the page on and shows it",
         [&] {
           if (TabBoxImage(frame.Sheet(), kInfoTab) != CCheckTabCtrl::kChecked) {
             qt::FakeClick(ScreenOf(SheetTabs(frame.Sheet()), TabBoxCentre(frame.Sheet(), kInfoTab)));
           }
         },
         [&] { return TabBoxImage(frame.Sheet(), kInfoTab) == CCheckTabCtrl::kChecked && InfoPage() != nullptr &&
                      ::IsWindowVisible(InfoPage()); }},
        {"the rating comparison set to \"at least\" enables the stars",
         [&] {
           const HWND comparison = ::GetDlgItem(InfoPage(), CSearchExifPage::kComparisonId);
           ::SendMessageW(comparison, CB_SETCURSEL, 1, 0);
           ::SendMessageW(InfoPage(), WM_COMMAND, MAKEWPARAM(CSearchExifPage::kComparisonId, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(comparison));
         },
         [&] { return ::IsWindowEnabled(::GetDlgItem(InfoPage(), CSearchExifPage::kRatingId)) != FALSE; }},
        {"a click on the fourth star through the X server",
         [&] {
           const HWND stars = ::GetDlgItem(InfoPage(), CSearchExifPage::kRatingId);
           RECT client{};
           ::GetClientRect(stars, &client);
           constexpr int kCell = CExtRatingCtrl::kCellSize;
           qt::FakeClick(ScreenOf(stars, POINT{4 * kCell + kCell / 2, client.bottom / 2}));
         },
         [&] {
           auto* stars = dynamic_cast<CExtRatingCtrl*>(
               CWnd::FromHandlePermanent(::GetDlgItem(InfoPage(), CSearchExifPage::kRatingId)));
           return stars != nullptr && stars->GetRating() == 4;
         }},
        {"the information page photographed", [&] { frame.Photograph(base + "_info_page.png"); }, [] { return true; }},
        {"OK, clicked through the X server, leaves exactly the photos exiftool lists as rated 4 or more",
         [&] { frame.ClickOk(); },
         [&] {
           frame.browser.UpdateStatusBar();
           const std::vector<std::wstring> row = frame.FirstRow();
           return frame.Sheet() == nullptr && frame.Shown() == rated &&
                  std::set<std::wstring>(row.begin(), row.end()) == rated && row.size() == 2 &&
                  frame.Count() == " 2 items";
         }},
        {"the filter is cleared and the search sheet opens on the open folder",
         [&, sent = false]() mutable {
           if (std::exchange(sent, true)) return;
           frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
           ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, CKluBrowser::kClearFilterCommand, 0);
           ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, CKluBrowser::kSearchDialogCommand, 0);
         },
         [&] { return frame.Sheet() != nullptr && fs::path(ChosenLocation(frame.FilePage())) == folder; }},
        {"Reset, clicked through the X server, switches off the pages remembered from the filter sheet",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.Sheet(), CSearchSheet::kResetId))); },
         [&] {
           const int tabs = static_cast<int>(::SendMessageW(SheetTabs(frame.Sheet()), TCM_GETITEMCOUNT, 0, 0));
           for (int tab = 1; tab < tabs; ++tab) {
             if (TabBoxImage(frame.Sheet(), tab) != CCheckTabCtrl::kUnchecked) return false;
           }
           return frame.Pattern() == L"*.*" && ::GetCapture() == nullptr;
         }},
        {"a click on the first tab's name shows the name and location page",
         [&] {
           RECT tab{};
           ::SendMessageW(SheetTabs(frame.Sheet()), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
           qt::FakeClick(ScreenOf(SheetTabs(frame.Sheet()), POINT{tab.right - 12, (tab.top + tab.bottom) / 2}));
         },
         [&] { return ::IsWindowVisible(frame.FilePage()) && ::GetCapture() == nullptr; }},
        {"a click in the pattern field puts the caret there",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.FilePage(), CSearchFilePage::kPatternId))); },
         [&] {
           const HWND pattern = ::GetDlgItem(frame.FilePage(), CSearchFilePage::kPatternId);
           return (::GetFocus() == pattern || ::IsChild(pattern, ::GetFocus())) && ::GetCapture() == nullptr;
         }},
        {"Home moves the caret to the start", [] { qt::FakeKey(kKeyHome); },
         [&] { return frame.PatternSelection() == std::pair<DWORD, DWORD>{0, 0}; }},
        {"Shift+End selects the whole pattern", [] { qt::FakeKey(kKeyEnd, kKeyShift); },
         [&] { return frame.PatternWhollySelected(); }},
        {"a pattern for beaches typed through the X server replaces it", [&] { typePattern(L"beach*"); },
         [&] { return frame.Pattern() == L"beach*"; }},
        {"a click on the chooser's drop-down button drops its places",
         // Clicked again only while closed: a second click would close the list.
         [&] {
           if (Chooser()->combo.GetDroppedState() == FALSE) qt::FakeClick(DropButton());
         },
         [&] { return Chooser()->combo.GetDroppedState() != FALSE; }},
        {"the dropped places photographed", [&] { frame.Photograph(base + "_places.png"); }, [] { return true; }},
        {"a click on the pictures folder chooses it",
         [&] {
           if (Chooser()->combo.GetDroppedState() != FALSE) qt::FakeClick(ShelfEntry());
         },
         [&] {
           return Chooser()->combo.GetDroppedState() == FALSE && fs::path(ChosenLocation(frame.FilePage())) == pictures &&
                  ::GetCapture() == nullptr;
         }},
        {"OK, clicked through the X server, shows exactly the pictures folder's beaches",
         [&] { frame.ClickOk(); },
         [&] {
           frame.browser.UpdateStatusBar();
           return frame.Sheet() == nullptr && !frame.browser.IsSearchBarShown() && frame.Shown() == shelfBeaches &&
                  frame.Count() == " 2 items";
         }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_search_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_search_window", Run); }
