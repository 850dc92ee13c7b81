// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's GPS commands from the main program on a real desktop: "klu /b" on a folder of
// five photos whose camera clock ran an hour slow, made at test time, with a GPX track beside
// them. The web map is the suite's page over a stand-in of the map service's library served on
// the loopback interface. Through the X server a click and Ctrl+A select the photos and the
// import command's hot key opens the GPS import dialog; the track is loaded through the open
// dialog and drawn on the map as a red line, a time shift of an hour typed, the dialog
// photographed, a position clicked on the map and written into the first photo, and Write all
// writes the others by their shifted times: exiftool reads each position. The quick export's
// hot key hands a KMZ archive to a stand-in opener (unzip, xmllint and gpsbabel read it), and
// the removal's hot key, answered Yes, then takes every position out again, the times taken
// kept. Before the removal a double click opens the first photo in the Viewer tab, where the
// viewer's hot key for "Show GPS position" and, after its Next button, that command's button
// each open the map dialog on the shown photo: the stand-in reports the marks the page sets to
// the server, which must be the positions exiftool reads. Then the search sheet's map button
// opens the position picker, whose Paste takes a "Loc:" text from the desktop's clipboard; the
// search stores that point as its position page's. Last, the picker's map is switched to the
// second web map, whose stand-in page, served on the loopback interface at that map's configured
// address, hands the host object a "Loc:" text as it connects and a position object at a click on
// it: the page's mark moves to each position, and the search stores the last.
// Exits 0 only when every check passes.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/map_stand_in.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/stored_hot_keys.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ActiveTitleStarts;
using editor_screen::ClickAnswered;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
using editor_screen::KeysUntil;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::WindowActive;
using std::chrono::seconds;
using window_program::CommandOutput;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr char kImportTitle[] = "GPS Positions";
constexpr char kRemoveTitle[] = "Remove GPS positions";
constexpr char kMapTitle[] = "Photos on the Map - ";
constexpr char kSearchTitle[] = "Search";
constexpr char kPickerTitle[] = "GPS Position from the Map";
constexpr wchar_t kSearchKey[] = L"Dialogs\\Search";
constexpr auto kPatience = seconds(120);
constexpr auto kWindowPatience = seconds(60);
constexpr unsigned kVirtualF1 = 0x70;
constexpr int kImportCommand = 10436, kRemoveCommand = 10433, kQuickExportCommand = 10440, kShowGpsCommand = 10439,
              kSearchCommand = 10082;

// The browser's first thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kFirstCell{270, 180, 410, 270};
// In the Viewer tab on that screen: the Manager's tab, the Next and "Show GPS position" buttons
// of the viewer's main tool bar in its default layout, and a stretch of the image area beside
// the photo, black only in the viewer.
constexpr POINT kManagerTab{100, 46}, kNextButton{49, 100}, kShowGpsButton{410, 100};
constexpr RECT kViewerBackground{20, 150, 300, 400};

// The stand-in's markers tell the server where they stand, as "marker?<lat>,<lng>" beside the
// page's address.
constexpr char kMarkerReport[] = R"((function(){var M=google.maps.Marker;google.maps.Marker=function(o){
new Image().src='marker?'+o.position.lat()+','+o.position.lng();M.call(this,o)};
google.maps.Marker.prototype=M.prototype})();
)";

