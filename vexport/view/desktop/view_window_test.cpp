// SPDX-License-Identifier: GPL-3.0-or-later
// A saved vector document shown in a view on a window of the desktop host, under a virtual X
// server: what the server shows of the window equals the page rendered into a bitmap for the
// visible rectangle, before and after the wheel (sent by xdotool) scrolls the view.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <string>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"
#include "vexport/model/medium.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/stream.h"
#include "vexport/view/page_render.h"
#include "vexport/view/paint.h"
#include "vexport/view/paint_server.h"
#include "vexport/view/tests/page_fixture.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using namespace vexport::view::test;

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

// The host's window: paint messages repaint from the view, the wheel scrolls it by 40 pixels a
// notch.
LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (shown_view != nullptr && message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    shown_view->Face()->Update(&paint.rcPaint, nullptr);
    EndPaint(hwnd, &paint);
    return 0;
  }
  if (shown_view != nullptr && message == WM_MOUSEWHEEL) {
    SIZE step{0, -GET_WHEEL_DELTA_WPARAM(wParam) * 40 / WHEEL_DELTA};
    shown_view->Face()->ScrollBy(&step, 0);
    shown_view->Face()->ScrollEnd();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The document written to a file and read back from it.
CKWDoc* SavedAndRead(CKWDoc* document) {
  auto* medium = new CMemMedium();
  auto* stream = new CStream(medium);
  medium->Release();
  EXPECT_EQ(StreamSaveDocument(stream, document, 0), 0);
  std::string bytes(static_cast<size_t>(stream->GetPos()), '\0');
  stream->Rewind();
  stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  stream->Release();
  const auto file = kelvo::test::MakeTempDir("document") / "page.kvd";
  kelvo::test::WriteFileBytes(file, bytes);
  const std::string read = kelvo::test::ReadFileBytes(file);
  auto* back_medium = new CMemMedium();
  auto* back = new CStream(back_medium);
  back_medium->Release();
  back->Write(read.data(), static_cast<uint32_t>(read.size()));
  back->Rewind();
  vexport::CObjBase* object = nullptr;
  EXPECT_EQ(StreamLoadDocument(back, &object, nullptr), 0);
  back->Release();
  return static_cast<CKWDoc*>(object);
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

// The view's pass past `after` is over and the window has nothing left to paint.
// Both pictures show the same within three pixels (the view is fitted to one pixel more than its
// client, the rendering half a pixel apart), each way.
bool Alike(const std::string& screen, const std::string& rendered) {
  std::string where;
  return screen.size() == rendered.size() && MatchesWithin(screen, rendered, kWidth, kHeight, 3, 64, &where) &&
         MatchesWithin(rendered, screen, kWidth, kHeight, 3, kHalfCovered, &where);
}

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
  CKWDoc* document = SavedAndRead(original.document);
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

}  // namespace
