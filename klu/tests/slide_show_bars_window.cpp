// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's bars over a photo on a real desktop: a photo made by ImageMagick and tagged by
// exiftool with a title that looks like markup fills the slide show's header and footer captions
// from the default templates; the caption bars lie over the picture, the header at
// its top, the footer above its bottom edge, and the information bar runs across the bottom of
// the window. A click through the X server on the information bar's button collapses it to its
// button square and the footer follows the picture's new bottom. Photographed with the bar
// expanded and at the end collapsed. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/control_window.h"
#include "klu/viewer/bitmap_bar.h"
#include "klu/viewer/preview_wnd.h"
#include "klu/viewer/slide_show_bar.h"
#include "klu/viewer/slide_show_captions.h"
#include "klu/viewer/slide_show_settings.h"
#include "platform/com/unknown.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr SIZE kFrameSize{800, 560};
constexpr const wchar_t* kPictureClass = L"KelvoSlideShowBarsPicture";
// Pixels from the top of the view to the header, and from the foot of the footer to the picture's
// bottom edge. The layout and the check of it both use this one value.
constexpr int kCaptionGap = 10;
// The markup signs must reach the footer as plain characters: the first step wants this exact text
// at the very start of the footer's caption.
constexpr const char* kTitle = "<b>Harbour</b> & <i>boats</i> at night";

// The picture with its bars: the photo fills the area above the information bar, the caption
// bars lie over it.
class PictureView : public CKluPreviewRenderingBase {
 public:
  // The view only draws from this handle and does not free it; Run loads it and deletes it.
  HIMAGE photo = 0;
  CKluSlideShowBar header;
  CKluSlideShowBar footer;
  CKluBitmapBar info;

  // The picture's bottom edge: the client's, less the expanded information bar.
  int PictureBottom() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // A collapsed bar counts as height 0 here, so the picture then reaches the client's bottom. In
    // a client 500 high, a bar of 60 ends the picture at 440, a collapsed one at 500.
    return client.bottom - info.GetHeight(nullptr, nullptr);
  }
  void Reload() override {}
  Entry* GetCurrentEntry() override { return nullptr; }
  // Places the information bar first and then hangs the footer from PictureBottom(). The header is
  // not touched, since its top does not depend on the bar. All three bars must have their windows
  // before this is called.
  void RecalcLayout(BOOL redraw) override {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int width = 0, height = 0;
    // The returned height is positive only for the expanded bar. The two out values serve the
    // other case, where they give the size of the square that is left.
    const int barHeight = info.GetHeight(&width, &height);
    if (barHeight > 0) {
      info.MoveWindow(0, client.bottom - barHeight, client.right, barHeight, redraw);
    } else {
      // The square goes into the bottom right corner: in a client of 800 by 500, a square of 12
      // starts at 788, 488.
      info.MoveWindow(client.right - width, client.bottom - height, width, height, redraw);
    }
    // The footer keeps its size and left edge and only moves up or down. Its window rectangle
    // comes in screen coordinates and is mapped, as two points, into the view's. With the
    // picture's bottom at 440 and a footer 30 high, the new top is 440 - 10 - 30 = 400 and its
    // foot is at 430.
    RECT place{};
    ::GetWindowRect(footer.m_hWnd, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    footer.MoveWindow(place.left, PictureBottom() - kCaptionGap - (place.bottom - place.top), place.right - place.left,
                      place.bottom - place.top, FALSE);
    // The same caption is set again once the footer has moved; the local copy keeps the text alive
    // while SetText runs.
    const std::wstring text = footer.GetText();
    footer.SetText(text.c_str());
    // The footer was moved without a repaint, so this one call draws the view and its bars
    // together, at once and not at the next paint message.
    if (redraw) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
    // Reports the background as erased, so nothing is painted under the photo before Paint draws
    // it.
    if (message == WM_ERASEBKGND) return 1;
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  void Paint(HDC dc) {
    RECT area{};
    ::GetClientRect(m_hWnd, &area);
    // The photo is drawn down to the information bar only; after a collapse the same photo fills
    // the whole client.
    area.bottom = PictureBottom();
    KIMStretchBlt(dc, &area, photo, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  }
};

// Owns the view and measures its bars for the steps' checks.
class BarsFrame : public ScriptedFrame {
 public:
  explicit BarsFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}
  PictureView view;

  // The child's rectangle in the view's client coordinates, so that it compares directly with
  // Client() and PictureBottom().
  RECT Place(HWND child) const {
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, view.m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    return place;
  }
  RECT Client() const {
    RECT client{};
    ::GetClientRect(view.m_hWnd, &client);
    return client;
  }
  // Both caption bars centred, the header at the top, the footer just above the picture's bottom.
  bool CaptionsPlaced() {
    const RECT header = Place(view.header.m_hWnd), footer = Place(view.footer.m_hWnd), client = Client();
    // Compares twice the centre with the client's width, which avoids halving. The one pixel
    // allowed is for odd sizes: a caption from 299 to 500 in a client 800 wide gives 799 and
    // passes.
    const auto centred = [&](const RECT& r) { return std::abs((r.left + r.right) - client.right) <= 1; };
    return ::IsWindowVisible(view.header.m_hWnd) && header.top == kCaptionGap && header.bottom > header.top &&
           centred(header) && footer.bottom == view.PictureBottom() - kCaptionGap && footer.bottom > footer.top &&
           centred(footer);
  }
};

// The view must already have its window, as it is the parent. The rectangle of 100 by 20 is a
// starting place only; CaptionsPlaced later wants the bar centred.
void MakeCaptionBar(CKluSlideShowBar& bar, PictureView& view, int top, const LOGFONTW& font, COLORREF back,
                    COLORREF text) {
  bar.font = font;
  bar.backColor = back;
  bar.textColor = text;
  if (!bar.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, top, 100, top + 20}, &view, 0)) {
    throw std::runtime_error("the caption bar cannot be made");
  }
}

