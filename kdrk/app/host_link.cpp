// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/app/host_link.h"

#include <vector>

#include "kdrk/app/kdrk_dlg.h"
#include "platform/ui/ipc.h"
#include "platform/ui/messages.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

// Carries messages between the converter and the host window, whichever process the host lives in.
// The messages have to be declared and the dialog class published before a host in another process
// can use them. FindHostFrame then turns the hand-off's number into a window handle, and that
// handle goes to SendToHost, TellHostTitle and OfferKeysTo. The keyboard hook keeps its handle and
// its target per thread, so it serves the thread that called OfferKeysTo.
constexpr wchar_t kHostFrameClass[] = L"KLU13_MAIN_FRAME";
constexpr wchar_t kDialogClass[] = L"#32770";

thread_local HHOOK t_key_hook = nullptr;
thread_local HWND t_key_host = nullptr;

LRESULT KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && t_key_host != nullptr && ::GetCapture() == nullptr &&
      SendToHost(t_key_host, WM_KDRK_HOST_KEY, wParam, lParam, {}, kKeyOfferTimeoutMs) != 0) {
    // A nonzero return keeps the key from the converter's own windows. An unanswered offer counts
    // as 0, so after the timeout the key goes down the hook chain as usual.
    return 1;
  }
  return ::CallNextHookEx(t_key_hook, code, wParam, lParam);
}

}  // namespace

void DeclareRawConverterMessages() {
  kp::ui::ipc::DeclareMessage(WM_KDRK_HOST_LINK, static_cast<DWORD>(kMaxHostTitle * 2));
  kp::ui::ipc::DeclareMessage(WM_KDRK_HOST_KEY, 0);
  // The host lays its bars out by the rebar's height and asks it for large icons.
  kp::ui::ipc::DeclareMessage(RB_GETBARHEIGHT, 0);
  kp::ui::ipc::DeclareMessage(CKdrkReBar::kIconSizeMessage, 0);
  kp::ui::ipc::DeclareMessage(WM_CLOSE, 0);
}

BOOL PublishConverterWindows() { return kp::ui::ipc::PublishWindowClass(kDialogClass); }

HWND FindHostFrame(uint64_t mainframe) {
  if (mainframe == 0) return nullptr;
  for (HWND frame = ::FindWindowExW(nullptr, nullptr, kHostFrameClass, nullptr); frame != nullptr;
       frame = ::FindWindowExW(nullptr, frame, kHostFrameClass, nullptr)) {
    if (kp::ui::ipc::PeerWindowValue(frame) == mainframe) return frame;
  }
  return nullptr;
}

LRESULT SendToHost(HWND host, UINT message, WPARAM wParam, LPARAM lParam, std::span<const BYTE> payload,
                   DWORD timeout_ms) {
  // For a window of this process the payload and the timeout are not used: the call waits until
  // the window procedure returns.
  if (!kp::ui::ipc::IsPeerWindow(host)) return ::SendMessageW(host, message, wParam, lParam);
  return kp::ui::ipc::SendToPeer(host, message, wParam, lParam, payload, timeout_ms).value_or(0);
}

void TellHostTitle(HWND host, HWND own, const std::wstring& title) {
  const LPARAM window = reinterpret_cast<LPARAM>(own);
  if (!kp::ui::ipc::IsPeerWindow(host)) {
    ::PostMessageW(host, WM_KDRK_HOST_LINK, kHostTitleChanged, window);
    return;
  }
  const std::string bytes = kp::WideToUtf16LEBytes(title.substr(0, kMaxHostTitle), false);
  SendToHost(host, WM_KDRK_HOST_LINK, kHostTitleChanged, window,
             {reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()}, kTitleTimeoutMs);
}

void OfferKeysTo(HWND host) {
  // The target changes on every call, but the hook is installed once: going from one host to
  // another keeps the hook and just redirects the offers.
  t_key_host = host;
  if (host != nullptr && t_key_hook == nullptr) {
    t_key_hook = ::SetWindowsHookExW(WH_KEYBOARD, KeyHook, nullptr, ::GetCurrentThreadId());
  } else if (host == nullptr && t_key_hook != nullptr) {
    ::UnhookWindowsHookEx(t_key_hook);
    t_key_hook = nullptr;
  }
}

}  // namespace kdrk
