// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilding tool bars after a layout change: ten module windows, each with the seven
// customisable bars, every bar taking its layout again, on the headless window host. The goal
// is under 20 ms for all of them.
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

constexpr int kWindows = 10;
constexpr int kBarsPerWindow = 7;

struct ModuleWindow {
  CWnd frame;
  std::vector<std::unique_ptr<CExtToolBarCtrl>> bars;
};

void RebuildTenWindows(benchmark::State& state) {
  kp::ui::null_host::Scope host;
  KbaSetRegRoot("Software\\KelvoToolBarRebuildBench");
  theThemeManager.Initialize(3, 0, 100, 0);
  CToolBarLayouts layouts;
  layouts.Init();
  std::vector<std::unique_ptr<ModuleWindow>> windows;
  for (int w = 0; w < kWindows; ++w) {
    auto window = std::make_unique<ModuleWindow>();
    window->frame.CreateEx(0, nullptr, L"Module", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 400, nullptr, nullptr);
    for (int bar = 0; bar < kBarsPerWindow; ++bar) {
      auto control = std::make_unique<CExtToolBarCtrl>();
      control->nLayoutIndex = bar;
      const RECT r{0, bar * 36, 1600, bar * 36 + 35};
      control->Create(&window->frame, &r);
      layouts.ApplyTo(control.get());
      window->bars.push_back(std::move(control));
    }
    windows.push_back(std::move(window));
  }
  int buttons = 0;
  for (auto _ : state) {
    // A layout change: the first bar loses its last item, then every bar takes its layout.
    std::vector<SExtToolBarEntry> items = layouts.GetLayout(0)->items;
    items.pop_back();
    layouts.SetLayout(0, items);
    buttons = 0;
    for (const auto& window : windows) {
      for (const auto& bar : window->bars) {
        layouts.ApplyTo(bar.get());
        buttons += static_cast<int>(bar->Entries().size());
      }
    }
    state.PauseTiming();
    layouts.ResetToDefaults(0);
    state.ResumeTiming();
  }
  state.counters["bars"] = kWindows * kBarsPerWindow;
  state.counters["entries"] = buttons;
  for (auto& window : windows) {
    window->bars.clear();
    window->frame.DestroyWindow();
  }
  theThemeManager.Release();
}
BENCHMARK(RebuildTenWindows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