int Run(const std::string& screenshot) {
  // Declared before the session, so the folder object outlives it.
  const window_program::ScratchFolder scratch("klu_slide_show_bars_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSlideShowBarsWindow", .media = true, .scheme = 0, .language = true});
  const fs::path photo = scratch.path() / "harbour.at.night.jpg";
  window_program::ConvertPicture(window_program::PlasmaPhoto("1200x800", 57), photo);
  std::string ignored;
  if (!OutputOf({"exiftool", "-q", "-overwrite_original", std::string("-Title=") + kTitle, "-ExposureTime=1/250",
                 "-FNumber=5.6", "-ISO=400", "-FocalLength=35", "-Flash=Fired",
                 "-DateTimeOriginal=2019:07:14 16:45:30", photo.string()},
                ignored)) {
    throw std::runtime_error("exiftool cannot tag the photo");
  }
  kp::ComPtr<IKluPath> path;
  CKluPreviewImageCache::Entry entry;
  // The path is used only when its creation returned S_OK; the order of the two conditions
  // matters.
  if (KluCreateShellPathFromPath(photo.wstring().c_str(), path.Put()) != S_OK ||
      path->CreateItem(session.media(), entry.item.Put(), 5, nullptr) != S_OK) {
    throw std::runtime_error("no item for the photo");
  }
  entry.kind = 1;
  SlideShowSettings settings;
  LoadSlideShowSettings(L"Dialogs\\Slideshow\\LastUsed", settings, TRUE, FALSE);
  // A negative height asks for that character height in pixels, not a cell height. Both captions
  // thus have a fixed size whatever the loaded settings say.
  settings.HeaderFont.lfHeight = -22;
  settings.FooterFont.lfHeight = -18;

  std::vector<std::string> failures;
  {
    BarsFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"The viewer's bars", POINT{60, 40}, kFrameSize);
    PictureView& view = frame.view;
    // Loaded before the window is created, because the view is visible from the start and Paint
    // needs the picture.
    view.photo = window_program::LoadPicture(photo);
    RECT client{};
    frame.GetClientRect(&client);
    // The class must be registered before Create names it. Its styles repaint the whole view on a
    // change of size, and WS_CLIPCHILDREN keeps the photo from being drawn over the bars.
    if (!RegisterControlClass(kPictureClass, CS_HREDRAW | CS_VREDRAW) ||
        !view.Create(kPictureClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, &frame, 1)) {
      throw std::runtime_error("the picture window cannot be made");
    }
    if (!view.info.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, client.right, 40}, &view, 2)) {
      throw std::runtime_error("the information bar cannot be made");
    }
    view.info.owner = &view;
    MakeCaptionBar(view.header, view, kCaptionGap, settings.HeaderFont, settings.HeaderBgColor, settings.HeaderFgColor);
    MakeCaptionBar(view.footer, view, client.bottom - 80, settings.FooterFont, settings.FooterBgColor,
                   settings.FooterFgColor);
    view.footer.SetMode(TRUE);
    // Comes after all three bars exist, and replaces the rough places they were created with.
    view.RecalcLayout(FALSE);
    // Cuts the last four characters, so the path must end in an extension such as .png: bars.png
    // becomes bars_expanded.png.
    const std::string expanded = screenshot.substr(0, screenshot.size() - 4) + "_expanded.png";
    frame.SetSteps({
        {"the captions filled from the photo lie over the picture, the footer showing the title as typed",
         [&] {
           // The captions are filled before the layout, which reads the footer's height to place
           // it. The numbers 3 and 12 are what the header shows as (3/12).
           FillSlideShowCaptions(entry.item.Get(), settings, 3, 12, view.header, view.footer);
           view.info.SetEntry(&entry);
           view.RecalcLayout(TRUE);
         },
         [&] {
           return frame.CaptionsPlaced() && view.header.GetText() == L"(3/12) harbour.at.night.jpg" &&
                  view.footer.GetText().find(kp::Utf8ToWide(kTitle)) == 0 &&
                  view.footer.GetText().find(L" F5.6 ") != std::wstring::npos;
         }},
        {"the information bar runs across the bottom with the photo's dimensions",
         [&] { view.info.Invalidate(); },
         [&] {
           const RECT bar = frame.Place(view.info.m_hWnd);
           return bar.bottom == frame.Client().bottom && bar.right - bar.left == frame.Client().right &&
                  view.info.dimensionsText.find(L"1200 x 800 x 24") != std::wstring::npos &&
                  view.info.CanShow(&entry);
         }},
        {"the bars photographed over the photo", [&] { frame.Photograph(expanded); }, [] { return true; }},
        {"a click on the information bar's button collapses it and the footer follows the picture down",
         [&] {
           // A second click on the toggle would expand the bar again, so a bar already collapsed
           // is left alone.
           if (view.info.collapsed) return;
           const POINT at = CentreOf(view.info.toggleButton.m_hWnd);
           // The pointer is first moved onto the button, then the button is pressed and released
           // there.
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] {
           // This step calls no layout itself: the footer must have followed as a result of the
           // click alone.
           const RECT bar = frame.Place(view.info.m_hWnd), client = frame.Client();
           return view.info.collapsed && bar.right == client.right && bar.bottom == client.bottom &&
                  bar.right - bar.left == 12 && bar.bottom - bar.top == 12 && frame.CaptionsPlaced() &&
                  view.PictureBottom() == client.bottom;
         }},
        {"the mouse moved away from the button", [&] { qt::FakeMouse(POINT{300, 300}, 0, false); },
         [] { return true; }},
    });
    // The steps hold references to the frame, the view, the entry and the settings, so they must
    // run while all of these are alive.
    failures = frame.Run();
    view.info.collapsed = FALSE;  // the next run starts expanded
    view.DestroyWindow();
    // The picture is freed only after the view's window is gone, since Paint draws from it.
    KIMDeleteImage(view.photo);
    frame.DestroyWindow();
  }
  return window_program::ReportFailures("klu_slide_show_bars_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_slide_show_bars_window", Run); }
