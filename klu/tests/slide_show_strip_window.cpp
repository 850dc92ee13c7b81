// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's thumbnail strip on a real desktop: over a folder of photos made by ImageMagick
// at test time, the strip across the top of a show window fetches the thumbnails of the cells
// in view from the media services and draws them, the first photo framed as the current one. A
// click through the X server on the third thumbnail makes the show go to that photo and the frame
// follow it; the show then selects a photo at the far end and the strip scrolls towards it as far
// as its columns reach. Photographed after the click and at the end. Exits 0 only when every
// check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "kba/media_context.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/control_window.h"
#include "klu/viewer/slide_show_thumb_list.h"
#include "klu/viewer/slide_show_wnd.h"
#include "klu/viewer/viewer_image_list.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr SIZE kFrameSize{900, 560};
constexpr int kStripHeight = 100;
constexpr int kPhotoCount = 12;
constexpr const wchar_t* kShowClass = L"KelvoSlideShowStripShow";

// The show: its current photo fitted below the strip, and the photo the strip asks for.
class ShowView : public CKluSlideShow {
 public:
  ShowView() : CKluSlideShow(FALSE) {}
  using CWnd::Create;
  std::vector<HIMAGE> photos;
  int current = 0;
  int goneTo = -1;
  CKluSlideShowThumbList strip;

  void GoTo(int index, BOOL selectInStrip) override {
    goneTo = index;
    current = index;
    if (selectInStrip) strip.SendMessage(CKluSlideShowThumbList::kSelectMessage, static_cast<WPARAM>(index));
    Invalidate(FALSE);
  }
  void CloseFromStrip() override {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
    if (message == WM_ERASEBKGND) return 1;
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  void Paint(HDC dc) {
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    area.top = kStripHeight;
    ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    const HIMAGE photo = photos[static_cast<size_t>(current)];
    RECT place = thumb_strip::ThumbnailRect(area, KIMWidth(photo), KIMHeight(photo), 10);
    KIMStretchBlt(dc, &place, photo, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  }
};

class StripFrame : public ScriptedFrame {
 public:
  explicit StripFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}
  ShowView show;

  RECT Cell(int column) const {
    RECT cell{};
    show.strip.GetSubItemRect(0, column, LVIR_BOUNDS, cell);
    if (column == 0) cell.right = cell.left + show.strip.GetColumnWidth(0);
    return cell;
  }
  POINT CellCentre(int column) const {
    const RECT cell = Cell(column);
    POINT centre{(cell.left + cell.right) / 2, kStripHeight / 2};
    ::ClientToScreen(show.strip.m_hWnd, &centre);
    return centre;
  }
  // Every cell in view holds its thumbnail and none is on its way.
  bool ThumbnailsInView() {
    RECT client{};
    show.strip.GetClientRect(&client);
    bool all = true;
    int shown = 0;
    show.strip.entries.ForEachColumn([&](int column, ThumbStripEntry& entry) {
      const RECT cell = Cell(column);
      if (cell.right <= 0 || cell.left >= client.right) return;
      ++shown;
      all = all && entry.thumbnail && !entry.request;
    });
    return all && shown > 1;
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_slide_show_strip_window");
  const window_program::Session session({.registryRoot = "Software\\KelvoSlideShowStripWindow", .media = true,
                                         .scheme = 0, .language = true});
  KdaContextSetThumbnailSizes(session.media(), 160, 120);
  ViewerImageList list;
  for (const std::wstring& path : window_program::MakePhotoSeries(scratch.path(), kPhotoCount, 71, 3)) {
    ViewerImageEntry entry;
    wcsncpy(entry.path, path.c_str(), MAX_PATH - 1);
    if (KluCreateShellPathFromPath(path.c_str(), &entry.pathObject) != S_OK) {
      throw std::runtime_error("no path object for a photo");
    }
    list.Append(entry);
  }

  std::vector<std::string> failures;
  {
    StripFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"The slide show's thumbnail strip", POINT{40, 40}, kFrameSize);
    ShowView& show = frame.show;
    for (ViewerImageNode* node = list.first; node; node = node->next) {
      show.photos.push_back(window_program::LoadPicture(node->entry.path));
    }
    RECT client{};
    frame.GetClientRect(&client);
    if (!RegisterControlClass(kShowClass, CS_HREDRAW | CS_VREDRAW) ||
        !show.Create(kShowClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, &frame, 1)) {
      throw std::runtime_error("the show window cannot be made");
    }
    if (!show.strip.Create(WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER, RECT{0, 0, client.right, kStripHeight}, &show,
                           0)) {
      throw std::runtime_error("the strip cannot be made");
    }
    show.strip.Attach(session.media(), &list);
    const std::string clicked = screenshot.substr(0, screenshot.size() - 4) + "_clicked.png";
    frame.SetSteps({
        {"the strip filled and shown over the folder draws the thumbnails in view",
         [&] {
           show.strip.Fill();
           show.strip.SendMessage(CKluSlideShowThumbList::kSelectMessage, 0);
           show.strip.ShowWindow(SW_SHOWNA);
           show.strip.Invalidate(FALSE);
         },
         [&] {
           show.strip.Invalidate(FALSE);
           return frame.ThumbnailsInView() && show.strip.highlightedIndex == 0;
         }},
        {"a click on the third thumbnail goes to its photo and the frame follows",
         [&] {
           const POINT at = frame.CellCentre(2);
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] {
           return show.goneTo == 2 && show.strip.currentIndex == 2 && show.strip.highlightedIndex == 2 &&
                  ::GetFocus() == show.m_hWnd;
         }},
        {"the mouse moved off the strip", [&] { qt::FakeMouse(frame.CellCentre(0), 0, false); },
         [] { return true; }},
        {"the clicked photo photographed", [&] { frame.Photograph(clicked); }, [] { return true; }},
        {"the show going to the next-to-last photo scrolls the strip towards it as far as it goes",
         [&] { show.GoTo(kPhotoCount - 2, TRUE); },
         [&] {
           show.strip.Invalidate(FALSE);
           const RECT cell = frame.Cell(kPhotoCount - 2);
           return show.strip.highlightedIndex == kPhotoCount - 2 && cell.left > 0 && cell.right < client.right &&
                  frame.ThumbnailsInView() && show.strip.entries.At(0)->thumbnail == 0;
         }},
    });
    failures = frame.Run();
    show.strip.Detach();
    show.strip.DestroyWindow();
    for (HIMAGE photo : show.photos) KIMDeleteImage(photo);
    show.DestroyWindow();
    frame.DestroyWindow();
  }
  return window_program::ReportFailures("klu_slide_show_strip_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_slide_show_strip_window", Run); }
