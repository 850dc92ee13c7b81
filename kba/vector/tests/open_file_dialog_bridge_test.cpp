// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kba/engine_services.h"
#include "kba/open_file_dialog_bridge.h"
#include "platform/ui/dialog.h"
#include "platform/win/module.h"
#include "helpers/fake_open_dialog.h"
#include "started_engine.h"
#include "tests/support/test_support.h"

namespace {

// A stand-in dialogs library loaded by its path; the bridge's load by name finds it.
HMODULE LoadStandIn(const char* variant) {
  const auto library = kelvo::test::TestBinDir() / (std::string("libkba_vector_fake_dialogs_") + variant + ".so");
  return LoadLibraryA(library.c_str());
}

// The export is looked up by name and called at once, so the library has to have it. The record
// belongs to the library and has to be read before the library is freed.
const FakeOpenDialogCall* LastCall(HMODULE library) {
  using LastCallFunction = const FakeOpenDialogCall* (*)();
  return reinterpret_cast<LastCallFunction>(GetProcAddress(library, "FakeOpenDialogLastCall"))();
}

// The engine started, so that its message texts are there.
using DialogBridge = StartedEngine;

}  // namespace

TEST_F(DialogBridge, HandsTheDialogItsArgumentsAndAPathSizedBuffer) {
  HMODULE library = LoadStandIn("with");
  ASSERT_NE(library, nullptr);
  wchar_t buffer[kOpenFileDialogBufferLength] = L"";
  const wchar_t* key = L"VectorImport";
  const wchar_t* filter = L"Pictures|*.jpg|";
  // No such window exists. The value is just compared with what arrives at the dialog.
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(OpenFileDialogBridge(0x800, key, owner, 11, 22, filter, buffer), IDOK);
  const FakeOpenDialogCall* call = LastCall(library);
  EXPECT_EQ(call->calls, 1);
  EXPECT_EQ(call->flags, 0x800u);
  // Pointers are compared, not texts: the bridge passes the caller's own strings and buffer on,
  // without copies.
  EXPECT_EQ(call->key, key);
  EXPECT_EQ(call->owner, owner);
  EXPECT_EQ(call->filter, filter);
  EXPECT_EQ(call->buffer, buffer);
  EXPECT_EQ(call->length, PATH_MAX);
  EXPECT_STREQ(buffer, L"/photos/chosen.jpg");
  // The bridge gave back its own use of the library.
  EXPECT_TRUE(FreeLibrary(library));
  // A load that the bridge had not given back would keep the module in memory, and its name would
  // still be found here.
  EXPECT_EQ(GetModuleHandleA("KBADLGS.DLL"), nullptr);
}

TEST_F(DialogBridge, AnswersCancelAfterAMessageWithoutTheDialog) {
  HMODULE library = LoadStandIn("without");
  ASSERT_NE(library, nullptr);
  // The text set beforehand shows that the bridge leaves the caller's buffer alone when it answers
  // IDCANCEL.
  wchar_t buffer[kOpenFileDialogBufferLength] = L"untouched";
  // Capturing has to begin before the call, as the message goes to stderr while the bridge runs.
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenFileDialogBridge(0, L"key", nullptr, 0, 0, nullptr, buffer), IDCANCEL);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("open dialog could not be loaded"), std::string::npos) << message;
  EXPECT_STREQ(buffer, L"untouched");
  // The way out through the message has to give back its use of the library too.
  EXPECT_TRUE(FreeLibrary(library));
  EXPECT_EQ(GetModuleHandleA("KBADLGS.DLL"), nullptr);
}