// The second web map's stand-in: its engine turns positions, degrees, minutes and seconds with
// their hemisphere as the dialog writes them, into map points of thousandths of a degree east of
// the date line and south of the pole, and its mark stands at the point it is given on the page;
// each conversion and each placing of the mark is reported beside the page's address as
// "report?wgs=<latitude>,<longitude>&n=<count>" and "report?mark=<x>,<y>&n=<count>" (the count
// keeps each report a request of its own). Its GPS control hands the callback it is given a
// "Loc:" text at once and a position object at a click on the map.
constexpr char kSecondMapPage[] = R"(<html style='height:100%'><head><title>Second map stand-in</title></head>
<body style='margin:0;height:100%;background:#d8e4ec;font:16px sans-serif'><p>Second web map</p>
<div id='mark' style='display:none;position:absolute;left:50%;top:50%;width:14px;height:14px;
margin:-7px 0 0 -7px;border-radius:7px;background:#c00000'></div><script>
var count=0;function report(t){new Image().src='report?'+t+'&n='+(++count)}
function degrees(t){var p=/([0-9.]+)d([0-9.]+)m([0-9.]+)s([NSEW])/.exec(t);if(!p)return NaN;
var v=(+p[1])+p[2]/60+p[3]/3600;return p[4]=='S'||p[4]=='W'?-v:v}
function place(x,y){report('mark='+x+','+y);var m=document.getElementById('mark');
m.style.left=(x/3600)+'%';m.style.top=(y/1800)+'%';m.style.display='block'}
var mapa={inited:true,mapEngine:{wgsToPP:function(a,b){
report('wgs='+encodeURIComponent(a)+','+encodeURIComponent(b));
return {x:Math.round((degrees(b)+180)*1000),y:Math.round((90-degrees(a))*1000)}},
zoomGet:function(){return 12},setMapPosition:function(){},makeMark:function(){return {}},
addMark:function(x,y){place(x,y)},moveMark:function(x,y){place(x,y)},
removeMark:function(){document.getElementById('mark').style.display='none'}},
controls:{gpsControl:{addCallback:function(o,n){o[n]('Loc: (-33.875, 151.25)');
document.addEventListener('click',function(){o[n]({latNum:64.135,lonNum:-21.895})})}}}};
</script></body></html>)";
constexpr double kTextLatitude = -33.875, kTextLongitude = 151.25, kClickLatitude = 64.135, kClickLongitude = -21.895;

// The photos in the browser's order and the times their camera gave them, an hour before the
// track's; the first one gets the position clicked on the map.
struct Photo {
  const char* name;
  const char* taken;
  double latitude, longitude;  // the last fix before the shifted time
};
constexpr Photo kPhotos[] = {{"IMG_1.jpg", "2011:06:18 09:01:30", 47.50, 12.25},
                             {"IMG_2.jpg", "2011:06:18 09:04:30", 47.51, 12.27},
                             {"IMG_3.jpg", "2011:06:18 09:07:30", 47.52, 12.29},
                             {"IMG_4.jpg", "2011:06:18 09:10:10", 47.53, 12.31},
                             {"IMG_5.jpg", "2011:06:18 09:13:40", 47.54, 12.33}};

// What exiftool reads of the photo's position as "latitude longitude"; NaN without one.
std::pair<double, double> Position(const fs::path& photo) {
  std::istringstream values(
      CommandOutput({"exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", photo.string()}));
  std::pair<double, double> position{NAN, NAN};
  if (!(values >> position.first >> position.second)) return {NAN, NAN};
  return position;
}

