// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/early_putter.h"

#include <algorithm>
#include <utility>

#include "platform/ui/host_qt/src/opaque_copy.h"

namespace kp::ui::qt_host {
namespace {

// Rows go in requests of at most this size, well below any server's request limit.
constexpr size_t kBandBytes = size_t{256} << 10;
constexpr size_t kRequestHeaderBytes = 24;

// The rows of `width` pixels that one request takes; 0 when not even one fits.
int BandRows(xcb_connection_t* connection, int width) {
  const size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
  const size_t request_bytes = std::min(kBandBytes, static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4);
  if (row_bytes + kRequestHeaderBytes > request_bytes) return 0;
  return static_cast<int>((request_bytes - kRequestHeaderBytes) / row_bytes);
}

}  // namespace

EarlyPutter::~EarlyPutter() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool EarlyPutter::Put(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface,
                      const QRect& area) {
  const QRect bounds(0, 0, surface.width, surface.height);
  QRect part = area & bounds;
  if (!surface.pixels || part.isEmpty()) return true;
  // A put of the window that still waits is taken back and joined to this one: the surface
  // holds the newest pixels of both, and the server gets one put instead of a queue of them.
  // The waiting one may be of a larger surface that the window had before.
  part = (part | TakeWaiting(window)) & bounds;
  if (BandRows(connection, part.width()) == 0) return false;
  const size_t width = static_cast<size_t>(part.width());
  std::vector<uint32_t> pixels = SpareBuffer(width * static_cast<size_t>(part.height()));
  {
    const auto hold = surface.Hold();
    CopyOpaque(surface, part, pixels.data(), width);
  }
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(Job{connection, window, part, std::move(pixels)});
    StartThread();
  }
  changed_.notify_all();
  return true;
}

// The area of the window's put that waits, taken out of the queue (its buffer kept as the
// spare); an empty area when none waits.
QRect EarlyPutter::TakeWaiting(xcb_window_t window) {
  const std::lock_guard lock(mutex_);
  const auto waiting = std::find_if(jobs_.begin(), jobs_.end(), [window](const Job& job) { return job.window == window; });
  if (waiting == jobs_.end()) return QRect();
  const QRect area = waiting->area;
  if (waiting->pixels.capacity() > spare_.capacity()) spare_.swap(waiting->pixels);
  jobs_.erase(waiting);
  return area;
}

void EarlyPutter::Prepare(size_t pixels) {
  {
    const std::lock_guard lock(mutex_);
    if (spare_.capacity() >= pixels || prepare_ >= pixels) return;
    prepare_ = pixels;
    StartThread();
  }
  changed_.notify_all();
}

void EarlyPutter::StartThread() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void EarlyPutter::Finish(xcb_window_t window) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !Pending(window); });
  // With nothing left to put, the spare buffer (a window's size) is not kept for the next start.
  if (jobs_.empty() && writing_ == XCB_WINDOW_NONE) std::vector<uint32_t>().swap(spare_);
}

bool EarlyPutter::Pending(xcb_window_t window) const {
  return writing_ == window ||
         std::any_of(jobs_.begin(), jobs_.end(), [window](const Job& job) { return job.window == window; });
}

// The buffer a written job left, when it holds the pixels, else a new one.
std::vector<uint32_t> EarlyPutter::SpareBuffer(size_t pixels) {
  std::vector<uint32_t> buffer;
  {
    const std::lock_guard lock(mutex_);
    if (spare_.capacity() >= pixels) buffer.swap(spare_);
  }
  buffer.resize(pixels);
  return buffer;
}

// Puts come first, in their order; a buffer is made ahead only while none waits.
void EarlyPutter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !jobs_.empty() || prepare_ > spare_.capacity(); });
    if (!jobs_.empty()) {
      WriteNext(lock);
    } else if (ending_) {
      return;
    } else {
      MakePrepared(lock);
    }
  }
}

void EarlyPutter::WriteNext(std::unique_lock<std::mutex>& lock) {
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  writing_ = job.window;
  lock.unlock();
  Write(job);
  lock.lock();
  writing_ = XCB_WINDOW_NONE;
  if (job.pixels.capacity() > spare_.capacity()) spare_.swap(job.pixels);
  changed_.notify_all();
}

// The buffer is filled, so that its pages are in place, outside the lock.
void EarlyPutter::MakePrepared(std::unique_lock<std::mutex>& lock) {
  const size_t pixels = std::exchange(prepare_, 0);
  lock.unlock();
  std::vector<uint32_t> made(pixels);
  lock.lock();
  if (made.capacity() > spare_.capacity()) spare_.swap(made);
}

void EarlyPutter::Write(const Job& job) {
  const int width = job.area.width();
  const int band_rows = BandRows(job.connection, width);
  const size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
  const xcb_gcontext_t gc = xcb_generate_id(job.connection);
  xcb_create_gc(job.connection, gc, job.window, 0, nullptr);
  for (int row = 0; row < job.area.height(); row += band_rows) {
    const int rows = std::min(band_rows, job.area.height() - row);
    const uint32_t* const band = job.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    xcb_put_image(job.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, job.window, gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(job.area.left()),
                  static_cast<int16_t>(job.area.top() + row), 0, kDepth,
                  static_cast<uint32_t>(static_cast<size_t>(rows) * row_bytes), reinterpret_cast<const uint8_t*>(band));
  }
  xcb_free_gc(job.connection, gc);
  xcb_flush(job.connection);
}

}  // namespace kp::ui::qt_host
