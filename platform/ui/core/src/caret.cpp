// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/caret.h"

#include <atomic>

#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/caret_paint.h"
#include "platform/ui/core/src/ime_caret.h"
#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/core/src/scrollbar_builtin_dc.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// The blink timer: a window timer with an id that programs do not use and a timer procedure,
// so that dispatching it toggles the caret without reaching the window procedure.
constexpr UINT_PTR kBlinkTimerId = 0xFFFF;
constexpr UINT kDefaultBlinkMs = 530;
// A marker, not a real handle: it must be tested for before the value reaches GetObjectW or a
// BitmapDC.
const HBITMAP kGrayCaret = reinterpret_cast<HBITMAP>(uintptr_t{1});

// Shared by all threads, hence atomic; a running blink timer keeps its old interval until Restart
// sets it again.
std::atomic<UINT> g_blink_ms{kDefaultBlinkMs};

struct Caret {
  HWND hwnd = nullptr;  // null: the thread has no caret
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  POINT pos{};
  // A new caret starts hidden, so nothing is drawn until the first ShowCaret brings this to 0.
  int hide_count = 1;
  bool drawn = false;      // its pixels are inverted on the window now
  bool suspended = false;  // painting keeps it off
};

// One caret per thread, so no lock is needed; the functions below work only on the calling
// thread's caret.
thread_local Caret t_caret;

// Inverts the caret's rectangle: drawing it twice gives back the pixels under it.
void Invert(const Caret& caret) {
  // All three ways of drawing combine with the pixels by XOR, so the second call undoes the first
  // only if position, size and bitmap are still the same.
  const kp::ui::WindowDC dc(caret.hwnd, kp::ui::WindowDC::Area::kClient);
  if (!dc.Get()) return;
  if (caret.bitmap && caret.bitmap != kGrayCaret) {
    const kp::gdi::BitmapDC source(caret.bitmap);
    BitBlt(dc.Get(), caret.pos.x, caret.pos.y, caret.width, caret.height, source.Get(), 0, 0, SRCINVERT);
    return;
  }
  if (caret.bitmap == kGrayCaret) {
    const kp::ui::Selection brush(dc.Get(), GetSysColorBrush(COLOR_GRAYTEXT));
    PatBlt(dc.Get(), caret.pos.x, caret.pos.y, caret.width, caret.height, PATINVERT);
    return;
  }
  PatBlt(dc.Get(), caret.pos.x, caret.pos.y, caret.width, caret.height, DSTINVERT);
}

// Keeps `drawn` in step with Invert, so that asking twice for the same state does not flip the
// pixels back. Take the caret off through here before changing its place or shape.
void SetDrawn(Caret& caret, bool drawn) {
  if (caret.drawn == drawn) return;
  Invert(caret);
  caret.drawn = drawn;
}

bool Showing(const Caret& caret) { return caret.hwnd && caret.hide_count == 0 && !caret.suspended; }

// The timer procedure ignores its arguments and toggles the calling thread's own caret, which is
// the one whose timer was dispatched.
void OnBlink(HWND, UINT, UINT_PTR, DWORD) {
  Caret& caret = t_caret;
  if (!Showing(caret) || !IsWindow(caret.hwnd)) return;
  SetDrawn(caret, !caret.drawn);
}

// Draws a caret that should show and restarts its blinking with the "on" phase.
void Restart(Caret& caret) {
  if (!Showing(caret)) return;
  kp::ui::NoteCaretShown(caret.hwnd, caret.pos);
  SetDrawn(caret, true);
  // Setting a timer with the same window and id replaces the running one, so a caret that keeps
  // moving stays visible for a full interval after each move.
  SetTimer(caret.hwnd, kBlinkTimerId, g_blink_ms.load(), OnBlink);
}

void TakeOff(Caret& caret) {
  if (!caret.hwnd) return;
  SetDrawn(caret, false);
  KillTimer(caret.hwnd, kBlinkTimerId);
}

