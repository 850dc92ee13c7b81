// SPDX-License-Identifier: GPL-3.0-or-later
// Folders of photo-sized files for the file transfer benchmarks: random bytes, which do not
// compress, as camera JPEGs do not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Writes `count` files of `bytes` bytes each into the folder (made when missing), named
// IMG_<first + i>.JPG, their bytes drawn from the seed.
inline void WriteRandomFiles(const std::filesystem::path& folder, int count, size_t bytes, int first, uint64_t seed) {
  std::filesystem::create_directories(folder);
  std::mt19937_64 random(seed);
  std::vector<uint64_t> words(bytes / 8);
  for (int i = 0; i < count; ++i) {
    for (uint64_t& word : words) word = random();
    std::ofstream(folder / ("IMG_" + std::to_string(first + i) + ".JPG"), std::ios::binary)
        .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(bytes));
  }
}
