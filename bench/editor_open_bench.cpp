// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a 24-megapixel JPEG in the image editor's view up to its first paint (the file
// loaded, its page made a tiled document, the view fitted and painted), against djpeg decoding
// the same file in the same run. Best of three each; prints milliseconds and the difference.
// The goal is djpeg's time plus 150 ms. Run from the optimised build:
// build-rel/bench/editor_open_bench.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_run.h"
#include "bench/bench_spawn.h"
#include "kba/runtime.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kRounds = BenchWork(3, 1);

}  // namespace

int main() {
  const std::filesystem::path folder = BenchFolder();
  const std::string photo = (folder / "photo24.jpg").string();
  // A plasma made small and enlarged, so the photo has detail everywhere without a long wait.
  if (!RunReference({"convert", "-seed", "3", "-size", std::to_string(kWidth / 4) + "x" + std::to_string(kHeight / 4),
                     "plasma:fractal", "-resize", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "!",
                     "-quality", "92", photo})) {
    std::fprintf(stderr, "convert did not make the photo\n");
    return 1;
  }
  KbaInit();
  kp::ui::null_host::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) return 1;
  CWnd top;
  top.CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, nullptr);
  const std::wstring path(photo.begin(), photo.end());
  double ours = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    auto view = std::make_unique<CKluEditorView>(nullptr, nullptr, nullptr, nullptr);
    if (!view->CreateView(&top, RECT{0, 0, 1920, 1080}, 100)) {
      std::fprintf(stderr, "the view was not made\n");
      return 1;
    }
    ours = std::min(ours, BestOfMs(1, [&] {
      if (FAILED(view->OpenFile(path.c_str()))) {
        std::fprintf(stderr, "the photo did not open\n");
        std::exit(1);
      }
      ::InvalidateRect(view->GetSafeHwnd(), nullptr, FALSE);
      ::UpdateWindow(view->GetSafeHwnd());
    }));
    if (view->DocumentSize().cx != kWidth) {
      std::fprintf(stderr, "the document is %d pixels wide\n", static_cast<int>(view->DocumentSize().cx));
      return 1;
    }
  }
  const double peer = BestOfMs(kRounds, [&] {
    if (SpawnAndWait({"djpeg", "-outfile", "/dev/null", photo}, true) != 0) std::exit(1);
  });
  top.DestroyWindow();
  KbaDone();
  std::printf("open to first paint of a %d x %d JPEG: %.1f ms; djpeg: %.1f ms; ours - peer %.1f ms (goal < 150)\n",
              kWidth, kHeight, ours, peer, ours - peer);
  return 0;
}
