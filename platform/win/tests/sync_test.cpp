// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/process.h"

namespace {

// Exercises Win32-style events, semaphores, mutexes, critical sections, interlocked operations and
// handles, along with the kp wrappers over some of them. A wait with timeout 0 returns at once
// with the object's present state, but a successful wait can also change that state, so the order
// of expectations within a test matters. Where an error code is checked, the last error is often
// set to a different value first, so that a stale code can't satisfy the check. Owned handles
// close at the end of their scope, while tests about closing itself keep raw handles.
struct HandleCloser {
  // A unique_ptr calls its deleter only for a non-null pointer, so a failed create, which yields
  // null, never reaches CloseHandle.
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The event has no name, so each call makes a separate object. A failed create comes back as an
// empty pointer.
OwnedHandle MakeEvent(bool manual_reset, bool signalled) {
  return OwnedHandle(CreateEventW(nullptr, manual_reset, signalled, nullptr));
}

// Runs `body` on another thread and waits until that thread has ended.
template <class Body>
void OnOtherThread(Body body) {
  // The bodies capture locals by reference, which works because join returns before those locals
  // can go away. The join also guarantees that the thread has ended, which the abandoned-mutex
  // tests depend on.
  std::thread(body).join();
}

TEST(Events, FollowTheirResetMode) {
  struct Case {
    bool manual_reset;
    bool initially_set;
    DWORD first_wait;
    DWORD second_wait;
    // Result of the second of two waits that follow SetEvent. It separates the modes: an
    // auto-reset event is used up by the first wait, a manual-reset one stays set.
    DWORD second_wait_after_set;
  };
  // For {false, true} the first wait succeeds and resets the event, so the second times out. For
  // {true, true} no wait changes the state, so both succeed.
  const Case cases[] = {
      {false, true, WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {false, false, WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {true, true, WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {true, false, WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_OBJECT_0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "manual " << c.manual_reset << ", set " << c.initially_set);
    auto event = MakeEvent(c.manual_reset, c.initially_set);
    ASSERT_TRUE(event);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.first_wait);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.second_wait);
    // In the {true, true} case the event is already set here, and setting it again must still
    // succeed.
    ASSERT_TRUE(SetEvent(event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.second_wait_after_set);
    // An auto-reset event is already unset by now, so this also checks that resetting an unset
    // event succeeds.
    ASSERT_TRUE(ResetEvent(event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
  }
}

TEST(Waits, TimedWaitLastsAtLeastItsLimit) {
  auto event = MakeEvent(true, false);
  // Taken before the wait starts, so the measured span covers the whole wait. Only a lower bound
  // is checked, because scheduling can delay the wake-up by any amount.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event.get(), 40), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

TEST(Waits, WaitAnyTakesOnlyTheLowestSignalledObject) {
  auto unset = MakeEvent(false, false);
  auto first = MakeEvent(false, true);
  auto second = MakeEvent(false, true);
  auto manual = MakeEvent(true, true);
  // The array order decides the result: a wait for any reports WAIT_OBJECT_0 plus the lowest
  // signalled index, here 1, then 2, then 3.
  const HANDLE handles[] = {unset.get(), first.get(), second.get(), manual.get()};
  EXPECT_EQ(WaitForMultipleObjects(4, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
  // Index 1 was reset by the previous wait, but index 2 must still be set: a wait for any consumes
  // only the object it reports.
  EXPECT_EQ(WaitForMultipleObjects(4, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(4, handles, FALSE, 0), WAIT_OBJECT_0 + 3);
  // The manual-reset event at index 3 isn't consumed, so the same answer repeats until ResetEvent.
  EXPECT_EQ(WaitForMultipleObjects(4, handles, FALSE, 0), WAIT_OBJECT_0 + 3);
  ResetEvent(manual.get());
  EXPECT_EQ(WaitForMultipleObjects(4, handles, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitAllTakesEveryObjectAtOnceOrNone) {
  auto set = MakeEvent(false, true);
  auto unset = MakeEvent(false, false);
  // Starts with one unit of at most five, which leaves room for the releases below that read the
  // count.
  OwnedHandle semaphore(CreateSemaphoreW(nullptr, 1, 5, nullptr));
  const HANDLE handles[] = {set.get(), unset.get(), semaphore.get()};

  // The one unset event must make the wait fail without touching the other two objects.
  EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  // Releasing is how the test reads the count: the previous value is 1 if the failed wait took
  // nothing. It also raises the count to 2.
  ASSERT_TRUE(ReleaseSemaphore(semaphore.get(), 1, &previous));
  EXPECT_EQ(previous, 1) << "the failed wait took a unit";
  EXPECT_EQ(WaitForSingleObject(set.get(), 0), WAIT_OBJECT_0) << "the failed wait reset the event";

  // The single wait above consumed this auto-reset event, so it has to be set again before the
  // wait for all can succeed.
  SetEvent(set.get());
  SetEvent(unset.get());
  // Takes everything together: both events are reset and the semaphore drops from 2 to 1.
  EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 0), WAIT_OBJECT_0);
  // A count of 2 leaves the semaphore out, so the timeout shows that both events were reset.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(ReleaseSemaphore(semaphore.get(), 1, &previous));
  EXPECT_EQ(previous, 1);
}

TEST(Waits, BlockedWaitWakesWhenAnotherThreadSignals) {
  // Stays unset during the first wait, so that wait can end only through index 1.
  auto stop = MakeEvent(true, false);
  auto wake = MakeEvent(false, false);
  std::thread signaller([&] { SetEvent(wake.get()); });
  const HANDLE handles[] = {stop.get(), wake.get()};
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
  // Joined before the next thread starts, so the two signallers never overlap.
  signaller.join();

  std::thread both([&] {
    SetEvent(wake.get());
    SetEvent(stop.get());
  });
  // The event at index 1 is set first, but alone it can't end a wait for all. The wait returns
  // only once both are signalled.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, INFINITE), WAIT_OBJECT_0);
  both.join();
}

TEST(Waits, FailForBadHandlesAndCounts) {
  auto event = MakeEvent(true, true);
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // The variable keeps its old value, which now names no open handle.
  CloseHandle(closed);
  const HANDLE duplicates[] = {event.get(), event.get()};
  const HANDLE with_closed[] = {event.get(), closed};
  // One entry beyond the limit, all null. The expected error is the one for a bad parameter, not a
  // bad handle, so the count has to be checked before the handles.
  const HANDLE many[MAXIMUM_WAIT_OBJECTS + 1] = {};
  struct Case {
    const char* what;
    DWORD count;
    // Points at arrays that outlive the loop. The zero-count case still passes a valid array, so
    // only the count can be at fault.
    const HANDLE* handles;
    BOOL wait_all;
    DWORD error;
  };
  const HANDLE null_handle = nullptr;
  const Case cases[] = {
      {"null handle", 1, &null_handle, FALSE, ERROR_INVALID_HANDLE},
      {"closed handle", 2, with_closed, FALSE, ERROR_INVALID_HANDLE},
      {"no handles", 0, duplicates, FALSE, ERROR_INVALID_PARAMETER},
      {"too many handles", MAXIMUM_WAIT_OBJECTS + 1, many, FALSE, ERROR_INVALID_PARAMETER},
      {"one object twice in a wait for all", 2, duplicates, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.wait_all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The same array failed above with wait_all set, so the rule against duplicates applies only to
  // a wait for all.
  EXPECT_EQ(WaitForMultipleObjects(2, duplicates, FALSE, 0), WAIT_OBJECT_0) << "wait-any accepts duplicates";
}

TEST(Handles, ClosedAndStaleHandlesNameNothing) {
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(first);
  // Kept as an integer so that its numeric form can be checked.
  const auto value = reinterpret_cast<uintptr_t>(first);
  // The two low bits of a handle are zero, as Windows callers may assume.
  EXPECT_EQ(value % 4, 0u);
  // Below 2^31 the top bit of the 32-bit form is clear, so widening it again gives the same value
  // whether or not the sign is extended.
  EXPECT_LT(value, uintptr_t{1} << 31) << "handles survive a trip through 32 bits";
  ASSERT_TRUE(CloseHandle(first));

  SetLastError(0);
  // Closing twice must fail with an error rather than close some other object.
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  OwnedHandle second(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The value just freed must not be handed out at once. Otherwise the SetEvent below would reach
  // the new event through the stale handle.
  EXPECT_NE(second.get(), first);
  SetLastError(0);
  EXPECT_FALSE(SetEvent(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  OwnedHandle semaphore(CreateSemaphoreW(nullptr, 0, 1, nullptr));
  SetLastError(0);
  // The handle is open, but the object is a semaphore, so the kind has to be checked as well as
  // the value.
  EXPECT_FALSE(SetEvent(semaphore.get())) << "a handle of another kind";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Handles, PseudoHandlesNameTheCallerAndNeedNoClosing) {
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)));
  EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)));
  // A thread or process object becomes signalled only when it ends, so waiting on the running
  // caller times out.
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_TIMEOUT);
  // Closing a pseudo handle reports success and does nothing: the last wait in this test still
  // works with the same value.
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
  EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_TIMEOUT);
}

TEST(NamedObjects, SecondCreateReturnsTheSameObject) {
  // Loads a nonzero code to show that a create that makes a new object sets the last error to
  // ERROR_SUCCESS itself.
  SetLastError(ERROR_ACCESS_DENIED);
  OwnedHandle first(CreateEventW(nullptr, TRUE, FALSE, L"kelvo test event \u00e9"));
  ASSERT_TRUE(first);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  struct Case {
    const char* what;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    HANDLE (*open)();
  };
  // Each entry asks for an auto-reset, signalled event, the opposite of the first in both
  // respects. The narrow name spells the same letter in UTF-8, and the Local prefix must lead to
  // the same name.
  const Case cases[] = {
      {"wide", [] { return CreateEventW(nullptr, FALSE, TRUE, L"kelvo test event \u00e9"); }},
      {"narrow", [] { return CreateEventA(nullptr, FALSE, TRUE, "kelvo test event \xc3\xa9"); }},
      {"local prefix", [] { return CreateEventW(nullptr, FALSE, TRUE, L"Local\\kelvo test event \u00e9"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes at the end of each pass. The object lives on through the first handle.
    OwnedHandle again(c.open());
    ASSERT_TRUE(again);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(again.get(), 0), WAIT_TIMEOUT) << "the existing state is kept";
    SetEvent(first.get());
    EXPECT_EQ(WaitForSingleObject(again.get(), 0), WAIT_OBJECT_0);
    // The wait just before left the event set, since it kept its manual-reset mode, so it needs an
    // explicit reset. Resetting through one handle and waiting through the other shows that the
    // state is shared.
    ResetEvent(again.get());
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_TIMEOUT);
  }

  SetLastError(0);
  // Object kinds share one set of names, so a semaphore can't be created under a name that an
  // event holds.
  EXPECT_EQ(CreateSemaphoreW(nullptr, 0, 1, L"kelvo test event \u00e9"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // The handles opened in the loop are closed already, so this drops the last one and frees the
  // name.
  first.reset();
  OwnedHandle fresh(CreateEventW(nullptr, TRUE, TRUE, L"kelvo test event \u00e9"));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the name died with its last handle";
}

TEST(Semaphores, CountUpToTheirMaximum) {
  // Two units to start with and a maximum of three, so two waits succeed and the third times out.
  OwnedHandle semaphore(CreateSemaphoreW(nullptr, 2, 3, nullptr));
  ASSERT_TRUE(semaphore);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_TIMEOUT);

  LONG previous = -1;
  // Goes from 0 straight to the maximum of 3, and reports the count before the release.
  ASSERT_TRUE(ReleaseSemaphore(semaphore.get(), 3, &previous));
  EXPECT_EQ(previous, 0);
  SetLastError(0);
  // 3 + 1 would pass the maximum, so the release fails as a whole. The loop below finds exactly
  // three units, so the count didn't change.
  EXPECT_FALSE(ReleaseSemaphore(semaphore.get(), 1, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(semaphore.get(), 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore.get(), 0), WAIT_TIMEOUT);
}

TEST(Semaphores, RejectBadCounts) {
  // In turn: an initial count above the maximum, a negative initial count, and a maximum of zero.
  const LONG cases[][2] = {{2, 1}, {-1, 1}, {0, 0}};
  for (const auto& counts : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, counts[0], counts[1], nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(Mutexes, AreRecursiveForTheirOwnerOnly) {
  SetLastError(ERROR_ACCESS_DENIED);
  // TRUE makes this thread the owner at once, with one ownership to release. The wait below adds a
  // second, so two releases are needed.
  OwnedHandle mutex(CreateMutexW(nullptr, TRUE, nullptr));
  ASSERT_TRUE(mutex);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);

  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_TIMEOUT);
    SetLastError(0);
    // Ownership belongs to a thread, not to whoever holds the handle, so a release from another
    // thread must fail and leave the owner's count alone.
    EXPECT_FALSE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  });
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  OnOtherThread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_TIMEOUT) << "still owned once"; });
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

  // With both ownerships released another thread can take the mutex. It releases it again before
  // ending, so nothing is abandoned.
  OnOtherThread([&] {
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
  });
}

TEST(Mutexes, OwnerThatEndsLeavesTheMutexAbandoned) {
  OwnedHandle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  // The thread ends while it owns the mutex, which is what makes the mutex abandoned.
  OnOtherThread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); });
  // WAIT_ABANDONED still grants ownership, so a release has to follow as after any successful
  // wait.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0) << "abandonment is reported once";
  EXPECT_TRUE(ReleaseMutex(mutex.get()));

  auto unset = MakeEvent(true, false);
  OnOtherThread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); });
  const HANDLE handles[] = {unset.get(), mutex.get()};
  // A wait on several objects adds the index to the abandoned code too: the mutex is at index 1.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_ABANDONED_0 + 1);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(Mutexes, WaiterTakesTheMutexWhenItsOwnerEnds) {
  OwnedHandle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  auto taken = MakeEvent(true, false);
  auto finish = MakeEvent(true, false);
  std::thread owner([&] {
    WaitForSingleObject(mutex.get(), INFINITE);
    SetEvent(taken.get());
    WaitForSingleObject(finish.get(), INFINITE);
  });
  // Without this handshake the poll below could run before the other thread owns the mutex, and
  // take it.
  ASSERT_EQ(WaitForSingleObject(taken.get(), INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_TIMEOUT);
  SetEvent(finish.get());
  // The owner returns without releasing, so its end must wake this wait. INFINITE is used since
  // the moment the thread ends isn't known.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), INFINITE), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  owner.join();
}

