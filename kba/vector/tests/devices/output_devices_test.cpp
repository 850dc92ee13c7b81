// SPDX-License-Identifier: GPL-3.0-or-later
// The output devices on real windows of the platform: the double buffer's size and colour, a
// flush that copies its region and nothing else (the window photographed and its colours
// counted by ImageMagick), scrolling in place, the direct device's single lock, and the two
// locks shared by a drawing thread and the user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "kba/runtime.h"
#include "kba/vector/devices/bitmap_screen_device.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/tests/devices/color_histogram.h"
#include "kba/vector/tests/ui_document.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kWidth = 160;
constexpr int kHeight = 100;

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Colour counts of a picture, or of the part of it given as "WxH+X+Y", keyed "#RRGGBB".
std::map<std::string, long> Colors(const std::filesystem::path& png, const std::string& crop = {}) {
  return HistogramCounts(kelvo::test::RunProgram("/usr/bin/convert", HistogramArguments(png.string(), crop)).out);
}

// A lock held by another thread from construction until Release (or the end of the scope).
class HeldElsewhere {
 public:
  HeldElsewhere(std::function<void()> take, std::function<void()> give)
      : thread_([this, take, give] {
          take();
          std::unique_lock lock(mutex_);
          held_ = true;
          changed_.notify_all();
          changed_.wait(lock, [this] { return release_; });
          lock.unlock();
          give();
        }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  ~HeldElsewhere() { Release(); }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;

  void Release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool release_ = false;
  std::thread thread_;
};

const std::string kBlueName = "#0000FF";
const std::string kRedName = "#FF0000";

// A top-level window of kWidth x kHeight with a mapper over its client rectangle and a double
// buffer bound to it.
class OutputDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = PlainProc;
    window_class.lpszClassName = L"OutputDevicesTestWindow";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"OutputDevicesTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    const RECT client{0, 0, kWidth - 1, kHeight - 1};
    mapper_.OInit(nullptr, nullptr, &client);
    SIZE size{kWidth, kHeight};
    ASSERT_EQ(device_->Init(&mapper_, window_, size), 1);
    dir_ = kelvo::test::MakeTempDir("output_devices");
  }
  void TearDown() override {
    device_->Release();
    DestroyWindow(window_);
  }

  // The window's pixels as a PNG file.
  std::filesystem::path Photograph(const std::string& name) {
    const std::filesystem::path png = dir_ / (name + ".png");
    EXPECT_TRUE(kp::ui::null_host::DumpSurfacePng(window_, png.string()));
    return png;
  }

  // The window all blue, the buffer all red: whatever reaches the window from the buffer is red.
  void BlueWindowRedBuffer() {
    EXPECT_EQ(device_->ClearDevice(kBlue, nullptr), 1);
    EXPECT_EQ(device_->ClearBuffer(kRed, nullptr), 1);
  }

  HWND window_ = nullptr;
  CMapper mapper_;
  CBmpScrDevice* device_ = new CBmpScrDevice;
  std::filesystem::path dir_;
};

