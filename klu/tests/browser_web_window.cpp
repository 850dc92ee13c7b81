// SPDX-License-Identifier: GPL-3.0-or-later
// Photos out by e-mail and pictures in from the web, from the main program's browser on a real
// desktop: "klu /b" on a folder of three photos made at test time, with a stand-in xdg-email on
// the search path that records its arguments, and a web site of pages and pictures served on the
// loopback interface. Each command is given a hot key as the keyboard page stores it. Through the
// X server a click and Ctrl+A select the photos and the e-mail key opens the dialog, whose Send
// (set to reduce and convert) hands three JPEG files of at most 800 x 800 to xdg-email, each one
// --attach argument (read by identify). The download key opens the web download on the browser's
// folder with the site's address from its history; Enter leaves it open, the dialog is
// photographed and Alt+S starts it; the message at the end is answered, and the pictures of the site to depth 1 lie in the
// folder. Exits 0 only when every check passes.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/shell/services/tests/xdg_email_stand_in.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/stored_hot_keys.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using std::chrono::seconds;
using window_program::CommandOutput;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr char kMailTitle[] = "Send by e-mail";
constexpr char kDownloadTitle[] = "Download from the web";
constexpr char kMessageTitle[] = "Kelvo";
constexpr auto kPatience = seconds(120);
constexpr auto kWindowPatience = seconds(40);
constexpr unsigned kVirtualF1 = 0x70;
constexpr int kMailCommand = 10094, kDownloadCommand = 10012;

// The browser's first thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kFirstCell{270, 180, 410, 270};
constexpr POINT kFirstCellMiddle{(kFirstCell.left + kFirstCell.right) / 2, (kFirstCell.top + kFirstCell.bottom) / 2};

// The site's pictures to depth 1: the start page's and those of the page it links.
const std::set<std::string> kSitePictures = {"site_top.jpg", "site_one.png"};

// The photos, the site, the settings of both dialogs and the hot keys; empty when all went well.
std::string Prepare(const fs::path& photos, const fs::path& site, const std::string& start) {
  fs::create_directories(photos);
  fs::create_directories(site / "deep");
  const std::pair<const char*, const char*> made[] = {{"IMG_1.jpg", "1600x1200"}, {"IMG_2.jpg", "1200x1600"},
                                                      {"IMG_3.png", "900x600"}};
  for (const auto& [name, size] : made) {
    if (!RunTool({"convert", "-size", size, "plasma:", name}, photos)) return "ImageMagick made no photo";
  }
  std::ofstream(site / "index.htm") << "<a href=\"deep/page.htm\">on</a><img src=\"site_top.jpg\">";
  std::ofstream(site / "deep" / "page.htm") << "<img src=\"../site_one.png\"><a href=\"far.htm\">far</a>";
  std::ofstream(site / "deep" / "far.htm") << "<img src=\"site_far.jpg\">";
  for (const char* name : {"site_top.jpg", "site_one.png", "deep/site_far.jpg"}) {
    if (!RunTool({"convert", "-size", "64x48", "xc:orange", name}, site)) return "ImageMagick made no site picture";
  }
  KbaInit();
  KbaSetRegRoot(kRegistryRoot);
  KbaSaveRegIntW(L"Dialogs\\SendEmail", L"Resize", 1, 0);
  KbaSaveRegIntW(L"Dialogs\\SendEmail", L"ConvertToJPEG", 1, 0);
  KbaSaveRegIntW(L"Dialogs\\Webdown", L"edtLevel", 1, 0);
  KbaSaveRegIntW(L"Dialogs\\Webdown", L"iProxy", 1, 0);
  KbaSaveRegStringW(L"History\\WebDownURL", L"0", kp::Utf8ToWide(start).c_str(), 0);
  const bool keys = window_program::StoreHotkeys(
      {{kMailCommand, kVirtualF1, window_program::kCtrlShiftBrowser},
       {kDownloadCommand, kVirtualF1 + 1, window_program::kCtrlShiftBrowser}});
  KbaDone();
  return keys ? std::string() : "the hot keys could not be stored";
}

