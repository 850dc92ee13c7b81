// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/unknown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>

namespace {

// Checks the reference counting of kp::ComPtr with a probe object that exposes its count and sets
// a flag when it is destroyed. The tests follow that count through copies, moves, assignments,
// detaching and interface queries. Each flag lives outside the object, so it can still be read
// after the object has deleted itself.
DEFINE_GUID(IID_ICounterProbe, 0x5C0F1D2E, 0x3A4B, 0x4C5D, 0x8E, 0x9F, 0x10, 0x21, 0x32, 0x43, 0x54, 0x65);

struct ICounterProbe : IUnknown {
  virtual int Value() = 0;

 protected:
  // Protected and not virtual, so nobody can delete through the interface; Release is the way to
  // end the object.
  ~ICounterProbe() = default;
};

// A test object that reports its reference count and its end.
class Counter final : public ICounterProbe {
 public:
  explicit Counter(bool* ended) : ended_(ended) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_ICounterProbe) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<ICounterProbe*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      *ended_ = true;
      delete this;
    }
    return left;
  }
  int Value() override { return 42; }

  ULONG References() const { return references_; }

 private:
  ~Counter() = default;

  // Starts at 1 for the creator, which is why the tests hand new objects over with Attach, which
  // adds no reference.
  std::atomic<ULONG> references_ = 1;
  bool* ended_;
};

TEST(ComPtr, CopiesAddAndDestructionReleases) {
  bool ended = false;
  Counter* counter = new Counter(&ended);
  {
    kp::ComPtr<Counter> first;
    first.Attach(counter);
    EXPECT_EQ(counter->References(), 1u);
    {
      kp::ComPtr<Counter> second = first;
      EXPECT_EQ(counter->References(), 2u);
      // Building from a raw pointer adds a reference, unlike Attach.
      kp::ComPtr<Counter> third(counter);
      EXPECT_EQ(counter->References(), 3u);
    }
    EXPECT_EQ(counter->References(), 1u);
    // A move carries the reference across: the count stays at 1 and the source becomes empty.
    kp::ComPtr<Counter> moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(counter->References(), 1u);
    EXPECT_FALSE(ended);
  }
  EXPECT_TRUE(ended);
}

TEST(ComPtr, AssignmentReleasesTheOldObject) {
  bool first_ended = false;
  bool second_ended = false;
  kp::ComPtr<Counter> holder;
  holder.Attach(new Counter(&first_ended));
  kp::ComPtr<Counter> other;
  other.Attach(new Counter(&second_ended));
  holder = other;
  EXPECT_TRUE(first_ended);
  EXPECT_EQ(holder->References(), 2u);
  // The alias makes the next line a self-assignment, which must neither drop the object nor change
  // its count of 2.
  const kp::ComPtr<Counter>& same = holder;
  holder = same;
  EXPECT_EQ(holder->References(), 2u);
  holder = nullptr;
  other.Reset();
  EXPECT_TRUE(second_ended);
}

TEST(ComPtr, DetachHandsTheReferenceOver) {
  bool ended = false;
  kp::ComPtr<Counter> holder;
  holder.Attach(new Counter(&ended));
  Counter* raw = holder.Detach();
  EXPECT_FALSE(holder);
  EXPECT_EQ(raw->References(), 1u);
  // After Detach the raw pointer owns the only reference, so it has to be released by hand.
  raw->Release();
  EXPECT_TRUE(ended);
}

TEST(ComPtr, QueriesOtherInterfacesThroughOutParameters) {
  bool ended = false;
  kp::ComPtr<IUnknown> unknown;
  unknown.Attach(new Counter(&ended));

  kp::ComPtr<ICounterProbe> probe;
  ASSERT_EQ(unknown->QueryInterface(IID_ICounterProbe, probe.PutVoid()), S_OK);
  EXPECT_EQ(probe->Value(), 42);

  kp::ComPtr<ICounterProbe> again;
  EXPECT_EQ(unknown.As(IID_ICounterProbe, &again), S_OK);
  EXPECT_EQ(again.Get(), probe.Get());
  kp::ComPtr<IMalloc> wrong;
  // A failed query must leave the target empty and add no reference, or the object would outlive
  // the releases below.
  EXPECT_EQ(unknown.As(IID_IMalloc, &wrong), E_NOINTERFACE);
  EXPECT_FALSE(wrong);

  // Three pointers hold the object here; dropping two leaves again with the last reference.
  unknown.Reset();
  probe.Reset();
  EXPECT_FALSE(ended);
  again.Put();
  EXPECT_TRUE(ended) << "Put() releases what the pointer held";
}

}  // namespace
