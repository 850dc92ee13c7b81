// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a vector package of about 10 MB (a zip archive of generated transport records):
// unpacking its content entry and converting every packet back to its run-time form, against
// `unzip -p` unpacking the same entry. Both are whole processes of their own on the same file:
// the import runs as vexport_package_importer. Run from the optimised build:
// build-release/bench/vexport_package_import_bench.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "vexport/plugins/package_archive.h"
#include "vexport/plugins/package_stream.h"
#include "vexport/plugins/tests/generated_records.h"

namespace {

const size_t kContentBytes = BenchWork<size_t>(10 << 20, 64 << 10);

// The package, written once into the run's folder.
const std::string& Package() {
  static const std::string path = [] {
    vexport::test::RecordGenerator generator(5);
    vexport::PackageStreamWriter writer({{210, 297}});
    size_t written = 0;
    for (size_t i = 0; written < kContentBytes; ++i) {
      std::vector<uint8_t> record =
          generator.Make(vexport::test::kStoredTypes[i % std::size(vexport::test::kStoredTypes)]);
      if (record[4] == 14) std::memset(record.data() + 44, 0, 8);  // no image behind a packet
      if (record[4] == 30) std::memset(record.data() + 36, 0, 8);
      if (writer.PutRecord(record.data(), record.size()) == S_OK) written += record.size();
    }
    const std::string file = (BenchFolder() / "package.kvd").string();
    if (vexport::WritePackageArchive(file, writer.Finish(), vexport::kPackageDeflateLevel) != S_OK) std::abort();
    return file;
  }();
  return path;
}

void BM_Import(benchmark::State& state) {
  const std::string& package = Package();
  for (auto _ : state) {
    if (SpawnAndWait({ProgramBeside("vexport_package_importer"), package}, true) != 0) state.SkipWithError("the import failed");
  }
}

void BM_UnzipPeer(benchmark::State& state) {
  const std::string& package = Package();
  for (auto _ : state) {
    if (SpawnAndWait({"unzip", "-p", package, "content.kvd"}, true) != 0) state.SkipWithError("unzip failed");
  }
}

BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnzipPeer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
