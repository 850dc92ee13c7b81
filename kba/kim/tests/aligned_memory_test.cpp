// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel blocks come zero-filled and aligned, and large ones are advised for huge pages, as the
// kernel's own account of the process's mappings shows.
#include "kba/kim/aligned_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The flags the kernel lists for the mapping that holds the address, or "" when none does.
std::string MappingFlags(const void* address) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  std::string line;
  while (std::getline(maps, line)) {
    uintptr_t first = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> first >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
      inside = first <= at && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

bool SystemGivesHugePages() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  return std::getline(setting, text) && text.find("[never]") == std::string::npos;
}

TEST(AlignedMemory, BlocksAreZeroedAndLargeOnesAdvisedForHugePages) {
  const size_t sizes[] = {1, 33, 4096, (size_t{8} << 20) - 1, size_t{8} << 20, (size_t{21} << 20) + 37};
  for (const size_t size : sizes) {
    // A block written over and freed first, so that a reused one must be zeroed anew.
    void* used = KimAlignedAlloc(size);
    ASSERT_NE(used, nullptr) << size;
    std::memset(used, 0xa5, size);
    KimAlignedFree(used);
    auto* block = static_cast<unsigned char*>(KimAlignedAlloc(size));
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(std::count(block, block + size, 0), static_cast<std::ptrdiff_t>(size)) << size;
    const bool large = size >= (size_t{8} << 20);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (large ? size_t{2} << 20 : 32), 0u) << size;
    if (SystemGivesHugePages()) {
      const std::string flags = MappingFlags(block);
      ASSERT_FALSE(flags.empty()) << size;
      EXPECT_EQ(flags.find(" hg") != std::string::npos, large) << size << ": " << flags;
    }
    KimAlignedFree(block);
  }
  EXPECT_EQ(KimAlignedAlloc(0), nullptr);
  EXPECT_EQ(KimAlignedAlloc(SIZE_MAX - 8), nullptr);
}

// A large block freed is the next block of its size, zeroed anew; a block of another size is
// not it. Each of the sizes gets the block freed last of its own size.
TEST(AlignedMemory, LargeBlocksFreedAreTakenAgainBySize) {
  const size_t photo = size_t{72} << 20, other = size_t{30} << 20;
  void* first = KimAlignedAlloc(photo);
  void* second = KimAlignedAlloc(other);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  std::memset(first, 0x5a, photo);
  KimAlignedFree(first);
  KimAlignedFree(second);
  auto* again = static_cast<unsigned char*>(KimAlignedAlloc(photo));
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::count(again, again + photo, 0), static_cast<std::ptrdiff_t>(photo));
  void* again_other = KimAlignedAlloc(other);
  EXPECT_EQ(again_other, second);
  KimAlignedFree(again);
  KimAlignedFree(again_other);
}

}  // namespace
