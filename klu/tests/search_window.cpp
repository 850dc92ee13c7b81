// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter on a real desktop: the browser window shows a folder of real photos made
// by ImageMagick as thumbnails; the filter command opens the filter sheet, a file-name pattern is
// typed into it through the X server and Return closes it, and the thumbnails narrow to the
// photos the pattern names, which the status bar counts; the clearing command brings every photo
// back, and a search typed into the search sheet shows the photos it finds. Photographed with the
// filter sheet open, with the narrowed thumbnails, and with the search's results at the end.
// Exits 0 only when every check passes.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "klu/browser/thumbs/thumb_layout.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/browser_sheet_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kKeyReturn = 0xFF0D;
constexpr SIZE kFrameSize{900, 620};
// The middle of the first thumbnail cell and the distance between the cells' middles.
constexpr int kFirstCellX = 80;
constexpr int kFirstCellY = 60;
constexpr int kCellStep = 170;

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
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_search_window");
  const fs::path folder = scratch.path();
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSearchWindow", .media = true, .scheme = 0, .language = true});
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
  const std::set<std::wstring> cities = {L"city_1.jpg", L"city_2.jpg"};
  std::vector<std::string> failures;
  {
    SearchFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Filter the browser", POINT{60, 40}, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    const std::string base = screenshot.substr(0, screenshot.size() - 4);
    const std::string sheetShot = base + "_sheet.png";
    const std::string filtered = base + "_filtered.png";
    frame.SetSteps({
        {"the browser shows every photo of the folder, five in its first row", [] {},
         [&] { return frame.Shown() == all && frame.Count() == " 6 items" && frame.FirstRow().size() == 5; }},
        {"the filter command opens the filter sheet with the pattern field ready",
         [&] { ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, CKluBrowser::kFilterDialogCommand, 0); },
         [&] {
           if (frame.Sheet() == nullptr) return false;
           const HWND pattern = ::GetDlgItem(frame.FilePage(), CSearchFilePage::kPatternId);
           return ::GetFocus() == pattern || ::IsChild(pattern, ::GetFocus());
         }},
        {"a pattern typed through the X server replaces the offered one", [] { qt::FakeTyping(L"beach*"); },
         [&] { return frame.Pattern() == L"beach*"; }},
        {"the sheet photographed with the pattern typed", [&] { frame.Photograph(sheetShot); }, [] { return true; }},
        {"Return closes the sheet and the thumbnails narrow to the two beach photos",
         [] { qt::FakeKey(kKeyReturn); },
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
        {"the clearing command brings every photo back",
         [&] { ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, CKluBrowser::kClearFilterCommand, 0); },
         [&] { return frame.browser.IsFilterEmpty() && frame.Shown() == all && frame.FirstRow().size() == 5; }},
        {"the search command opens the search sheet on the open folder",
         [&] { ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, CKluBrowser::kSearchDialogCommand, 0); },
         [&] {
           wchar_t location[MAX_PATH] = {};
           if (frame.FilePage() != nullptr) {
             ::GetDlgItemTextW(frame.FilePage(), CSearchFilePage::kLocationId, location, MAX_PATH);
           }
           return frame.Sheet() != nullptr && fs::path(location) == folder;
         }},
        {"a pattern for the city photos typed through the X server", [] { qt::FakeTyping(L"city*"); },
         [&] { return frame.Pattern() == L"city*"; }},
        {"Return searches the folder and the two city photos are found",
         [] { qt::FakeKey(kKeyReturn); },
         [&] {
           frame.browser.UpdateStatusBar();
           const std::vector<std::wstring> row = frame.FirstRow();
           return frame.Sheet() == nullptr && !frame.browser.IsSearchBarShown() &&
                  std::set<std::wstring>(row.begin(), row.end()) == cities && row.size() == 2 &&
                  frame.Count() == " 2 items";
         }},
        {"the status says the search has finished", [] {},
         [&] { return frame.browser.GetStatusPaneText(0) == CString(LoadText(30092).c_str()); }},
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
