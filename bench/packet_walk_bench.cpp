// SPDX-License-Identifier: GPL-3.0-or-later
// The walk over a vector document's packets in a zip package of about 100 MB (its packet
// stream deflated at level 7, as the writer does), beside `unzip -p` inflating the same entry
// to /dev/null, in the same run. The walk asks for no packet, so both inflate the whole entry
// and the walk reads every packet's header; a second walk has the stand-in translation beside
// the program translate every bitmap style. The bare stream's walk, which seeks over the
// bodies, is timed too. Run from the optimised build: build-release/bench/packet_walk_bench.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kba/vector_documents.h"

namespace {

constexpr uint32_t kEntries = 4;

std::string Le32(uint32_t value) {
  char bytes[4];
  std::memcpy(bytes, &value, 4);
  return std::string(bytes, 4);
}

std::string Header() {
  std::string header = Le32(92) + Le32(0xD4015ADD) + Le32(0x12345678) + Le32(1) + Le32(4) + Le32(25400) +
                       Le32(kEntries) + Le32(0) + Le32(92 + 12 * kEntries);
  header.resize(92, '\0');
  for (uint32_t i = 0; i < kEntries; ++i) header += Le32(i) + Le32(i) + Le32(0);
  return header;
}

// Packets of a drawing: styles and curves whose bodies are coordinates, which deflate to
// about half; a bitmap style now and then (without an image).
void WriteStream(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Header();
  std::mt19937 random(7);
  std::string body;
  size_t written = 0;
  for (uint32_t n = 0; written < bytes; ++n) {
    const uint32_t type = n % 16 == 0 ? 14 : n % 4 == 0 ? 12 : 54;
    const size_t length = type == 54 ? 256 + random() % 4096 : 64;
    body.resize(length);
    for (char& c : body) c = static_cast<char>(random() % 24);
    if (type == 14) body[0] = 0;  // no image follows
    const std::string packet = Le32(static_cast<uint32_t>(28 + length)) + Le32(type) + Le32(n) + std::string(16, '\0');
    out << packet << body;
    written += packet.size() + length;
  }
}

struct Documents {
  std::string bare, package;
};

Documents& TheDocuments() {
  static Documents documents;
  return documents;
}

void Prepare() {
  Documents& documents = TheDocuments();
  documents.bare = (BenchFolder() / "content.kvd").string();
  documents.package = (BenchFolder() / "package.kvd").string();
  WriteStream(documents.bare, BenchWork<size_t>(180u << 20, 1u << 20));
  const std::string script =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED, compresslevel=7) as z:\n"
      "    z.write(sys.argv[1], 'content.kvd')\n";
  if (!RunReference({"python3", "-c", script, documents.bare, documents.package})) std::abort();
}

struct Count {
  uint64_t packets = 0;
  uint32_t wanted = 0;
};

void Filter(void* user, uint32_t type, uint32_t, int& proceed, int& want) {
  auto* count = static_cast<Count*>(user);
  ++count->packets;
  want = type == count->wanted;
  proceed = 1;
}

void Receive(void*, tagORVTRANSPORTHEADER_RT*, int& proceed) { proceed = 1; }

void Walk(benchmark::State& state, const std::string& path, uint32_t wanted) {
  const std::wstring wide(path.begin(), path.end());
  uint64_t packets = 0;
  for (auto _ : state) {
    Count count;
    count.wanted = wanted;
    if (Kvd4xFastEnumPacket(wide.c_str(), Filter, Receive, &count) != 0) {
      state.SkipWithError("the walk failed (is the stand-in translation beside the program?)");
      return;
    }
    packets = count.packets;
  }
  state.counters["packets"] = static_cast<double>(packets);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}

void WalkPackage(benchmark::State& state) { Walk(state, TheDocuments().package, 0); }
void WalkPackageTranslatingBitmapStyles(benchmark::State& state) { Walk(state, TheDocuments().package, 14); }
void WalkBareStream(benchmark::State& state) { Walk(state, TheDocuments().bare, 0); }

void UnzipToNull(benchmark::State& state) {
  for (auto _ : state) {
    if (SpawnAndWait({"unzip", "-p", TheDocuments().package, "content.kvd"}, true) != 0) {
      state.SkipWithError("unzip failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(TheDocuments().package)));
}

BENCHMARK(WalkPackage)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3))->UseRealTime();
BENCHMARK(WalkPackageTranslatingBitmapStyles)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3))->UseRealTime();
BENCHMARK(UnzipToNull)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3))->UseRealTime();
BENCHMARK(WalkBareStream)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare); }