void Mail(const fs::path& root, const fs::path& tools, std::vector<std::string>& failures) {
  if (!ClickAnswered(kFirstCellMiddle, 1, root) || !KeysEachAnswered({"ctrl+a"}, root) ||
      !Keys({"ctrl+shift+F1"}, root) || !WaitFor(kWindowPatience, [&] { return WindowActive(kMailTitle, root); })) {
    return failures.push_back("the e-mail key did not open the dialog over the photos");
  }
  Keys({"Return"}, root);
  if (!WaitFor(kPatience, [&] { return fs::exists(tools / "record"); })) {
    return failures.push_back("Send did not start xdg-email");
  }
  WaitFor(kWindowPatience, [&] { return WindowActive(kTitle, root); });
  const std::vector<std::string> arguments = xdg_email_stand_in::Recorded(tools);
  std::set<std::string> names;
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] != "--attach") continue;
    const fs::path file = arguments[i + 1];
    names.insert(file.filename().string());
    const std::string identified = CommandOutput({"identify", "-format", "%m %w %h", file.string()});
    int width = 0, height = 0;
    char format[16] = {};
    if (std::sscanf(identified.c_str(), "%15s %d %d", format, &width, &height) != 3 || std::string(format) != "JPEG" ||
        std::max(width, height) > 800) {
      failures.push_back(file.string() + " is no reduced JPEG: " + identified);
    }
  }
  if (names != std::set<std::string>{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}) {
    failures.push_back("xdg-email was not given the three photos, each as one --attach argument");
  }
}

void Download(const std::string& screenshot, const fs::path& root, const fs::path& photos,
              std::vector<std::string>& failures) {
  if (!Keys({"ctrl+shift+F2"}, root) || !WaitFor(kWindowPatience, [&] { return WindowActive(kDownloadTitle, root); })) {
    return failures.push_back("the download key did not open the web download");
  }
  // Enter in the address field leaves the dialog as it is.
  if (!Keys({"Return"}, root) || !WaitFor(kWindowPatience, [&] { return WindowActive(kDownloadTitle, root); })) {
    return failures.push_back("Enter in the address field closed the web download");
  }
  screen_area::Stands((root / "step.png").string(), RECT{0, 0, 1280, 1024}, seconds(10), [](const QImage&) { return true; });
  Photograph(screenshot, failures);
  if (!Keys({"alt+s"}, root) || !WaitFor(kPatience, [&] { return WindowActive(kMessageTitle, root); })) {
    return failures.push_back("the download did not end with its message");
  }
  Keys({"Return"}, root);
  if (!WaitFor(kWindowPatience, [&] { return !WindowShown(kDownloadTitle, root); })) {
    failures.push_back("the download dialog did not close at the end");
  }
  std::set<std::string> got;
  for (const auto& entry : fs::directory_iterator(photos)) {
    if (entry.path().filename().string().rfind("site_", 0) == 0) got.insert(entry.path().filename().string());
  }
  if (got != kSitePictures) failures.push_back("the site's pictures to depth 1 are not in the browser's folder");
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-web");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot", site = root / "site", tools = root / "tools";
  fs::create_directories(tools);
  xdg_email_stand_in::Install(tools);
  setenv("PATH", (tools.string() + ":" + std::getenv("PATH")).c_str(), 1);
  klu::test::LoopbackServer server;
  fs::create_directories(site);
  if (!server.Start({"python3", (fs::path(KELVO_SOURCE_DIR) / "klu/net/tests/web_site_server.py").string(), site.string()},
                    "PORT ")) {
    return {"the loopback site did not start"};
  }
  const std::string start = "http://127.0.0.1:" + std::to_string(server.port()) + "/index.htm";
  if (const std::string failed = Prepare(photos, site, start); !failed.empty()) return {failed};
  const fs::path program = window_program::MakeProgramFolder(root);
  // The pattern library the download finds beside the program.
  fs::create_symlink(fs::path(KELVO_BIN_DIR) / "libpatmatch.so", program / "libpatmatch.so");
  return window_program::RunKluOnDesktop(
      root, program / "klu", {"/b", photos.string()}, kTitle, kPatience, [&] { return WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        if (!screen_area::Stands((root / "step.png").string(), kFirstCell, kPatience,
                                 [](const QImage& cell) { return screen_area::Colours(cell) > 1000; })) {
          return failures.push_back("the browser did not show the photos' thumbnails");
        }
        Mail(root, tools, failures);
        Download(screenshot, root, photos, failures);
      },
      "browser_web_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("browser_web_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_web_window", Main); }
