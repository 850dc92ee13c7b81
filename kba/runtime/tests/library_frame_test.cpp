// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "kba/runtime.h"
#include "kba/runtime/last_error.h"
#include "kba/runtime/library_frame.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace {

// Checks the counted start and stop of the library and the class factory handed out by
// DllGetClassObject. Starts nest, so the resource module and the error slot last until the final
// matching stop. The factory is given even for an unknown class id but creates no object. Live
// factories and locks are counted for the whole process, so a test that leaves one behind breaks
// the S_OK expected first by the unload test.
constexpr CLSID kUnknownClass = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// The caller owns the returned reference and must release it; a failed call only records a failure
// here, so callers check for null themselves.
IClassFactory* GetFactory() {
  void* out = nullptr;
  EXPECT_EQ(DllGetClassObject(kUnknownClass, IID_IClassFactory, &out), S_OK);
  return static_cast<IClassFactory*>(out);
}

}  // namespace

TEST(LibraryFrame, SecondStartKeepsLibraryUntilSecondStop) {
  KbaInit();
  KbaInit();
  KbaDone();
  EXPECT_NE(KbaGetResourceModule(), nullptr);
  EXPECT_TRUE(KbaSetLastError(-5));
  EXPECT_EQ(KbaGetLastError(), -5);

  KbaDone();
  EXPECT_EQ(KbaGetResourceModule(), nullptr);
  EXPECT_FALSE(KbaSetLastError(-5));
}

TEST(LibraryFrame, StopWithoutStartDoesNothing) {
  KbaDone();
  EXPECT_EQ(KbaGetResourceModule(), nullptr);
  // The surplus stop must not be counted, or this start would not bring the module up.
  KbaInit();
  EXPECT_NE(KbaGetResourceModule(), nullptr);
  KbaDone();
}

TEST(LibraryFrame, ClassObjectOnlyForClassFactoryInterface) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(DllGetClassObject(kUnknownClass, IID_IUnknown, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
}

TEST(LibraryFrame, FactoryOfUnknownClassCreatesNothing) {
  IClassFactory* factory = GetFactory();
  ASSERT_NE(factory, nullptr);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &object), E_FAIL);
  EXPECT_EQ(object, nullptr);
  factory->Release();
}

TEST(LibraryFrame, FactoryRefusesAggregation) {
  IClassFactory* factory = GetFactory();
  ASSERT_NE(factory, nullptr);
  // Preset to a non-null value, so that the null check proves the failing call cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(factory, IID_IUnknown, &object), E_FAIL);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(factory, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  factory->Release();
}

TEST(LibraryFrame, LiveOrLockedFactoryKeepsModuleLoaded) {
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  IClassFactory* factory = GetFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);

  factory->LockServer(TRUE);
  factory->Release();
  // With its only reference released, the lock alone now gives S_FALSE.
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  KbaLockModule(false);  // the factory's lock, now that the factory is gone
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}
