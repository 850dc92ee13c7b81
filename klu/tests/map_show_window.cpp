// SPDX-License-Identifier: GPL-3.0-or-later
// The photos on the map on a real desktop with the real web engine: the display-only map page
// loads a stand-in of the web map service's script library from a web server of the program on
// the loopback interface and marks the first photo's position; a click on the second photo in
// the strip through the X server marks that photo's position instead, and the position text
// follows; the dialog is photographed. Without a key the page says where to set one and loads
// no script. Exits 0 only when every check passes.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/controls/batch/ext_bitmap_view.h"
#include "klu/gps/show_gps_dialog.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/map_stand_in.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

struct Place {
  double latitude, longitude;
};
constexpr Place kFirst{48.25, 16.375}, kSecond{-33.875, 151.25};

BOOL FindView(HWND child, LPARAM found) {
  if (auto* const view = dynamic_cast<CExtBitmapView*>(CWnd::FromHandlePermanent(child))) {
    *reinterpret_cast<CExtBitmapView**>(found) = view;
    return FALSE;
  }
  return TRUE;
}

class ShowWindow : public map_stand_in::PageModal<CShowGPSDlg> {
 public:
  ShowWindow(const std::string& screenshot, bool keyed)
      : PageModal(screenshot, IDCANCEL, nullptr), keyed_(keyed) {}

 private:
  std::wstring Ask(const std::wstring& expression) { return map_stand_in::Ask(m_browser, expression); }
  bool MarkerAt(const Place& place) { return map_stand_in::MarkerAt(m_browser, place.latitude, place.longitude); }
  std::wstring PositionText() {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(m_hWnd, kPositionTextId, text, 512);
    return text;
  }

  std::vector<ScriptStep> Steps() override {
    if (!keyed_) {
      return {{"without a key the page says where to set one and loads no script", [] {},
               [this] {
                 return Ask(L"document.scripts.length") == L"0" &&
                        Ask(L"document.body.innerText").find(L"GoogleMapsKey") != std::wstring::npos;
               }},
              PhotographStep()};
    }
    return {
        {"the display-only page loads the stand-in library and marks the first photo", [] {},
         [this] { return Ask(L"initialized") == L"true" && MarkerAt(kFirst); }},
        {"a click on the second photo in the strip through the X server marks its position",
         [this] {
           CExtBitmapView* view = nullptr;
           ::EnumChildWindows(m_hWnd, FindView, reinterpret_cast<LPARAM>(&view));
           if (clicked_ || !view) return;
           const RECT item = view->GetItemRect(1);
           POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
           ::ClientToScreen(view->m_hWnd, &centre);
           clicked_ = qt::FakeClick(centre);
         },
         [this] { return MarkerAt(kSecond) && PositionText().find(L"33") != std::wstring::npos; }},
        PhotographStep(),
    };
  }
  const bool keyed_;
  bool clicked_ = false;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoMapShowWindow", .media = true, .scheme = 0, .language = true});
  const window_program::ScratchFolder scratch("klu_map_show_window");
  std::vector<std::string> failures;
  const LoopbackPageServer server(map_stand_in::kLibrary, "text/javascript");
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsScript", server.Address().c_str(), 0);
  KbaSaveRegIntW(L"Dialogs\\Filters\\ShowGPS", L"MapIndex", CGPSExtDialog::kGoogleMap, 0);
  std::vector<IKdaItem*> items;
  int seed = 3;
  for (const Place& place : {kFirst, kSecond}) {
    const fs::path photo = scratch.path() / ("photo" + std::to_string(seed) + ".jpg");
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", seed++), photo);
    if (!RunQuietly({"exiftool", "-q", "-overwrite_original", "-GPSLatitude=" + std::to_string(std::fabs(place.latitude)),
                     std::string("-GPSLatitudeRef=") + (place.latitude < 0 ? "S" : "N"),
                     "-GPSLongitude=" + std::to_string(std::fabs(place.longitude)), "-GPSLongitudeRef=E",
                     photo.string()})) {
      failures.push_back("exiftool could not place " + photo.string());
    }
    items.push_back(KdaCreateShellItem(session.media(), photo.wstring().c_str(), 0x80000008));
  }
  for (const bool keyed : {true, false}) {
    KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsKey", keyed ? L"stand-in key" : L"", 0);
    const std::string shot = keyed ? screenshot : screenshot.substr(0, screenshot.size() - 4) + "_no_key.png";
    ShowWindow dialog(shot, keyed);
    dialog.SetItems(session.media(), items.data(), static_cast<int>(items.size()));
    dialog.DoModal();
    failures.insert(failures.end(), dialog.failures.begin(), dialog.failures.end());
  }
  for (IKdaItem* item : items) {
    if (item) item->Release();
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_map_show_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "klu_map_show_window", Run);
}
