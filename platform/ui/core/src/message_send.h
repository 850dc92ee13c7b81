// SPDX-License-Identifier: GPL-3.0-or-later
// Calling window procedures: sent messages on the window's own thread and across threads,
// and the answering of messages other threads send while this one reads or waits.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/user.h"

namespace kp::ui {

// SendMessageW's work: 0 with ERROR_INVALID_WINDOW_HANDLE for an unknown window.
LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a message that came from the process `sender`, with its payload, to a window of another
// thread of this process; 0 with ERROR_INVALID_WINDOW_HANDLE for an unknown window or one of the
// calling thread.
LRESULT SendFromPeer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                     std::shared_ptr<const std::vector<BYTE>> payload, DWORD sender);
// Runs a request of another process on the thread of a window of another thread of this process
// and waits for its answer, answering messages sent to the calling thread meanwhile; 0 with
// ERROR_INVALID_WINDOW_HANDLE for an unknown window or one of the calling thread.
LRESULT RunForPeer(HWND hwnd, std::function<LRESULT()> action);
// The payload of the message from another process that the calling thread answers now, or null.
const std::vector<BYTE>* AnsweredPeerPayload();
// The process that sent the message the calling thread answers now; 0 when it came from none.
DWORD AnsweredPeerProcess();
// Runs the action on the thread of the window: at once on that thread, else the next time the
// thread reads its queue or waits for a send of its own (the caller does not wait). False when
// the window is unknown.
bool RunOnWindowThread(HWND hwnd, std::function<void()> action);
// Calls the window's current procedure directly, as DispatchMessage does (no hooks).
LRESULT CallCurrentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Answers the messages other threads have sent to the calling thread; true when there was one.
bool AnswerSentMessages(MessageQueue& queue);
// The filter for a read with window `hwnd`: false (ERROR_INVALID_WINDOW_HANDLE) for an
// unknown window.
bool MakeWindowFilter(HWND hwnd, WindowFilter& filter);

}  // namespace kp::ui
