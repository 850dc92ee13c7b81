// SPDX-License-Identifier: GPL-3.0-or-later
// A saved vector document shown in a view on a window of the desktop host, under a virtual X
// server: what the server shows of the window equals the page rendered into a bitmap for the
// visible rectangle, before and after the wheel (sent by xdotool) scrolls the view; and, on a
// window with scroll bars, after xdotool zooms with Ctrl and the wheel and drags the vertical
// bar's thumb, while a guide line dragged with the mouse lands where it was let go.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"
#include "vexport/model/guide_line.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/saved_document.h"
#include "vexport/objects/draw_marks.h"
#include "vexport/view/page_render.h"
#include "vexport/view/paint.h"
#include "vexport/view/paint_server.h"
#include "vexport/view/tests/page_fixture.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using namespace vexport::view::test;

// The document's marks, which draw the guide lines, stand in for the views' counting ones only
// when their object is linked in, as it is in the module: the host's program names them.
[[gnu::used]] void (CDrawMarks::*const document_marks)(HDC) = &CDrawMarks::DrawPageGuides;

constexpr int kWidth = 400, kHeight = 320;
// A smoothed edge's half-covered pixel in one picture lies halfway between the colours the
// other shows there.
constexpr int kHalfCovered = 128;
CPaint* shown_view = nullptr;
std::atomic<int> passes{0};

struct PassCounter final : IDrawListener {
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void OnInvalidated(HRGN) override {}
  void OnInvalidatedWhileDrawing(HRGN) override {}
  void OnStopped() override {}
  void OnResumed() override {}
  void OnBeforeUpdate(HRGN) override {}
  void OnAfterUpdate(HRGN) override {}
  void OnBeforeFlush(HRGN) override {}
  void OnAfterFlush(HRGN) override {}
  void OnWorkerStopped() override {}
  void OnWorkerResumed() override {}
  void OnPassComplete(HRGN) override { ++passes; }
};

// Set when the mouse presses the window's frame (its scroll bars).
std::atomic<bool> bar_pressed{false};

// The guide line the mouse drags, or none.
CGLine* dragged_guide = nullptr;

