// SPDX-License-Identifier: GPL-3.0-or-later
// The pack's component server: which requests its class factories answer, and that the
// module may be unloaded exactly when none of its objects lives and no lock is held.
#include <gtest/gtest.h>

#include "vexport/plugins/capability_records.h"
#include "vexport/plugins/plugin_server.h"

namespace {

// DllGetClassObject gives a factory for this class too. The refusal comes later, from
// CreateInstance.
constexpr CLSID kNotServed = {0x5CBC0A64, 0x467C, 0x11D3, {0x95, 0x5A, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};

// The caller owns the reference and must release it, because a living factory keeps the module
// from unloading.
IClassFactory* FactoryOf(const CLSID& clsid) {
  void* factory = nullptr;
  EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &factory), S_OK);
  return static_cast<IClassFactory*>(factory);
}

TEST(PluginServer, GivesFactoriesOnlyAsClassFactories) {
  const struct {
    const char* name;
    const IID* iid;
    HRESULT result;
  } cases[] = {
      {"class factory", &IID_IClassFactory, S_OK},
      {"IUnknown", &IID_IUnknown, E_FAIL},
      {"plug-in", &IID_IOrvPlugIn, E_FAIL},
  };
  for (const auto& c : cases) {
    // Starts out non-null, so the test sees whether a refused request clears the pointer.
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(CLSID_CIECapsPlugIn, *c.iid, &factory), c.result) << c.name;
    EXPECT_EQ(factory != nullptr, c.result == S_OK) << c.name;
    if (factory) static_cast<IUnknown*>(factory)->Release();
  }
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST(PluginServer, MakesServedClassesAndRefusesOthersAndAggregation) {
  // With an outer object the answer depends on the interface: E_FAIL when IUnknown is asked for,
  // E_NOINTERFACE for the plug-in interface.
  const struct {
    const char* name;
    const CLSID* clsid;
    bool outer;
    const IID* iid;
    HRESULT result;
  } cases[] = {
      {"capability plug-in", &CLSID_CIECapsPlugIn, false, &IID_IOrvPlugIn, S_OK},
      {"as IUnknown", &CLSID_CIECapsPlugIn, false, &IID_IUnknown, S_OK},
      {"an interface it lacks", &CLSID_CIECapsPlugIn, false, &IID_IClassFactory, E_NOINTERFACE},
      {"a class not served", &kNotServed, false, &IID_IUnknown, E_FAIL},
      {"aggregated as IUnknown", &CLSID_CIECapsPlugIn, true, &IID_IUnknown, E_FAIL},
      {"aggregated as plug-in", &CLSID_CIECapsPlugIn, true, &IID_IOrvPlugIn, E_NOINTERFACE},
  };
  for (const auto& c : cases) {
    IClassFactory* factory = FactoryOf(*c.clsid);
    ASSERT_NE(factory, nullptr) << c.name;
    // The factory itself serves as the outer object, since these cases only need a non-null
    // IUnknown.
    IUnknown* outer = c.outer ? factory : nullptr;
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(outer, *c.iid, &object), c.result) << c.name;
    EXPECT_EQ(object != nullptr, c.result == S_OK) << c.name;
    if (object) {
      EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << c.name;
      // The caller holds the only reference.
      EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u) << c.name;
    }
    factory->Release();
    // Checked after refused requests as well, so a failed CreateInstance must not leave an object
    // counted.
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << c.name;
  }
}

// Three things hold the module in turn: the factory, the plug-in and the lock. Once the first two
// are released the lock alone must keep it loaded, even though the factory that took it is gone.
TEST(PluginServer, CanUnloadFollowsEveryObjectAndLock) {
  IClassFactory* factory = FactoryOf(CLSID_CIECapsPlugIn);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "a factory counts";
  void* plugin = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOrvPlugIn, &plugin), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  static_cast<IUnknown*>(plugin)->Release();
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE) << "the lock holds";
  // A lock is taken back through any factory.
  factory = FactoryOf(kNotServed);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  // The lock is gone by now, but the second factory still counts until its own release on the next
  // line.
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  factory->Release();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

}  // namespace
