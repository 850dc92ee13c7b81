// SPDX-License-Identifier: GPL-3.0-or-later
// One top-level window of the core on a frameless desktop window: its pixels come from the
// window's surface through a backing store, its input goes to the core.
#pragma once

#include <QBackingStore>
#include <QCursor>
#include <QWindow>
#include <bitset>

#include "platform/ui/host_qt/src/early_frame.h"
#include "platform/win/types.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace kp::ui::qt_host {

class DesktopHost;

class TopLevelWindow final : public QWindow {
 public:
  TopLevelWindow(DesktopHost& host, HWND hwnd, Qt::WindowFlags flags);
  // Waits for the window's early puts still being written.
  ~TopLevelWindow() override;

  HWND Handle() const { return hwnd_; }
  // Copies `dirty` (window coordinates) of the surface to the screen.
  void Present(const RECT& dirty);
  // Before Qt has heard that the desktop shows the window: the whole surface put on the screen
  // once the X server shows it.
  EarlyFrame PresentEarly();
  // What was painted since, put on the screen the same way until Qt presents the window.
  void PutEarlyArea();
  // The window is hidden or Qt presents it: no more early frames (those queued are written first).
  void EndEarlyFrames();
  // The cursor shown over the window. Until the pointer first enters the window, or the core
  // chooses a cursor, it shows its parent's, the desktop's: a cursor given as it is first shown
  // would be read from the cursor theme's files while the window waits to appear.
  void GiveCursor(const QCursor& cursor);

 protected:
  bool event(QEvent* event) override;

 private:
  void PresentAll();
  void PresentBeforeQt(const RECT& dirty);
  void MouseButton(QMouseEvent* event, bool down, bool double_click);
  void MouseMove(QMouseEvent* event);
  void Wheel(QWheelEvent* event);
  void Key(QKeyEvent* event, bool down);
  void AnswerQueries(QEvent* event);

  DesktopHost& host_;
  const HWND hwnd_;
  QBackingStore store_;
  bool early_frame_put_ = false;  // the early frame is on the screen and Qt has not exposed the window
  RECT early_area_{};             // painted since the last early put
  std::bitset<8> pressed_;  // the buttons pressed in this window, by kp::ui::MouseButton
  bool cursor_given_ = false;
};

}  // namespace kp::ui::qt_host