// The window's pixel point in document units, by the view's mapper.
POINT InDocument(LPARAM lParam) {
  CScrMapper* mapper = nullptr;
  shown_view->GetMapper(&mapper);
  const POINT pixels{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return mapper->VWtoDB(&pixels);
}

// The first guide line of the view's page within reach of the point, or none.
CGLine* GuideAt(POINT point) {
  CScrMapper* mapper = nullptr;
  shown_view->GetMapper(&mapper);
  CKWPage* page = PageOf(shown_view->CurrentPage());
  for (CNode* node = page->GetFirstGuide(); node != nullptr; node = page->GetNextGuide(node)) {
    auto* line = dynamic_cast<CGLine*>(node->Object());
    if (line != nullptr && line->HitDistance(&point, mapper) >= 0) return line;
  }
  return nullptr;
}

// A press on a guide line drags it until the release, which moves it there; the window is then
// painted again from the view, which shows the guides where they now are.
bool DragGuide(HWND hwnd, UINT message, LPARAM lParam) {
  const POINT point = InDocument(lParam);
  if (message == WM_LBUTTONDOWN) {
    dragged_guide = GuideAt(point);
    if (dragged_guide == nullptr) return false;
    CScrMapper* mapper = nullptr;
    shown_view->GetMapper(&mapper);
    RECT visible;
    mapper->GetView(&visible);
    const tagBOUNDRECT area{visible.left, visible.top, visible.right, visible.bottom, 1};
    SetCapture(hwnd);
    dragged_guide->BeginDrag(hwnd, mapper, &area);
    return true;
  }
  if (dragged_guide == nullptr) return false;
  dragged_guide->DragTo(&point);
  if (message == WM_LBUTTONUP) {
    dragged_guide->EndDrag(1);
    dragged_guide = nullptr;
    ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  return true;
}

// The host's window: paint messages repaint from the view, the wheel scrolls it by 40 pixels a
// notch and with Ctrl zooms in at the pointer, the scroll bars' messages go to the view, and the
// mouse drags guide lines.
LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (shown_view != nullptr && message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    shown_view->Face()->Update(&paint.rcPaint, nullptr);
    EndPaint(hwnd, &paint);
    return 0;
  }
  if (shown_view != nullptr && message == WM_MOUSEWHEEL && (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0) {
    tagORVZOOMDATA zoom{};
    zoom.point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(hwnd, &zoom.point);
    shown_view->Face()->ZoomCommand(5, &zoom);
    return 0;
  }
  if (shown_view != nullptr && message == WM_MOUSEWHEEL) {
    SIZE step{0, -GET_WHEEL_DELTA_WPARAM(wParam) * 40 / WHEEL_DELTA};
    shown_view->Face()->ScrollBy(&step, 0);
    shown_view->Face()->ScrollEnd();
    return 0;
  }
  if (message == WM_NCLBUTTONDOWN) bar_pressed = true;
  if (shown_view != nullptr && (message == WM_VSCROLL || message == WM_HSCROLL)) {
    MSG scroll{hwnd, message, wParam, lParam, 0, {}};
    shown_view->Face()->ProcessMessage(&scroll);
    return 0;
  }
  if (shown_view != nullptr && (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP) &&
      DragGuide(hwnd, message, lParam))
    return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The window as the X server shows it, as RGB rows.
std::string Screenshot(HWND window, const std::string& name) {
  QWindow* shown = desktop_test::DesktopWindowOf(window);
  if (shown == nullptr) return {};
  const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, shown->x(), shown->y(), kWidth, kHeight)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB888);
  image.save(QString::fromStdString(desktop_test::ScreenshotPath(name)));
  std::string rgb;
  for (int y = 0; y < image.height(); ++y)
    rgb.append(reinterpret_cast<const char*>(image.constScanLine(y)), static_cast<size_t>(kWidth) * 3);
  return rgb;
}

// The page rendered into a bitmap for the view's visible rectangle, as the view draws it, kept
// beside the screenshots.
std::string Rendered(CKWDoc* document, CPaint* view, const std::string& name) {
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  RECT visible;
  mapper->GetView(&visible);
  const tagFCRECT area{mapper->DBtoUSx(visible.left), mapper->DBtoUSx(visible.right), mapper->DBtoUSy(visible.top),
                       mapper->DBtoUSy(visible.bottom)};
  Canvas canvas(kWidth, kHeight);
  const RECT pixels{0, 0, kWidth, kHeight};
  DeviceType type{1, 1, 1, 1, 6};
  EXPECT_EQ(RenderPageToBitmaps(document, nullptr, canvas.bitmap, nullptr, &pixels, 1, mapper, &area, nullptr,
                                nullptr, &type, kMarkPaperFrame, 0, nullptr, nullptr),
            0);
  const std::string rgb = canvas.Rgb();
  QImage(reinterpret_cast<const uchar*>(rgb.data()), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888)
      .save(QString::fromStdString(desktop_test::ScreenshotPath(name)));
  return rgb;
}

// Both pictures show the same within three pixels (the view is fitted to one pixel more than its
// client, the rendering half a pixel apart), each way; a screen pixel lies within
// `screen_tolerance` of the rendering's.
bool Alike(const std::string& screen, const std::string& rendered, int screen_tolerance = 64) {
  std::string where;
  return screen.size() == rendered.size() &&
         MatchesWithin(screen, rendered, kWidth, kHeight, 3, screen_tolerance, &where) &&
         MatchesWithin(rendered, screen, kWidth, kHeight, 3, kHalfCovered, &where);
}

// The view's pass past `after` is over and the window has nothing left to paint.
bool Settled(HWND window, int after) {
  return desktop_test::PumpUntil([&] { return passes > after; }) &&
         desktop_test::PumpUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); });
}

