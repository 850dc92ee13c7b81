// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Task {
  std::atomic<int> begun{0};
  std::atomic<int> ended{0};
  std::atomic<int64_t> sum{0};
  std::vector<std::atomic<int>>* seen = nullptr;
  std::thread::id owner;
  std::atomic<int> on_owner{0};
};
struct Thread {
  int* scratch;
};
struct Tile {
  int32_t x;
  int32_t y;
};

std::atomic<int> live_records{0};

using Pool = CTIEThreadPool<Task, Thread, Tile>;

Pool::Callbacks Counting() {
  Pool::Callbacks callbacks;
  callbacks.InitThreadData = [](Thread* thread) {
    thread->scratch = new int(0);
    ++live_records;
  };
  callbacks.BeginTaskOnThread = [](Task* task, Thread*) { ++task->begun; };
  callbacks.ProcessTile = [](Task* task, Thread* thread, const Tile& tile) {
    ++*thread->scratch;
    task->sum += tile.x + 1000 * tile.y;
    if (task->seen) ++(*task->seen)[tile.x];
    if (std::this_thread::get_id() == task->owner) ++task->on_owner;
  };
  callbacks.EndTaskOnThread = [](Task* task, Thread*) { ++task->ended; };
  callbacks.FreeThreadData = [](Thread* thread) {
    delete thread->scratch;
    --live_records;
  };
  return callbacks;
}

// Runs `count` items (x = index, y = 1) and answers whether the run used the workers.
bool RunItems(Pool& pool, Task& task, int count) {
  task.owner = std::this_thread::get_id();
  EXPECT_EQ(pool.BeginTask(&task, count), S_OK);
  for (int i = 0; i < count; ++i) pool.AddTile(Tile{i, 1});
  EXPECT_EQ(pool.EndTask(), S_OK);
  return pool.IsThreaded();
}

TEST(TIEThreadPool, SmallRunsStayOnTheOwnersThread) {
  auto* pool = new Pool(8, "TIETest", Counting());
  EXPECT_EQ(pool->WorkerCount(), 8);
  struct Case { int items; bool threaded; };
  for (const Case c : {Case{0, false}, Case{4, false}, Case{5, true}, Case{300, true}}) {
    Task task;
    EXPECT_EQ(RunItems(*pool, task, c.items), c.threaded) << c.items;
    EXPECT_EQ(task.sum, int64_t{c.items} * (c.items - 1) / 2 + 1000 * c.items);
    if (!c.threaded) {
      EXPECT_EQ(task.begun, 1);
      EXPECT_EQ(task.ended, 1);
      EXPECT_EQ(task.on_owner, c.items);
    } else {
      EXPECT_EQ(task.begun, 8);  // every worker takes part
      EXPECT_EQ(task.ended, 8);
      EXPECT_EQ(task.on_owner, 0);
    }
  }
  EXPECT_EQ(pool->Release(), 0u);
  EXPECT_EQ(live_records, 0);
}

TEST(TIEThreadPool, OneProcessorMeansNoWorkers) {
  Pool pool(1, "TIETest", Counting());
  EXPECT_EQ(pool.WorkerCount(), 0);
  Task task;
  EXPECT_FALSE(RunItems(pool, task, 1000));
  EXPECT_EQ(task.on_owner, 1000);
  Pool automatic(-1, "TIETest", Counting());
  EXPECT_LE(automatic.WorkerCount(), 8);
}

TEST(TIEThreadPool, EveryItemOnceAndTheArrayOnlyGrows) {
  Pool pool(8, "TIETest", Counting());
  std::vector<std::atomic<int>> seen(70000);
  Task task;
  task.seen = &seen;
  ASSERT_TRUE(RunItems(pool, task, 70000));
  EXPECT_EQ(pool.Capacity(), 131072);
  for (const auto& count : seen) ASSERT_EQ(count, 1);
  for (int round = 0; round < 20; ++round) {
    Task next;
    ASSERT_TRUE(RunItems(pool, next, 100));
    EXPECT_EQ(next.sum, 99 * 100 / 2 + 1000 * 100) << round;
  }
  EXPECT_EQ(pool.Capacity(), 131072);
}

}  // namespace
