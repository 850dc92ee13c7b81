// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages of a view turned into tool events, per message, beside a bare
// PeekMessageW/DispatchMessageW loop over the same posted messages in the same run, on the
// headless host. Ours takes each message from the queue, hands it to the engine's translators
// with a real page document's tool host (a tool at its front takes every event) and dispatches
// it; the peer only takes and dispatches. A malloc counter reports the allocations per message
// of each loop ("allocations" in the counters: 0 means none per event). Run from the optimised
// build: build-release/bench/tool_event_translation_bench.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "bench/bench_main.h"
#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_tool_host.h"
#include "kba/orv_view.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/render/tests/view_scene.h"
#include "platform/com/com.h"
#include "platform/ui/host_null.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

// Every allocation of the program goes through here; the loops read the count around their
// messages.
std::atomic<uint64_t> g_allocations{0};
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

namespace {

// One round of clicks, a wheel notch and a typed character: every message of it becomes one
// event. (Moves are left out: the translator folds the moves waiting in the queue into the last.)
constexpr WPARAM kNotch = WPARAM{120} << 16;
constexpr WPARAM kRound[][2] = {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}, {WM_RBUTTONDOWN, MK_RBUTTON},
                                {WM_RBUTTONUP, 0},           {WM_MOUSEWHEEL, kNotch}, {WM_CHAR, 'a'}};
constexpr int kRoundMessages = sizeof kRound / sizeof kRound[0];

int Rounds() { return BenchWork(100, 2); }

// A tool that takes every event it is offered.
class TakingTool final : public IOrvTool {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvTool) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT OnEvent(IOrvTool*, uint32_t, void*) override {
    ++events;
    return S_OK;
  }
  uint64_t events = 0;
};

LRESULT ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The engine, a page document with its tool host, a view on a window of the headless host.
class Scene {
 public:
  Scene() {
    int32_t failure = 0;
    if (KvdInit(kKvdThreadScreenDC, nullptr, &failure) != S_OK) throw std::runtime_error("the engine did not start");
    document_ = kelvo::test::NewPageDocument();
    if (!document_) throw std::runtime_error("no document");
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ViewProc;
    window_class.lpszClassName = L"ToolEventBenchView";
    RegisterClassW(&window_class);
    window_ = CreateWindowExW(0, L"ToolEventBenchView", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    document_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server_));
    if (!window_ || !server_ || server_->CreateView(&view_, window_, 0) != S_OK) throw std::runtime_error("no view");
    document_->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host_));
    host_->Start();
    host_->AddTool(&tool_, nullptr, nullptr, nullptr, 1, nullptr);
    // The window's own first messages go, and one round through the translators brings every
    // store the loops use to its size: the loops time and count the steady state.
    PostRounds(Rounds());
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      Translate(message);
      DispatchMessageW(&message);
    }
  }
  ~Scene() {
    host_->RemoveTool(&tool_);
    host_->Release();
    view_->Synchronize();
    kp::ui::null_host::PumpMessages();
    view_->Release();
    server_->Release();
    DestroyWindow(window_);
    document_->Release();
    KvdDone(0);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void PostRounds(int rounds) {
    for (int r = 0; r < rounds; ++r) {
      for (const auto& [message, flags] : kRound) {
        PostMessageW(window_, static_cast<UINT>(message), flags, MAKELPARAM(100 + r % 50, 80));
      }
    }
  }
  // The view's translators, in the order the view offers a message to them.
  HRESULT Translate(const MSG& message) {
    for (auto* translate : {KvdTranslateWindowMessage, KvdTranslateMouseMessage, KvdTranslateCharMessage}) {
      const HRESULT result = translate(view_, host_, nullptr, &message);
      if (result != S_FALSE) return result;
    }
    return S_FALSE;
  }
  uint64_t events() const { return tool_.events; }

 private:
  kp::ui::null_host::Scope host_scope_;
  IOrvDocument* document_ = nullptr;
  HWND window_ = nullptr;
  IOrvViewServer* server_ = nullptr;
  IOrvView* view_ = nullptr;
  IOrvToolHost* host_ = nullptr;
  TakingTool tool_;
};

// Runs the loop over freshly posted rounds each iteration; the posting is not timed.
template <typename Take>
void RunLoop(benchmark::State& state, Scene& scene, Take take) {
  const int rounds = Rounds();
  uint64_t allocations = 0, messages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.PostRounds(rounds);
    state.ResumeTiming();
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      take(message);
      DispatchMessageW(&message);
      ++messages;
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  state.SetItemsProcessed(static_cast<int64_t>(messages));
  state.counters["allocations"] = messages ? static_cast<double>(allocations) / static_cast<double>(messages) : 0;
}

void OursTranslated(benchmark::State& state) {
  Scene scene;
  const uint64_t events_before = scene.events();
  RunLoop(state, scene, [&scene](const MSG& message) { scene.Translate(message); });
  state.counters["events"] = static_cast<double>(scene.events() - events_before) /
                             static_cast<double>(state.iterations() * Rounds() * kRoundMessages);
}
BENCHMARK(OursTranslated)->Unit(benchmark::kMicrosecond);

void PeerPeekDispatch(benchmark::State& state) {
  Scene scene;
  RunLoop(state, scene, [](const MSG&) {});
}
BENCHMARK(PeerPeekDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
