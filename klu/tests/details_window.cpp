// SPDX-License-Identifier: GPL-3.0-or-later
// The details view on a real desktop: the real browser over a folder of three photos whose ISO
// speeds exiftool wrote out of the names' order, shown as rows under the column header; a click
// through the X server on the ISO caption sorts the rows by ISO and puts the sort arrow there.
// Exits 0 only when every check passes.

#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/header.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{900, 420};
constexpr int kIsoColumn = 20;

class DetailsFrame : public window_program::ScriptedBrowserFrame {
 public:
  using ScriptedBrowserFrame::ScriptedBrowserFrame;

  CKluBrowserColumns& Columns() { return browser.Thumbs().GetColumns(); }
  std::vector<std::string> Rows() { return window_program::RowNames(browser); }
  // The middle of the column's caption on the screen.
  POINT CaptionCentre(int id) {
    RECT caption{};
    Columns().GetItemRect(Columns().GetColumnPosition(id), &caption);
    POINT centre{(caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2};
    ::ClientToScreen(Columns().m_hWnd, &centre);
    return centre;
  }
  int IsoMark() {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Columns().GetItem(Columns().GetColumnPosition(kIsoColumn), &item);
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_details_window");
  const fs::path folder = scratch.path();
  window_program::MakePhotoSeries(folder, 3, 31, 3);
  const char* isos[] = {"800", "100", "400"};
  for (int i = 0; i < 3; ++i) {
    std::string out;
    const fs::path photo = folder / ("photo" + std::to_string(i + 1) + ".jpg");
    OutputOf({"exiftool", "-q", "-overwrite_original", std::string("-EXIF:ISO=") + isos[i],
                              "-XMP-dc:Title=Harbour " + std::to_string(i + 1), photo.string()},
                             out);
  }
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoDetailsWindow", .media = true, .scheme = 0, .language = true});
  const window_program::BrowserShell shell(session.media());
  std::vector<std::string> failures;
  {
    DetailsFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.SetListMode(kViewDetails);
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / "photo1.jpg").string()).c_str());
    const std::vector<std::string> byIso{"photo2.jpg", "photo3.jpg", "photo1.jpg"};
    frame.SetSteps({
        {"the three photos listed as rows under the visible header", [] {},
         [&] {
           return frame.Rows().size() == 3 && ::IsWindowVisible(frame.Columns().m_hWnd) &&
                  frame.browser.Thumbs().GetViewRect().top > 0;
         }},
        {"a click on the ISO caption sorts the rows by ISO with the arrow up on it",
         // The arrow shows at once, the rows after the re-sort: a second click would reverse them.
         [&] {
           if (frame.IsoMark() == 0) qt::FakeClick(frame.CaptionCentre(kIsoColumn));
         },
         [&] { return frame.Rows() == byIso && frame.IsoMark() == HDF_SORTUP; }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
  }
  return window_program::ReportFailures("klu_details_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_details_window", Run); }
