// SPDX-License-Identifier: GPL-3.0-or-later
// What a test of the print publisher wizard stands on, on the headless host: the shell's dialog
// set-up over a settings root of the test's own, the media services with the application's
// media context, the page engine, and a folder of photos made by ImageMagick opened as the
// wizard's source, beside an empty folder of calendar templates.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/components.h"
#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/com.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

class PublishWizardFixture : public ShellDialogTest {
 protected:
  PublishWizardFixture(const char* settingsRoot, std::vector<std::string> photos)
      : ShellDialogTest(settingsRoot), photos_(std::move(photos)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    SetAppMediaContext(context_);
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made), S_OK);
    engine_ = static_cast<IUnknown*>(made);
    root_ = kelvo::test::MakeTempDir("publish-wizard");
    std::filesystem::create_directories(root_ / "photos");
    std::filesystem::create_directories(root_ / "templates");
    for (const std::string& name : photos_) {
      const auto made = kelvo::test::RunProgram("/usr/bin/convert", {"-size", "64x48", "plasma:", (root_ / "photos" / name).string()});
      ASSERT_EQ(made.exit_code, 0) << made.err;
    }
    handle_ = KdaFolderOpenFromPathW(context_, Wide(root_ / "photos").c_str());
    ASSERT_NE(handle_, nullptr);
    KdaFolderForceRescan(handle_);
    kp::ComPtr<IKdaFolder> folder;
    handle_->QueryInterface(IID_IKdaFolder, folder.PutVoid());
    folder->CheckForEvents();
  }
  void TearDown() override {
    if (handle_ != nullptr) KdaFolderClose(handle_);
    if (engine_ != nullptr) engine_->Release();
    SetAppMediaContext(nullptr);
    KdaContextClose(context_);
    KdaDone();
    ShellDialogTest::TearDown();
  }

  static std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }
  // No calendar template is installed for the tests.
  std::wstring TemplatePattern() const { return Wide(root_ / "templates" / "*.KPT"); }

  std::vector<std::string> photos_;
  tagKdaContext* context_ = nullptr;
  IUnknown* engine_ = nullptr;
  IUnknown* handle_ = nullptr;
  std::filesystem::path root_;
};