// The window that has the keyboard as the screen shows it; empty when xdotool cannot say.
RECT ActiveWindowBox() {
  std::istringstream shell(CommandOutput({"xdotool", "getactivewindow", "getwindowgeometry", "--shell"}));
  std::string line;
  long x = -1, y = -1, width = 0, height = 0;
  while (std::getline(shell, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const long value = std::atol(line.c_str() + equals + 1);
    if (name == "X") x = value;
    if (name == "Y") y = value;
    if (name == "WIDTH") width = value;
    if (name == "HEIGHT") height = value;
  }
  if (x < 0 || y < 0 || width <= 0 || height <= 0) return {};
  return {x, y, x + width, y + height};
}

// The dialog's point of its template's units (the template is 420 units wide and, as the import
// dialog's, 470 high) on the screen.
POINT DialogPoint(const RECT& dialog, int x, int y, int height = 470) {
  return {dialog.left + static_cast<LONG>(std::lround(x * (dialog.right - dialog.left) / 420.0)),
          dialog.top + static_cast<LONG>(std::lround(y * (dialog.bottom - dialog.top) / static_cast<double>(height)))};
}

// The map's area of the import dialog: its template's rectangle 8, 282, 404 x 130.
RECT MapArea(const RECT& dialog) {
  const POINT a = DialogPoint(dialog, 8, 282), b = DialogPoint(dialog, 412, 412);
  return {a.x + 2, a.y + 2, b.x - 2, b.y - 2};
}

// How many pixels of the picture have the colour.
int PixelsOf(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return count;
}

// The photos, the track, the map settings and the hot keys; an empty text when all went well.
std::string Prepare(const fs::path& photos, const fs::path& track, const std::wstring& library,
                    const std::wstring& secondMap) {
  fs::create_directories(photos);
  for (const Photo& photo : kPhotos) {
    if (!RunTool({"convert", "-size", "320x240", "plasma:", photo.name}, photos) ||
        !RunTool({"exiftool", "-q", "-overwrite_original", std::string("-DateTimeOriginal=") + photo.taken, photo.name},
                 photos)) {
      return "ImageMagick and exiftool did not make the photos";
    }
  }
  std::ofstream(track) << map_stand_in::Track();
  KbaInit();
  KbaSetRegRoot(kRegistryRoot);
  KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsScript", library.c_str(), 0);
  KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsKey", L"stand-in key", 0);
  KbaSaveRegStringW(L"Preferences\\General", L"MapyCZURL", secondMap.c_str(), 0);
  KbaSaveRegIntW(L"Dialogs\\Filters\\GPS", L"MapIndex", 1, 0);
  // The search sheet opens on its position page, ticked, at the first photo's position.
  KbaSaveRegIntW(kSearchKey, L"ActPage", 5, 0);
  KbaSaveRegBOOLW(kSearchKey, L"PageGPS", TRUE, 0);
  for (const auto& [name, value] : {std::pair{L"GPS_LatDeg", 47.0f}, std::pair{L"GPS_LatMin", 30.0f},
                                    std::pair{L"GPS_LonDeg", 12.0f}, std::pair{L"GPS_LonMin", 15.0f},
                                    std::pair{L"GPS_Distance", 1.0f}}) {
    KbaSaveRegFloatW(kSearchKey, name, value, 0);
  }
  // Ctrl+Shift+F1 (import), F2 (removal), F3 (the archive opened at once) and F6 (the search) of
  // the browser, and Ctrl+Shift+F5 ("Show GPS position") of the viewer.
  const bool keys = window_program::StoreHotkeys(
      {{kImportCommand, kVirtualF1, window_program::kCtrlShiftBrowser},
       {kRemoveCommand, kVirtualF1 + 1, window_program::kCtrlShiftBrowser},
       {kQuickExportCommand, kVirtualF1 + 2, window_program::kCtrlShiftBrowser},
       {kShowGpsCommand, kVirtualF1 + 4, kHotkeyCtrl | kHotkeyShift | kContextViewer},
       {kSearchCommand, kVirtualF1 + 5, window_program::kCtrlShiftBrowser}});
  KbaDone();
  return keys ? "" : "the hot keys could not be stored";
}

// The import dialog worked through: the track loaded and drawn, the shift typed, a position
// clicked and written into the first photo, Write all; false with a failure noted.
bool Import(const std::string& screenshot, const fs::path& root, const fs::path& track,
            std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  if (!Keys({"ctrl+shift+F1"}, root) || !WaitFor(kWindowPatience, [&] { return ActiveTitleStarts(kImportTitle, root); })) {
    return failures.push_back("the import command's hot key did not open the GPS import dialog"), false;
  }
  const RECT dialog = ActiveWindowBox();
  const RECT map = MapArea(dialog);
  const QRgb ground = qRgb(0xe4, 0xec, 0xd8);  // the stand-in map's ground
  if (!screen_area::Stands(shot, map, kWindowPatience, [&](const QImage& area) { return PixelsOf(area, ground) > 1000; })) {
    return failures.push_back("the dialog's map did not show the stand-in map"), false;
  }
  if (!KeysUntil({"alt+l"}, [&] { return WindowActive("Open", root); }, root)) {
    return failures.push_back("Load track did not open the open dialog"), false;
  }
  if (!Keys({"alt+n", "ctrl+a"}, root) || !RunTool({"xdotool", "type", "--delay", "20", track.string()}, root) ||
      !Keys({"Return"}, root) || !WaitFor(kWindowPatience, [&] { return ActiveTitleStarts(kImportTitle, root); })) {
    return failures.push_back("the open dialog did not take the track's path"), false;
  }
  const QRgb red = qRgb(255, 0, 0);
  if (!screen_area::Stands(shot, map, kWindowPatience, [&](const QImage& area) { return PixelsOf(area, red) > 20; })) {
    return failures.push_back("the loaded track was not drawn as a red line on the map"), false;
  }
  // The shift's hours field takes the focus through its label's key.
  if (!KeysEachAnswered({"alt+h", "1"}, root)) return failures.push_back("the time shift did not take an hour"), false;
  Photograph(screenshot, failures);
  // North-west of the map's middle, where the first photo's mark stands.
  const POINT middle{(map.left + map.right) / 2, (map.top + map.bottom) / 2};
  if (!ClickAnswered(POINT{middle.x - 60, middle.y - 30}, 1, root)) {
    return failures.push_back("a click on the map was not answered"), false;
  }
  Photograph(editor_screen::Sibling(screenshot, "browser_gps_picked.png"), failures);
  // The map has the keyboard now: the buttons are clicked.
  if (!ClickAnswered(DialogPoint(dialog, 277, 457), 1, root)) return failures.push_back("Write was not answered"), false;
  const POINT writeAll = DialogPoint(dialog, 331, 457);
  if (!RunTool({"xdotool", "mousemove", std::to_string(writeAll.x), std::to_string(writeAll.y), "click", "1"}, root) ||
      !WaitFor(kPatience, [&] { return !editor_screen::WindowShown(std::string(kImportTitle) + ".*", root); })) {
    return failures.push_back("Write all did not end the dialog"), false;
  }
  return true;
}

void CheckPositions(const fs::path& photos, std::vector<std::string>& failures) {
  const auto [pickedLatitude, pickedLongitude] = Position(photos / kPhotos[0].name);
  // The click stood above and left of the mark of the photo's own shifted time.
  if (!(pickedLatitude > kPhotos[0].latitude + 1e-4 && pickedLongitude < kPhotos[0].longitude - 1e-4)) {
    failures.push_back("the first photo does not hold the clicked position: " + std::to_string(pickedLatitude) + ", " +
                       std::to_string(pickedLongitude));
  }
  for (size_t i = 1; i < std::size(kPhotos); ++i) {
    const auto [latitude, longitude] = Position(photos / kPhotos[i].name);
    if (!(std::fabs(latitude - kPhotos[i].latitude) < 1e-5 && std::fabs(longitude - kPhotos[i].longitude) < 1e-5)) {
      failures.push_back(std::string(kPhotos[i].name) + " holds " + std::to_string(latitude) + ", " +
                         std::to_string(longitude));
    }
  }
}

// A stand-in for the desktop's opener, first on PATH: it copies the file it is given to
// opened.kmz and writes how many arguments it got to opened.txt, last.
void InstallOpener(const fs::path& root) {
  const fs::path bin = root / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\ncp \"$1\" '" << (root / "opened.kmz").string() << "'\necho $# > '"
                                  << (root / "opened.part").string() << "'\nmv '" << (root / "opened.part").string()
                                  << "' '" << (root / "opened.txt").string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":" + (path ? path : "")).c_str(), 1);
}

