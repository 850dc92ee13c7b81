// SPDX-License-Identifier: GPL-3.0-or-later
// Output devices on the headless host: the bitmap device's 24-bit double buffer, its deferred
// and clipped flushes to a real window, scrolling of the bits, and the one order of its locks.
#include "vexport/view/output_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/host_null.h"
#include "vexport/view/tests/test_window.h"

namespace {

using vexport::view::CBmpScrDevice;
using vexport::view::CDirectDevice;
using vexport::view::CScrMapper;
using vexport::CSheetUnit;
using vexport::tagUNIT;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kRed = RGB(220, 0, 0);

// Members are wired in a fixed order: the window first, then the mapper over its client area, then
// Init with both. A fatal assertion in Open makes gtest skip the test body, but TearDown still
// runs.
class DeviceTest : public testing::Test {
 protected:
  void Open(int width, int height) {
    window_ = vexport::test::MakeTestWindow(width, height);
    ASSERT_NE(window_, nullptr);
    // Delivers any outstanding paint before the device draws, so a late one cannot mix with the
    // pixels the tests read.
    UpdateWindow(window_);
    const RECT client{0, 0, width, height};
    mapper_.OInit(&sheet_, &unit_, &client);
    const SIZE size{width, height};
    ASSERT_EQ(device_->Init(&mapper_, window_, &size), 1);
    // Starts the window white, which lets a white window pixel mean "not copied yet" in the tests
    // below.
    device_->ClearDevice(kWhite, nullptr);
  }
  void SetUp() override { Open(200, 150); }
  void TearDown() override {
    // The device is given up through Release rather than delete, and before the window handed to
    // Init is destroyed.
    device_->Release();
    DestroyWindow(window_);
  }
  // Reads what has reached the window, through a DC fetched for this one read rather than the
  // device's buffer DC.
  COLORREF WindowPixel(int x, int y) const {
    const HDC dc = GetDC(window_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return colour;
  }
  // Reads through the device's own DC, so a clip left selected there applies: a pixel outside it
  // comes back as CLR_INVALID, whatever the bits hold.
  COLORREF BufferPixel(int x, int y) { return GetPixel(device_->GetBufferDC(), x, y); }

  // Declared first, so the host scope opens before the other members are built and closes after
  // they are destroyed.
  kp::ui::null_host::Scope host_;
  CSheetUnit sheet_;
  tagUNIT unit_{vexport::kUnitMillimetre, nullptr, nullptr, 5, 127, vexport::kMetric};
  CScrMapper mapper_;
  CBmpScrDevice* device_ = new CBmpScrDevice;
  HWND window_ = nullptr;
};

TEST_F(DeviceTest, BufferIsABottomUpTwentyFourBitSectionOnePixelLarger) {
  const BITMAPINFOHEADER& header = device_->GetBuffer()->header;
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 201);
  EXPECT_EQ(header.biHeight, 151);  // positive: bottom-up
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  // A row is 201 pixels of 3 bytes, 603, padded to a multiple of four: 604. With 151 rows that
  // makes 91204 bytes.
  EXPECT_EQ(header.biSizeImage, 604u * 151u);
  EXPECT_NE(device_->GetBuffer()->bits, nullptr);

  // An empty size still yields a real bitmap: 0 x 0 gives 2 x 2, which is what the extra pixel
  // makes of 1 x 1.
  const SIZE empty{0, 0};
  ASSERT_EQ(device_->ChangeSize(&empty), 1);
  EXPECT_EQ(device_->GetBuffer()->header.biWidth, 2);
  EXPECT_EQ(device_->GetBuffer()->header.biHeight, 2);