TEST(ViewWindowTest, TheWindowShowsThePageAsItRendersBeforeAndAfterTheWheelScrolls) {
  kp::ui::qt_host::Scope host;
  PageDocument original({"A", "B"});
  original.Add("A", {0, 60, 30, 80}, RGB(0, 160, 0), true);
  original.Add("A", {10, 10, 50, 40}, RGB(255, 0, 0));
  original.Add<CCircle>("B", {40, 30, 90, 70}, RGB(0, 0, 255));
  CKWDoc* document = vexport::test::SavedAndRead(original.document);
  ASSERT_NE(document, nullptr);

  WNDCLASSW wc{};
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = L"VexportViewWindow";
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"View", WS_POPUP | WS_VISIBLE, 40, 40, kWidth, kHeight,
                                      nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  CPaintServer server;
  server.OInit(document);
  const RECT client{0, 0, kWidth, kHeight};
  CPaint* view = server.AddPaintOnHWND(window, 0, &client);
  ASSERT_NE(view, nullptr);
  view->SetPage(document->GetPage(1));
  PassCounter counter;
  view->Face()->SetDrawListener(&counter, nullptr);
  tagORVZOOMDATA zoom{};
  zoom.pixels = {0, 0, kWidth / 2, kHeight / 2};
  shown_view = view;
  ASSERT_EQ(view->Face()->ZoomCommand(9, &zoom), S_OK);
  ASSERT_TRUE(desktop_test::PumpUntil([&] {
    QWindow* shown = desktop_test::DesktopWindowOf(window);
    return shown != nullptr && shown->isExposed();
  }));
  InvalidateRect(window, nullptr, FALSE);
  ASSERT_TRUE(Settled(window, 0)) << passes;

  // The X server shows what the host presented a moment later: the screenshot is taken again
  // until it matches (or the wait gives up).
  const std::string first_rendered = Rendered(document, view, "vexport-view-zoomed-rendered");
  std::string first;
  EXPECT_TRUE(desktop_test::PumpUntil([&] {
    first = Screenshot(window, "vexport-view-zoomed");
    return Alike(first, first_rendered);
  }));

  const int before = passes;
  QWindow* shown = desktop_test::DesktopWindowOf(window);
  const std::string x = std::to_string(shown->x() + kWidth / 2), y = std::to_string(shown->y() + kHeight / 2);
  const auto wheel = kelvo::test::RunProgram("/usr/bin/xdotool", {"mousemove", x, y, "click", "5"});
  ASSERT_EQ(wheel.exit_code, 0) << wheel.err;
  ASSERT_TRUE(Settled(window, before)) << "one notch, one pass";
  // The window uncovered again is painted from the view's moved buffer.
  InvalidateRect(window, nullptr, FALSE);
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); }));
  const std::string second_rendered = Rendered(document, view, "vexport-view-scrolled-rendered");
  EXPECT_NE(second_rendered, first_rendered) << "the view moved";
  std::string second;
  EXPECT_TRUE(desktop_test::PumpUntil([&] {
    second = Screenshot(window, "vexport-view-scrolled");
    return Alike(second, second_rendered);
  }));

  shown_view = nullptr;
  server.DeletePaint(view);
  view->Release();
  DestroyWindow(window);
  document->Release();
}

// The pixels of the window's row y from x to x_end (screen picture of RGB rows) that are not
// white.
int InkedInRow(const std::string& rgb, int y, int x, int x_end) {
  int inked = 0;
  for (; x < x_end; ++x) {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
    if (static_cast<uint8_t>(rgb[at]) < 200 || static_cast<uint8_t>(rgb[at + 1]) < 200 ||
        static_cast<uint8_t>(rgb[at + 2]) < 200)
      ++inked;
  }
  return inked;
}

