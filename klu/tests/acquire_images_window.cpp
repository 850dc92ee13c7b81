// SPDX-License-Identifier: GPL-3.0-or-later
// Taking the images out of a PDF file on a real desktop: the real browser window over a folder
// holding one PDF file that img2pdf makes at test time from three JPEG photos. Ctrl+F10, free
// among the default keys, is given to the command as the keyboard page would give it. Through
// the X server a click gives the thumbnails the keyboard, Ctrl+A selects the file and Ctrl+F10
// opens the acquire-images dialog (photographed); Return starts it, and the total it tells is
// answered with Return. The files written are byte-equal to those of `pdfimages -j`, as many as
// `pdfimages -list` counts.
// Exits 0 only when every check passes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
constexpr int kPDFImagesCommand = 10010;
constexpr wchar_t kDialogCaption[] = L"Import from PDF";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The contents of the folder's files whose names end so, in name order.
std::vector<std::string> Contents(const fs::path& folder, const std::string& ending) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > ending.size() && name.ends_with(ending)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> contents;
  for (const fs::path& file : files) contents.push_back(Bytes(file));
  return contents;
}

int ListedImages(const fs::path& pdf) {
  std::string out;
  OutputOf({"pdfimages", "-list", pdf.string()}, out);
  return static_cast<int>(std::count(out.begin(), out.end(), '\n')) - 2;  // two heading lines
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_acquire_images_window");
  const fs::path folder = scratch.path() / "shown", photos = scratch.path() / "photos";
  const fs::path peer = scratch.path() / "peer";
  fs::create_directories(folder);
  fs::create_directories(peer);
  fs::create_directories(photos);
  const std::vector<std::wstring> made = window_program::MakePhotoSeries(photos, 3, 41, 3);
  std::vector<std::string> arguments = {"img2pdf"};
  for (const std::wstring& photo : made) arguments.push_back(fs::path(photo).string());
  const fs::path pdf = folder / "album.pdf";
  arguments.insert(arguments.end(), {"-o", pdf.string()});
  if (!RunQuietly(arguments) || !RunQuietly({"pdfimages", "-j", pdf.string(), (peer / "img").string()})) {
    return window_program::ReportFailures("klu_acquire_images_window", {"img2pdf or pdfimages failed"});
  }
  const std::vector<std::string> expected = Contents(peer, ".jpg");
  std::vector<std::string> failures;
  if (static_cast<int>(expected.size()) != ListedImages(pdf) || expected.size() != made.size()) {
    failures.push_back("pdfimages sees " + std::to_string(expected.size()) + " JPEG images");
  }
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoAcquireImagesWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  if (!CCommandTable::AddHotkey(kPDFImagesCommand, VK_F10, kHotkeyCtrl | kContextBrowser, false)) {
    failures.push_back("Ctrl+F10 could not be given to the command");
  }
  {
    window_program::ScriptedBrowserFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    CBrowserFolder& shown = frame.browser.Folder();
    const std::string stem = screenshot.substr(0, screenshot.size() - 4);
    const std::string dialog = stem + "_dialog.png", total = stem + "_total.png";
    frame.SetSteps({
        {"the PDF file listed", [] {}, [&] { return shown.GetCounts().items == 1; }},
        frame.ClickIntoThumbnails(),
        {"Ctrl+A selects the file", [] { qt::FakeKeyChord('a', {kKeyControl}); },
         [&] { return shown.GetCounts().selected == 1; }},
        {"Ctrl+F10 opens the acquire-images dialog", [] { qt::FakeKeyChord(kKeyF10, {kKeyControl}); },
         [] { return ActiveCaption() == kDialogCaption; }},
        {"the dialog photographed", [&] { frame.Photograph(dialog); }, [] { return true; }},
        // Sent again only while the dialog still waits with OK enabled: the run disables it.
        {"Return starts the run, which tells its total",
         [] {
           if (ActiveCaption() == kDialogCaption && ::IsWindowEnabled(::GetDlgItem(::GetActiveWindow(), IDOK))) {
             qt::FakeKey(kKeyReturn);
           }
         },
         [] { return !ActiveCaption().empty() && ActiveCaption() != kDialogCaption; }},
        {"the total photographed", [&] { frame.Photograph(total); }, [] { return true; }},
        // Sent again only while the total is open: in the browser Return would open the PDF file.
        {"Return closes the total and the dialog; the files equal those of pdfimages -j",
         [&] {
           const bool totalOpen = ActiveCaption() != kDialogCaption && window_program::OpenMessageBox(frame.m_hWnd);
           if (totalOpen) qt::FakeKey(kKeyReturn);
         },
         [&] { return ActiveCaption() != kDialogCaption && Contents(folder, ".jpg") == expected; }},
    });
    for (const std::string& failure : frame.Run(true)) failures.push_back(failure);
    frame.browser.DestroyWindow();
  }
  return window_program::ReportFailures("klu_acquire_images_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_acquire_images_window", Run); }
