// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "kba/kim_settings.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Checks that a message callback set through KimSetMessageCallback can be read back, and that it
// also reaches a dialogs library that is loaded as KBADLGS.DLL. The fixture loads a fake of that
// library, and its exported functions tell the tests what arrived. The two callbacks are compared
// by address and are not called here.
int FirstCallback(MSG*) { return 1; }
int SecondCallback(MSG*) { return 2; }

// The stand-in dialogs library, loaded from a folder of its own under the name the bitmap
// core looks for.
class LoadedDialogsLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path dir = kelvo::test::MakeTempDir("dialogs");
    fs::copy_file(kelvo::test::TestBinDir() / "libkba_kim_fake_dialogs.so", dir / "libkbadlgs.so");
    library_ = LoadLibraryA((dir / "libkbadlgs.so").c_str());
    ASSERT_NE(library_, nullptr);
    // The lookup uses the Windows name although the file is libkbadlgs.so; the tests below depend
    // on both leading to this same handle.
    ASSERT_EQ(GetModuleHandleA("KBADLGS.DLL"), library_);
  }
  void TearDown() override {
    // The setting outlives a test, so it is cleared here, while the library that may hold the
    // callback is still loaded.
    KimSetMessageCallback(nullptr);
    FreeLibrary(library_);
  }

  template <typename Function>
  Function Export(const char* name) {
    // The cast checks nothing: the type given by the caller must match the exported function's
    // real signature.
    return reinterpret_cast<Function>(GetProcAddress(library_, name));
  }
  void* ReceivedCallback() { return Export<void* (*)()>("FakeDlgsCallback")(); }
  int SetCallbackCalls() { return Export<int (*)()>("FakeDlgsSetCallbackCalls")(); }

  HMODULE library_ = nullptr;
};

}  // namespace

TEST(MessageCallback, IsStoredWithoutTheDialogsLibrary) {
  ASSERT_EQ(GetModuleHandleA("KBADLGS.DLL"), nullptr);
  KimSetMessageCallback(FirstCallback);
  EXPECT_EQ(KimGetMessageCallback(), FirstCallback);
  KimSetMessageCallback(nullptr);
  EXPECT_EQ(KimGetMessageCallback(), nullptr);
}

TEST_F(LoadedDialogsLibrary, CallbackIsHandedToALoadedDialogsLibrary) {
  KimSetMessageCallback(FirstCallback);
  EXPECT_EQ(ReceivedCallback(), reinterpret_cast<void*>(FirstCallback));
  KimSetMessageCallback(SecondCallback);
  EXPECT_EQ(ReceivedCallback(), reinterpret_cast<void*>(SecondCallback));
  EXPECT_EQ(KimGetMessageCallback(), SecondCallback);
  KimSetMessageCallback(nullptr);
  EXPECT_EQ(ReceivedCallback(), nullptr);
}

TEST_F(LoadedDialogsLibrary, LibraryWithoutImagePropertiesOnlyGetsItStored) {
  // This has to come before the callback is set. The zero count below then shows that the setter
  // did not call into the library.
  Export<void (*)(int)>("FakeDlgsOfferImageProperties")(0);
  KimSetMessageCallback(FirstCallback);
  EXPECT_EQ(SetCallbackCalls(), 0);
  EXPECT_EQ(KimGetMessageCallback(), FirstCallback);
}
