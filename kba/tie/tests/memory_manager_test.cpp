// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/memory_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/hresult.h"

namespace {

constexpr uint32_t kBlock = 1 << 20;

// A manager over a folder of the test's own, with a clock and free space the test sets.
class MemoryManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(testing::TempDir()) / ("tie-swap-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    manager_ = Make(folder_.wstring().c_str());
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    if (manager_) manager_->Release();
    std::filesystem::remove_all(folder_);
  }
  CTIEMemoryManager* Make(const wchar_t* folder) {
    STIEMemorySystem system{[this](const std::string&) { return free_bytes_.load(); },
                            [this] { return ticks_.load(); }};
    return CTIEMemoryManager::Create(folder, nullptr, 0, system);
  }
  STIEMemoryStatistics Statistics() {
    STIEMemoryStatistics statistics{};
    EXPECT_EQ(manager_->GetStatistics(statistics), S_OK);
    return statistics;
  }
  // The descriptors of this process whose storage lives in the swap folder and in anonymous memory.
  std::pair<int, int> StorageDescriptors() {
    int in_folder = 0, anonymous = 0;
    for (const auto& link : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string target = std::filesystem::read_symlink(link.path(), error).string();
      if (target.rfind(folder_.string() + "/", 0) == 0) ++in_folder;
      if (target.rfind("/memfd:TIE", 0) == 0) ++anonymous;
    }
    return {in_folder, anonymous};
  }

  std::filesystem::path folder_;
  std::atomic<uint64_t> free_bytes_{uint64_t{8} << 30};
  std::atomic<uint32_t> ticks_{1000};
  CTIEMemoryManager* manager_ = nullptr;
};

TEST_F(MemoryManagerTest, StorageIsReservedAtTheFirstLockAndGoesWithTheLastOwner) {
  EXPECT_EQ(Statistics().mappingBytes, 0);
  EXPECT_EQ(Statistics().freeBytes, int64_t{8} << 30);
  const uint32_t block = manager_->AllocateBlock(kBlock, false);
  EXPECT_EQ(block, 1u);
  EXPECT_EQ(Statistics().mappingBytes, 0);
  EXPECT_EQ(StorageDescriptors(), std::make_pair(0, 0));

  auto* bytes = static_cast<uint8_t*>(manager_->LockBlock(block, 4));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(Statistics().mappingBytes, kBlock);
  EXPECT_EQ(Statistics().viewBytes, kBlock);
  EXPECT_EQ(StorageDescriptors(), std::make_pair(1, 0));
  bytes[0] = 1;
  bytes[kBlock - 1] = 2;

  manager_->AddRefBlock(block);
  manager_->UnlockBlock(block, true);
  manager_->ReleaseBlock(block);  // one owner remains
  EXPECT_EQ(StorageDescriptors(), std::make_pair(1, 0));
  bytes = static_cast<uint8_t*>(manager_->LockBlock(block, 2));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 1);  // the contents survive unmapping
  EXPECT_EQ(bytes[kBlock - 1], 2);
  manager_->UnlockBlock(block, false);
  manager_->ReleaseBlock(block);
  EXPECT_EQ(StorageDescriptors(), std::make_pair(0, 0));
  EXPECT_EQ(Statistics().mappingBytes, 0);
  EXPECT_EQ(Statistics().viewBytes, 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
  EXPECT_EQ(manager_->AllocateBlock(kBlock, true), 1u);  // the freed entry is taken again
  EXPECT_EQ(Statistics().mappingBytes, kBlock);
  manager_->ReleaseBlock(1);
}

TEST_F(MemoryManagerTest, NearlyFullVolumeUsesAnonymousMemory) {
  struct Case { uint64_t free_bytes; std::pair<int, int> storage; };
  const uint64_t threshold = kBlock + (uint64_t{256} << 20);
  for (const Case& c : {Case{threshold, {1, 0}}, Case{threshold - 1, {0, 1}}, Case{0, {0, 1}},
                       Case{uint64_t{4} << 30, {1, 0}}}) {
    free_bytes_ = c.free_bytes;
    const uint32_t block = manager_->AllocateBlock(kBlock, true);
    EXPECT_EQ(StorageDescriptors(), c.storage) << c.free_bytes;
    auto* bytes = static_cast<uint8_t*>(manager_->LockBlock(block, 4));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0x5A, kBlock);
    manager_->UnlockBlock(block, true);
    manager_->ReleaseBlock(block);
  }
}

