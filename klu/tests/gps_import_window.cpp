// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS import dialog on a real desktop over two photos taken along a track: it opens with its
// strip and the first photo named in the caption, the loaded track is summed up and the first
// photo gets the position of its time; the map beside it, the suite's page over a stand-in of
// the web map service's library served on the loopback interface, draws the track as a red line
// and marks the position; the dialog is photographed, and a click on Write all through the X
// server writes every photo and ends the dialog; exiftool reads each photo's position back.
// Exits 0 only when every check passes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/map_stand_in.h"
#include "klu/tests/screen_colour.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using Dlg = CImportGPSDlg;

std::wstring Text(HWND dialog, int id) {
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

std::wstring Caption(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// What exiftool reads of the photo's position as "latitude longitude".
std::pair<double, double> Position(const fs::path& photo) {
  std::string out;
  OutputOf({"exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", photo.string()}, out);
  std::istringstream values(out);
  std::pair<double, double> position{0, 0};
  values >> position.first >> position.second;
  return position;
}

class ImportWindow : public map_stand_in::PageModal<Dlg> {
 public:
  ImportWindow(const std::string& screenshot, fs::path track)
      : PageModal(screenshot, IDCANCEL, nullptr), track_(std::move(track)) {}

 private:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the dialog opens with Write all and the first photo in its caption", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && ::IsWindowVisible(::GetDlgItem(m_hWnd, kApplyToAllId)) &&
                  Caption(m_hWnd).find(L" - first.jpg") != std::wstring::npos;
         }},
        {"the loaded track has six points and places the first photo at its time",
         [this] { LoadTrackFiles({track_.wstring()}); },
         [this] {
           return Text(m_hWnd, kPointCountId) == L"6" && Text(m_hWnd, kLatitudeDegreesId).rfind(L"47.00000", 0) == 0 &&
                  ::IsDlgButtonChecked(m_hWnd, kAltitudeKnownId) == BST_CHECKED;
         }},
        {"the map draws the track as a red line and marks the first photo's position", [] {},
         [this] {
           using map_stand_in::Ask;
           if (Ask(m_browser, L"trackPointsArray.length") != L"6" || Ask(m_browser, L"trackline!==null") != L"true" ||
               !map_stand_in::MarkerAt(m_browser, 47.51, 12.27)) {
             return false;
           }
           // The middle of the track's last piece, away from the marker, on the screen.
           const double x = map_stand_in::Number(m_browser, L"map.toPixel(new google.maps.LatLng(47.545,12.34))[0]");
           const double y = map_stand_in::Number(m_browser, L"map.toPixel(new google.maps.LatLng(47.545,12.34))[1]");
           POINT point{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
           ::ClientToScreen(m_browser.m_hWnd, &point);
           return IsScreenColour("srgb(255,0,0)", point);
         }},
        PhotographStep(),
        {"a click on Write all writes both photos and ends the dialog",
         [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kApplyToAllId))); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
  const fs::path track_;
};

int Run(const std::string& screenshot) {
  setenv("TZ", "UTC", 1);
  tzset();
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoGpsImportWindow", .media = true, .scheme = 0, .language = true});
  const window_program::ScratchFolder scratch("klu_gps_import_window");
  const fs::path folder = scratch.path();
  std::vector<std::string> failures;
  const fs::path track = folder / "walk.gpx";
  std::FILE* file = std::fopen(track.c_str(), "w");
  if (file) {
    std::fputs(map_stand_in::Track().c_str(), file);
    std::fclose(file);
  }
  // Taken at 10:04:30 and 10:10:10: after the fixes of 10:03 and 10:09.
  const struct {
    const char* name;
    const char* taken;
    double latitude, longitude;
  } photos[] = {{"first.jpg", "2011:06:18 10:04:30", 47.51, 12.27}, {"second.jpg", "2011:06:18 10:10:10", 47.53, 12.31}};
  std::vector<std::wstring> paths;
  for (const auto& photo : photos) {
    paths.push_back(window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 7), folder / photo.name));
    if (!RunQuietly({"exiftool", "-q", "-overwrite_original", std::string("-DateTimeOriginal=") + photo.taken,
                     (folder / photo.name).string()})) {
      failures.push_back(std::string("exiftool could not date ") + photo.name);
    }
  }
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  const LoopbackPageServer server(map_stand_in::kLibrary, "text/javascript");
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsScript", server.Address().c_str(), 0);
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsKey", L"stand-in key", 0);
  KbaSaveRegIntW(L"Dialogs\\Filters\\GPS", L"MapIndex", CGPSExtDialog::kGoogleMap, 0);
  ImportWindow dialog(screenshot, track);
  std::vector<const wchar_t*> list;
  for (const std::wstring& path : paths) list.push_back(path.c_str());
  dialog.SetItems(session.media(), list.data(), static_cast<int>(list.size()));
  if (dialog.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
  failures.insert(failures.end(), dialog.failures.begin(), dialog.failures.end());
  for (const auto& photo : photos) {
    const auto [latitude, longitude] = Position(folder / photo.name);
    if (std::fabs(latitude - photo.latitude) > 1e-5 || std::fabs(longitude - photo.longitude) > 1e-5) {
      failures.push_back(std::string(photo.name) + " holds " + std::to_string(latitude) + ", " +
                         std::to_string(longitude));
    }
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_gps_import_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "klu_gps_import_window", Run);
}
