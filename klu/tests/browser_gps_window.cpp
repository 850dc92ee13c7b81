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
// kept. Exits 0 only when every check passes.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/map_stand_in.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/module.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ActiveTitleStarts;
using editor_screen::ClickAnswered;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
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
constexpr auto kPatience = seconds(120);
constexpr auto kWindowPatience = seconds(60);
constexpr unsigned kVirtualF1 = 0x70;
constexpr int kImportCommand = 10436, kRemoveCommand = 10433, kQuickExportCommand = 10440;

// The browser's first thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kFirstCell{270, 180, 410, 270};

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

// The dialog's point of its template's units (the template is 420 x 470 units) on the screen.
POINT DialogPoint(const RECT& dialog, int x, int y) {
  return {dialog.left + static_cast<LONG>(std::lround(x * (dialog.right - dialog.left) / 420.0)),
          dialog.top + static_cast<LONG>(std::lround(y * (dialog.bottom - dialog.top) / 470.0))};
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

// The hot keys Ctrl+Shift+F1 (import), Ctrl+Shift+F2 (removal) and Ctrl+Shift+F3 (the archive
// opened at once) stored as the keyboard page stores them; false when the table refuses one.
bool StoreHotkeys() {
  const HMODULE texts = LoadLibraryW((fs::path(KELVO_BIN_DIR) / "KLURes.res").wstring().c_str());
  if (texts) AfxSetResourceHandle(texts);
  CCommandTable::Initialize();
  const bool added =
      CCommandTable::AddHotkey(kImportCommand, kVirtualF1, kHotkeyCtrl | kHotkeyShift | kContextBrowser, false) &&
      CCommandTable::AddHotkey(kRemoveCommand, kVirtualF1 + 1, kHotkeyCtrl | kHotkeyShift | kContextBrowser, false) &&
      CCommandTable::AddHotkey(kQuickExportCommand, kVirtualF1 + 2, kHotkeyCtrl | kHotkeyShift | kContextBrowser, false);
  CCommandTable::Shutdown(true);
  AfxSetResourceHandle(nullptr);
  if (texts) FreeLibrary(texts);
  return added;
}

// The photos, the track, the map settings and the hot keys; an empty text when all went well.
std::string Prepare(const fs::path& photos, const fs::path& track, const std::wstring& library) {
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
  KbaSaveRegIntW(L"Dialogs\\Filters\\GPS", L"MapIndex", 1, 0);
  const bool keys = StoreHotkeys();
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
  if (!Keys({"alt+l"}, root) || !WaitFor(kWindowPatience, [&] { return WindowActive("Open", root); })) {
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

void Steps(const std::string& screenshot, const fs::path& root, const fs::path& photos, const fs::path& track,
           std::vector<std::string>& failures) {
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
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-gps");
  if (root.empty()) return {"no scratch folder"};
  setenv("TZ", "UTC", 1);
  const fs::path photos = root / "shoot", track = root / "walk.gpx";
  InstallOpener(root);
  const LoopbackPageServer server(map_stand_in::kLibrary, "text/javascript");
  const std::string prepared = Prepare(photos, track, server.Address());
  if (!prepared.empty()) return {prepared};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, photos, track, failures); },
      "browser_gps_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("browser_gps_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_gps_window", Main); }
