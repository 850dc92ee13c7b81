// SPDX-License-Identifier: GPL-3.0-or-later
// Sending a message to a window of the calling thread, as every control does many times a
// paint, beside calling the same window procedure directly (the floor of any dispatch), and
// asking for the calling thread's id, which every send does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) return static_cast<LRESULT>(wParam + 1);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND BenchWindow() {
  static const HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = L"MessageSendBench";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"MessageSendBench", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

void BM_SendMessageW(benchmark::State& state) {
  const HWND window = BenchWindow();
  WPARAM value = 0;
  for (auto _ : state) {
    value = static_cast<WPARAM>(SendMessageW(window, WM_APP, value, 0));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_SendMessageW);

// The peer: the window procedure called through CallWindowProcW, with no dispatch at all.
void BM_CallWindowProcW(benchmark::State& state) {
  const HWND window = BenchWindow();
  WPARAM value = 0;
  for (auto _ : state) {
    value = static_cast<WPARAM>(CallWindowProcW(&CountingProc, window, WM_APP, value, 0));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_CallWindowProcW);

void BM_GetCurrentThreadId(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetCurrentThreadId());
}
BENCHMARK(BM_GetCurrentThreadId);

void BM_gettid(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gettid());
}
BENCHMARK(BM_gettid);

}  // namespace

BENCHMARK_MAIN();
