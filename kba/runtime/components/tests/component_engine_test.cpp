// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/components/component_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/runtime/components/tests/helpers/test_component.h"
#include "platform/com/com.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::TestBinDir;
using kelvo::test::WriteFileBytes;

const char kTextA[] = "{5C0E1A01-7B21-4C3D-9A11-202612180001}";
const char kTextB[] = "{5C0E1A01-7B21-4C3D-9A11-202612180002}";

std::string Description(const std::string& modules) { return "<ID><ObjectList>" + modules + "</ObjectList></ID>"; }

std::string Module(const std::string& name, const std::string& clsids) {
  return "<Module>" + clsids + "<Name>" + name + "</Name></Module>";
}

std::string Clsid(const std::string& text) { return "<CLSID>" + text + "</CLSID>"; }

// A folder with copies of the test component library: the description module whose folder
// the engine searches, and two component libraries that the descriptions name by path.
class ComponentEngine : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    const fs::path library = TestBinDir() / "libkbatestcomponent.so";
    for (const char* copy : {"libdescriptions.so", "libfirst.so", "libsecond.so"}) fs::copy_file(library, dir_ / copy);
    descriptions_ = LoadLibraryA((dir_ / "libdescriptions.so").c_str());
    ASSERT_NE(descriptions_, nullptr);
    KgiSetModuleHandle(descriptions_);
  }
  void TearDown() override {
    while (KgiUninitialize() == S_FALSE) {
    }
    KgiSetModuleHandle(nullptr);
    FreeLibrary(descriptions_);
  }

  std::string Library(const char* name) const { return (dir_ / name).string(); }
  void Describe(const char* file, const std::string& modules) { WriteFileBytes(dir_ / file, Description(modules)); }

  // The library the object was made by: 1 first, 2 second, 0 another.
  int MadeBy(ITestComponent* object) {
    const int* marker = object->Library();
    for (int i = 1; i <= 2; ++i) {
      HMODULE module = GetModuleHandleA(Library(i == 1 ? "libfirst.so" : "libsecond.so").c_str());
      if (module && marker == reinterpret_cast<const int* (*)()>(GetProcAddress(module, "TestComponentLibrary"))()) return i;
    }
    return 0;
  }

  fs::path dir_;
  HMODULE descriptions_ = nullptr;
};

TEST_F(ComponentEngine, CreatesDescribedClassesFromTheirLibraries) {
  // Two modules in one file: each class leads to the library of the first module naming it.
  Describe("two.idc", Module(Library("libfirst.so"), Clsid(kTextA)) + Module(Library("libsecond.so"), Clsid(kTextB)));
  ASSERT_EQ(KgiInitialize(), S_OK);
  ITestComponent* a = nullptr;
  ITestComponent* b = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_TestComponentA, nullptr, CLSCTX_INPROC_SERVER, IID_ITestComponent,
                              reinterpret_cast<void**>(&a)),
            S_OK);
  ASSERT_EQ(KgiCreateInstance(CLSID_TestComponentB, nullptr, CLSCTX_ALL, IID_ITestComponent, reinterpret_cast<void**>(&b)),
            S_OK);
  EXPECT_EQ(MadeBy(a), 1);
  EXPECT_EQ(MadeBy(b), 2);
  EXPECT_TRUE(IsEqualCLSID(b->Class(), CLSID_TestComponentB));
  IClassFactory* factory = nullptr;
  ASSERT_EQ(KgiGetClassFactory(CLSID_TestComponentA, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
            S_OK);
  factory->Release();
  a->Release();
  b->Release();
}

