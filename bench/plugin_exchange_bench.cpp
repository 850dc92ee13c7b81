// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in exchange file of a 24 MP photo of 48 bits per pixel (6000 × 4000, 144 MB):
// written and read back by the exchange record, beside dd writing and reading a file of the
// same size in 1 MB blocks, alternating, best of the rounds; dd reads it also in one block of the
// whole size, into a fresh buffer as the record's own read does. The reads come from the page
// cache on both sides; the writes end in the page cache too (no sync on either side).
// Usage: plugin_exchange_bench [folder on the disk to measure] [rounds]; the bench works in a
// "plugin_exchange_bench.work" folder of its own inside it and removes only that.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "klu/wizards/plugin_exchange_bitmap.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const fs::path work = (argc > 1 ? fs::path(argv[1]) : fs::current_path()) / "plugin_exchange_bench.work";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : BenchWork(7, 1);
  const uint32_t width = BenchWork(6000u, 60u);
  const int32_t height = BenchWork(4000, 40);
  BenchFolder();
  fs::remove_all(work);
  fs::create_directories(work);
  PluginExchangeBitmap* bitmap = PluginExchangeBitmap::Create(width, height, 48);
  if (bitmap == nullptr || bitmap->Width() == 0) {
    std::fprintf(stderr, "the record could not be made\n");
    return 1;
  }
  const uint64_t bytes = static_cast<uint64_t>(bitmap->Stride()) * static_cast<uint64_t>(height);
  std::memset(bitmap->Pixels(), 0x5A, bytes);
  const std::wstring ours = (work / "ours.bin").wstring();
  const std::string peer = (work / "peer.bin").string();
  const uint64_t total = PluginExchangeBitmap::kHeaderBytes + bytes;
  const std::string blocks = std::to_string((total + (1 << 20) - 1) >> 20);
  double writeOurs = 1e30, readOurs = 1e30, writePeer = 1e30, readPeer = 1e30, readWhole = 1e30;
  bool whole = true;
  for (int round = 0; round < rounds; ++round) {
    writeOurs = std::min(writeOurs, BestOfMs(1, [&] { whole = bitmap->SaveToFile(ours.c_str()) && whole; }));
    writePeer = std::min(writePeer, BestOfMs(1, [&] {
      RunReference({"dd", "if=/dev/zero", "of=" + peer, "bs=1M", "count=" + blocks, "status=none"});
    }));
    readOurs = std::min(readOurs, BestOfMs(1, [&] {
      PluginExchangeBitmap* read = PluginExchangeBitmap::Load(ours.c_str());
      whole = read != nullptr && whole;
      if (read) read->Free();
    }));
    readPeer = std::min(readPeer, BestOfMs(1, [&] {
      RunReference({"dd", "if=" + peer, "of=/dev/null", "bs=1M", "status=none"});
    }));
    readWhole = std::min(readWhole, BestOfMs(1, [&] {
      RunReference({"dd", "if=" + peer, "of=/dev/null", "bs=" + std::to_string(total), "count=1", "status=none"});
    }));
  }
  bitmap->Free();
  const double megabytes = static_cast<double>(total) / (1 << 20);
  std::printf("exchange file %u x %d, 48 bits per pixel, %.1f MB, best of %d, alternating\n", width, height,
              megabytes, rounds);
  std::printf("write: ours %.1f ms (%.0f MB/s), dd %.1f ms (%.0f MB/s), ours/peer %.2f\n", writeOurs,
              megabytes * 1000 / writeOurs, writePeer, megabytes * 1000 / writePeer, writeOurs / writePeer);
  std::printf("read:  ours %.1f ms (%.0f MB/s), dd %.1f ms (%.0f MB/s), ours/peer %.2f\n", readOurs,
              megabytes * 1000 / readOurs, readPeer, megabytes * 1000 / readPeer, readOurs / readPeer);
  std::printf("read in one block: dd %.1f ms (%.0f MB/s), ours/peer %.2f\n", readWhole, megabytes * 1000 / readWhole,
              readOurs / readWhole);
  fs::remove_all(work);
  if (!whole) std::fprintf(stderr, "a write or read of the exchange file failed\n");
  return whole ? 0 : 1;
}
