// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's buffer queue: a pool of 32 that refuses a 33rd, filled buffers in their order
// with their times, a stop that makes every operation refuse, a buffer given back after the
// close; the renderer without a window, whose worker runs past the pool's size because the
// preview thread gives each buffer back, and whose close returns once all is shown; and the
// renderer drawing into a window on the headless host that is resized while it plays.
#include "kmo/engine/preview_renderer.h"

#include <gtest/gtest.h>
#include <kba/kim_fills.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/sync.h"

namespace {

class PreviewQueue : public testing::Test {
 protected:
  void TearDown() override { CloseHandle(stop_); }
  SSlideshowFrameFormat format_;
  HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

TEST_F(PreviewQueue, LendsItsPoolAndKeepsTheFilledOrder) {
  auto* queue = new CSlideshowBuffersFIFO2(&format_, stop_);
  ASSERT_EQ(queue->Open(), S_OK);
  std::vector<CSlideshowBuffer*> lent;
  for (int k = 0; k < CSlideshowBuffersFIFO2::kBuffers; ++k) {
    CSlideshowBuffer* buffer = nullptr;
    ASSERT_EQ(queue->GetEmpty(&buffer, 0), S_OK) << k;
    lent.push_back(buffer);
  }
  CSlideshowBuffer* more = nullptr;
  EXPECT_EQ(queue->GetEmpty(&more, 10), E_FAIL) << "the pool is lent out";
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(queue->PutFilled(0.04 * k, lent[k], INFINITE), S_OK);
  for (size_t k = 0; k < 3; ++k) {
    CSlideshowBuffer* buffer = nullptr;
    double t = -1;
    ASSERT_EQ(queue->GetFilled(&buffer, &t), S_OK);
    EXPECT_EQ(buffer, lent[k]);
    EXPECT_DOUBLE_EQ(t, 0.04 * k);
    EXPECT_EQ(queue->PutEmpty(buffer, INFINITE), S_OK);
    buffer->Release();
  }
  CSlideshowBuffer* again = nullptr;
  EXPECT_EQ(queue->GetEmpty(&again, 0), S_OK) << "a buffer given back is lent again";
  EXPECT_EQ(again, lent[0]);
  SetEvent(stop_);
  EXPECT_EQ(queue->GetEmpty(&more, INFINITE), E_ABORT);
  EXPECT_EQ(queue->PutFilled(1, again, INFINITE), E_ABORT);
  ResetEvent(stop_);
  EXPECT_EQ(queue->Close(), S_OK);
  EXPECT_EQ(queue->PutEmpty(again, INFINITE), E_ABORT) << "refused once closed";
  again->Release();
  for (CSlideshowBuffer* buffer : lent) buffer->Release();
  queue->Release();
}

TEST_F(PreviewQueue, WithoutAWindowEveryFrameGoesRoundAndTheCloseWaitsForThem) {
  auto* renderer = new CSlideshowRenderer_Wnd(&format_, stop_);
  ASSERT_EQ(renderer->Open(), S_OK);
  const int frames = 3 * CSlideshowBuffersFIFO2::kBuffers;
  for (int k = 0; k < frames; ++k) {
    CSlideshowBuffer* buffer = nullptr;
    ASSERT_EQ(renderer->BorrowBuffer(&buffer), S_OK) << k;
    ASSERT_EQ(renderer->PushBorrowedFrame(k / 25.0, buffer), S_OK);
    buffer->Release();
  }
  EXPECT_EQ(renderer->Close(), S_OK);
  CSlideshowBuffer* none = nullptr;
  EXPECT_EQ(renderer->GetQueue()->GetEmpty(&none, 0), E_FAIL) << "the buffers went with the close";
  renderer->Release();
}

// Whether the window's surface shows `color` at (x, y) within a while that only a fault outlasts.
bool Shows(HWND window, int x, int y, COLORREF color) {
  const uint32_t wanted = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (; std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
    const kp::ui::SurfaceView view = kp::ui::TopLevelSurface(window);
    const auto hold = view.Hold();
    if (x < view.width && y < view.height &&
        view.pixels[static_cast<size_t>(y) * static_cast<size_t>(view.stride) + static_cast<size_t>(x)] == wanted)
      return true;
  }
  return false;
}

TEST_F(PreviewQueue, AWindowResizedWhilePlayingShowsTheNextFramesAllOver) {
  kp::ui::null_host::Scope host;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.lpszClassName = L"KmoPreviewTarget";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, L"KmoPreviewTarget", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 160, 120, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  format_.nFrameWidth = 64;
  format_.nFrameHeight = 48;
  auto* renderer = new CSlideshowRenderer_Wnd(&format_, stop_);
  renderer->m_hTargetWnd = window;
  ASSERT_EQ(renderer->Open(), S_OK);
  const auto play = [&](COLORREF color) {
    CSlideshowBuffer* buffer = nullptr;
    ASSERT_EQ(renderer->BorrowBuffer(&buffer), S_OK);
    KIMFillImageByRGBColor(buffer->GetImageForWrite(), color);
    ASSERT_EQ(renderer->PushBorrowedFrame(0, buffer), S_OK);
    buffer->Release();
  };
  play(RGB(255, 0, 0));
  EXPECT_TRUE(Shows(window, 80, 60, RGB(255, 0, 0)));
  SetWindowPos(window, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER);
  play(RGB(0, 0, 255));
  EXPECT_TRUE(Shows(window, 300, 220, RGB(0, 0, 255))) << "the frame after the resize fills the grown window";
  EXPECT_EQ(renderer->Close(), S_OK);
  renderer->Release();
  DestroyWindow(window);
}

}  // namespace
