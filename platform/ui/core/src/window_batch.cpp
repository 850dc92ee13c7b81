// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/window_batch.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ui/styles.h"
#include "platform/win/errors.h"

namespace {

struct Place {
  HWND hwnd;
  HWND insert_after;
  int x, y, cx, cy;
  UINT flags;
};

// Batches are serial numbers, never reused, so a freed batch is refused.
struct Batches {
  std::mutex lock;
  std::map<uintptr_t, std::vector<Place>> open;
  uintptr_t next = 1;
};

Batches& AllBatches() {
  static Batches* const batches = new Batches;  // never destroyed: used until exit
  return *batches;
}

HDWP HandleOf(uintptr_t serial) { return reinterpret_cast<HDWP>(serial << 4); }
uintptr_t SerialOf(HDWP batch) { return reinterpret_cast<uintptr_t>(batch) >> 4; }

// A later place of the same window: what it moves, sizes or reorders replaces the earlier
// values; what it leaves alone keeps them.
void Merge(Place& earlier, const Place& later) {
  if (!(later.flags & SWP_NOMOVE)) {
    earlier.x = later.x;
    earlier.y = later.y;
    earlier.flags &= ~SWP_NOMOVE;
  }
  if (!(later.flags & SWP_NOSIZE)) {
    earlier.cx = later.cx;
    earlier.cy = later.cy;
    earlier.flags &= ~SWP_NOSIZE;
  }
  if (!(later.flags & SWP_NOZORDER)) {
    earlier.insert_after = later.insert_after;
    earlier.flags &= ~SWP_NOZORDER;
  }
  constexpr UINT kMergedAway = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  earlier.flags |= later.flags & ~kMergedAway;
}

}  // namespace

extern "C" KPLATFORM_API HDWP BeginDeferWindowPos(int nNumWindows) {
  if (nNumWindows < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Batches& batches = AllBatches();
  const std::lock_guard guard(batches.lock);
  const uintptr_t serial = batches.next++;
  batches.open[serial].reserve(static_cast<size_t>(std::min(nNumWindows, 1024)));
  return HandleOf(serial);
}

extern "C" KPLATFORM_API HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y,
                                             int cx, int cy, UINT uFlags) {
  Batches& batches = AllBatches();
  const std::lock_guard guard(batches.lock);
  const auto found = batches.open.find(SerialOf(hWinPosInfo));
  if (found == batches.open.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!IsWindow(hWnd)) {
    batches.open.erase(found);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const Place place{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags};
  std::vector<Place>& places = found->second;
  const auto same = std::find_if(places.begin(), places.end(), [hWnd](const Place& p) { return p.hwnd == hWnd; });
  if (same == places.end()) {
    places.push_back(place);
  } else {
    Merge(*same, place);
  }
  return hWinPosInfo;
}

extern "C" KPLATFORM_API BOOL EndDeferWindowPos(HDWP hWinPosInfo) {
  std::vector<Place> places;
  {
    Batches& batches = AllBatches();
    const std::lock_guard guard(batches.lock);
    const auto found = batches.open.find(SerialOf(hWinPosInfo));
    if (found == batches.open.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    places = std::move(found->second);
    batches.open.erase(found);
  }
  // The window procedures run without the batch lock: they may start batches of their own.
  BOOL all = TRUE;
  for (const Place& p : places) {
    if (!SetWindowPos(p.hwnd, p.insert_after, p.x, p.y, p.cx, p.cy, p.flags)) all = FALSE;
  }
  return all;
}
