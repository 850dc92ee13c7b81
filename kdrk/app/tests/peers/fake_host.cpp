// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the main application in the converter's link tests: it publishes a frame window
// of the main application's class, writes "frame <hex value>" into the file its first argument
// names and then, one a line, what the converter tells it. For code 1 it asks the converter's window, while the converter waits,
// codes 5, 6 and 7 and writes "created <state> <menu bar> <rebar>" (1 for a window, else 0), then
// answers FALSE when its second argument is "refuse". Otherwise, still in code 1, it makes both
// bars children of its frame (which fails here: no desktop window to embed), sizes them to 300 by
// 20, asks the rebar's height and writes "bars <menu bar sized> <rebar sized> height <height>",
// tells the rebar to take large icons and answers TRUE. With the bars taken, code 8 writes
// "rebar height <height>" (asked then). Code 3 writes "closing", code 4 "title <text>" (its payload), and a
// key offer "key <virtual key> state <the converter's code 5 answer, asked then>", answered as
// used for F11 only. It runs until it is ended.
#include <cstdio>
#include <string>

#include "platform/ui/ipc.h"
#include "platform/ui/keys.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kLink = 0x8006, kKey = 0x8007, kLargeIcons = 0x80A5;
bool g_refuse = false;
HWND g_converter = nullptr, g_rebar = nullptr;
std::FILE* g_out = nullptr;

void Say(const std::string& line) {
  std::fprintf(g_out, "%s\n", line.c_str());
  std::fflush(g_out);
}

// The converter's bar that code 6 or 7 names, in this process; null for none.
HWND AskBar(WPARAM code) {
  return kp::ui::ipc::PeerWindowHandle(g_converter, static_cast<uint64_t>(SendMessageW(g_converter, kLink, code, 0)));
}

// The bars go where a main application's bars would put them.
void TakeBars(HWND frame, HWND menu_bar, HWND rebar) {
  std::string line = "bars";
  for (const HWND bar : {menu_bar, rebar}) {
    SetParent(bar, frame);
    line += SetWindowPos(bar, nullptr, 0, 0, 300, 20, SWP_NOZORDER | SWP_NOACTIVATE) ? " 1" : " 0";
  }
  Say(line + " height " + std::to_string(SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0)));
  SendMessageW(rebar, kLargeIcons, TRUE, 0);
  g_rebar = rebar;
}

LRESULT Created(HWND frame, LPARAM window) {
  g_converter = kp::ui::ipc::PeerWindowHandle(nullptr, static_cast<uint64_t>(window));
  const LRESULT state = SendMessageW(g_converter, kLink, 5, 0);
  const HWND menu_bar = AskBar(6), rebar = AskBar(7);
  Say("created " + std::to_string(state) + (menu_bar ? " 1" : " 0") + (rebar ? " 1" : " 0"));
  if (g_refuse) return FALSE;
  TakeBars(frame, menu_bar, rebar);
  return TRUE;
}

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kKey) {
    Say("key " + std::to_string(wParam) + " state " + std::to_string(SendMessageW(g_converter, kLink, 5, 0)));
    return wParam == VK_F11 ? 1 : 0;
  }
  if (message != kLink) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (wParam == 1) return Created(hwnd, lParam);
  if (wParam == 3) Say("closing");
  if (wParam == 8 && g_rebar) Say("rebar height " + std::to_string(SendMessageW(g_rebar, RB_GETBARHEIGHT, 0, 0)));
  if (wParam == 4) {
    const std::vector<BYTE>* payload = kp::ui::ipc::ReceivedPayload();
    Say("title " + (payload ? kp::WideToUtf8(kp::Utf16LEBytesToWide(payload->data(), payload->size())) : ""));
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !(g_out = std::fopen(argv[1], "w"))) return 2;
  g_refuse = argc > 2 && std::string(argv[2]) == "refuse";
  WNDCLASSW frame_class{};
  frame_class.lpfnWndProc = FrameProc;
  frame_class.lpszClassName = L"KLU13_MAIN_FRAME";
  RegisterClassW(&frame_class);
  const HWND frame = CreateWindowExW(0, L"KLU13_MAIN_FRAME", L"Kelvo", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  kp::ui::ipc::DeclareMessage(kLink, 1040);
  kp::ui::ipc::DeclareMessage(kKey, 0);
  kp::ui::ipc::DeclareMessage(RB_GETBARHEIGHT, 0);
  kp::ui::ipc::DeclareMessage(kLargeIcons, 0);
  if (!kp::ui::ipc::PublishWindowClass(L"KLU13_MAIN_FRAME")) return 2;
  char value[32] = {};
  std::snprintf(value, sizeof(value), "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frame)));
  Say(std::string("frame ") + value);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
