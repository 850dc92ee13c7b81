// SPDX-License-Identifier: GPL-3.0-or-later
// The Manager's browser views and navigators on a real desktop. The application starts with a
// home of its own and one browser on a folder of photos whose capture dates and ISO speeds
// exiftool wrote (some without a date), all of them in the catalogue. The timeline command
// switches the navigator to the timeline; the counts in its labels are those sqlite3 reads from
// the catalogue file. A click on a month node through the X server shows exactly the photos
// exiftool finds taken in that month. All photos in the details view: a click through the X
// server on the ISO caption orders the rows as exiftool reads the ISO speeds, a second click
// reverses them. The screen is photographed with the timeline and the details view showing.
// Exits 0 only when every check passes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/catalog.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/thumbs/browser_column_defs.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/manager_steps.h"
#include "klu/tests/tree_label_centre.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// Capture dates of the photos; empty: none written.
const char* const kDates[] = {"2021:05:03", "2021:05:17", "2021:08:09", "2022:01:30", "", ""};
// ISO speeds of the photos, out of the names' order.
const char* const kIsos[] = {"800", "100", "1600", "50", "400", "200"};
constexpr int kIsoColumn = 20;

// The program's output; throws when it fails. Every argument goes to the shell quoted.
std::string Run(const fs::path& program, const std::vector<std::string>& args) {
  std::string command = program.string();
  for (const std::string& arg : args) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " " + quoted + "'";
  }
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, got);
  if (::pclose(pipe) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    throw std::runtime_error(command + " failed");
  }
  return out;
}

// "key count" lines into a map.
std::map<std::string, int> Counts(const std::string& lines) {
  std::map<std::string, int> counts;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    if (const size_t space = line.rfind(' '); space != std::string::npos) {
      counts[line.substr(0, space)] = std::atoi(line.c_str() + space + 1);
    }
    start = end + 1;
  }
  return counts;
}

// The count in the node's label, "... (n)"; -1 without one.
int LabelCount(const CTreeCtrl& tree, HTREEITEM item) {
  const CString text = tree.GetItemText(item);
  const int open = text.ReverseFind(L'(');
  return open < 0 ? -1 : std::wcstol(text.GetString() + open + 1, nullptr, 10);
}

// Every dated node as "y" or "y-m" with its label's count, the totals as "all" and "none".
std::map<std::string, int> TreeCounts(CKluNavigatorTimeline& tree) {
  std::map<std::string, int> counts;
  const std::function<void(HTREEITEM)> walk = [&](HTREEITEM first) {
    for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
      const CKluNavigatorTimeline::Node* node = tree.TimelineNodeOf(item);
      const SYSTEMTIME& from = node->period.from;
      switch (node->type) {
        case TimelineNodeType::kAll: counts["all"] = LabelCount(tree, item); break;
        case TimelineNodeType::kNoDate: counts["none"] = LabelCount(tree, item); break;
        case TimelineNodeType::kYear: counts[std::to_string(from.wYear)] = LabelCount(tree, item); break;
        case TimelineNodeType::kMonth:
          counts[std::to_string(from.wYear) + "-" + std::to_string(from.wMonth)] = LabelCount(tree, item);
          break;
        default: break;
      }
      tree.Expand(item, TVE_EXPAND);
      walk(tree.GetChildItem(item));
    }
  };
  walk(tree.GetRootItem());
  return counts;
}

bool IsMonth(CKluNavigatorTimeline& tree, HTREEITEM item, int year, int month) {
  const CKluNavigatorTimeline::Node* node = item ? tree.TimelineNodeOf(item) : nullptr;
  return node && node->type == TimelineNodeType::kMonth && node->period.from.wYear == year &&
         node->period.from.wMonth == month;
}

HTREEITEM FindMonth(CKluNavigatorTimeline& tree, HTREEITEM first, int year, int month) {
  for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    if (IsMonth(tree, item, year, month)) return item;
    if (HTREEITEM found = FindMonth(tree, tree.GetChildItem(item), year, month)) return found;
  }
  return nullptr;
}