TEST_F(ComponentEngine, UndescribedOrRefusedRequestsGetTheSystemsAnswer) {
  Describe("a.idc", Module(Library("libfirst.so"), Clsid(kTextA)) + Module("libmissing", Clsid(kTextB)));
  // Spaces around the identifier make 40 bytes: nothing is registered.
  Describe("spaced.idc", Module(Library("libsecond.so"), "<CLSID> " + std::string(kTextB) + " </CLSID>"));
  ASSERT_EQ(KgiInitialize(), S_OK);
  const CLSID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const struct {
    const char* name;
    CLSID clsid;
    bool outer;
    DWORD context;
  } cases[] = {
      {"not described", unknown, false, CLSCTX_INPROC_SERVER},
      {"library missing", CLSID_TestComponentB, false, CLSCTX_INPROC_SERVER},
      {"no in-process context", CLSID_TestComponentA, false, CLSCTX_LOCAL_SERVER},
      {"with an outer unknown", CLSID_TestComponentA, true, CLSCTX_INPROC_SERVER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IClassFactory* outer = nullptr;
    if (c.outer) {
      ASSERT_EQ(KgiGetClassFactory(CLSID_TestComponentA, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                                   reinterpret_cast<void**>(&outer)),
                S_OK);
    }
    void* out = reinterpret_cast<void*>(1);
    void* expected_out = reinterpret_cast<void*>(1);
    const HRESULT expected = CoCreateInstance(c.clsid, outer, c.context, IID_IUnknown, &expected_out);
    EXPECT_EQ(KgiCreateInstance(c.clsid, outer, c.context, IID_IUnknown, &out), expected);
    EXPECT_EQ(expected, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, expected_out);
    if (outer) outer->Release();
  }
  void* factory = nullptr;
  EXPECT_EQ(KgiGetClassFactory(unknown, CLSCTX_INPROC_SERVER, IID_IClassFactory, &factory), REGDB_E_CLASSNOTREG);
}

TEST_F(ComponentEngine, StartsAndStopsByCountReadingDescriptionsOnce) {
  EXPECT_EQ(KgiUninitialize(), E_UNEXPECTED);
  ASSERT_EQ(KgiInitialize(), S_OK);
  Describe("late.idc", Module(Library("libfirst.so"), Clsid(kTextA)));
  EXPECT_EQ(KgiInitialize(), S_FALSE);
  void* out = nullptr;
  EXPECT_EQ(KgiCreateInstance(CLSID_TestComponentA, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(KgiUninitialize(), S_FALSE);
  EXPECT_EQ(KgiUninitialize(), S_OK);
  EXPECT_EQ(KgiUninitialize(), E_UNEXPECTED);
  // A new start reads the descriptions again.
  ASSERT_EQ(KgiInitialize(), S_OK);
  ASSERT_EQ(KgiCreateInstance(CLSID_TestComponentA, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
}

TEST_F(ComponentEngine, UnloadsLibrariesThatAgreeWhenNoServerLockIsHeld) {
  Describe("a.idc", Module(Library("libfirst.so"), Clsid(kTextA)));
  ASSERT_EQ(KgiInitialize(), S_OK);
  IUnknown* object = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_TestComponentA, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&object)),
            S_OK);
  const std::string first = Library("libfirst.so");
  EXPECT_EQ(KgiDllCanUnloadNow(), S_FALSE);  // the object keeps its library
  object->Release();
  EXPECT_EQ(KgiLockThisServer(TRUE), S_OK);
  EXPECT_EQ(KgiDllCanUnloadNow(), S_FALSE);
  EXPECT_NE(GetModuleHandleA(first.c_str()), nullptr);
  EXPECT_EQ(KgiLockThisServer(FALSE), S_OK);
  EXPECT_EQ(KgiDllCanUnloadNow(), S_OK);
  EXPECT_EQ(GetModuleHandleA(first.c_str()), nullptr);
}

TEST(ComponentEngineTable, FillsTheTableOnlyForItsSize) {
  KgiInterface table{};
  table.size = 64;
  EXPECT_EQ(KgiGetInterface(&table), FALSE);
  EXPECT_EQ(table.create_instance, nullptr);
  table.size = 72;
  table.reserved = 1;
  EXPECT_EQ(KgiGetInterface(&table), FALSE);
  table.reserved = 0;
  ASSERT_EQ(KgiGetInterface(&table), TRUE);
  EXPECT_EQ(table.get_interface, &KgiGetInterface);
  EXPECT_EQ(table.create_instance, &KgiCreateInstance);
  EXPECT_EQ(table.lock_this_server, &KgiLockThisServer);
  EXPECT_EQ(KgiGetInterface(nullptr), FALSE);
}

TEST(ComponentEngineText, ConvertsNarrowTextIntoBoundedBuffers) {
  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(KbaMultiByteToWide(buffer, "ab\xc3\xa9", 4, CP_THREAD_ACP), buffer);
  EXPECT_EQ(std::wstring(buffer), L"ab\u00e9");
  EXPECT_EQ(KbaMultiByteToWide(buffer, "abcd", 4, CP_THREAD_ACP), nullptr);
  EXPECT_EQ(KbaMultiByteToWide(nullptr, "a", 4, CP_THREAD_ACP), nullptr);
  EXPECT_EQ(KbaMultiByteToWide(buffer, nullptr, 4, CP_THREAD_ACP), nullptr);
}

}  // namespace