TEST(CriticalSections, AreRecursiveAndExcludeOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // A second entry by the same thread, so two leaves are needed before another thread can get in.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  OnOtherThread([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)); });
  LeaveCriticalSection(&section);
  OnOtherThread([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)) << "still entered once"; });
  LeaveCriticalSection(&section);
  OnOtherThread([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    // The section belongs to the thread that entered it, so the leave happens on that same thread.
    LeaveCriticalSection(&section);
  });
  DeleteCriticalSection(&section);
}

TEST(CriticalSections, ScopedLocksKeepACounterExact) {
  kp::CriticalSection section;
  // A plain long, not an atomic: only the lock keeps increments from being lost.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        const kp::ScopedLock outer(section);
        // Locks the section again on the same thread, which would hang if the section weren't
        // recursive.
        const kp::ScopedLock nested(section);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);
}

TEST(Interlocked, OperationsReturnTheWindowsValues) {
  volatile LONG value = 5;
  // Increment and decrement return the new value. The exchange operations below return the value
  // held before, so adding -4 to 9 returns 9 and leaves 5.
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, -4), 9);
  EXPECT_EQ(static_cast<LONG>(value), 5);
  // The arguments are the new value, then the comparand: 5 isn't 4, so 1 is not stored. In either
  // case the old value is returned, and a caller detects success by comparing it with the
  // comparand.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 4), 5);
  EXPECT_EQ(static_cast<LONG>(value), 5) << "no exchange when the comparand differs";
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 5), 5);
  EXPECT_EQ(static_cast<LONG>(value), 1);

  int a = 0, b = 0;
  // The pointer itself is volatile, not what it points to, as the interlocked call takes it.
  PVOID volatile pointer = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &b, nullptr), &a);
  EXPECT_EQ(static_cast<PVOID>(pointer), &a);
  EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &b, &a), &a);
  EXPECT_EQ(static_cast<PVOID>(pointer), &b);
}