  // Without a window Init still reports success but creates no bitmap, so a caller has to look at
  // the bitmap handle and not at the result of Init.
  auto* windowless = new CBmpScrDevice;
  EXPECT_EQ(windowless->Init(&mapper_, nullptr, &empty), 1);
  EXPECT_EQ(windowless->GetBuffer()->bitmap, nullptr);
  windowless->Release();
}

TEST_F(DeviceTest, ClearBufferLeavesItsRegionAsTheClip) {
  device_->ClearBuffer(kWhite, nullptr);
  const HRGN region = CreateRectRgn(10, 10, 50, 40);
  device_->ClearBuffer(kRed, region);
  // The clip checked below outlives the caller's handle, so the region may be deleted as soon as
  // ClearBuffer returns.
  DeleteObject(region);
  EXPECT_EQ(BufferPixel(20, 20), kRed);
  EXPECT_EQ(BufferPixel(60, 20), CLR_INVALID);  // outside the clip that stays selected
  RECT clip;
  GetClipBox(device_->GetBufferDC(), &clip);
  EXPECT_EQ(clip.left, 10);
  EXPECT_EQ(clip.right, 50);
  EXPECT_EQ(clip.bottom, 40);
  // Without a region the clip goes and the whole client is filled.
  device_->ClearBuffer(kGreen, nullptr);
  EXPECT_EQ(BufferPixel(199, 149), kGreen);
  // Nothing reaches the window until a flush.
  EXPECT_EQ(WindowPixel(20, 20), kWhite);
}

TEST_F(DeviceTest, DeferredFlushesAccumulateAndCopyOnce) {
  for (bool with_regions : {false, true}) {
    // Both surfaces are reset for the second round; the null region also drops any clip on the
    // buffer.
    device_->ClearDevice(kWhite, nullptr);
    device_->ClearBuffer(kGreen, nullptr);
    const RECT parts[] = {{0, 0, 10, 10}, {50, 50, 60, 60}, {100, 100, 110, 110}};
    for (int i = 0; i < 3; ++i) {
      const HRGN region = with_regions ? CreateRectRgnIndirect(&parts[i]) : nullptr;
      // The first two parts are deferred and return 0; the third is not, so its call copies all
      // three and returns 1.
      const int defer = i < 2 ? 1 : 0;
      EXPECT_EQ(device_->FlushBufferWith(&parts[i], region, defer, 1), defer ? 0 : 1);
      // The caller keeps ownership of the region. For a deferred part the handle is gone before
      // the copy happens, so the pending area cannot depend on it.
      if (region) DeleteObject(region);
      if (defer) {
        EXPECT_EQ(WindowPixel(5, 5), kWhite) << "copied before the flush";
      }
    }
    EXPECT_FALSE(device_->IsPending());
    EXPECT_EQ(WindowPixel(5, 5), kGreen);
    EXPECT_EQ(WindowPixel(55, 55), kGreen);
    EXPECT_EQ(WindowPixel(105, 105), kGreen);
    // The union's rectangle is copied whole, unless regions say which parts.
    EXPECT_EQ(WindowPixel(30, 30), with_regions ? kWhite : kGreen) << with_regions;
    // The three parts unite to 0..110 both ways: (30, 30) lies inside that rectangle but in none
    // of the parts, while x = 150 lies outside it.
    EXPECT_EQ(WindowPixel(150, 30), kWhite);
  }
}

TEST_F(DeviceTest, FlushWithoutWaitLeavesTheAreaPendingWhileTheDeviceIsBusy) {
  device_->ClearBuffer(kGreen, nullptr);
  std::promise<void> held, done;
  std::thread holder([&] {
    device_->LockDevice();
    held.set_value();
    done.get_future().wait();
    // Unlocks without a flush, so the area stays pending until FlushBuffer is called below.
    device_->UnlockDevice(0);
  });
  // Waits until the other thread really owns the device lock; otherwise the flush could find the
  // device free and copy at once.
  held.get_future().wait();
  const RECT area{20, 20, 40, 40};
  // With both defer and wait at 0, a busy device makes the call return 0 and keep the area, so the
  // request is postponed and not lost.
  EXPECT_EQ(device_->FlushBufferWith(&area, nullptr, 0, 0), 0);
  EXPECT_TRUE(device_->IsPending());
  EXPECT_EQ(WindowPixel(30, 30), kWhite);
  done.set_value();
  holder.join();
  device_->FlushBuffer(1);
  EXPECT_FALSE(device_->IsPending());
  EXPECT_EQ(WindowPixel(30, 30), kGreen);
}

// Fails the run when a thread does not finish: a deadlock shows as a failure, not a hang.
void FinishOrFail(std::future<void>& work, const char* what) {
  if (work.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return;
  std::fprintf(stderr, "%s did not finish: the device and buffer locks deadlocked\n", what);
  // Returning would not help: the destructor of a future from std::async waits for its thread, so
  // a deadlocked one would hang the test. _Exit ends the process without running destructors.
  std::_Exit(1);
}

// The device's holder unlocks it with a flush while a painter holds the buffer lock and waits
// for the device: the flush follows the release, and the area is copied.
TEST_F(DeviceTest, UnlockWithFlushNeverWaitsForTheBufferUnderTheDeviceLock) {
  device_->ClearBuffer(kGreen, nullptr);
  std::promise<void> device_held, buffer_held;
  auto window_thread = std::async(std::launch::async, [&] {
    device_->LockDevice();
    device_held.set_value();
    buffer_held.get_future().wait();
    // By now the painter owns the buffer lock and spins for the device. If this call took the
    // buffer lock before letting the device go, neither thread could proceed.
    device_->UnlockDevice(1);
  });
  auto painter = std::async(std::launch::async, [&] {
    device_held.get_future().wait();
    device_->LockBuffer();
    const RECT area{0, 0, 30, 30};
    // Deferred, so it just records the area and needs no device, which the other thread holds at
    // this point.
    device_->FlushBufferWith(&area, nullptr, 1, 0);
    buffer_held.set_value();
    while (!device_->TryLockDevice()) std::this_thread::yield();
    device_->UnlockDevice(0);
    device_->UnlockBuffer();
  });
  // Both threads must end before the checks, since the copy is made by the window thread's unlock,
  // possibly after the painter is done.
  FinishOrFail(painter, "the painter");
  FinishOrFail(window_thread, "the window thread");
  EXPECT_FALSE(device_->IsPending());
  EXPECT_EQ(WindowPixel(10, 10), kGreen);
}

TEST_F(DeviceTest, UnlockWithFlushCopiesWhatIsPending) {
  device_->ClearBuffer(kGreen, nullptr);
  const RECT area{0, 0, 30, 30};
  device_->FlushBufferWith(&area, nullptr, 1, 0);
  device_->LockDevice();
  EXPECT_EQ(WindowPixel(10, 10), kWhite);
  device_->UnlockDevice(1);
  EXPECT_EQ(WindowPixel(10, 10), kGreen);
}

TEST_F(DeviceTest, ScrollBufferMovesBitsAndThePendingArea) {
  device_->ClearBuffer(RGB(0, 0, 0), nullptr);
  SetPixel(device_->GetBufferDC(), 10, 10, kRed);
  struct Step {
    int dx, dy, x, y;
  };
  // The steps build on one another: the red pixel goes from (10, 10) to (13, 10), (13, 8), (13,
  // 10) and back to (10, 10). The last two distances equal the buffer's size, 201 x 151, and leave
  // it there.
  const Step steps[] = {{3, 0, 13, 10},    // right
                        {0, -2, 13, 8},    // up on screen
                        {0, 2, 13, 10},    // down
                        {-3, 0, 10, 10},   // left
                        {201, 0, 10, 10},  // the full width moves nothing
                        {0, 151, 10, 10}};
  for (const Step& s : steps) {
    device_->ScrollBuffer(s.dx, s.dy);
    EXPECT_EQ(BufferPixel(s.x, s.y), kRed) << s.dx << "," << s.dy;
  }
  const RECT area{0, 0, 5, 5};
  device_->FlushBufferWith(&area, nullptr, 1, 0);
  device_->ScrollBuffer(3, 2);
  // The pending area travels with the bits, or a later flush would copy the wrong place: {0, 0, 5,
  // 5} moved by (3, 2) is {3, 2, 8, 7}.
  const RECT moved = device_->PendingRect();
  EXPECT_EQ(moved.left, 3);
  EXPECT_EQ(moved.top, 2);
  EXPECT_EQ(moved.right, 8);
  EXPECT_EQ(moved.bottom, 7);
}

TEST_F(DeviceTest, ScrollDeviceHandsBackWhatTheWindowNeedsPainted) {
  // The region is both input and result. Its 10 x 10 area moves down 20 to rows 20..30 and is
  // joined by the uncovered strip, 200 wide and 20 high, so the box is {0, 0, 200, 30}.
  const HRGN region = CreateRectRgn(0, 0, 10, 10);
  EXPECT_EQ(device_->ScrollDevice(0, 20, region), 1);
  RECT box;
  GetRgnBox(region, &box);
  EXPECT_EQ(box.top, 0);  // the uncovered strip
  EXPECT_EQ(box.right, 200);
  EXPECT_EQ(box.bottom, 30);  // the moved area
  RECT update;
  // The window itself has nothing left to repaint; the returned region is the caller's sole notice
  // of what to paint.
  EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
  DeleteObject(region);
}

TEST_F(DeviceTest, OnlyTheDirectDeviceTriesItsBufferLock) {
  // Returns 0 although no thread holds the lock, so a 0 here does not mean that the buffer is
  // busy.
  EXPECT_EQ(device_->TryLockBuffer(), 0);
  const HDC memory = CreateCompatibleDC(nullptr);
  const HDC screen = GetDC(nullptr);
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one compatible
  // with that could not keep the red read back below.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 150);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  auto* direct = new CDirectDevice(memory, &mapper_);
  EXPECT_EQ(direct->TryLockBuffer(), 1);
  direct->UnlockBuffer();
  EXPECT_EQ(direct->GetBufferDC(), memory);
  EXPECT_EQ(direct->GetType(), 0x501);
  direct->ClearDevice(kRed, nullptr);
  EXPECT_EQ(GetPixel(memory, 199, 149), kRed);
  direct->Release();
  // The DC outlives the device and stays the caller's. The old bitmap goes back first, as a bitmap
  // still selected into a DC cannot be deleted.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

class WideDeviceTest : public DeviceTest {
 protected:
  // Replaces the base SetUp, so a single window is opened, wide enough to have pixels beyond
  // column 3000.
  void SetUp() override { Open(3100, 20); }
};

TEST_F(WideDeviceTest, FlushCopiesNoFurtherThanThreeThousandPixels) {
  device_->ClearBuffer(kGreen, nullptr);
  // The area runs past both the copy limit and the window's 3100 columns. Column 3000 is still
  // copied, while 3001 stays white though the buffer is green there.
  const RECT far{2990, 0, 5000, 10};
  device_->FlushBufferWith(&far, nullptr, 0, 1);
  EXPECT_EQ(WindowPixel(2995, 5), kGreen);
  EXPECT_EQ(WindowPixel(3000, 5), kGreen);
  EXPECT_EQ(WindowPixel(3001, 5), kWhite);
}

}  // namespace