// The middle of the column's caption on the screen.
POINT CaptionCentre(CKluBrowser& browser, int id) {
  CKluBrowserColumns& columns = browser.Thumbs().GetColumns();
  RECT caption{};
  columns.GetItemRect(columns.GetColumnPosition(id), &caption);
  POINT centre{(caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2};
  ::ClientToScreen(columns.m_hWnd, &centre);
  return centre;
}

int RunProgram(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("klu-browser-views-window");
  if (root.empty()) throw std::runtime_error("no scratch folder");
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  const std::vector<std::wstring> made = window_program::MakePhotoSeries(photos, std::size(kDates), 3, 3);
  for (size_t i = 0; i < made.size(); ++i) {
    std::vector<std::string> args{"-q", "-overwrite_original", std::string("-EXIF:ISO=") + kIsos[i]};
    if (*kDates[i] != '\0') args.push_back(std::string("-DateTimeOriginal=") + kDates[i] + " 10:00:00");
    args.push_back(kp::WideToUtf8(made[i]));
    Run("/usr/bin/exiftool", args);
  }
  // The names in the order of the ISO speeds exiftool reads.
  std::vector<std::pair<int, std::string>> isoNames;
  {
    const std::string lines = Run("/usr/bin/exiftool", {"-q", "-p", "$FileName $ISO", photos.string()});
    for (const auto& [name, iso] : Counts(lines)) isoNames.emplace_back(iso, name);
  }
  std::sort(isoNames.begin(), isoNames.end());
  std::vector<std::string> byIso;
  for (const auto& entry : isoNames) byIso.push_back(entry.second);
  const std::vector<std::string> byIsoDown(byIso.rbegin(), byIso.rend());
  // May 2021 as exiftool reads the files.
  const std::string may = Run("/usr/bin/exiftool", {"-q", "-if", "$DateTimeOriginal =~ /^2021:05/", "-p", "$FileName",
                                                     photos.string()});
  std::vector<std::wstring> mayNames;
  for (size_t start = 0; start < may.size();) {
    size_t end = may.find('\n', start);
    if (end == std::string::npos) end = may.size();
    if (end > start) mayNames.push_back(kp::Utf8ToWide(may.substr(start, end - start)));
    start = end + 1;
  }
  std::vector<std::string> failures;
  {
    const qt::Scope desktop;
    CKluApp app;
    const HWND main = StartedMainWindow(app);
    ManagerSteps steps(screenshot);
    steps.Create(L"Browser views steps");
    CKluBrowser* browser = nullptr;
    const auto navigator = [] { return theModuleTabSet.GetNavigator(); };
    fs::path catalogue;
    HTREEITEM month = nullptr;
    const int isoOrder = ColumnSortCode(kIsoColumn);  // ascending; its reverse is descending
    failures = RunAndClose(app, main, steps, {
        {"the Manager shows the photos, all of them in the catalogue",
         [&] {
           browser = OnlyBrowser(main);
           GetCoordinator()->SetShowTimelineIndexingMessage(FALSE);
           kp::ComPtr<IKluIndex> index;
           KdaContextGetIndex(GetCoordinator()->GetMediaContext(), index.Put());
           for (const std::wstring& photo : made) {
             if (index) index->RefreshFile(GetCoordinator()->GetMediaContext(), photo.c_str());
           }
           if (browser) browser->BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
           for (const auto& entry : fs::recursive_directory_iterator(root)) {
             if (entry.path().filename() == "data.kelvo-index-cache") catalogue = entry.path();
           }
         },
         [&] { return browser && navigator() && !catalogue.empty() && browser->Folder().GetCounts().items == 6; }},
        {"the timeline command switches the navigator to the timeline",
         [&] {
           navigator()->SendMessage(WM_COMMAND, CKluNavigator::kModeCommands[CKluNavigator::kTimelineMode - 1], 0);
         },
         [&] {
           return navigator()->GetMode() == CKluNavigator::kTimelineMode &&
                  ::IsWindowVisible(navigator()->Timeline().GetSafeHwnd()) &&
                  !::IsWindowVisible(navigator()->Shell().GetSafeHwnd()) && navigator()->Timeline().GetRootItem();
         }},
        {"the labels' counts are those sqlite3 reads from the catalogue file",
         [] {},
         [&] {
           const std::string sql =
               "WITH p AS (SELECT datetime(CIM_CaptureTime/10000000-11644473600,'unixepoch') d FROM CatImages"
               " WHERE CIM_CaptureTime NOTNULL)"
               " SELECT 'all '||count(*) FROM CatImages"
               " UNION ALL SELECT 'none '||count(*) FROM CatImages WHERE CIM_CaptureTime ISNULL"
               " UNION ALL SELECT CAST(strftime('%Y',d) AS INT)||' '||count(*) FROM p GROUP BY strftime('%Y',d)"
               " UNION ALL SELECT CAST(strftime('%Y',d) AS INT)||'-'||CAST(strftime('%m',d) AS INT)||' '||count(*)"
               " FROM p GROUP BY strftime('%Y-%m',d)";
           const auto shown = TreeCounts(navigator()->Timeline());
           const auto read = Counts(Run("/usr/bin/sqlite3", {catalogue.string(), sql}));
           return shown == read;
         }},
        {"a click on May 2021 through the X server shows exactly the photos taken that month",
         [&] {
           CKluNavigatorTimeline& tree = navigator()->Timeline();
           month = FindMonth(tree, tree.GetRootItem(), 2021, 5);
           if (!month) return;
           tree.EnsureVisible(month);
           qt::FakeClick(TreeLabelCentre(tree, month));
         },
         [&] {
           // The node, not its handle: the timeline may be built again while the catalogue settles.
           CKluNavigatorTimeline& tree = navigator()->Timeline();
           if (!month || !IsMonth(tree, tree.GetSelectedItem(), 2021, 5) || mayNames.empty()) return false;
           if (browser->Folder().GetCounts().items != static_cast<int>(mayNames.size())) return false;
           for (const std::wstring& name : mayNames) {
             if (!browser->Folder().FindItemByFileName(name.c_str())) return false;
           }
           return true;
         }},
        {"a click on All photos in the details view lists every photo under the visible header",
         [&] {
           CKluNavigatorTimeline& tree = navigator()->Timeline();
           browser->SetListMode(kViewDetails);
           qt::FakeClick(TreeLabelCentre(tree, tree.GetRootItem()));
         },
         [&] {
           return window_program::RowNames(*browser).size() == made.size() &&
                  ::IsWindowVisible(browser->Thumbs().GetColumns().m_hWnd);
         }},
        // The sort order changes at the click, the rows after the re-sort: each click goes again only
        // while the order it sets is missing.
        {"a click on the ISO caption orders the rows as exiftool's ISO speeds",
         [&] {
           if (browser->GetSortOrder() != isoOrder) qt::FakeClick(CaptionCentre(*browser, kIsoColumn));
         },
         [&] { return window_program::RowNames(*browser) == byIso; }},
        {"a second click on it reverses them",
         [&] {
           if (browser->GetSortOrder() == isoOrder) qt::FakeClick(CaptionCentre(*browser, kIsoColumn));
         },
         [&] { return window_program::RowNames(*browser) == byIsoDown; }},
    }, 20);
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_browser_views_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_views_window", RunProgram); }