// The archive the quick export handed to the opener: one argument, a document xmllint finds
// well-formed beside each photo's icon and picture, and placemarks that gpsbabel reads at the
// positions written.
void CheckArchive(const fs::path& root, std::vector<std::string>& failures) {
  const fs::path archive = root / "opened.kmz";
  if (!WaitFor(kWindowPatience, [&] { return fs::exists(root / "opened.txt"); })) {
    return failures.push_back("the quick export handed no archive to the opener");
  }
  if (CommandOutput({"cat", (root / "opened.txt").string()}) != "1\n") {
    failures.push_back("the opener got other than one argument");
  }
  const std::string listing = CommandOutput({"unzip", "-l", archive.string()});
  for (size_t i = 0; i < std::size(kPhotos); ++i) {
    // unzip lists each name after a blank, at the end of its line.
    for (const std::string& entry : {"thn" + std::to_string(i) + ".jpg", std::to_string(i) + ".jpg"}) {
      if (listing.find(" " + entry + "\n") == std::string::npos) failures.push_back("the archive lacks " + entry);
    }
  }
  if (!RunTool({"unzip", "-o", "-q", archive.string(), "doc.kml", "-d", root.string()}, root) ||
      !RunTool({"xmllint", "--noout", (root / "doc.kml").string()}, root)) {
    return failures.push_back("the archive holds no well-formed doc.kml");
  }
  std::istringstream rows(
      CommandOutput({"gpsbabel", "-i", "kml", "-f", (root / "doc.kml").string(), "-o", "unicsv", "-F", "-"}));
  std::vector<std::pair<double, double>> read;
  std::string row;
  while (std::getline(rows, row)) {
    double number = 0, latitude = 0, longitude = 0;
    if (std::sscanf(row.c_str(), "%lf,%lf,%lf", &number, &latitude, &longitude) == 3) read.emplace_back(latitude, longitude);
  }
  for (size_t i = 1; i < std::size(kPhotos); ++i) {
    const bool found = std::any_of(read.begin(), read.end(), [&](const auto& p) {
      return std::fabs(p.first - kPhotos[i].latitude) < 1e-5 && std::fabs(p.second - kPhotos[i].longitude) < 1e-5;
    });
    if (!found) failures.push_back(std::string("gpsbabel reads no placemark of ") + kPhotos[i].name);
  }
  if (read.size() != std::size(kPhotos)) failures.push_back("gpsbabel reads another number of placemarks");
}

