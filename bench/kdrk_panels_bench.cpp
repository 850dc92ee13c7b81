// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's side panel and develop history on the headless host. The reload of all
// seventeen adjustment panels after a photo change (the goal is under 30 ms) beside its peer in
// the same run: the same settings' values put into the same controls one by one through the
// panel container, without the panels' own work (support, enabling, the refresh). Going back
// one history step with the step's full-quality preview cached beside it (its settings read
// back and the preview read from its file) beside the fresh preview develop it spares, of a
// 24-megapixel DNG of our writer, at full quality and at the quarter scale that a fitted view
// asks for first. Run from the optimised build: build-rel/bench/kdrk_panels_bench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/bench_main.h"
#include "bench/kdrk_bench_photo.h"
#include "kba/kim.h"
#include "kba/registry.h"
#include "kdrk/develop/dng_engine.h"
#include "kdrk/panels/base_panel_group.h"
#include "kdrk/panels/raw_panel_ctrl.h"
#include "kdrk/settings/develop_history.h"
#include "kdrk/settings/param_lib.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kExposure = 4, kContrast = 7;

kp::ui::null_host::Scope* host = nullptr;
HINSTANCE texts = nullptr;

// The headless host, the application's texts and the look the panels are made with.
void Prepare() {
  host = new kp::ui::null_host::Scope;
  KbaSetRegRoot("Software\\KelvoKdrkPanelsBench");
  KbaDeleteRegKeyW(nullptr, nullptr);
  kp::ui::RegisterStandardControlClasses();
  theThemeManager.Initialize(3, 0, 100, 0);
  if (LoadLanguageResourceDll("KLURes", &texts) == S_OK) AfxSetResourceHandle(texts);
}

void Finish() {
  AfxSetResourceHandle(nullptr);
  if (texts) FreeLanguageResourceDll(texts);
  theThemeManager.Release();
  KbaDeleteRegKeyW(nullptr, nullptr);
  delete host;
}

// The side panel with all its panels over a settings record, in a window of the side panel's
// size; the record alternates between two photos' settings.
class SidePanel {
 public:
  SidePanel() {
    owner_.CreateEx(0, nullptr, L"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 340, 1000, nullptr, nullptr);
    params_.InitPreferences();
    master_.Create(&owner_, RECT{0, 0, 320, 1000}, 22859);
    master_.Panels().CreatePanels(&params_);
    master_.Panels().Reload(0);
  }
  ~SidePanel() {
    master_.DestroyWindow();
    owner_.DestroyWindow();
  }
  SidePanel(const SidePanel&) = delete;
  SidePanel& operator=(const SidePanel&) = delete;

  // The other photo's settings: a few values differ, as between two photos.
  void NextPhoto() {
    other_ = !other_;
    params_.SetFloat(kExposure, other_ ? 0.7f : 0, 0);
    params_.SetFloat(kContrast, other_ ? 25.0f : 0, 0);
    params_.SetInt(16, other_ ? 1 : 0, 0);
  }
  kdrk::CRawPanelCtrl& Panels() { return master_.Panels(); }
  kdrk::CParamLib& Params() { return params_; }

 private:
  CWnd owner_;
  kdrk::CParamLib params_;
  kdrk::CRawPanelMaster master_;
  bool other_ = false;
};

void OursPanelReload(benchmark::State& state) {
  SidePanel side;
  for (auto _ : state) {
    side.NextPhoto();
    side.Panels().Reload(0);
  }
}

// Each control of every panel takes its setting's value, a slider as a number and a list or
// check box as an index, through the container alone.
void BareControlWrites(benchmark::State& state) {
  SidePanel side;
  for (auto _ : state) {
    side.NextPhoto();
    for (int order = 0; order < kdrk::kPanelCount; ++order) {
      kdrk::CBasePanelGroup* panel = side.Panels().Panel(order);
      if (!panel) continue;
      for (int i = 0; i < panel->GetItemCount(); ++i) {
        const PanelItem* item = panel->GetItem(i);
        if (!item->nId || !item->hWnd) continue;
        const float value = side.Params().GetValue(item->nId);
        if (dynamic_cast<CThemeSlider*>(CWnd::FromHandlePermanent(item->hWnd))) {
          panel->SetItemFloat(item->nId, value);
        } else {
          panel->SetItemValue(item->nId, static_cast<int>(value));
        }
      }
    }
  }
}

// Two steps, the exposure changed between them; the first one's preview, developed at the
// quality, cached beside it (a preview has the photo's size whatever its quality: a coarser one
// is developed smaller and enlarged).
struct TwoSteps {
  explicit TwoSteps(kdrk::CDNGEngine& engine, int quality) {
    params.SetFloat(kExposure, 0, 0);
    history.AddStep(kdrk::kStepInitial, params, nullptr);
    const HIMAGE shown = engine.DevelopPreview(nullptr, nullptr, quality, nullptr);
    cached = shown && history.SaveStepPreview(0, shown);
    if (shown) size = std::to_string(KIMWidth(shown)) + "x" + std::to_string(KIMHeight(shown)) + " " + std::to_string(KIMbpp(shown)) + "-bit";
    if (shown) kdrk::DeletePreviewImage(shown);
    params.SetFloat(kExposure, 0.7f, 0);
    const kdrk::ParamChange change{kExposure, kdrk::kChangeFloat, 0};
    history.AddStep(kExposure, params, &change);
  }
  kdrk::CParamLib params;
  kdrk::CDevelopHistory history;
  bool cached = false;
  std::string size;
};

kdrk::CDNGEngine& Engine() {
  static kdrk::CDNGEngine* engine = OpenedKdrkEngine().release();
  return *engine;
}

void OursHistoryStepBack(benchmark::State& state) {
  TwoSteps steps(Engine(), 1);
  if (!steps.cached) return state.SkipWithError("the step's preview was not cached");
  state.SetLabel(steps.size);
  for (auto _ : state) {
    steps.history.LoadStep(0, steps.params);
    const HIMAGE shown = steps.history.LoadStepPreview(0, nullptr, nullptr, nullptr);
    if (!shown) return state.SkipWithError("the cached preview did not load");
    KIMDeleteImage(shown);
  }
}

// The same step's settings read back and its preview developed anew at the quality (the engine
// renders again, as the exposure changed since the last develop).
void FreshPreviewDevelop(benchmark::State& state) {
  kdrk::CDNGEngine& engine = Engine();
  TwoSteps steps(engine, static_cast<int>(state.range(0)));
  float exposure = 0;
  for (auto _ : state) {
    state.PauseTiming();
    exposure = exposure == 0 ? 0.7f : 0;
    engine.SetParamValue(kExposure, exposure);
    state.ResumeTiming();
    steps.history.LoadStep(0, steps.params);
    const HIMAGE shown = engine.DevelopPreview(nullptr, nullptr, static_cast<int>(state.range(0)), nullptr);
    if (!shown) return state.SkipWithError("the develop gave no picture");
    state.SetLabel(std::to_string(KIMWidth(shown)) + "x" + std::to_string(KIMHeight(shown)) + " " + std::to_string(KIMbpp(shown)) + "-bit");
    kdrk::DeletePreviewImage(shown);
  }
}

}  // namespace

BENCHMARK(OursPanelReload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareControlWrites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursHistoryStepBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));
BENCHMARK(FreshPreviewDevelop)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare, Finish); }
