// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/ime.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/ime_caret.h"
#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

// A context's handle is its thread id moved out of the range of small integers.
constexpr uintptr_t kContextBase = 0x1000;

// The input-method state of one thread. `result` keeps the last committed text until the next
// composition ends, so a window can still read it after the commit.
struct InputContext {
  std::wstring composition;
  int cursor = 0;
  std::wstring result;
  HWND target = nullptr;  // the window of the running composition; null: none runs
};

// `lock` guards the map and the contexts in it. Entries are made on demand and stay.
struct Contexts {
  std::mutex lock;
  std::map<DWORD, InputContext> by_thread;
};

Contexts& TheContexts() {
  static Contexts contexts;
  return contexts;
}

// Thread 5 gets 0x1005.
HIMC HandleOf(DWORD thread) { return reinterpret_cast<HIMC>(kContextBase + uintptr_t{thread}); }

DWORD ThreadOf(HIMC context) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(context) - kContextBase); }

std::atomic<kp::ui::CaretObserver> g_caret_observer{nullptr};

struct ShownCaret {
  HWND window = nullptr;
  POINT client{};
};
thread_local ShownCaret t_shown_caret;

// Zero `bytes` asks for the size and needs no buffer. Otherwise only whole characters that fit are
// copied, without a terminator, and the bytes written are returned: "abc" with room for two gives
// "ab".
LONG CopyText(const std::wstring& text, void* buffer, DWORD bytes) {
  const auto needed = static_cast<LONG>(text.size() * sizeof(wchar_t));
  if (bytes == 0) return needed;
  if (!buffer) return IMM_ERROR_GENERAL;
  const size_t count = std::min<size_t>(text.size(), bytes / sizeof(wchar_t));
  std::memcpy(buffer, text.data(), count * sizeof(wchar_t));
  return static_cast<LONG>(count * sizeof(wchar_t));
}

LONG ReadComposition(HIMC context, DWORD index, void* buffer, DWORD bytes) {
  Contexts& contexts = TheContexts();
  const std::lock_guard guard(contexts.lock);
  const auto found = contexts.by_thread.find(ThreadOf(context));
  // A null handle is tested itself, since ThreadOf turns it into a wrapped number and not into an
  // error.
  if (!context || found == contexts.by_thread.end()) return IMM_ERROR_GENERAL;
  const InputContext& input = found->second;
  switch (index) {
    case GCS_COMPSTR:
      return CopyText(input.composition, buffer, bytes);
    case GCS_RESULTSTR:
      return CopyText(input.result, buffer, bytes);
    // The position itself is the return value; the buffer is not touched.
    case GCS_CURSORPOS:
      return input.cursor;
    default:
      return IMM_ERROR_GENERAL;
  }
}

// Ends the running composition in its window (after the committed text) and forgets it.
void EndComposition(InputContext& input, std::wstring_view committed) {
  input.composition.clear();
  input.cursor = 0;
  input.result.assign(committed);
  const HWND target = input.target;
  input.target = nullptr;
  const HWND focus = GetFocus();
  if (focus) {
    // The text goes to the present focus, the end message below to the window where the
    // composition ran. A commit with no composition running still types its text but posts no end.
    for (const wchar_t c : committed) PostMessageW(focus, WM_CHAR, static_cast<WPARAM>(c), 1);
  }
  if (target) PostMessageW(target, WM_IME_ENDCOMPOSITION, 0, 0);
}

// Starts or updates the composition of the calling thread, which must be the one whose focus
// receives it.
void Compose(std::wstring_view preedit, int cursor) {
  Contexts& contexts = TheContexts();
  const std::lock_guard guard(contexts.lock);
  InputContext& input = contexts.by_thread[kp::ui::CurrentThreadId()];
  const HWND focus = GetFocus();
  // The focus has moved: the old window's composition ends without text, and `target` becomes
  // null, so the code below starts a new one.
  if (input.target && input.target != focus) EndComposition(input, {});
  // An empty preedit starts nothing, but it does update a running composition, which then stays
  // open with empty text.
  if (!focus || (preedit.empty() && !input.target)) return;
  input.composition.assign(preedit);
  // For three characters, 7 becomes 3 and -1 becomes 0.
  input.cursor = std::clamp(cursor, 0, static_cast<int>(preedit.size()));
  // Tested before `target` is set, so that the start is posted once per composition.
  if (!input.target) PostMessageW(focus, WM_IME_STARTCOMPOSITION, 0, 0);
  input.target = focus;
  const WPARAM last = preedit.empty() ? 0 : static_cast<WPARAM>(preedit.back());
  PostMessageW(focus, WM_IME_COMPOSITION, last, static_cast<LPARAM>(GCS_COMPSTR | GCS_CURSORPOS));
}

void Commit(std::wstring_view committed) {
  Contexts& contexts = TheContexts();
  const std::lock_guard guard(contexts.lock);
  EndComposition(contexts.by_thread[kp::ui::CurrentThreadId()], committed);
}

}  // namespace

namespace kp::ui {

void InjectComposition(std::wstring_view preedit, int cursor) {
  RunGuarded<bool>(false, [&] {
    Compose(preedit, cursor);
    return true;
  });
}

void InjectCompositionEnd(std::wstring_view committed) {
  RunGuarded<bool>(false, [&] {
    Commit(committed);
    return true;
  });
}

// Returns the previous observer, so a caller can put it back.
CaretObserver SetCaretObserver(CaretObserver observer) { return g_caret_observer.exchange(observer); }

// Reports changes only, compared per thread. The position is stored even when no observer is set,
// so one set later hears nothing until the caret changes.
void NoteCaretShown(HWND window, POINT client) {
  ShownCaret& shown = t_shown_caret;
  if (shown.window == window && shown.client.x == client.x && shown.client.y == client.y) return;
  shown = ShownCaret{window, client};
  if (const CaretObserver observer = g_caret_observer.load()) observer(window, client);
}

}  // namespace kp::ui

HIMC ImmGetContext(HWND hWnd) {
  return kp::ui::RunGuarded<HIMC>(nullptr, [&]() -> HIMC {
    const DWORD thread = GetWindowThreadProcessId(hWnd, nullptr);
    if (!thread) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    Contexts& contexts = TheContexts();
    const std::lock_guard guard(contexts.lock);
    // Makes the entry that ReadComposition looks for; an existing one, with its running
    // composition, is left as it is.
    contexts.by_thread.try_emplace(thread);
    return HandleOf(thread);
  });
}

// The handle is only a number made from the thread id, so there is nothing to free.
BOOL ImmReleaseContext(HWND, HIMC hIMC) { return hIMC ? TRUE : FALSE; }

LONG ImmGetCompositionStringW(HIMC hIMC, DWORD dwIndex, LPVOID lpBuf, DWORD dwBufLen) {
  return kp::ui::RunGuarded<LONG>(IMM_ERROR_GENERAL, [&] { return ReadComposition(hIMC, dwIndex, lpBuf, dwBufLen); });
}