TEST(Interlocked, IncrementsFromManyThreadsAreNotLost) {
  volatile LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // No lock here, unlike the critical section test: each increment must be atomic by itself
      // for 4 x 10000 to add up.
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&counter);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(static_cast<LONG>(counter), 40000);
}

TEST(RaiiClasses, EventAndSemaphoreKeepTheWindowsSemantics) {
  kp::Event automatic(kp::Event::Mode::kAutoReset);
  kp::Event manual(kp::Event::Mode::kManualReset, true);
  EXPECT_FALSE(automatic.Wait(0));
  automatic.Set();
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));
  manual.Reset();
  EXPECT_FALSE(manual.Wait(0));

  // Starts empty with a maximum of two, so Release(2) fills it and one more release is refused.
  kp::Semaphore semaphore(0, 2);
  EXPECT_FALSE(semaphore.Wait(0));
  EXPECT_TRUE(semaphore.Release(2));
  EXPECT_FALSE(semaphore.Release());
  const HANDLE handles[] = {automatic.Handle(), semaphore.Handle()};
  // The auto-reset event was consumed above, so index 1 is the answer, and this wait takes one of
  // the two units. The next two lines find one unit left, then none.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(semaphore.Wait(0));
  EXPECT_FALSE(semaphore.Wait(0));
}

}  // namespace