TEST(BitmapScreenDevice, ANewBufferIsWhiteAndOnePixelLargerEachWay) {
  const struct {
    SIZE size;
    LONG width, height;
  } rows[] = {{{0, 0}, 2, 2}, {{100, 50}, 101, 51}, {{1, 0}, 2, 2}, {{7, 3}, 8, 4}};
  for (const auto& row : rows) {
    auto* device = new CBmpScrDevice;
    SIZE size = row.size;
    ASSERT_EQ(device->ChangeSize(size), 1);
    const auto* buffer = static_cast<const tagSCREENBUFFER*>(device->GetBuffer());
    ASSERT_NE(buffer->bitmap, nullptr);
    const BITMAPINFOHEADER& header = buffer->header;
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biWidth, row.width);
    EXPECT_EQ(header.biHeight, row.height);
    const DWORD stride = (static_cast<DWORD>(row.width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(header.biSizeImage, stride * static_cast<DWORD>(row.height));
    const auto* bits = static_cast<const uint8_t*>(buffer->bits);
    size_t white = 0;
    for (DWORD i = 0; i < header.biSizeImage; ++i) white += bits[i] == 255;
    EXPECT_EQ(white, header.biSizeImage);
    device->Release();
  }
  // No buffer without a window, and Init answers 1 all the same.
  auto* device = new CBmpScrDevice;
  SIZE size{10, 10};
  EXPECT_EQ(device->Init(nullptr, nullptr, size), 1);
  EXPECT_EQ(static_cast<const tagSCREENBUFFER*>(device->GetBuffer())->bitmap, nullptr);
  EXPECT_EQ(device->GetBufferDC(), nullptr);
  device->Release();
}

// Two regions deferred, then one flush: exactly their union reaches the window; every other
// pixel keeps the window's own colour.
TEST_F(OutputDevices, AFlushCopiesOnlyItsRegion) {
  BlueWindowRedBuffer();
  const HRGN a = CreateRectRgn(10, 10, 50, 40);  // 40 x 30
  const HRGN b = CreateRectRgn(30, 30, 90, 70);  // 60 x 40, overlapping a by 20 x 10
  EXPECT_EQ(device_->FlushBufferWith(a, 1, 0), 0);
  EXPECT_EQ(device_->FlushBufferWith(b, 1, 0), 0);
  EXPECT_EQ(device_->FlushPending(), 1);
  const std::map<std::string, long> before = Colors(Photograph("deferred"));
  EXPECT_EQ(before.size(), 1u) << "a deferred flush copies nothing";
  EXPECT_EQ(before.count(kBlueName), 1u);

  device_->FlushBuffer(1);
  EXPECT_EQ(device_->FlushPending(), 0);
  EXPECT_EQ(device_->FlushRegion(), nullptr);
  const std::filesystem::path after = Photograph("flushed");
  const long inside = 40 * 30 + 60 * 40 - 20 * 10;
  std::map<std::string, long> colors = Colors(after);
  EXPECT_EQ(colors[kRedName], inside);
  EXPECT_EQ(colors[kBlueName], kWidth * kHeight - inside) << "pixels outside the region unchanged";
  EXPECT_EQ((Colors(after, "40x30+10+10")), (std::map<std::string, long>{{kRedName, 1200}}));
  EXPECT_EQ((Colors(after, "60x40+30+30")), (std::map<std::string, long>{{kRedName, 2400}}));
  DeleteObject(a);
  DeleteObject(b);
}

// The whole buffer marked dirty reaches the window whole, even when a region is added to it
// before the flush.
TEST_F(OutputDevices, AWholeBufferFlushStaysWholeWhenARegionJoinsIt) {
  for (bool with_region : {false, true}) {
    BlueWindowRedBuffer();
    EXPECT_EQ(device_->FlushBufferWith(nullptr, 1, 0), 0);
    const HRGN small = CreateRectRgn(5, 5, 15, 15);
    if (with_region) EXPECT_EQ(device_->FlushBufferWith(small, 1, 0), 0);
    DeleteObject(small);
    EXPECT_EQ(device_->FlushRegion(), nullptr) << with_region;
    device_->FlushBuffer(1);
    std::map<std::string, long> colors = Colors(Photograph(with_region ? "whole_and_region" : "whole"));
    EXPECT_EQ(colors[kRedName], kWidth * kHeight) << with_region;
  }
}

// A flush that may only try the device lock stays pending while another thread holds it, and
// goes through once the lock is free.
TEST_F(OutputDevices, ATryingFlushWaitsForTheWindowToBeFree) {
  BlueWindowRedBuffer();
  HeldElsewhere window([&] { device_->LockDevice(); }, [&] { device_->UnlockDevice(0); });
  const HRGN region = CreateRectRgn(0, 0, 20, 20);
  EXPECT_EQ(device_->TryLockDevice(), 0);
  EXPECT_EQ(device_->FlushBufferWith(region, 0, 0), 0);
  EXPECT_EQ(device_->FlushPending(), 1);
  window.Release();
  EXPECT_EQ(device_->FlushBufferWith(nullptr, 0, 0), 1) << "the region and then the whole buffer";
  std::map<std::string, long> colors = Colors(Photograph("after_try"));
  EXPECT_EQ(colors[kRedName], kWidth * kHeight);
  DeleteObject(region);
}

// Unlocking the window with a flush never waits for the buffer lock that a drawing thread holds
// (that thread takes the window's lock inside the buffer's); the flush waits for a later turn.
TEST_F(OutputDevices, UnlockingTheWindowWithAFlushNeverWaitsForTheBuffer) {
  BlueWindowRedBuffer();
  EXPECT_EQ(device_->FlushBufferWith(nullptr, 1, 0), 0);
  HeldElsewhere buffer([&] { device_->LockBuffer(); }, [&] { device_->UnlockBuffer(); });
  std::mutex mutex;
  std::condition_variable changed;
  bool unlocked = false;
  std::thread interface([&] {
    device_->LockDevice();
    device_->UnlockDevice(1);
    std::lock_guard lock(mutex);
    unlocked = true;
    changed.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return unlocked; }));
  }
  buffer.Release();
  interface.join();
  EXPECT_EQ(device_->FlushPending(), 1) << "the buffer was busy: the flush waits";
  device_->LockDevice();
  device_->UnlockDevice(1);
  EXPECT_EQ(device_->FlushPending(), 0);
  EXPECT_EQ(Colors(Photograph("unlocked"))[kRedName], kWidth * kHeight);
}

