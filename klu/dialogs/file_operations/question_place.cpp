// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/question_place.h"

#include <algorithm>

#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Reads the rectangles of the question and its owner, tries the place below, then the one above,
// and moves the question without resizing, raising or activating it. Each early return leaves it
// where it was.
void PlaceClearOfOwner(HWND question) {
  const HWND owner = ::GetWindow(question, GW_OWNER);
  if (!owner || !::IsWindowVisible(owner)) return;
  RECT ownerRect{}, questionRect{};
  ::GetWindowRect(owner, &ownerRect);
  ::GetWindowRect(question, &questionRect);
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless the size is set first.
  monitor.cbSize = sizeof(monitor);
  if (!::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  const RECT& work = monitor.rcWork;
  const LONG width = questionRect.right - questionRect.left, height = questionRect.bottom - questionRect.top;
  LONG top = ownerRect.bottom;
  // With a work area ending at 1080, a question 200 high under an owner from 800 to 1033 would
  // reach 1233, so its top becomes 600.
  if (top + height > work.bottom) top = ownerRect.top - height;
  if (top < work.top) return;
  const LONG centred = (ownerRect.left + ownerRect.right) / 2 - width / 2;
  // The left edge is applied last, so it wins when the question is wider than the work area.
  const LONG left = std::max(work.left, std::min(centred, work.right - width));
  ::SetWindowPos(question, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
