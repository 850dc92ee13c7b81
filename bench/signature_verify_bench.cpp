// SPDX-License-Identifier: GPL-3.0-or-later
// Verifying the signatures of 1,000 signed JPEGs as the signature check does (the signer's
// certificate checked against the test authority and its revocation list), each side one
// whole process over the same files: the suite's signature_tool, linked to the support library
// as the application is, beside openssl computing the SHA-256 digest of every file. The
// authority and the signer's certificate are made at set-up by the signing tests' script
// (openssl req and openssl ca) in a personal store of the run's own; the copies of a 1024x768
// photo are signed there outside the timing, and every verification must answer "valid".
// Run from the optimised build: build-release/bench/signature_verify_bench.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"

namespace fs = std::filesystem;

namespace {

const int kFileCount = BenchWork(1000, 4);

// The test authority and its signer in a store of the run's own: the signer's PKCS #12 file,
// the authority as the store's trust anchor and its revocation list.
bool MakeStore(const fs::path& pki, const fs::path& data) {
  fs::create_directories(pki);
  if (SpawnAndWait({"sh", (fs::path(KELVO_SOURCE_DIR) / "kba/metadata/tests/make_test_pki.sh").string(), pki.string()},
                   true) != 0)
    return false;
  const fs::path store = data / "kelvo" / "certs";
  fs::create_directories(store);
  fs::create_directories(data / "kelvo" / "anchors");
  std::error_code failed;
  fs::copy_file(pki / "signer.p12", store / "signing.p12", failed);
  if (!failed) fs::copy_file(pki / "ca.crl", store / "root.crl", failed);
  if (!failed) fs::copy_file(pki / "ca.pem", data / "kelvo" / "anchors" / "root.pem", failed);
  return !failed;
}

std::string Tool() { return (fs::path(KELVO_BENCH_DIR) / "signature_tool").string(); }

// The store (in XDG_DATA_HOME, which the children inherit) and the signed copies.
struct SignedPhotos {
  fs::path root = fs::temp_directory_path() / ("signature_verify_bench_" + std::to_string(::getpid()));
  std::vector<std::string> files;
  bool made = false;

  SignedPhotos() {
    const fs::path data = root / "data", seed = root / "seed.jpg";
    fs::create_directories(root);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    if (!MakeStore(root / "pki", data) ||
        !RunReference({"convert", "-size", "1024x768", "plasma:", "-quality", "90", seed.string()}))
      return;
    std::vector<std::string> sign{Tool(), "sign"};
    for (int i = 0; i < kFileCount; ++i) {
      files.push_back((root / ("signed" + std::to_string(i) + ".jpg")).string());
      fs::copy_file(seed, files.back());
    }
    sign.insert(sign.end(), files.begin(), files.end());
    made = SpawnAndWait(sign, false) == 0;
  }
  ~SignedPhotos() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

SignedPhotos& Photos() {
  static SignedPhotos photos;
  return photos;
}

void VerifySignatures(benchmark::State& state) {
  const SignedPhotos& photos = Photos();
  if (!photos.made) return state.SkipWithError("the signed photos could not be made");
  std::vector<std::string> args{Tool(), "verify"};
  args.insert(args.end(), photos.files.begin(), photos.files.end());
  for (auto _ : state) {
    if (SpawnAndWait(args, false) != 0) return state.SkipWithError("a signature did not verify");
  }
  state.counters["per_file"] = PerFile(kFileCount);
}

void OpensslDigest(benchmark::State& state) {
  const SignedPhotos& photos = Photos();
  if (!photos.made) return state.SkipWithError("the signed photos could not be made");
  std::vector<std::string> args{"openssl", "dgst", "-sha256"};
  args.insert(args.end(), photos.files.begin(), photos.files.end());
  for (auto _ : state) {
    if (SpawnAndWait(args, true) != 0) return state.SkipWithError("openssl failed");
  }
  state.counters["per_file"] = PerFile(kFileCount);
}

// The child processes run outside this process's CPU time: both are timed by the clock.
BENCHMARK(VerifySignatures)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(OpensslDigest)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
