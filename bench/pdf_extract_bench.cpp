// SPDX-License-Identifier: GPL-3.0-or-later
// Taking every image out of a large PDF file (photos stored as JPEG, and pictures stored as Flate
// data with the PNG predictor, as img2pdf writes them) by the suite's extraction against
// Poppler's pdfimages -all, both as whole processes on the same file in the same run: MB of
// PDF per second and the peak memory of each process. Ours runs as this program started again
// with --extract. Run from the optimised build: build-release/bench/pdf_extract_bench.
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "klu/acquire/pdf/pdf_image_extraction.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

const int kWidth = BenchWork(6000, 300);
const int kHeight = BenchWork(4000, 200);
const int kPhotos = BenchWork(40, 2);
const int kDistinct = BenchWork(8, 2);
const int kPictures = BenchWork(4, 1);

struct Run {
  double seconds = 0;
  long peakKib = 0;
};

Run Timed(std::vector<std::string> args) {
  rusage usage{};
  const auto start = std::chrono::steady_clock::now();
  const int status = SpawnAndWait(std::move(args), true, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) {
    std::fprintf(stderr, "a run failed (%d)\n", status);
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

size_t CountFiles(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

// The extraction alone, as the acquisition dialog runs it for one file.
int Extract(const char* pdf, const char* target) {
  KbaInit();
  static const volatile bool cancelled = false;
  AcquireProgress progress;
  progress.cancelled = &cancelled;
  const int written = AcquireImagesFromPDF(kp::Utf8ToWide(pdf), kp::Utf8ToWide(target), true, 0, progress);
  KbaDone();
  return written > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--extract") == 0) return Extract(argv[2], argv[3]);
  const fs::path folder = BenchFolder();
  std::vector<std::string> inputs;
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  for (int i = 0; i < kDistinct; ++i) {
    const std::string photo = (folder / ("photo" + std::to_string(i) + ".jpg")).string();
    if (!RunReference({"convert", "-seed", std::to_string(i + 1), "-size",
                       std::to_string(kWidth / 8) + "x" + std::to_string(kHeight / 8), "plasma:fractal", "-resize",
                       size + "!", "-quality", "92", photo})) {
      std::fprintf(stderr, "convert did not make the photos\n");
      return 1;
    }
    inputs.push_back(photo);
  }
  std::vector<std::string> pages;
  for (int i = 0; i < kPhotos; ++i) pages.push_back(inputs[i % kDistinct]);
  for (int i = 0; i < kPictures; ++i) {
    const std::string picture = (folder / ("picture" + std::to_string(i) + ".png")).string();
    // 8 bits per sample: 16-bit pictures are not taken out.
    if (!RunReference(
            {"convert", "-seed", std::to_string(i + 50), "-size", "1500x1000", "plasma:", "-depth", "8", picture})) {
      return 1;
    }
    pages.push_back(picture);
  }
  const fs::path pdf = folder / "large.pdf";
  std::vector<std::string> writer{"img2pdf", "-o", pdf.string()};
  writer.insert(writer.end(), pages.begin(), pages.end());
  if (!RunReference(writer)) return 1;
  const double megabytes = static_cast<double>(fs::file_size(pdf)) / 1e6;
  fs::create_directories(folder / "ours");
  fs::create_directories(folder / "pdfimages");
  const Run ours = Timed({"/proc/self/exe", "--extract", pdf.string(), (folder / "ours").string() + "/"});
  const Run peer = Timed({"pdfimages", "-all", pdf.string(), (folder / "pdfimages" / "i").string()});
  const auto line = [&](const char* name, const Run& run, size_t files) {
    std::printf("%-10s %8.1f MB/s  %8.1f MiB peak  %zu files  (%.2f s)\n", name, megabytes / run.seconds,
                run.peakKib / 1024.0, files, run.seconds);
  };
  std::printf("%.1f MB PDF, %zu images\n", megabytes, pages.size());
  line("ours", ours, CountFiles(folder / "ours"));
  line("pdfimages", peer, CountFiles(folder / "pdfimages"));
  return 0;
}