// A drawing thread paints the buffer and flushes (waiting and trying in turn) while the
// user-interface thread clears, scrolls and unlocks the window with flushes. Nothing deadlocks,
// and the last drawing reaches the window. The sanitizer build for threads runs this too.
TEST_F(OutputDevices, ADrawingThreadAndTheInterfaceThreadShareTheLocks) {
  constexpr int kRounds = 200;
  const COLORREF last = RGB(0, 200, 0);
  std::atomic<bool> drawing_done{false};
  std::thread drawing([&] {
    for (int i = 0; i < kRounds; ++i) {
      device_->LockBuffer();
      const HDC dc = device_->GetBufferDC();
      const HBRUSH brush = CreateSolidBrush(i == kRounds - 1 ? last : RGB(i, 0, 255 - i));
      const HGDIOBJ previous = SelectObject(dc, brush);
      PatBlt(dc, 0, 0, kWidth + 1, kHeight + 1, PATCOPY);
      SelectObject(dc, previous);
      DeleteObject(brush);
      const HRGN region = CreateRectRgn(0, 0, kWidth, kHeight);
      device_->FlushBufferWith(region, 0, i % 2);
      DeleteObject(region);
      device_->UnlockBuffer();
    }
    drawing_done = true;
  });
  int rounds = 0;
  while (!drawing_done || rounds < kRounds) {
    device_->LockDevice();
    if (rounds % 3 == 0) device_->ClearDevice(kBlue, nullptr);
    if (rounds % 3 == 1) device_->ScrollDevice(0, 0, nullptr);
    if (device_->TryLockDevice()) device_->UnlockDevice(0);
    device_->UnlockDevice(1);
    ++rounds;
  }
  drawing.join();
  device_->FlushBufferWith(nullptr, 0, 1);
  EXPECT_EQ(device_->FlushPending(), 0);
  EXPECT_EQ(Colors(Photograph("shared"))["#00C800"], kWidth * kHeight);
}

