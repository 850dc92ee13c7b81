// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a card of twelve 2400 x 1600 PNG photos to a fresh offline archive, with a thumbnail
// of at most 160 x 120 and a large preview of at most 640 x 640 stored for each photo and its
// metadata read, beside libvips making the same two previews of each file and reading its
// header, in the same run.
#include <vips/vips.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/vips_bench_main.h"
#include "bench/vips_photos.h"
#include "kba/catalog/archive_manager.h"
#include "kba/media_context.h"
#include "platform/com/unknown.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 12;
constexpr int kWidth = 2400, kHeight = 1600;

// The card's folder with its photos, written once by libvips.
const fs::path& Card() {
  static const fs::path card = [] {
    const fs::path folder = BenchFolder() / "CARD";
    fs::create_directories(folder);
    BenchPhoto photo(kWidth, kHeight);
    VipsImage* picture = VipsPictureOf(photo.image);
    for (int i = 0; i < kPhotos; ++i) {
      vips_pngsave(picture, (folder / ("IMG_" + std::to_string(i) + ".png")).c_str(), "compression", 1, nullptr);
    }
    g_object_unref(picture);
    return folder;
  }();
  return card;
}

void ArchiveAddMedium(benchmark::State& state) {
  const fs::path& card = Card();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const tagKdaArchivePreviewSpec thumbnail = {160, 120, 90, 80};
  const tagKdaArchivePreviewSpec large = {640, 640, 90, 85};
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = BenchFolder() / ("archive" + std::to_string(round++));
    fs::create_directories(folder);
    KdaArchiveCreateDatabase(folder.wstring().c_str());
    kp::ComPtr<CKdaArchiveManager> manager(KdaArchiveOpen(context, folder.wstring().c_str()));
    tagKdaArchiveMediumInfo* info = nullptr;
    manager->CreateMediumInfo(card.wstring().c_str(), FALSE, &info);
    tagKdaArchiveAddMedium request;
    request.displayName = L"Card";
    request.info = info;
    request.thumbnail = &thumbnail;
    request.largePreview = &large;
    state.ResumeTiming();
    if (manager->AddMedium(&request) != S_OK) state.SkipWithError("the medium was not added");
    state.PauseTiming();
    manager->FreeMediumInfo(info);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPhotos);
  KdaContextClose(context);
  KdaDone();
}

void VipsPreviews(benchmark::State& state) {
  const fs::path& card = Card();
  for (auto _ : state) {
    for (int i = 0; i < kPhotos; ++i) {
      const std::string file = (card / ("IMG_" + std::to_string(i) + ".png")).string();
      VipsImage* header = vips_image_new_from_file(file.c_str(), nullptr);
      benchmark::DoNotOptimize(vips_image_get_width(header));
      g_object_unref(header);
      for (const int box : {640, 160}) {
        VipsImage* preview = nullptr;
        vips_thumbnail(file.c_str(), &preview, box, "height", box * 3 / 4, nullptr);
        Materialise(preview);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kPhotos);
}

BENCHMARK(ArchiveAddMedium)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(VipsPreviews)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksWithVips(argc, argv); }
