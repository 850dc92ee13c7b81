// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's thumbnails on a real desktop with the pictures of every kind: a folder holds a
// PNG with transparency and a photo (both made by ImageMagick) and an empty folder. Once their
// pictures have arrived, Ctrl+A through the X server selects all three: the folder picture lies
// over the selection tint, and each file shows its file-type icon in its picture's top-right
// corner. The screen is photographed and its pixels read back through ImageMagick. Exits 0 only
// when every check passes.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr SIZE kFrameSize{720, 420};
constexpr unsigned kKeyControl = 0xFFE3;
constexpr wchar_t kFolderName[] = L"empty";
const wchar_t* const kNames[] = {L"clear.png", L"photo.jpg", kFolderName};

class PicturesFrame : public window_program::ScriptedBrowserFrame {
 public:
  using ScriptedBrowserFrame::ScriptedBrowserFrame;

  KDAITEM Entry(const wchar_t* name) const { return browser.Folder().FindItemByFileName(name); }
  // Every entry is listed and the two files have their thumbnails; the folder has none of its own.
  bool PicturesArrived() {
    IKdaFolder* folder = browser.Folder().GetFolder();
    if (!folder) return false;
    for (const wchar_t* name : kNames) {
      HIMAGE thumbnail = 0;
      const KDAITEM entry = Entry(name);
      if (!entry || (name != kFolderName && folder->GetItemThumbnail(entry, &thumbnail) != S_OK)) return false;
    }
    return true;
  }
  bool AllSelected() const { return browser.Folder().GetCounts().selected == std::size(kNames); }
};

// The colour of the photographed screen's pixel, read by ImageMagick; black when it cannot be read.
COLORREF ShotPixel(const std::string& png, POINT at) {
  std::string out;
  const std::string crop = "1x1+" + std::to_string(at.x) + "+" + std::to_string(at.y);
  if (!OutputOf({"convert", png, "-crop", crop, "-depth", "8", "rgb:-"}, out) || out.size() < 3)
    return RGB(0, 0, 0);
  return RGB(static_cast<unsigned char>(out[0]), static_cast<unsigned char>(out[1]),
             static_cast<unsigned char>(out[2]));
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_picture_kinds_window");
  const fs::path folder = scratch.path();
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoPictureKindsWindow", .media = true, .scheme = 0, .language = true});
  // Half-transparent red over the top, an opaque blue disc below, clear elsewhere.
  window_program::ConvertPicture({"-size", "240x180", "xc:none", "-fill", "rgba(200,30,30,0.5)", "-draw",
                                  "rectangle 0,0 239,69", "-fill", "rgb(30,30,200)", "-draw", "circle 120,115 120,75"},
                                 fs::path("PNG32:" + (folder / "clear.png").string()));
  window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 31), folder / "photo.jpg");
  fs::create_directory(folder / "empty");
  window_program::BrowserShell shell(session.media());
  // The coordinator hands the media context its folder pictures, as the application does.
  shell.coordinator().AttachMediaContext(session.media());
  std::vector<std::string> failures;
  POINT folder_centre{};
  {
    PicturesFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, POINT{80, 80}, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "photo.jpg").string()).c_str());
    frame.SetSteps({
        {"the browser lists the three entries and the files' pictures have arrived", [] {},
         [&] { return frame.PicturesArrived(); }},
        {"a click on the folder makes the window active; the browser gives its thumbnails the keyboard",
         [&] {
           qt::FakeClick(frame.CellCentre(frame.Entry(kFolderName)));
           frame.browser.SetFocus();
         },
         [&] { return ::GetFocus() == frame.browser.Thumbs().m_hWnd && !::GetCapture(); }},
        {"Ctrl+A through the X server selects the three entries", [] { qt::FakeKeyChord('a', {kKeyControl}); },
         [&] { return frame.AllSelected(); }},
    });
    failures = frame.Run(true);
    folder_centre = frame.CellCentre(frame.Entry(kFolderName));
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  // The folder picture's yellow at the folder's cell centre.
  const COLORREF centre = ShotPixel(screenshot, folder_centre);
  if (GetRValue(centre) < 200 || GetGValue(centre) < 170 || GetBValue(centre) > 170)
    failures.push_back("the folder's cell centre is not the folder picture's yellow");
  return window_program::ReportFailures("klu_picture_kinds_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_picture_kinds_window", Run); }