// The map dialog opened by `act` on the viewer's photo: its title names the photo and the page
// marks the position exiftool reads from it; photographed into `screenshot` when one is given.
// Escape then closes it, once: in the viewer it would close the tab.
void ShowsOnMap(const std::function<bool()>& act, const char* how, const Photo& photo, const fs::path& photos,
                const LoopbackPageServer& server, const fs::path& root, const std::string& screenshot,
                std::vector<std::string>& failures) {
  const size_t before = server.Targets().size();
  const std::string title = std::string(kMapTitle) + photo.name;
  if (!act() || !WaitFor(kWindowPatience, [&] { return WindowActive(title, root); })) {
    return failures.push_back(std::string(how) + " did not open the map dialog on " + photo.name);
  }
  const auto [latitude, longitude] = Position(photos / photo.name);
  const auto marked = [&] {
    const std::vector<std::string> targets = server.Targets();
    return std::any_of(targets.begin() + static_cast<std::ptrdiff_t>(before), targets.end(), [&](const std::string& target) {
      const size_t at = target.find("marker?");
      double lat = NAN, lng = NAN;
      return at != std::string::npos && std::sscanf(target.c_str() + at + 7, "%lf,%lf", &lat, &lng) == 2 &&
             std::fabs(lat - latitude) < 1e-5 && std::fabs(lng - longitude) < 1e-5;
    });
  };
  if (!WaitFor(kWindowPatience, marked)) {
    failures.push_back(std::string("the map dialog ") + how + " opened marked no position of " + photo.name);
  } else if (!screenshot.empty()) {
    Photograph(screenshot, failures);
  }
  // The key goes to the window that has the keyboard: on a busy machine the viewer below may
  // have it back for a moment while the page loads, and there Escape would close the tab.
  const auto active = [&] { return WindowActive(title, root); };
  if (!WaitFor(seconds(10), active)) {
    RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$", "windowactivate", "--sync"}, root);
  }
  if (!WaitFor(kWindowPatience, active)) {
    return failures.push_back(std::string("the map dialog ") + how + " opened did not take the keyboard");
  }
  if (!Keys({"Escape"}, root) || !WaitFor(kWindowPatience, [&] { return !editor_screen::WindowShown(title, root); })) {
    failures.push_back(std::string("Escape did not close the map dialog ") + how + " opened");
  }
}

bool Clicked(POINT at, const fs::path& root) {
  return RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}, root);
}