TEST_F(MemoryManagerTest, UnusableFolderFailsTheLockEveryTime) {
  manager_->Release();
  manager_ = Make(L"/proc/version/swap");
  ASSERT_NE(manager_, nullptr);
  const uint32_t block = manager_->AllocateBlock(kBlock, true);
  EXPECT_EQ(manager_->LockBlock(block, 4), nullptr);
  EXPECT_EQ(manager_->LockBlock(block, 4), nullptr);
  EXPECT_EQ(Statistics().mappingBytes, 0);
  free_bytes_ = 0;  // anonymous memory needs no folder
  EXPECT_NE(manager_->LockBlock(block, 4), nullptr);
  manager_->UnlockBlock(block, true);
  manager_->ReleaseBlock(block);
}

TEST_F(MemoryManagerTest, ViewsStayWhileLockedAndUnmapWhenIdleLongEnough) {
  const uint32_t block = manager_->AllocateBlock(kBlock, false);
  void* view = manager_->LockBlock(block, 4);
  ASSERT_NE(manager_->LockBlock(block, 4), nullptr);
  EXPECT_EQ(manager_->UnlockBlock(block, true), view);  // one lock left: stays
  EXPECT_EQ(manager_->UnlockBlock(block, true), nullptr);
  EXPECT_EQ(Statistics().viewBytes, 0);

  for (const uint32_t start : {1000u, 0xFFFFF000u}) {  // also across the tick count's wrap
    ticks_ = start;
    view = manager_->LockBlock(block, 4);
    ASSERT_NE(manager_->UnlockBlock(block, false), nullptr);
    ticks_ = start + 4999;
    manager_->UnmapIdleBlocks(CTIEMemoryManager::kIdleAge);
    EXPECT_EQ(Statistics().viewBytes, kBlock);
    EXPECT_EQ(manager_->LockBlock(block, 2), view);  // the same address in between
    manager_->UnlockBlock(block, false);
    ticks_ = start + 4999 + 5000;
    manager_->UnmapIdleBlocks(CTIEMemoryManager::kIdleAge);
    EXPECT_EQ(Statistics().viewBytes, 0);
  }
  manager_->ReleaseBlock(block);
}

TEST_F(MemoryManagerTest, FullTableGivesNoBlock) {
  std::vector<uint32_t> blocks;
  for (uint32_t i = 1; i < CTIEMemoryManager::kBlockCount; ++i) blocks.push_back(manager_->AllocateBlock(64, false));
  EXPECT_EQ(blocks.back(), CTIEMemoryManager::kBlockCount - 1);
  EXPECT_EQ(manager_->AllocateBlock(64, false), 0u);
  manager_->ReleaseBlock(blocks[100]);
  EXPECT_EQ(manager_->AllocateBlock(64, false), blocks[100]);
  for (uint32_t block : blocks) manager_->ReleaseBlock(block);
}

// Eight threads lock, write, check and unlock shared blocks while the idle pass unmaps
// whatever is not locked; every block keeps exactly what was written to it.
TEST_F(MemoryManagerTest, ConcurrentLocksAndIdleUnmapsKeepContents) {
  constexpr int kBlocks = 16, kThreads = 8, kRounds = 300;
  std::vector<uint32_t> blocks;
  for (int i = 0; i < kBlocks; ++i) blocks.push_back(manager_->AllocateBlock(4096, i % 2 == 0));
  std::atomic<bool> done{false};
  std::thread unmapper([&] {
    while (!done) manager_->UnmapIdleBlocks(0);
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937 random(t);
      for (int round = 0; round < kRounds; ++round) {
        // Each thread owns the bytes at its own offset in every block.
        const uint32_t block = blocks[random() % kBlocks];
        auto* bytes = static_cast<uint8_t*>(manager_->LockBlock(block, 4));
        ASSERT_NE(bytes, nullptr);
        const uint8_t before = bytes[t * 64];
        bytes[t * 64] = static_cast<uint8_t>(before + 1);
        manager_->UnlockBlock(block, round % 3 == 0);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  done = true;
  unmapper.join();
  int total = 0;
  for (uint32_t block : blocks) {
    auto* bytes = static_cast<uint8_t*>(manager_->LockBlock(block, 2));
    for (int t = 0; t < kThreads; ++t) total += bytes[t * 64];
    manager_->UnlockBlock(block, true);
    manager_->ReleaseBlock(block);
  }
  EXPECT_EQ(total, kThreads * kRounds);
}

}  // namespace
