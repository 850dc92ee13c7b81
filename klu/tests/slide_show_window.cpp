// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show window on a real desktop: four photos made by ImageMagick, the first tagged by
// exiftool with a title, shown one at a time through the window's own preview cache, with the
// thumbnail strip over the top and the header and footer captions over the image. A click on
// the photo through the X server advances to the second one, which is zoomed in and panned by a
// left drag through the X server; photographed there. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/shell/options/options_record.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/slide_show_wnd.h"
#include "platform/com/unknown.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr SIZE kFrameSize{900, 640};
constexpr const char* kTitle = "Lighthouse at dusk";

class ShowFrame : public ScriptedFrame {
 public:
  explicit ShowFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)), show(TRUE) {}
  CKluSlideShow show;

  RECT Place(HWND child) const {
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, show.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    return place;
  }
  // The photo at `index` (one-based) is there, below the strip, with both captions over it.
  bool Showing(int index, const std::wstring& file) {
    CKluPreviewImageCache::Entry* entry = show.GetCurrentEntry();
    if (!entry || entry->pending || show.GetPreviewCtrl().GetRecord() != &entry->record) return false;
    const RECT picture = Place(show.GetPreviewCtrl().m_hWnd), strip = Place(show.GetThumbStrip().m_hWnd);
    const RECT header = Place(show.GetHeaderBar().m_hWnd), footer = Place(show.GetFooterBar().m_hWnd);
    const std::wstring caption = L"(" + std::to_wstring(index) + L"/4) " + file;
    return show.GetCurrentIndex() == index && ::IsWindowVisible(show.GetThumbStrip().m_hWnd) &&
           strip.top == 0 && strip.bottom == CKluSlideShow::kStripHeight && picture.top == strip.bottom &&
           header.top == picture.top && footer.bottom == picture.bottom && show.GetHeaderBar().GetText() == caption &&
           ::IsWindowVisible(show.GetHeaderBar().m_hWnd) && ::IsWindowVisible(show.GetFooterBar().m_hWnd);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_slide_show_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSlideShowWindow", .media = true, .scheme = 0, .language = true});
  std::vector<fs::path> photos;
  for (int i = 0; i < 4; ++i) {
    photos.push_back(scratch.path() / ("coast" + std::to_string(i + 1) + ".jpg"));
    window_program::ConvertPicture(window_program::PlasmaPhoto(i % 2 ? "900x1200" : "1600x1067", 70 + i),
                                   photos.back());
  }
  std::string ignored;
  if (!OutputOf({"exiftool", "-q", "-overwrite_original", std::string("-Title=") + kTitle, photos[1].string()},
                ignored)) {
    throw std::runtime_error("exiftool cannot tag the photo");
  }

  ViewerImageList list;
  for (const fs::path& photo : photos) {
    ViewerImageEntry entry;
    wcsncpy(entry.path, photo.wstring().c_str(), MAX_PATH - 1);
    if (KluCreateShellPathFromPath(entry.path, &entry.pathObject) != S_OK) throw std::runtime_error("no path object");
    list.Append(entry);
  }
  SlideShowSettings settings;
  LoadSlideShowSettings(L"Dialogs\\Slideshow\\LastUsed", settings, TRUE, FALSE);
  settings.ShowPreviewPane = TRUE;
  settings.UseEffects = FALSE;
  settings.NoScreenSaver = FALSE;
  settings.BgColor = RGB(24, 24, 28);
  settings.HeaderFont.lfHeight = -20;
  settings.FooterFont.lfHeight = -18;
  CKluCoordinator coordinator;

  std::vector<std::string> failures;
  {
    ShowFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Slide show", POINT{40, 40}, kFrameSize);
    RECT client{};
    frame.GetClientRect(&client);
    CKluSlideShow& show = frame.show;
    if (!show.Create(&frame, client, 1) || !show.Init(session.media(), &coordinator, FALSE)) {
      throw std::runtime_error("the slide show cannot be made");
    }
    ::ShowWindow(show.m_hWnd, SW_SHOW);
    show.Attach(&list, &settings, nullptr);
    const std::wstring second = photos[1].filename().wstring();
    POINT dragStart{}, offsetsBeforeDrag{};
    frame.SetSteps({
        {"the first photo below the strip, its captions over it", [] {},
         [&] { return frame.Showing(1, photos[0].filename().wstring()); }},
        {"a click on the photo through the X server shows the second, its title in the footer",
         [&] {
           const POINT at = CentreOf(show.GetPreviewCtrl().m_hWnd);
           dragStart = POINT{at.x, at.y + 60};
           // The click advances from the photo shown: sent again only while the first one is.
           if (show.GetCurrentIndex() != 1) return;
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] {
           return frame.Showing(2, second) &&
                  show.GetFooterBar().GetText().find(kp::Utf8ToWide(kTitle)) == 0;
         }},
        {"zoomed in, the tall photo scrolls up and down", [&] { show.DoAction(21); },
         [&] { return show.GetPreviewCtrl().IsScrollable() && show.GetPreviewCtrl().GetZoom() > 0; }},
        // A left drag through the X server pans the zoomed photo instead of advancing: past 2
        // pixels the show hands it to the preview control's pan tool, which scrolls by the rest.
        {"the left button goes down on the zoomed photo",
         [&] {
           offsetsBeforeDrag = show.GetPreviewCtrl().GetScrollOffsets();
           qt::FakeMouse(dragStart, 1, true);
         },
         [&] { return ::GetCapture() == show.m_hWnd; }},
        {"a move of 3 pixels turns the press into panning",
         [&] { qt::FakeMouse(POINT{dragStart.x, dragStart.y - 3}, 0, false); },
         [&] { return show.GetPreviewCtrl().GetActiveToolKind() == 2; }},
        {"40 pixels more up scroll the photo by 40",
         [&] { qt::FakeMouse(POINT{dragStart.x, dragStart.y - 43}, 0, false); },
         [&] {
           const POINT now = show.GetPreviewCtrl().GetScrollOffsets();
           return now.x == offsetsBeforeDrag.x && now.y == offsetsBeforeDrag.y + 40;
         }},
        {"the button goes up: no tool is left and the show stays on the second photo",
         [&] { qt::FakeMouse(POINT{dragStart.x, dragStart.y - 43}, 1, false); },
         [&] {
           return !::GetCapture() && show.GetPreviewCtrl().GetActiveToolKind() == 0 && frame.Showing(2, second) &&
                  show.GetPreviewCtrl().GetScrollOffsets().y == offsetsBeforeDrag.y + 40;
         }},
        {"the mouse moved off the photo", [] { qt::FakeMouse(POINT{20, 20}, 0, false); }, [] { return true; }},
    });
    failures = frame.Run();
    show.DestroyWindow();
    frame.DestroyWindow();
  }
  list.RemoveAll();
  return window_program::ReportFailures("klu_slide_show_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_slide_show_window", Run); }
