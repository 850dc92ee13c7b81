// SPDX-License-Identifier: GPL-3.0-or-later
// Where a thread waits while its queue is empty. Without a host it polls its wake-up
// eventfd; a host (the Qt host, the virtual-clock test host) runs its own event processing
// instead and returns when the eventfd is readable or it has turned its own events into
// posted messages.
#pragma once

#include "platform/win/export.h"

namespace kp::ui {

class QueueHost {
 public:
  virtual ~QueueHost() = default;

  // Blocks until wake_fd is readable, the host has posted messages to the calling thread,
  // or timeout_ms has passed (-1: no limit). Returns false on a time-out. Any thread that
  // reads its queue may call it; a host that serves only some threads calls PollWakeFd for
  // the others. Returning early is harmless: the caller looks at its queue and waits again.
  virtual bool WaitForWork(int wake_fd, int timeout_ms) = 0;

  // Called whenever a thread looks at its queue, before it takes a message: a host that puts a
  // window's pixels on the screen only once its own event processing has heard that the
  // desktop shows the window may put the first frame of a shown window here, so that it
  // reaches the screen while the thread is still busy with the messages after it. Most hosts
  // need nothing.
  virtual void PresentWaitingWindows() {}
};

// Sets the process-wide host (null: poll) and returns the previous one. The host must
// outlive every wait in it: set it before loops run and clear it after they end.
KPLATFORM_API QueueHost* SetQueueHost(QueueHost* host);

// The current host's PresentWaitingWindows, when a host is set.
KPLATFORM_API void PresentHostWaitingWindows();

// Waits in the current host, or polls wake_fd when none is set. Returns false on a time-out.
KPLATFORM_API bool WaitForQueueWork(int wake_fd, int timeout_ms);

// The wait without a host: until wake_fd is readable or timeout_ms (-1: no limit) has
// passed. Returns false on a time-out.
KPLATFORM_API bool PollWakeFd(int wake_fd, int timeout_ms);

}  // namespace kp::ui
