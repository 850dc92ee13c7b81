// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF removal of the browser on a real desktop: the real browser window over a folder of
// three JPEG photos made at test time and tagged by exiftool with camera, GPS, IPTC and XMP
// entries. Ctrl+F10, free among the default keys, is given to the command as the keyboard page
// would give it. Through the X server a click gives the thumbnails the keyboard, Ctrl+A selects
// the photos and Ctrl+F10 asks its question (photographed); Return answers Yes. Then exiftool
// finds no EXIF group left in any photo while every other entry reads as before, and
// ImageMagick reads the same pixels.
// Exits 0 only when every check passes.

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using window_program::ActiveCaption;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{720, 480};
constexpr unsigned kKeyReturn = 0xFF0D;
constexpr unsigned kKeyControl = 0xFFE3;
constexpr unsigned kKeyF10 = 0xFFC7;
constexpr int kRemoveExifCommand = 10037;
const std::set<std::string> kExifGroups = {"IFD0", "ExifIFD", "IFD1", "GPS", "InteropIFD"};

// The photo's entries as exiftool lists them ("[group] tag : value"), the file system's and
// exiftool's own left out.
std::vector<std::string> Entries(const fs::path& photo) {
  std::string out;
  OutputOf({"exiftool", "-a", "-G1", "-s", "-sort", "-x", "System:all", "-x", "File:all", "-x",
                            "Composite:all", "-x", "ExifTool:all", photo.string()},
                           out);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string GroupOf(const std::string& line) { return line.substr(1, line.find(']') - 1); }

std::vector<std::string> WithoutExif(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!kExifGroups.contains(GroupOf(line))) kept.push_back(line);
  }
  return kept;
}

bool HasExif(const std::vector<std::string>& lines) { return WithoutExif(lines).size() != lines.size(); }

std::string Pixels(const fs::path& photo) {
  std::string out;
  OutputOf({"identify", "-format", "%#", photo.string()}, out);
  return out;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_repair_window");
  const fs::path folder = scratch.path();
  const std::vector<std::wstring> photos = window_program::MakePhotoSeries(folder, 3, 41, 3);
  std::vector<std::string> failures;
  std::map<std::wstring, std::vector<std::string>> before;
  std::map<std::wstring, std::string> pixels;
  for (const std::wstring& photo : photos) {
    const fs::path path(photo);
    if (!RunQuietly({"exiftool", "-q", "-overwrite_original", "-Make=Kelvo", "-Model=Kelvo Test",
                                     "-ExposureTime=1/250", "-GPSLatitude=48.5", "-GPSLatitudeRef=N",
                                     "-IPTC:Keywords=harbour", "-XMP-dc:Title=Quay", path.string()})) {
      return window_program::ReportFailures("klu_browser_repair_window", {"exiftool could not tag the photos"});
    }
    before[photo] = Entries(path);
    pixels[photo] = Pixels(path);
    if (!HasExif(before[photo])) failures.push_back(path.filename().string() + " has no EXIF to remove");
  }
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserRepairWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  if (!CCommandTable::AddHotkey(kRemoveExifCommand, VK_F10, kHotkeyCtrl | kContextBrowser, false)) {
    failures.push_back("Ctrl+F10 could not be given to the EXIF removal");
  }
  {
    window_program::ScriptedBrowserFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    const std::string question = screenshot.substr(0, screenshot.size() - 4) + "_question.png";
    frame.SetSteps({
        {"the three photos listed", [] {}, [&] { return shown.GetCounts().items == 3; }},
        frame.ClickIntoThumbnails(),
        {"Ctrl+A selects the three photos", [] { qt::FakeKeyChord('a', {kKeyControl}); },
         [&] { return shown.GetCounts().selected == 3; }},
        {"Ctrl+F10 asks whether to remove the EXIF data", [] { qt::FakeKeyChord(kKeyF10, {kKeyControl}); },
         [] { return ActiveCaption() == L"Remove EXIF data"; }},
        {"the question photographed", [&] { frame.Photograph(question); }, [] { return true; }},
        // Return once the question has closed would open the focused photo.
        {"Return answers Yes: no photo keeps an EXIF group, every other entry and the pixels stay",
         [] {
           if (ActiveCaption() == L"Remove EXIF data") qt::FakeKey(kKeyReturn);
         },
         [&] {
           if (ActiveCaption() == L"Remove EXIF data") return false;
           for (const std::wstring& photo : photos) {
             const std::vector<std::string> after = Entries(fs::path(photo));
             if (HasExif(after) || after != WithoutExif(before[photo]) || Pixels(fs::path(photo)) != pixels[photo]) {
               return false;
             }
           }
           return true;
         }},
    });
    for (const std::string& failure : frame.Run(true)) failures.push_back(failure);
    frame.browser.DestroyWindow();
  }
  return window_program::ReportFailures("klu_browser_repair_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_repair_window", Run); }