TEST_F(OutputDevices, ScrollingTheBufferMovesItsPixelsAndThePendingRegion) {
  auto* buffer = static_cast<tagSCREENBUFFER*>(device_->GetBuffer());
  const LONG width = buffer->header.biWidth, height = buffer->header.biHeight;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  auto* bits = static_cast<uint8_t*>(buffer->bits);
  // Every pixel names its column (blue byte) and its picture row (green byte).
  auto fill = [&] {
    for (LONG y = 0; y < height; ++y) {
      uint8_t* row = bits + static_cast<size_t>(height - 1 - y) * stride;
      for (LONG x = 0; x < width; ++x) {
        row[3 * x] = static_cast<uint8_t>(x);
        row[3 * x + 1] = static_cast<uint8_t>(y);
        row[3 * x + 2] = 7;
      }
    }
  };
  auto at = [&](LONG x, LONG y) {
    const uint8_t* pixel = bits + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
    return std::pair<int, int>{pixel[0], pixel[1]};
  };
  const struct {
    int dx, dy;
    LONG x, y;
    std::pair<int, int> expected;
  } rows[] = {
      {-10, 0, 0, 5, {10, 5}},               // moved left by 10
      {-10, 0, width - 1, 5, {width - 1, 5}},  // the rightmost columns keep their content
      {10, 0, 10, 5, {0, 5}},                // moved right
      {10, 0, 3, 5, {3, 5}},                 // the leftmost columns keep theirs
      {0, -4, 7, 0, {7, 4}},                 // rows moved towards the top
      {0, -4, 7, height - 1, {7, height - 1}},  // the bottom rows keep theirs
      {0, 4, 7, 4, {7, 0}},                  // rows moved towards the bottom
      {0, 4, 7, 2, {7, 2}},                  // the top rows keep theirs
      {-3, -2, 0, 0, {3, 2}},                // both at once
      {-width, 0, 0, 0, {0, 0}},             // the full width or more changes nothing
      {0, height + 5, 9, 9, {9, 9}},
  };
  for (const auto& row : rows) {
    fill();
    EXPECT_EQ(device_->ScrollBuffer(row.dx, row.dy), 1);
    EXPECT_EQ(at(row.x, row.y), row.expected) << row.dx << ", " << row.dy << " at " << row.x << ", " << row.y;
  }
  const HRGN region = CreateRectRgn(20, 20, 30, 30);
  device_->FlushBufferWith(region, 1, 0);
  DeleteObject(region);
  device_->ScrollBuffer(-10, 5);
  RECT box;
  GetRgnBox(device_->FlushRegion(), &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 25);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 35);
  device_->FreeFlushBuffer();
  EXPECT_EQ(device_->FlushPending(), 0);
}

// A region handed to the window's scroll is moved with the content and comes back holding every
// part the caller must repaint; the window keeps nothing to repaint itself.
TEST_F(OutputDevices, ScrollingTheWindowHandsTheCallerWhatToRepaint) {
  const HRGN region = CreateRectRgn(0, 0, 20, 20);
  EXPECT_EQ(device_->ScrollDevice(-30, 0, region), 1);
  RECT box;
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, kWidth) << "the strip uncovered at the right";
  EXPECT_EQ(box.left, -30) << "the region moved with the content";
  RECT update;
  EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
  DeleteObject(region);
}

