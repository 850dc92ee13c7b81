// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the saved inputs of a fuzz target in the normal build, so that every input a
// fuzzing run found stays a regression test. Arguments: files or folders of inputs; after
// --corpora, folders of the independent test corpora by name. Without the corpora such a
// run is skipped (exit status 77), saying so, or fails when the corpora are required.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/corpora.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kSkipped = 77;

void Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

// Replays a file, or every file below a folder; the count of inputs replayed.
size_t ReplayAll(const std::filesystem::path& path) {
  if (!std::filesystem::is_directory(path)) {
    Replay(path);
    return 1;
  }
  size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    if (!entry.is_regular_file()) continue;
    Replay(entry.path());
    ++count;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  bool corpora = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--corpora") {
      corpora = true;
      continue;
    }
    if (!corpora) {
      inputs.emplace_back(argv[i]);
      continue;
    }
    const std::filesystem::path folder = kelvo::test::CorporaDir();
    if (folder.empty()) {
      const kelvo::test::CorporaVerdict verdict = kelvo::test::JudgeCorpora();
      std::printf("%s\n", verdict.reason.c_str());
      return verdict.fail ? 1 : kSkipped;
    }
    inputs.push_back(folder / argv[i]);
  }
  size_t count = 0;
  for (const auto& input : inputs) count += ReplayAll(input);
  std::printf("replayed %zu inputs\n", count);
  return 0;
}
