// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's buffer queue: a pool of 32 that refuses a 33rd, filled buffers in their order
// with their times, a stop that makes every operation refuse, a buffer given back after the
// close; and the renderer without a window, whose worker runs past the pool's size because the
// preview thread gives each buffer back, and whose close returns once all is shown.
#include "kmo/engine/preview_renderer.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
