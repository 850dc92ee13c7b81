// SPDX-License-Identifier: GPL-3.0-or-later
// Puts areas of windows' early frames into their X windows on a thread of its own: writing
// megabytes into the connection's socket waits for the server to read them, which would
// otherwise hold up the window's thread while it still has its start to finish.
#pragma once

#include <xcb/xcb.h>

#include <QRect>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/window_host.h"

namespace kp::ui::qt_host {

class EarlyPutter {
 public:
  // The depth of the windows it puts into: 32 bits a pixel in memory, the surface's own layout.
  static constexpr uint8_t kDepth = 24;

  EarlyPutter() = default;
  // Writes what is still queued, then ends the thread.
  ~EarlyPutter();
  EarlyPutter(const EarlyPutter&) = delete;
  EarlyPutter& operator=(const EarlyPutter&) = delete;

  // Copies `area` of the surface, made opaque, and queues its put into the X window; puts are
  // written in the order they were queued, and a put of the window that still waits is joined
  // to this one. False (nothing queued) when a row of the area does not fit a request.
  bool Put(xcb_connection_t* connection, xcb_window_t window, const SurfaceView& surface, const QRect& area);
  // Has the thread make a buffer of `pixels` ahead, its pages in place, for a window shown
  // that the server does not show yet: its early frame is then copied at once.
  void Prepare(size_t pixels);
  // Waits until every queued put of the window is written: before anything else draws into
  // the window (its backing store once Qt presents it) and before the window goes. The spare
  // buffer goes too when nothing else is queued.
  void Finish(xcb_window_t window);

 private:
  struct Job {
    xcb_connection_t* connection;
    xcb_window_t window;
    QRect area;
    std::vector<uint32_t> pixels;  // the area's rows, one after the other
  };

  void Run();
  void WriteNext(std::unique_lock<std::mutex>& lock);
  void MakePrepared(std::unique_lock<std::mutex>& lock);
  void StartThread();
  static void Write(const Job& job);
  bool Pending(xcb_window_t window) const;
  QRect TakeWaiting(xcb_window_t window);
  std::vector<uint32_t> SpareBuffer(size_t pixels);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  xcb_window_t writing_ = XCB_WINDOW_NONE;  // the window whose put the thread writes now
  std::vector<uint32_t> spare_;             // a written job's or a prepared buffer, for the next copy
  size_t prepare_ = 0;                      // the pixels of the buffer to make ahead
  bool ending_ = false;
  std::thread thread_;  // started with the first put
};

}  // namespace kp::ui::qt_host