TEST(DirectDevice, HasOneLockAndClearsTheWholeClientWhateverTheRegion) {
  const HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFOHEADER header{sizeof header, 40, 30, 1, 24, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  CMapper mapper;
  const RECT client{0, 0, 39, 29};
  mapper.OInit(nullptr, nullptr, &client);
  auto* device = new CDirectDevice(dc, &mapper);
  EXPECT_EQ(device->GetBufferDC(), dc);
  EXPECT_EQ(device->GetDeviceDC(), dc);
  EXPECT_EQ(device->GetBuffer(), nullptr);
  EXPECT_EQ(device->FlushBufferWith(nullptr, 0, 1), 0);
  EXPECT_EQ(device->ScrollBuffer(1, 1), 0);
  const HRGN corner = CreateRectRgn(0, 0, 2, 2);
  EXPECT_EQ(device->ClearDevice(RGB(10, 20, 30), corner), 1);
  const auto* pixels = static_cast<const uint8_t*>(bits);
  size_t cleared = 0;
  for (int i = 0; i < 40 * 30; ++i) cleared += pixels[3 * i] == 30 && pixels[3 * i + 1] == 20 && pixels[3 * i + 2] == 10;
  EXPECT_EQ(cleared, 40u * 30u);
  // The buffer lock is the device lock: another thread finds it taken.
  device->LockBuffer();
  int other = -1;
  std::thread([&] { other = device->TryLockBuffer(); }).join();
  EXPECT_EQ(other, 0);
  device->UnlockBuffer();
  std::thread([&] {
    other = device->TryLockBuffer();
    if (other) device->UnlockBuffer();
  }).join();
  EXPECT_EQ(other, 1);
  device->Release();
  DeleteObject(corner);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(OutputDevices, TheDeviceStartsAsAWindowAndItsBufferLockIsNeverTriedAway) {
  const tagDEVICETYPE& type = device_->DeviceType();
  EXPECT_EQ(type.kind, 0x401u);
  EXPECT_EQ(type.color_model, 1u);
  EXPECT_EQ(type.quality, 5u);
  EXPECT_EQ(type.raster, 0x20004u);
  EXPECT_EQ(device_->TryLockBuffer(), 0);
  // Both locks are re-entrant for their owner.
  device_->LockBuffer();
  device_->LockBuffer();
  device_->LockDevice();
  EXPECT_EQ(device_->TryLockDevice(), 1);
  device_->UnlockDevice(0);
  device_->UnlockDevice(0);
  device_->UnlockBuffer();
  device_->UnlockBuffer();
  EXPECT_FALSE(std::is_copy_constructible_v<CBmpScrDevice>);
  EXPECT_FALSE(std::is_copy_assignable_v<CDirectDevice>);
}

// The user-interface setting 47 adds bit 0x200 to the kind every new device starts with.
TEST(OutputDeviceSetting, TheInterfaceSettingMarksNewDevices) {
  KbaInit();
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), 0);
  IOrvUIManager* manager = KvdGetGlobalUIManager(1);
  ASSERT_NE(manager, nullptr);
  uint32_t group = 0;
  ASSERT_EQ(manager->RegisterGroup(&GUID_UIDialogData, 65, nullptr, 0, &group), S_OK);
  for (const int64_t setting : {int64_t{0}, int64_t{1}}) {
    auto* control = new kelvo::test::ValueControl<int64_t>(setting);
    control->AddRef();
    manager->SetControl(group, kDeviceSettingItem, control);
    auto* device = new CDirectDevice(nullptr, nullptr);
    EXPECT_EQ(device->DeviceType().kind, setting ? 0x601u : 0x401u);
    device->Release();
    manager->SetControl(group, kDeviceSettingItem, nullptr);
    control->Release();
  }
  manager->Release();
  KvdDone(0);
  KbaDone();
}

TEST(FillClipBoxWithColor, FillsTheClipBoxInsideTheRectangleOrTheRectangleAlone) {
  const HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFOHEADER header{sizeof header, 20, -20, 1, 24, 0, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  auto count = [&] {
    const auto* pixels = static_cast<const uint8_t*>(bits);
    size_t filled = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) filled += pixels[y * 60 + 3 * x + 2] == 255;
    }
    return filled;
  };
  const RECT rect{2, 2, 11, 11};  // inclusive: 10 x 10
  FillClipBoxWithColor(dc, RGB(255, 0, 0), &rect);
  EXPECT_EQ(count(), 100u) << "no clip: the rectangle";
  std::memset(bits, 0, 60 * 20);
  const HRGN clip = CreateRectRgn(6, 0, 20, 20);
  SelectClipRgn(dc, clip);
  FillClipBoxWithColor(dc, RGB(255, 0, 0), &rect);
  EXPECT_EQ(count(), 60u) << "columns 6 to 11 of the rectangle";
  FillClipBoxWithColor(dc, RGB(255, 0, 0), nullptr);
  EXPECT_EQ(count(), 60u) << "nothing without a rectangle";
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
