// SPDX-License-Identifier: GPL-3.0-or-later
// The data manager over bitmap links holding real images of the bitmap core: equal images
// share an item, freed items keep their place until they are the last, and the manager lock
// belongs to one thread at a time.
#include "vexport/model/data_manager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "kba/kim.h"

namespace {

using namespace vexport;

// A 4 x 4 24-bit image whose first byte is `shade`.
void* Image(BYTE shade) {
  HIMAGE image = KIMCreateImage(4, 4, 24);
  KIMGetBits(image)[0] = shade;
  return reinterpret_cast<void*>(image);
}

BYTE ShadeOf(void* image) { return KIMGetBits(reinterpret_cast<HIMAGE>(image))[0]; }

// Records the indices OnItemFreed is told.
struct Manager : CDataManager {
  std::vector<uint32_t> freed;
  Manager() {
    SetItemType(kTypeLinkBmp);
    Init();
    AddRef();
  }
  void OnItemFreed(uint32_t index) override { freed.push_back(index); }
};

// Adds images of shades 1, 2, 3 as items 1, 2, 3.
void AddThree(Manager& manager) {
  for (BYTE shade = 1; shade <= 3; ++shade) {
    void* image = Image(shade);
    uint32_t index = 0;
    ASSERT_TRUE(manager.AddItem(&image, &index));
    EXPECT_EQ(index, shade);
    EXPECT_EQ(image, nullptr) << "ownership taken";
  }
}

TEST(DataManagerTest, EqualPayloadsShareOneItem) {
  auto* manager = new Manager;
  AddThree(*manager);
  void* equal = Image(2);
  uint32_t index = 0;
  ASSERT_TRUE(manager->AddItem(&equal, &index));
  EXPECT_EQ(index, 2u);
  EXPECT_NE(equal, nullptr) << "an equal image stays the caller's";
  KIMDeleteImage(reinterpret_cast<HIMAGE>(equal));

  void* same = manager->GetItem(2);
  ASSERT_TRUE(manager->AddItem(&same, &index));
  EXPECT_EQ(same, nullptr) << "the very payload of the item";
  EXPECT_EQ(manager->GetCount(), 3u);
  EXPECT_EQ(static_cast<CLinkObj*>(manager->AddRefItem(2)->Object())->UseCount(), 4u);
  manager->Release();
}

TEST(DataManagerTest, IndexZeroOrPastTheEndGivesTheLastItem) {
  auto* manager = new Manager;
  AddThree(*manager);
  EXPECT_EQ(ShadeOf(manager->GetItem(0)), 3);
  EXPECT_EQ(ShadeOf(manager->GetItem(7)), 3);
  EXPECT_EQ(ShadeOf(manager->GetItem(1)), 1);
  EXPECT_EQ(manager->AddRefItem(0), nullptr);
  EXPECT_EQ(manager->AddRefItem(4), nullptr);
  EXPECT_FALSE(manager->ReleaseItem(4));
  manager->Release();
}

TEST(DataManagerTest, FreedItemsGoOnlyFromTheEnd) {
  auto* manager = new Manager;
  AddThree(*manager);
  EXPECT_TRUE(manager->ReleaseItem(2));
  EXPECT_EQ(manager->GetCount(), 3u) << "item 3 is still used";
  EXPECT_EQ(manager->freed, (std::vector<uint32_t>{2}));

  void* image = Image(9);
  uint32_t index = 0;
  ASSERT_TRUE(manager->AddItem(&image, &index));
  EXPECT_EQ(index, 2u) << "the free item is filled again";
  EXPECT_EQ(ShadeOf(manager->GetItem(2)), 9);

  EXPECT_TRUE(manager->ReleaseItem(3));
  EXPECT_TRUE(manager->ReleaseItem(2));
  EXPECT_EQ(manager->GetCount(), 1u);
  EXPECT_EQ(ShadeOf(manager->GetItem(1)), 1);
  manager->Release();
}

TEST(DataManagerTest, ReleasingAFreeItemTellsAgainAndStaysFree) {
  auto* manager = new Manager;
  AddThree(*manager);
  manager->ReleaseItem(1);
  manager->ReleaseItem(1);
  EXPECT_EQ(manager->freed, (std::vector<uint32_t>{1, 1}));
  EXPECT_TRUE(static_cast<CLinkObj*>(manager->GetServer()->GetFirst()->Object())->IsUnused());
  EXPECT_EQ(manager->GetCount(), 3u);
  manager->Release();
}

TEST(DataManagerTest, AnswersOnlyIUnknown) {
  auto* manager = new Manager;
  void* face = nullptr;
  EXPECT_EQ(manager->QueryInterface(IID_IUnknown, &face), S_OK);
  EXPECT_EQ(face, static_cast<IUnknown*>(manager));
  EXPECT_EQ(manager->QueryInterface(IID_IClassFactory, &face), E_NOINTERFACE);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(manager->Release(), 1u);
  EXPECT_EQ(manager->Release(), 0u);
}

// One thread that runs the calls it is given in turn, so that "another thread" stays the same.
class OtherThread {
 public:
  template <typename Call>
  auto Run(Call call) {
    std::packaged_task<decltype(call())()> task(call);
    auto result = task.get_future();
    {
      std::lock_guard<std::mutex> hold(mutex_);
      tasks_.emplace_back([&task] { task(); });
    }
    ready_.notify_one();
    return result.get();
  }
  ~OtherThread() {
    Run([this] {
      stop_ = true;
      return 0;
    });
    thread_.join();
  }

 private:
  void Loop() {
    while (!stop_) {
      std::unique_lock<std::mutex> hold(mutex_);
      ready_.wait(hold, [this] { return !tasks_.empty(); });
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      hold.unlock();
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stop_ = false;
  std::thread thread_{[this] { Loop(); }};
};

// The manager lock: one table row per call, made on this thread or the other one.
TEST(DataManagerLockTest, BelongsToOneThreadAndNests) {
  auto* manager = new Manager;
  OtherThread other;
  struct Step {
    bool here;
    int on;
    int32_t result;
    bool server_locked;
  };
  const Step steps[] = {
      {true, 0, 0, false},   // unlocking a lock nobody holds
      {true, 1, 1, true},    {true, 1, 1, true},
      {false, 1, 0, true},   // another thread is refused at once
      {false, 0, 0, true},   // and cannot unlock it
      {true, 0, 1, true},    {true, 0, 1, false},
      {false, 1, 1, true},   // now free for the other thread
      {true, 1, 0, true},    {false, 0, 1, false},
  };
  int row = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(row++);
    const int32_t result =
        step.here ? manager->Lock(step.on) : other.Run([&] { return manager->Lock(step.on); });
    EXPECT_EQ(result, step.result);
    EXPECT_EQ(manager->GetServer()->IsWriteLocked(), step.server_locked);
  }
  manager->Release();
}

// The owner of the manager lock runs item operations as one step; another thread's operations
// do not wait for it.
TEST(DataManagerLockTest, ItemOperationsOfOtherThreadsDoNotWait) {
  auto* manager = new Manager;
  AddThree(*manager);
  ASSERT_EQ(manager->Lock(1), 1);
  const ULONG locks_held = manager->GetServer()->References();
  EXPECT_EQ(ShadeOf(manager->GetItem(2)), 2);
  EXPECT_EQ(manager->GetServer()->References(), locks_held) << "the owner takes no further lock";
  void* read = std::async(std::launch::async, [manager] { return manager->GetItem(3); }).get();
  EXPECT_EQ(ShadeOf(read), 3);
  EXPECT_EQ(manager->Lock(0), 1);
  manager->Release();
}

}  // namespace
