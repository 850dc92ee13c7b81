// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's object bases and the interface holder: starting counts, answers for identifiers,
// forwarding to an outer object or an owner, an embedded object that outlives a count of 0, and
// the holder's references.
#include "kba/orv_unknown.h"

#include <gtest/gtest.h>

#include "platform/com/hresult.h"

namespace {

struct IProbe : IUnknown {
  virtual int Value() = 0;
};
constexpr IID IID_IProbe = {0x11112222, 0x3333, 0x4444, {5, 6, 7, 8, 9, 10, 11, 12}};
// It differs from IID_IProbe in the last byte alone, 13 against 12, so a comparison that stopped
// short would take one for the other.
constexpr IID IID_IOther = {0x11112222, 0x3333, 0x4444, {5, 6, 7, 8, 9, 10, 11, 13}};

// Objects delete themselves in Release, so their destructor counts here. Each test that reads the
// number sets it to 0 first.
int g_destroyed = 0;

class Probe final : public COrvUnknown<IProbe, IID_IProbe> {
 public:
  ~Probe() override { ++g_destroyed; }
  int Value() override { return 7; }
};

class Embedded final : public COrvUnknownStatic<IProbe, IID_IProbe> {
 public:
  int Value() override { return 8; }
};

// An outer object that counts, and a part that forwards to it.
class Part final : public COrvUnknownNested<IProbe> {
 public:
  using COrvUnknownNested::COrvUnknownNested;
  int Value() override { return 9; }
};

TEST(ObjectModel, AnObjectStartsUncountedAndGoesAtZero) {
  g_destroyed = 0;
  auto* probe = new Probe;
  void* as_probe = nullptr;
  void* as_unknown = nullptr;
  ASSERT_EQ(probe->QueryInterface(IID_IProbe, &as_probe), S_OK);  // the first reference
  ASSERT_EQ(probe->QueryInterface(IID_IUnknown, &as_unknown), S_OK);
  EXPECT_EQ(as_probe, as_unknown);
  // The pointer starts out as its own address, which is not null, so the null afterwards shows
  // that a miss clears it.
  void* miss = &miss;
  EXPECT_EQ(probe->QueryInterface(IID_IOther, &miss), E_NOINTERFACE);
  EXPECT_EQ(miss, nullptr);
  EXPECT_EQ(probe->Release(), 1u) << "a miss takes no reference";
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(g_destroyed, 1);
}

TEST(ObjectModel, AnEmbeddedObjectSurvivesZero) {
  // It lives on the stack, where a delete at count 0 would be invalid.
  Embedded embedded;
  EXPECT_EQ(embedded.AddRef(), 1u);
  EXPECT_EQ(embedded.Release(), 0u);
  EXPECT_EQ(embedded.Value(), 8);
}

TEST(ObjectModel, PartsCountOnTheirOuterObject) {
  g_destroyed = 0;
  auto* outer = new Probe;
  outer->AddRef();
  // The part has no count of its own: the outer object goes from 1 to 2 with AddRef and to 3 with
  // the query. The third Release destroys it, after which the part must not be called.
  Part part(outer);
  EXPECT_EQ(part.AddRef(), 2u);
  void* found = nullptr;
  ASSERT_EQ(part.QueryInterface(IID_IProbe, &found), S_OK);
  EXPECT_EQ(found, static_cast<IProbe*>(outer)) << "the outer object answers";
  EXPECT_EQ(part.Release(), 2u);
  EXPECT_EQ(part.Release(), 1u);
  EXPECT_EQ(part.Release(), 0u);
  EXPECT_EQ(g_destroyed, 1);
}

TEST(ObjectModel, TheHolderOwnsOneReference) {
  g_destroyed = 0;
  { COrvSmartPtr<IProbe> empty; }  // releases nothing
  auto* probe = new Probe;
  probe->AddRef();
  {
    // The count is 2 from here, the test's own and the holder's, hence the 3 below.
    COrvSmartPtr<IProbe> held(probe);
    EXPECT_EQ(probe->AddRef(), 3u);
    probe->Release();
    COrvSmartPtr<IProbe> copy = held;
    // A move hands the reference over without counting, so the source is left empty.
    COrvSmartPtr<IProbe> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved->Value(), 7);
    COrvSmartPtr<IProbe> filled(probe);
    EXPECT_EQ(probe->QueryInterface(IID_IProbe, reinterpret_cast<void**>(&filled)), S_OK)
        << "filling through an out parameter gives back what was held first";
  }
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(g_destroyed, 1);
}

}  // namespace