// The first photo opened in the Viewer tab by a double click, shown on the map by the viewer's
// hot key, the next photo by the tool bar's buttons; then back to the Manager with every photo
// selected again. False when the Manager does not come back.
bool ShowFromViewer(const std::string& screenshot, const fs::path& photos, const LoopbackPageServer& server,
                    const fs::path& root, std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  const POINT cell{(kFirstCell.left + kFirstCell.right) / 2, (kFirstCell.top + kFirstCell.bottom) / 2};
  const auto black = [](const QImage& area) { return screen_area::Colours(area) == 1 && (area.pixel(0, 0) & 0xFFFFFF) == 0; };
  if (!RunTool({"xdotool", "mousemove", std::to_string(cell.x), std::to_string(cell.y), "click", "--repeat", "2", "1"},
               root) ||
      !screen_area::Stands(shot, kViewerBackground, kPatience, black)) {
    failures.push_back("a double click on the first photo did not open it in the Viewer tab");
  } else {
    ShowsOnMap([&] { return Keys({"ctrl+shift+F5"}, root); }, "by the viewer's hot key", kPhotos[0], photos, server,
               root, editor_screen::Sibling(screenshot, "browser_gps_viewer.png"), failures);
    // The button acts on the photo shown once the screen has answered Next.
    ShowsOnMap([&] { return ClickAnswered(kNextButton, 1, root) && Clicked(kShowGpsButton, root); },
               "by the viewer's Next and Show GPS position buttons", kPhotos[1], photos, server, root, {}, failures);
  }
  const auto thumbnail = [](const QImage& area) { return screen_area::Colours(area) > 100; };
  if (!Clicked(kManagerTab, root) || !screen_area::Stands(shot, kFirstCell, kPatience, thumbnail) ||
      !ClickAnswered(cell, 1, root) || !KeysEachAnswered({"ctrl+a"}, root)) {
    return failures.push_back("the Manager's tab did not bring the photos back"), false;
  }
  return true;
}

// The point the search sheet's position page stored, in signed decimal degrees.
std::pair<double, double> StoredSearchPoint() {
  KbaInit();
  KbaSetRegRoot(kRegistryRoot);
  const auto axis = [](const wchar_t* degrees, const wchar_t* minutes, const wchar_t* seconds, const wchar_t* side) {
    const double value = KbaLoadRegFloatW(kSearchKey, degrees, 0, 0, 180, 0) +
                         KbaLoadRegFloatW(kSearchKey, minutes, 0, 0, 60, 0) / 60.0 +
                         KbaLoadRegFloatW(kSearchKey, seconds, 0, 0, 60, 0) / 3600.0;
    return KbaLoadRegIntW(kSearchKey, side, 0, 0, 1, 0) ? -value : value;
  };
  const std::pair<double, double> point{axis(L"GPS_LatDeg", L"GPS_LatMin", L"GPS_LatSec", L"GPS_LatRef"),
                                        axis(L"GPS_LonDeg", L"GPS_LonMin", L"GPS_LonSec", L"GPS_LonRef")};
  KbaDone();
  return point;
}

// The search command's hot key opens the search sheet, whose "From the map..." opens the
// position picker; false with a failure noted.
bool OpenPicker(const fs::path& root, RECT& picker, std::vector<std::string>& failures) {
  if (!Keys({"ctrl+shift+F6"}, root) || !WaitFor(kWindowPatience, [&] { return WindowActive(kSearchTitle, root); })) {
    return failures.push_back("the search command's hot key did not open the search sheet"), false;
  }
  if (!Keys({"alt+m"}, root) || !WaitFor(kWindowPatience, [&] { return WindowActive(kPickerTitle, root); })) {
    return failures.push_back("the position page's map button did not open the position picker"), false;
  }
  picker = ActiveWindowBox();
  return true;
}