// Pixels and timer must go while the window is still known; the reset then forgets it.
void Destroy(Caret& caret) {
  TakeOff(caret);
  caret = Caret{};
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL Create(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // The caret's state and its timer belong to the calling thread, so a window of another thread
  // cannot hold it.
  if (GetWindowThreadProcessId(hwnd, nullptr) != kp::ui::CurrentThreadId()) return Fail(ERROR_ACCESS_DENIED);
  BITMAP shape{};
  if (bitmap && bitmap != kGrayCaret) {
    if (GetObjectW(bitmap, sizeof shape, &shape) != sizeof shape) return Fail(ERROR_INVALID_PARAMETER);
    // A real bitmap's own size overrides the width and height passed in.
    width = shape.bmWidth;
    height = shape.bmHeight;
  }
  // The old caret goes only after every check has passed, so a failed call leaves it as it was.
  Destroy(t_caret);
  t_caret.hwnd = hwnd;
  t_caret.bitmap = bitmap;
  t_caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  t_caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

// The thread's caret when `hwnd` is null or its window; null otherwise.
Caret* CaretFor(HWND hwnd) {
  Caret& caret = t_caret;
  if (!caret.hwnd || (hwnd && hwnd != caret.hwnd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return &caret;
}

BOOL Show(HWND hwnd) {
  Caret* const caret = CaretFor(hwnd);
  if (!caret) return FALSE;
  // Hides add up: after two HideCaret calls on a showing caret the count is 2, and only the second
  // ShowCaret draws it again. Further shows leave the count at 0.
  if (caret->hide_count > 0 && --caret->hide_count == 0) Restart(*caret);
  return TRUE;
}

BOOL Hide(HWND hwnd) {
  Caret* const caret = CaretFor(hwnd);
  if (!caret) return FALSE;
  if (caret->hide_count++ == 0) TakeOff(*caret);
  return TRUE;
}

BOOL Move(int x, int y) {
  Caret* const caret = CaretFor(nullptr);
  if (!caret) return FALSE;
  // Moving to the same place succeeds without restarting the blink.
  if (caret->pos.x == x && caret->pos.y == y) return TRUE;
  // Has to come before the new position is stored, or the inverted pixels at the old place would
  // stay behind.
  SetDrawn(*caret, false);
  caret->pos = {x, y};
  Restart(*caret);
  return TRUE;
}

}  // namespace

namespace kp::ui {

// A flag apart from hide_count, so painting does not disturb the program's own hides and shows. It
// does not nest: one ResumeCaret ends it, however many suspends came before. A ShowCaret in
// between only lowers the count, and ResumeCaret then draws the caret.
void SuspendCaret(HWND hwnd) {
  Caret& caret = t_caret;
  if (caret.hwnd != hwnd || caret.suspended) return;
  TakeOff(caret);
  caret.suspended = true;
}

void ResumeCaret(HWND hwnd) {
  Caret& caret = t_caret;
  if (caret.hwnd != hwnd || !caret.suspended) return;
  caret.suspended = false;
  Restart(caret);
}

void ForgetCaretOf(HWND hwnd) {
  if (t_caret.hwnd == hwnd) Destroy(t_caret);
}

}  // namespace kp::ui

BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return Create(hWnd, hBitmap, nWidth, nHeight); });
}

BOOL DestroyCaret() {
  return kp::ui::RunGuarded<BOOL>(FALSE, [] {
    if (!t_caret.hwnd) return Fail(ERROR_ACCESS_DENIED);
    Destroy(t_caret);
    return TRUE;
  });
}

BOOL SetCaretPos(int X, int Y) { return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return Move(X, Y); }); }

BOOL GetCaretPos(POINT* lpPoint) {
  if (!lpPoint) return Fail(ERROR_INVALID_PARAMETER);
  const Caret* const caret = CaretFor(nullptr);
  if (!caret) return FALSE;
  *lpPoint = caret->pos;
  return TRUE;
}

BOOL ShowCaret(HWND hWnd) { return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return Show(hWnd); }); }

BOOL HideCaret(HWND hWnd) { return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return Hide(hWnd); }); }

UINT GetCaretBlinkTime() { return g_blink_ms.load(); }

BOOL SetCaretBlinkTime(UINT uMSeconds) {
  if (uMSeconds == 0) return Fail(ERROR_INVALID_PARAMETER);
  g_blink_ms.store(uMSeconds);
  return kp::ui::RunGuarded<BOOL>(FALSE, [] {
    // Applies the new interval at once to this thread's caret if it is showing; carets of other
    // threads pick it up at their next Restart.
    Restart(t_caret);
    return TRUE;
  });
}
