// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie_objects.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/tie/object_registry.h"
#include "kba/tie/tiled.h"
#include "platform/com/hresult.h"

namespace {

class ITestShape : public virtual ITIEReferenceable {
 public:
  virtual int Sides() = 0;
};

class ITestColour : public virtual ITIEReferenceable {
 public:
  virtual int Hue() = 0;
};

// An object reached through two interfaces that counts its destruction.
class TestObject final : public ITestShape, public ITestColour, public CTIEReferenceable {
 public:
  TestObject(const wchar_t* name, int* destroyed) : CTIEReferenceable(name, 42), destroyed_(destroyed) {}
  ~TestObject() override { ++*destroyed_; }
  int Sides() override { return 4; }
  int Hue() override { return 1; }

 private:
  int* destroyed_;
};

TEST(TIEReferenceable, CountsOnceAcrossInterfacesAndDestroysAtZero) {
  int destroyed = 0;
  auto* object = new TestObject(L"TIE\\Test", &destroyed);
  ITestShape* shape = object;
  ITestColour* colour = object;
  EXPECT_EQ(shape->AddRef(), 2u);
  EXPECT_EQ(colour->AddRef(), 3u);
  EXPECT_EQ(shape->Release(), 2u);
  EXPECT_EQ(colour->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_STREQ(colour->GetObjectName(), L"TIE\\Test");
  EXPECT_EQ(shape->GetObjectTag(), 42);
  EXPECT_EQ(shape->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(TIEObjectRegistry, LibraryRegistryIsOffWithoutTheMarker) {
  ASSERT_FALSE(CTIEObjectRegistry::MarkerPresent());
  EXPECT_FALSE(CTIEObjectRegistry::Instance().Enabled());
}

std::string Report(CTIEObjectRegistry& registry, bool clear) {
  testing::internal::CaptureStderr();
  registry.ReportLeaks(clear);
  return testing::internal::GetCapturedStderr();
}

std::string Low32(const void* pointer) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer) & 0xFFFFFFFFu));
  return text;
}

TEST(TIEObjectRegistry, ReportsLeaksInSlotOrderOnceAndClears) {
  int destroyed = 0;
  CTIEObjectRegistry registry(true);
  TestObject named(L"TIE\\TIEDocument", &destroyed);
  TestObject unnamed(nullptr, &destroyed);
  TestObject fillers[11] = {{nullptr, &destroyed}, {nullptr, &destroyed}, {nullptr, &destroyed},
                            {nullptr, &destroyed}, {nullptr, &destroyed}, {nullptr, &destroyed},
                            {nullptr, &destroyed}, {nullptr, &destroyed}, {nullptr, &destroyed},
                            {nullptr, &destroyed}, {nullptr, &destroyed}};
  for (auto& filler : fillers) registry.Register(&filler);
  registry.Unregister(&fillers[3]);
  registry.Register(static_cast<ITestShape*>(&named));  // takes slot 3
  registry.Unregister(&fillers[10]);
  registry.Register(static_cast<ITestShape*>(&unnamed));  // takes slot 10
  for (int i = 0; i < 10; ++i) {
    if (i != 3) registry.Unregister(&fillers[i]);
  }

  const std::string stars(64, '*');
  const std::string expected =
      "\n\n" + stars + "\n We still have some allocated CTIEReferenceable derived objects\n" + stars +
      "\n\n TIE\\TIEDocument (42): Still allocated [3] unknown CTIEReferenceable(" +
      Low32(static_cast<ITIEReferenceable*>(&named)) + ")\n Still allocated [10] unknown CTIEReferenceable(" +
      Low32(static_cast<ITIEReferenceable*>(&unnamed)) + ")\n\n" + stars + "\n";
  EXPECT_EQ(Report(registry, true), expected);
  EXPECT_EQ(Report(registry, true), "");
}

// A class outside the engine's list that derives from the tile table only.
class PlainTiled : public CTIETiledBase {
 public:
  PlainTiled() : CTIETiledBase(nullptr, 0) {}

 protected:
  HRESULT PrepareRecord(STIETileRecord*, STIETileBuffer&) override { return S_OK; }
  HRESULT LockRecord(STIETileRecord*, STIETileBuffer&) override { return E_FAIL; }
  void UnlockRecord(STIETileBuffer&) override {}
};

TEST(TIEObjectRegistry, ListsAnObjectUnderTheFirstEngineClassItIs) {
  CTIEObjectRegistry registry(true);
  PlainTiled tiled;
  registry.Register(&tiled);
  EXPECT_NE(Report(registry, true).find("Still allocated [0] generic CTIETiledBase("), std::string::npos);
}

TEST(TIEObjectRegistry, WritesNothingWhenOffOrEmpty) {
  int destroyed = 0;
  TestObject object(L"TIE\\Test", &destroyed);
  CTIEObjectRegistry off(false);
  off.Register(&object);
  EXPECT_EQ(Report(off, true), "");
  CTIEObjectRegistry on(true);
  on.Register(&object);
  on.Unregister(&object);
  on.Unregister(&object);  // not there any more: nothing happens
  EXPECT_EQ(Report(on, true), "");
}

}  // namespace