// OK gives the search sheet's position page the picker's point, and Search stores it; the
// point stored must be the one given.
void SearchStores(const RECT& picker, double latitude, double longitude, const char* what, const fs::path& root,
                  std::vector<std::string>& failures) {
  if (!Clicked(DialogPoint(picker, 331, 285, 300), root) ||
      !WaitFor(kWindowPatience, [&] { return WindowActive(kSearchTitle, root); })) {
    return failures.push_back("OK did not end the position picker");
  }
  // The focus is back on the map button, so the sheet's Search button is clicked: it stands
  // 134 and 23 pixels in from the sheet's lower right corner.
  const RECT sheet = ActiveWindowBox();
  if (!Clicked(POINT{sheet.right - 134, sheet.bottom - 23}, root) ||
      !WaitFor(kWindowPatience, [&] { return !editor_screen::WindowShown(kSearchTitle, root); })) {
    return failures.push_back("Search did not end the search sheet");
  }
  const auto [stored_latitude, stored_longitude] = StoredSearchPoint();
  if (!(std::fabs(stored_latitude - latitude) < 1e-5 && std::fabs(stored_longitude - longitude) < 1e-5)) {
    failures.push_back("the search sheet holds " + std::to_string(stored_latitude) + ", " +
                       std::to_string(stored_longitude) + ", not the " + what);
  }
}

// The picker's latitude and longitude fields (template 48, 236 to 182, 264 of its 300 units).
RECT PositionFields(const RECT& picker) {
  const POINT a = DialogPoint(picker, 48, 236, 300), b = DialogPoint(picker, 182, 264, 300);
  return {a.x, a.y, b.x, b.y};
}

