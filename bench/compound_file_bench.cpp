// SPDX-License-Identifier: GPL-3.0-or-later
// Reads every stream of a 20 MB compound file (a bitmap store's worth of 100 KB images and
// a few hundred small streams beside them) with our storage layer and with olefile, each as a
// whole process on the same file, alternating, and prints the best time of each and their
// ratio. Usage: compound_file_bench [rounds]; our side is compound_file_reader beside it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "platform/com/malloc.h"
#include "platform/com/storage.h"

namespace fs = std::filesystem;

namespace {

// One mode serves the file, the sub-storage and the streams. STGM_CREATE replaces an element of
// the same name, and compound files accept child elements only with STGM_SHARE_EXCLUSIVE.
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const int kImages = BenchWork(190, 2);
// 102,400 bytes, so 190 images take 19,456,000 bytes and the 400 small streams add 758,200, about
// 19.3 MB of stream data before the format's own sectors.
constexpr size_t kImageBytes = 100 << 10;
const int kSmall = BenchWork(400, 4);

// olefile lists streams inside storages too, so one flat loop reads what our reader reaches by
// recursion.
const char kOlefileReader[] =
    "import sys, olefile\n"
    "ole = olefile.OleFileIO(sys.argv[1])\n"
    "print(sum(len(ole.openstream(p).read()) for p in ole.listdir()))\n";

void WriteStream(IStorage* storage, const std::wstring& name, size_t size, unsigned seed) {
  IStream* stream = nullptr;
  if (storage->CreateStream(name.c_str(), kCreate, 0, 0, &stream) != S_OK) std::exit(1);
  std::vector<unsigned char> bytes(size);
  // The bytes depend only on position and seed, so repeated runs build the same content.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 2654435761u + seed) >> 13);
  stream->Write(bytes.data(), static_cast<ULONG>(size), nullptr);
  stream->Release();
}

void MakeFile(const fs::path& path) {
  IStorage* root = nullptr;
  IStorage* bitmaps = nullptr;
  if (StgCreateDocfile(path.wstring().c_str(), kCreate, 0, &root) != S_OK ||
      root->CreateStorage(L"Bitmaps", kCreate, 0, 0, &bitmaps) != S_OK) {
    std::exit(1);
  }
  for (int i = 0; i < kImages; ++i) WriteStream(bitmaps, L"Bmp" + std::to_wstring(i), kImageBytes, i);
  // The sizes run from 100 to 100 + 9 * 399 = 3691 bytes, under the 4096-byte cutoff below which
  // the format packs streams into its mini stream. The readers are therefore timed on that path as
  // well as on the images' ordinary sectors.
  for (int i = 0; i < kSmall; ++i) WriteStream(root, L"Item" + std::to_wstring(i), 100 + 9 * i, i);
  // The mode is direct, not transacted, so no Commit is needed. The child storage is released
  // before its root.
  bitmaps->Release();
  root->Release();
}

double Time(std::vector<std::string> command) {
  const auto start = std::chrono::steady_clock::now();
  if (!RunReference(std::move(command))) std::fprintf(stderr, "a reader failed\n");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : BenchWork(5, 1);
  std::string pattern = (fs::temp_directory_path() / "kelvo-compound-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  const fs::path file = folder / "store.cfb";
  const fs::path script = folder / "read_all.py";
  MakeFile(file);
  if (FILE* out = std::fopen(script.c_str(), "w")) {
    std::fputs(kOlefileReader, out);
    std::fclose(out);
  }
  // The reader is found beside this executable, whatever the working directory is.
  const std::string reader = (fs::read_symlink("/proc/self/exe").parent_path() / "compound_file_reader").string();
  // Larger than a real run takes, so the first round replaces both values.
  double ours = 1e9, peer = 1e9;
  for (int round = 0; round < rounds; ++round) {
    ours = std::min(ours, Time({reader, file.string()}));
    peer = std::min(peer, Time({"/usr/bin/python3", script.string(), file.string()}));
  }
  std::printf("every stream of a %.1f MB compound file (%d streams), whole processes, best of %d\n",
              static_cast<double>(fs::file_size(file)) / (1 << 20), kImages + kSmall, rounds);
  std::printf("ours     %.3f s\n", ours);
  std::printf("olefile  %.3f s\n", peer);
  // Above 1 means ours is quicker: 0.30 s against 0.03 s gives 10.
  std::printf("olefile/ours %.1f (goal: at least 10)\n", peer / ours);
  fs::remove_all(folder);
  return 0;
}
