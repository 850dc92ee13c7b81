// SPDX-License-Identifier: GPL-3.0-or-later
// The position picker on a real desktop with the real web engine: the suite's map page loads a
// stand-in of the web map service's script library from a web server of the program on the
// loopback interface (map, markers, polyline, click and zoom on a canvas), places the marker at
// the given position once its timer finds the page ready; a click on the map through the X server
// sets the dialog's position to the clicked point and moves the marker there; a track drawn on the
// page shows as a red line on the screen; the dialog is photographed and OK through the X server
// ends it. The picked position, written into a photo, is read back by exiftool. Exits 0 only
// when every check passes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim_codecs.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/filters/save_image_as.h"
#include "klu/gps/gps_from_map_dialog.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/map_stand_in.h"
#include "klu/tests/screen_colour.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr char kRed[] = "srgb(255,0,0)";
// The position the caller gives: 48°12'30" N, 16°22'12" E.
constexpr double kGivenLatitude = 48.208333, kGivenLongitude = 16.37;

double Signed(double degrees, double minutes, double seconds, int negative) {
  const double value = degrees + minutes / 60 + seconds / 3600;
  return negative ? -value : value;
}

class PickWindow : public map_stand_in::PageModal<CGPSGetFromMapDlg> {
 public:
  explicit PickWindow(const std::string& screenshot) : PageModal(screenshot, IDCANCEL, nullptr) {}
  double clickedLatitude = 0, clickedLongitude = 0;

 private:
  std::wstring Ask(const std::wstring& expression) { return map_stand_in::Ask(m_browser, expression); }
  double Number(const std::wstring& expression) { return map_stand_in::Number(m_browser, expression); }
  POINT MapPoint(int x, int y) {
    POINT point{x, y};
    ::ClientToScreen(m_browser.m_hWnd, &point);
    return point;
  }
  double Latitude() const {
    const TrackPosition& p = m_position;
    return Signed(p.latitude_degrees, p.latitude_minutes, p.latitude_seconds, p.latitude_hemisphere);
  }
  double Longitude() const {
    const TrackPosition& p = m_position;
    return Signed(p.longitude_degrees, p.longitude_minutes, p.longitude_seconds, p.longitude_hemisphere);
  }
  bool MarkerAt(double latitude, double longitude) { return map_stand_in::MarkerAt(m_browser, latitude, longitude); }
  // The screen point of the page's map at the position.
  POINT ScreenOf(double latitude, double longitude) {
    const std::wstring at = L"new google.maps.LatLng(" + std::to_wstring(latitude) + L"," + std::to_wstring(longitude) + L")";
    const int x = static_cast<int>(std::lround(Number(L"map.toPixel(" + at + L")[0]")));
    const int y = static_cast<int>(std::lround(Number(L"map.toPixel(" + at + L")[1]")));
    return MapPoint(x, y);
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the suite's map page loads the stand-in library and is ready", [] {},
         [this] {
           return m_browser.GetLocationName().find(L"KLU: Google Maps") != std::wstring::npos &&
                  Ask(L"initialized") == L"true";
         }},
        {"the page's timer places the marker at the given position", [] {},
         [this] { return MarkerAt(kGivenLatitude, kGivenLongitude); }},
        {"a click on the map through the X server sets the clicked point as the position",
         [this] {
           if (!clicked_) clicked_ = qt::FakeClick(MapPoint(120, 90));
         },
         [this] {
           clickedLatitude = Number(L"window.lastClick?lastClick[0]:NaN");
           clickedLongitude = Number(L"window.lastClick?lastClick[1]:NaN");
           return std::isfinite(clickedLatitude) && std::fabs(Latitude() - clickedLatitude) < 1e-5 &&
                  std::fabs(Longitude() - clickedLongitude) < 1e-5 &&
                  std::fabs(clickedLatitude - kGivenLatitude) > 0.01;
         }},
        {"the marker moves to the clicked point", [] {},
         [this] { return MarkerAt(clickedLatitude, clickedLongitude); }},
        {"a track drawn on the page shows as a red line",
         [this] {
           CGPSTrackList track;
           for (int i = 0; i < 3; ++i) {
             GPSTrackPoint point{};
             point.latitude = DegreesToTrackCoordinate(clickedLatitude - 0.1);
             point.latitude.reference = 'N';
             point.longitude = DegreesToTrackCoordinate(clickedLongitude - 0.3 + i * 0.3);
             point.longitude.reference = 'E';
             track.Append(point);
           }
           WebShowTrack(&track);
         },
         [this] {
           return Ask(L"trackPointsArray.length") == L"3" &&
                  IsScreenColour(kRed, ScreenOf(clickedLatitude - 0.1, clickedLongitude - 0.15));
         }},
        PhotographStep(),
        {"OK through the X server ends the dialog",
         [this] {
           if (!okClicked_) okClicked_ = qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK)));
         },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
  bool clicked_ = false, okClicked_ = false;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoMapPickWindow", .media = false, .scheme = 0, .language = true});
  const window_program::ScratchFolder scratch("klu_map_pick_window");
  std::vector<std::string> failures;
  const LoopbackPageServer server(map_stand_in::kLibrary, "text/javascript");
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsScript", server.Address().c_str(), 0);
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsKey", L"stand-in key", 0);
  KbaSaveRegIntW(L"Dialogs\\Filters\\GPSMap", L"MapIndex", CGPSExtDialog::kGoogleMap, 0);
  const fs::path photo = scratch.path() / "picked.jpg";
  window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 5), photo);
  PickWindow dialog(screenshot);
  dialog.SetLatitude(48, 12, 30, 0);
  dialog.SetLongitude(16, 22, 12, 0);
  const INT_PTR result = dialog.DoModal();
  failures.insert(failures.end(), dialog.failures.begin(), dialog.failures.end());
  if (result != IDOK) failures.push_back("the dialog did not end with OK");
  double d = 0, m = 0, s = 0;
  int h = 0;
  dialog.GetLatitude(&d, &m, &s, &h);
  const double latitude = Signed(d, m, s, h);
  dialog.GetLongitude(&d, &m, &s, &h);
  const double longitude = Signed(d, m, s, h);
  // The picked position written into the photo's metadata.
  const KimImageRef image(KimLoadImageFromFileW(photo.wstring().c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr));
  int saveFlags = kSaveMetadataOnly;
  if (!image || !dialog.WritePositionToImage(image.Get()) ||
      SaveImageToOriginalFile(image.Get(), photo.wstring().c_str(), nullptr, nullptr, &saveFlags, nullptr) != 1) {
    failures.push_back("the picked position could not be written");
  }
  std::string out;
  OutputOf({"exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", photo.string()}, out);
  std::istringstream values(out);
  double written[2] = {NAN, NAN};
  values >> written[0] >> written[1];
  if (!(std::fabs(written[0] - dialog.clickedLatitude) < 1e-5 && std::fabs(written[1] - dialog.clickedLongitude) < 1e-5 &&
        std::fabs(latitude - dialog.clickedLatitude) < 1e-5 && std::fabs(longitude - dialog.clickedLongitude) < 1e-5)) {
    failures.push_back("exiftool reads " + out + " for the click at " + std::to_string(dialog.clickedLatitude) + ", " +
                       std::to_string(dialog.clickedLongitude));
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_map_pick_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "klu_map_pick_window", Run);
}