// The screen point of the vertical scroll bar thumb's middle.
POINT ThumbMiddle(HWND window) {
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  GetScrollBarInfo(window, OBJID_VSCROLL, &bar);
  QWindow* shown = desktop_test::DesktopWindowOf(window);
  RECT frame;
  GetWindowRect(window, &frame);
  // The bar's rectangle is in the host's screen coordinates; the X server shows the window where
  // its desktop window stands.
  return {shown->x() + (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2 - frame.left,
          shown->y() + bar.rcScrollBar.top - frame.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2};
}

std::string Xdotool(const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram("/usr/bin/xdotool", args);
  return run.exit_code == 0 ? std::string() : "xdotool: " + run.err;
}

TEST(ViewWindowTest, CtrlAndTheWheelZoomABarDragScrollsAndAGuideLineLandsWhereItIsLetGo) {
  kp::ui::qt_host::Scope host;
  PageDocument original({"A", "B"});
  original.Add("A", {0, 60, 30, 80}, RGB(0, 160, 0), true);
  original.Add("A", {10, 10, 50, 40}, RGB(255, 0, 0));
  original.Add<CCircle>("B", {40, 30, 90, 70}, RGB(0, 0, 255));
  // A horizontal guide over white paper: the shapes leave the band from 40 to 60 mm free left of
  // 40 mm.
  PageOf(original.page)->AddHorizontalGuide(44 * kMm, 2 * kMm, 35 * kMm, 0, 0);
  CKWDoc* document = vexport::test::SavedAndRead(original.document);
  ASSERT_NE(document, nullptr);

  WNDCLASSW wc{};
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = L"VexportViewBarsWindow";
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"View", WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                                      40, 40, kWidth + GetSystemMetrics(SM_CXVSCROLL),
                                      kHeight + GetSystemMetrics(SM_CYHSCROLL), nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  CPaintServer server;
  server.OInit(document);
  RECT client;
  GetClientRect(window, &client);
  ASSERT_EQ(client.right, kWidth);
  ASSERT_EQ(client.bottom, kHeight);
  CPaint* view = server.AddPaintOnHWND(window, 0, &client);
  ASSERT_NE(view, nullptr);
  view->SetPage(document->GetPage(1));
  PassCounter counter;
  view->Face()->SetDrawListener(&counter, nullptr);
  ASSERT_EQ(view->Face()->EnableScroll(window, SB_HORZ, window, SB_VERT), S_OK);
  // The page's guides, shown at first, are left out of the pictures compared with the rendering.
  uint32_t state = 0;
  view->Face()->GetDrawState(&state);
  state &= ~kStateFirstGuides;
  view->Face()->SetDrawState(state);
  shown_view = view;
  ASSERT_EQ(view->Face()->ZoomCommand(1, nullptr), S_OK);
  ASSERT_TRUE(desktop_test::PumpUntil([&] {
    QWindow* shown = desktop_test::DesktopWindowOf(window);
    return shown != nullptr && shown->isExposed();
  }));
  InvalidateRect(window, nullptr, FALSE);
  ASSERT_TRUE(Settled(window, 0)) << passes;
  CScrMapper* mapper = nullptr;
  view->GetMapper(&mapper);
  QWindow* shown = desktop_test::DesktopWindowOf(window);

  // Ctrl and one notch up zoom in twice as far with the pointer's point in the middle (where the
  // view stays within the sheet).
  RECT before_zoom;
  mapper->GetView(&before_zoom);
  const POINT at{mapper->DBtoVWx(30 * kMm), mapper->DBtoVWy(45 * kMm)};
  int before = passes;
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(shown->x() + at.x), std::to_string(shown->y() + at.y), "keydown", "ctrl",
                 "click", "4", "keyup", "ctrl"}),
            "");
  ASSERT_TRUE(Settled(window, before));
  RECT zoomed;
  mapper->GetView(&zoomed);
  EXPECT_NEAR(zoomed.right - zoomed.left, (before_zoom.right - before_zoom.left) / 2, 2 * kMm);
  EXPECT_NEAR(mapper->DBtoVWx(30 * kMm), kWidth / 2, 2);
  EXPECT_NEAR(mapper->DBtoVWy(45 * kMm), kHeight / 2, 2);
  const std::string zoomed_rendered = Rendered(document, view, "vexport-view-wheel-zoomed-rendered");
  std::string screen;
  EXPECT_TRUE(desktop_test::PumpUntil([&] {
    screen = Screenshot(window, "vexport-view-wheel-zoomed");
    // Zoomed in, the circle's smoothed edge covers its pixels in steps the rendering's edge does
    // not share.
    return Alike(screen, zoomed_rendered, kHalfCovered);
  }));

  // The page's guides shown, the guide is dragged from 44 to 54 mm.
  view->Face()->SetDrawState(state | kStateFirstGuides);
  const int from_row = mapper->DBtoVWy(44 * kMm), to_row = mapper->DBtoVWy(54 * kMm);
  const int left = std::max(mapper->DBtoVWx(2 * kMm), 0) + 2, right = mapper->DBtoVWx(35 * kMm) - 2;
  ASSERT_TRUE(desktop_test::PumpUntil([&] {
    screen = Screenshot(window, "vexport-view-guide");
    return InkedInRow(screen, from_row, left, right) > 0 && InkedInRow(screen, to_row, left, right) == 0;
  })) << "the guide shows at row " << from_row;
  const std::string x = std::to_string(shown->x() + mapper->DBtoVWx(20 * kMm));
  ASSERT_EQ(Xdotool({"mousemove", x, std::to_string(shown->y() + from_row), "mousedown", "1", "mousemove", x,
                 std::to_string(shown->y() + (from_row + to_row) / 2), "mousemove", x,
                 std::to_string(shown->y() + to_row), "mouseup", "1"}),
            "");
  CNode* guide_node = PageOf(view->CurrentPage())->GetFirstGuide();
  ASSERT_NE(guide_node, nullptr);
  const auto* guide = dynamic_cast<CGLine*>(guide_node->Object());
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return guide->Position() != 44 * kMm && !guide->IsDragging(); }));
  EXPECT_EQ(guide->Position(), mapper->VWtoDBy(to_row)) << "where the pointer was let go";
  EXPECT_TRUE(desktop_test::PumpUntil([&] {
    screen = Screenshot(window, "vexport-view-guide-dragged");
    return InkedInRow(screen, to_row, left, right) > 0 && InkedInRow(screen, from_row, left, right) == 0;
  })) << "the guide moved from row " << from_row << " to row " << to_row;
  view->Face()->SetDrawState(state);
  EXPECT_TRUE(desktop_test::PumpUntil([&] {
    screen = Screenshot(window, "vexport-view-guide-hidden");
    return InkedInRow(screen, to_row, left, right) == 0;
  })) << "the page's guides hidden again";

  // The vertical bar's thumb dragged 30 pixels down scrolls the view to the bar's new position.
  // The bar's drag reads messages in a loop of its own, so xdotool is run from another thread;
  // the pointer moves and is let go only once the window has taken the press (a release the
  // host read before the bar took the mouse would reach no drag).
  const POINT thumb = ThumbMiddle(window);
  const int position = GetScrollPos(window, SB_VERT);
  before = passes;
  bar_pressed = false;
  std::atomic<bool> hand_done{false};
  std::string pressed, released;
  std::thread hand([&] {
    pressed = Xdotool({"mousemove", std::to_string(thumb.x), std::to_string(thumb.y), "mousedown", "1"});
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(desktop_test::kGiveUpMs);
    while (!bar_pressed && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    released = Xdotool({"mousemove", std::to_string(thumb.x), std::to_string(thumb.y + 15), "mousemove",
                        std::to_string(thumb.x), std::to_string(thumb.y + 30), "mouseup", "1"});
    hand_done = true;
  });
  const bool dragged = desktop_test::PumpUntil([&] {
    return hand_done && GetScrollPos(window, SB_VERT) != position && !view->IsScrolling();
  });
  hand.join();
  ASSERT_EQ(pressed, "");
  ASSERT_EQ(released, "");
  ASSERT_TRUE(bar_pressed);
  ASSERT_TRUE(dragged);
  ASSERT_TRUE(Settled(window, before));
  RECT scrolled;
  mapper->GetView(&scrolled);
  EXPECT_GT(scrolled.top, zoomed.top);
  // The view moves by whole pixels.
  EXPECT_NEAR(scrolled.top, GetScrollPos(window, SB_VERT), mapper->absVWtoDBy(1));
  const std::string scrolled_rendered = Rendered(document, view, "vexport-view-bar-dragged-rendered");
  EXPECT_TRUE(desktop_test::PumpUntil([&] {
    screen = Screenshot(window, "vexport-view-bar-dragged");
    return Alike(screen, scrolled_rendered, kHalfCovered);
  }));

  shown_view = nullptr;
  server.DeletePaint(view);
  view->Release();
  DestroyWindow(window);
  document->Release();
}

}  // namespace
