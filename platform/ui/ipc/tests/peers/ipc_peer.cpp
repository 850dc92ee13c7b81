// SPDX-License-Identifier: GPL-3.0-or-later
// The other process of the message service's tests: it publishes one top-level window of the
// class "KelvoIpcPeer" with the title its argument gives, says "ready" on its standard output
// and answers until it is ended. Its messages:
//   0x807B (payload up to 64 bytes): wParam * 100000 + lParam * 1000 + the sum of the payload's
//          bytes, or -1 when the handler sees no payload;
//   0x80AE: the process ends at once, without answering;
//   0x80B0: never answered (the handler waits until the process is ended);
//   0x80B1: the id of the process that sent it, as the message service reports it;
//   0x80B2: sends 0x807B with its wParam and lParam to the first window of the class
//          "KelvoIpcAsker" and answers that window's answer plus one;
//   0x80B3: posts 0x80B4 to the first window of the class "KelvoIpcOrder" wParam times, with
//          wParam 0, 1, 2 and so on, and answers the number of posts that succeeded;
//   0x80B5: its window's style;
//   0x80B6: its window's width * 65536 + height.
// When the class cannot be published it prints "refused <error>" and exits with 2.
#include <unistd.h>

#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "platform/ui/ipc.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kSum = 0x807B;
constexpr UINT kDie = 0x80AE;
constexpr UINT kHang = 0x80B0;
constexpr UINT kSender = 0x80B1;
constexpr UINT kCallBack = 0x80B2;
constexpr UINT kPostRun = 0x80B3;
constexpr UINT kPosted = 0x80B4;
constexpr UINT kStyleOf = 0x80B5;
constexpr UINT kSizeOf = 0x80B6;

LRESULT PostRun(WPARAM count) {
  const HWND target = FindWindowW(L"KelvoIpcOrder", nullptr);
  LRESULT posted = 0;
  for (WPARAM i = 0; i < count; ++i) posted += PostMessageW(target, kPosted, i, 0) ? 1 : 0;
  return posted;
}

LRESULT PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSum) {
    const std::vector<BYTE>* payload = kp::ui::ipc::ReceivedPayload();
    if (!payload) return -1;
    return static_cast<LRESULT>(wParam) * 100000 + lParam * 1000 + std::accumulate(payload->begin(), payload->end(), 0);
  }
  if (message == kDie) _exit(3);
  if (message == kSender) return static_cast<LRESULT>(kp::ui::ipc::ReceivedSenderProcess());
  if (message == kCallBack) return SendMessageW(FindWindowW(L"KelvoIpcAsker", nullptr), kSum, wParam, lParam) + 1;
  if (message == kPostRun) return PostRun(wParam);
  if (message == kStyleOf) return GetWindowLongPtrW(hwnd, GWL_STYLE);
  if (message == kSizeOf) {
    RECT window{};
    GetWindowRect(hwnd, &window);
    return (window.right - window.left) * 65536 + (window.bottom - window.top);
  }
  if (message == kHang) {
    for (;;) pause();
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string title = argc > 1 ? argv[1] : "peer";
  const std::wstring wide_title(title.begin(), title.end());
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = PeerProc;
  window_class.lpszClassName = L"KelvoIpcPeer";
  RegisterClassW(&window_class);
  CreateWindowExW(0, L"KelvoIpcPeer", wide_title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  kp::ui::ipc::DeclareMessage(kSum, 64);
  kp::ui::ipc::DeclareMessage(kDie, 0);
  kp::ui::ipc::DeclareMessage(kHang, 0);
  kp::ui::ipc::DeclareMessage(kSender, 0);
  kp::ui::ipc::DeclareMessage(kCallBack, 0);
  kp::ui::ipc::DeclareMessage(kPostRun, 0);
  kp::ui::ipc::DeclareMessage(kPosted, 0);
  kp::ui::ipc::DeclareMessage(kStyleOf, 0);
  kp::ui::ipc::DeclareMessage(kSizeOf, 0);
  if (!kp::ui::ipc::PublishWindowClass(L"KelvoIpcPeer")) {
    std::printf("refused %u\n", static_cast<unsigned>(GetLastError()));
    return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