// The desktop's clipboard offers the text, through a new xclip that holds it until it goes or
// another owner takes the clipboard.
std::unique_ptr<window_program::Child> OfferText(const fs::path& text) {
  auto clipboard = std::make_unique<window_program::Child>(
      std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-i", text.string()});
  const auto offered = [&] { return CommandOutput({"xclip", "-o", "-selection", "clipboard"}) == "Loc: (47.53, 12.31)"; };
  return WaitFor(kWindowPatience, offered) ? std::move(clipboard) : nullptr;
}

// The picker's Paste takes a "Loc:" text the desktop's clipboard offers.
void SearchFromPastedPosition(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  const fs::path text = root / "position.txt";
  std::ofstream(text) << "Loc: (47.53, 12.31)";
  std::unique_ptr<window_program::Child> clipboard = OfferText(text);
  if (!clipboard) return failures.push_back("xclip did not offer the position text");
  RECT picker{};
  if (!OpenPicker(root, picker, failures)) return;
  // Paste is enabled when the clipboard offers text, as the picker opens or when the desktop
  // tells of a new owner. On a busy machine the desktop's word of xclip can come after the
  // picker opened and asked; a new offer is news the picker hears, and pasting again gives the
  // same position.
  const std::string shot = (root / "step.png").string();
  const RECT fields = PositionFields(picker);
  if (!screen_area::Stands(shot, fields, kWindowPatience, [](const QImage&) { return true; })) {
    return failures.push_back("the picker's position fields did not settle");
  }
  const QImage before = screen_area::Now(shot, fields);
  bool pasted = false;
  for (int attempt = 0; attempt < 3 && !pasted; ++attempt) {
    if (attempt > 0 && !(clipboard = OfferText(text))) return failures.push_back("xclip did not offer the text again");
    if (!Keys({"alt+p"}, root)) return failures.push_back("Paste could not be pressed");
    pasted = screen_area::Changes(shot, fields, before, seconds(20));
  }
  if (!pasted) return failures.push_back("Paste did not change the position fields");
  Photograph(editor_screen::Sibling(screenshot, "browser_gps_pasted.png"), failures);
  SearchStores(picker, 47.53, 12.31, "pasted position", root, failures);
}

// Whether the second map's page placed its mark at the position, in signed decimal degrees,
// since the request numbered `since`: the dialog converts the position its fields hold and
// places the mark at the point the page's engine gave.
bool MarkedAt(const LoopbackPageServer& mapy, size_t since, double latitude, double longitude) {
  const std::vector<std::string> targets = mapy.Targets();
  const long x = std::lround((longitude + 180) * 1000), y = std::lround((90 - latitude) * 1000);
  return std::any_of(targets.begin() + static_cast<std::ptrdiff_t>(std::min(since, targets.size())), targets.end(),
                     [&](const std::string& target) {
                       const size_t at = target.find("mark=");
                       long markX = 0, markY = 0;
                       return at != std::string::npos &&
                              std::sscanf(target.c_str() + at + 5, "%ld,%ld", &markX, &markY) == 2 &&
                              std::labs(markX - x) <= 1 && std::labs(markY - y) <= 1;
                     });
}

// The picker switched to the second web map by its map list's last entry: the page of the
// map's configured address connects, its "Loc:" text and, at a click on the map, its position
// object become the dialog's position, to which the page's mark moves, and the search stores
// the last.
void SearchFromSecondMap(const std::string& screenshot, const LoopbackPageServer& mapy, const fs::path& root,
                         std::vector<std::string>& failures) {
  RECT picker{};
  if (!OpenPicker(root, picker, failures)) return;
  const size_t before = mapy.Targets().size();
  if (!Keys({"alt+m", "End"}, root) ||
      !WaitFor(kWindowPatience, [&] { return MarkedAt(mapy, before, kTextLatitude, kTextLongitude); })) {
    return failures.push_back("the second map's mark did not move to the position of its \"Loc:\" text");
  }
  const size_t connected = mapy.Targets().size();
  // The middle of the picker's map.
  if (!Clicked(DialogPoint(picker, 210, 114, 300), root) ||
      !WaitFor(kWindowPatience, [&] { return MarkedAt(mapy, connected, kClickLatitude, kClickLongitude); })) {
    return failures.push_back("the second map's mark did not move to the position of its position object");
  }
  Photograph(editor_screen::Sibling(screenshot, "browser_gps_second_map.png"), failures);
  SearchStores(picker, kClickLatitude, kClickLongitude, "second map's position", root, failures);
}

void Steps(const std::string& screenshot, const fs::path& root, const fs::path& photos, const fs::path& track,
           const LoopbackPageServer& server, const LoopbackPageServer& mapy, std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  if (!screen_area::Stands(shot, kFirstCell, kPatience, [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
    return failures.push_back("the browser did not show the photos' thumbnails");
  }
  const POINT cell{(kFirstCell.left + kFirstCell.right) / 2, (kFirstCell.top + kFirstCell.bottom) / 2};
  if (!ClickAnswered(cell, 1, root) || !KeysEachAnswered({"ctrl+a"}, root)) {
    return failures.push_back("a click and Ctrl+A did not select the photos");
  }
  if (!Import(screenshot, root, track, failures)) return;
  CheckPositions(photos, failures);
  if (!Keys({"ctrl+shift+F3"}, root)) return failures.push_back("the quick export's hot key could not be pressed");
  CheckArchive(root, failures);
  if (!ShowFromViewer(screenshot, photos, server, root, failures)) return;
  if (!Keys({"ctrl+shift+F2"}, root) || !WaitFor(kWindowPatience, [&] { return WindowActive(kRemoveTitle, root); }) ||
      !Keys({"Return"}, root)) {
    return failures.push_back("the removal's hot key did not ask whether to remove the positions");
  }
  const auto positionless = [&](const Photo& photo) { return std::isnan(Position(photos / photo.name).first); };
  WaitFor(kWindowPatience, [&] { return std::all_of(std::begin(kPhotos), std::end(kPhotos), positionless); });
  for (const Photo& photo : kPhotos) {
    if (!positionless(photo)) failures.push_back(std::string(photo.name) + " still holds a position after the removal");
    if (editor_screen::ExifTag(photos / photo.name, "DateTimeOriginal") != photo.taken) {
      failures.push_back(std::string(photo.name) + " lost its time taken");
    }
  }
  SearchFromPastedPosition(screenshot, root, failures);
  SearchFromSecondMap(screenshot, mapy, root, failures);
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-gps");
  if (root.empty()) return {"no scratch folder"};
  setenv("TZ", "UTC", 1);
  const fs::path photos = root / "shoot", track = root / "walk.gpx";
  InstallOpener(root);
  const LoopbackPageServer server(std::string(map_stand_in::kLibrary) + kMarkerReport, "text/javascript");
  const LoopbackPageServer mapy(kSecondMapPage);
  const std::string prepared = Prepare(photos, track, server.Address(), mapy.Address());
  if (!prepared.empty()) return {prepared};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, photos, track, server, mapy, failures); },
      "browser_gps_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("browser_gps_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_gps_window", Main); }
