// SPDX-License-Identifier: GPL-3.0-or-later
// The RAW converter offers every key its thread sees to the main application of another
// process before it handles it. Timed side by side in one run: that offer (the converter's send
// with its short time-out, answered "not used"), the same offer made by the thread's keyboard
// hook for a key taken from the queue, and a plain send of the message service to the same
// window, the floor of any round trip between the two processes. The main application is a
// forked process of this program with one published window.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ui/ipc.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"

namespace {

constexpr wchar_t kHostClass[] = L"KelvoKeyOfferHost";
constexpr UINT kKeyOffer = 0x8007;
constexpr UINT kPlain = 0x8010;
constexpr DWORD kOfferTimeoutMs = 250;
// The flags of a key's first press as a keyboard hook gets them: repeat count 1, scan code 15.
constexpr LPARAM kPressFlags = 0x000F0001;

HWND g_host = nullptr;
HHOOK g_hook = nullptr;
long g_offers = 0;

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kKeyOffer || message == kPlain) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Declare() {
  kp::ui::ipc::DeclareMessage(kKeyOffer, 0);
  kp::ui::ipc::DeclareMessage(kPlain, 0);
}

// The main application's side: a published window that answers both messages until killed.
[[noreturn]] void RunHost(int ready) {
  WNDCLASSW host_class{};
  host_class.lpfnWndProc = HostProc;
  host_class.lpszClassName = kHostClass;
  RegisterClassW(&host_class);
  CreateWindowExW(0, kHostClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  Declare();
  const char answer = kp::ui::ipc::PublishWindowClass(kHostClass) ? 'y' : 'n';
  (void)!write(ready, &answer, 1);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  _exit(0);
}

LRESULT OfferingHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && kp::ui::ipc::SendToPeer(g_host, kKeyOffer, wParam, lParam, {}, kOfferTimeoutMs).value_or(0) != 0) {
    return 1;
  }
  ++g_offers;
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

void BM_KeyOffer(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kp::ui::ipc::SendToPeer(g_host, kKeyOffer, VK_TAB, kPressFlags, {}, kOfferTimeoutMs));
  }
}
BENCHMARK(BM_KeyOffer);

// A key pressed and released on a window of this thread: each goes through the hook's offer.
void BM_KeyOfferThroughHook(benchmark::State& state) {
  WNDCLASSW own_class{};
  own_class.lpfnWndProc = DefWindowProcW;
  own_class.lpszClassName = L"KelvoKeyOfferConverter";
  RegisterClassW(&own_class);
  const HWND own = CreateWindowExW(0, L"KelvoKeyOfferConverter", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                   nullptr, nullptr, nullptr);
  SetFocus(own);
  g_hook = SetWindowsHookExW(WH_KEYBOARD, OfferingHook, nullptr, GetCurrentThreadId());
  MSG msg;
  for (auto _ : state) {
    kp::ui::InjectKey('A', true);
    kp::ui::InjectKey('A', false);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  UnhookWindowsHookEx(g_hook);
  DestroyWindow(own);
  if (g_offers == 0) state.SkipWithError("the hook offered no key");
}
BENCHMARK(BM_KeyOfferThroughHook);

void BM_PlainPeerSend(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(g_host, kPlain, 1, 2));
}
BENCHMARK(BM_PlainPeerSend);

}  // namespace

int main(int argc, char** argv) {
  // The message service wants a runtime folder of this user alone.
  std::string runtime = (std::filesystem::temp_directory_path() / "kelvo-key-offer-XXXXXX").string();
  if (!mkdtemp(runtime.data())) return 1;
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  int ready[2];
  if (pipe(ready) != 0) return 1;
  const pid_t host = fork();
  if (host == 0) RunHost(ready[1]);
  char answer = 'n';
  const bool up = read(ready[0], &answer, 1) == 1 && answer == 'y';
  Declare();
  g_host = up ? FindWindowW(kHostClass, nullptr) : nullptr;
  int status = 0;
  if (g_host) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  kill(host, SIGKILL);
  waitpid(host, &status, 0);
  std::error_code ignored;
  std::filesystem::remove_all(runtime, ignored);
  return g_host ? 0 : 1;
}