// A duplicate names the same object: it outlives the source, sees its state and, from a
// pseudo handle, is a real handle that can be closed.
TEST(DuplicateHandleTest, NamesTheSameObjectAsTheSource) {
  const HANDLE self = GetCurrentProcess();
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE copy = nullptr;
  ASSERT_TRUE(DuplicateHandle(self, event, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_NE(copy, event);
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);

  HANDLE moved = nullptr;
  // DUPLICATE_CLOSE_SOURCE closes the source handle as part of the call, so the event now lives
  // through the two duplicates.
  ASSERT_TRUE(DuplicateHandle(self, event, self, &moved, 0, FALSE, DUPLICATE_CLOSE_SOURCE));
  EXPECT_FALSE(CloseHandle(event)) << "the source was closed";
  EXPECT_TRUE(ResetEvent(moved));
  // The reset went through one duplicate and shows through the other. The event was set until
  // then.
  EXPECT_EQ(WaitForSingleObject(copy, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(CloseHandle(moved));
  EXPECT_TRUE(CloseHandle(copy));

  HANDLE thread = nullptr;
  // The pseudo handle is resolved to the calling thread when it is duplicated, so the result is an
  // ordinary handle with a value of its own.
  ASSERT_TRUE(DuplicateHandle(self, GetCurrentThread(), self, &thread, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_NE(thread, GetCurrentThread());
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "this thread runs";
  EXPECT_TRUE(CloseHandle(thread));

  SetLastError(0);
  // This source was closed by the move above, so there is nothing to duplicate.
  EXPECT_FALSE(DuplicateHandle(self, event, self, &copy, 0, FALSE, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Here the source handle is valid and the source process is null, which has to fail as well.
  EXPECT_FALSE(DuplicateHandle(nullptr, GetCurrentThread(), self, &copy, 0, FALSE, 0));
}
