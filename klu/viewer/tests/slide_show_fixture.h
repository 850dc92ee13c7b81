// SPDX-License-Identifier: GPL-3.0-or-later
// A slide show on the headless host over real JPEGs made by ImageMagick in a folder of the
// test's own, for the tests of the slide show window, its file commands and the viewer's
// commands.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/viewer/slide_show_wnd.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace slide_show_test {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kWidth = 640, kHeight = 480;

struct RecordingCmdUI : CCmdUI {
  explicit RecordingCmdUI(UINT id) { m_nID = id; }
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = -1;
  int checked = -1;
};

inline std::string RunTool(const std::vector<std::string>& command) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", command);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

class SlideShowFixture : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("slide_show_fixture");
    KbaInit();
    KbaSetRegRoot("Software\\KelvoSlideShowFixture");
    // The question about changing original files is answered once and for all.
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideChangeOrigFileWarning", TRUE, 0);
    KbaSaveRegBOOLW(L"Dialogs\\ShowOnce", L"HideRotateROWarning", FALSE, 0);
    ASSERT_EQ(KdaInit(), 1);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    parent_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, parentAt_.x, parentAt_.y,
                              kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    parentWnd_.Attach(parent_);
    log_.SetHandler([](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message == WM_CLOSE) return 0;
      return std::nullopt;
    });
    settings_.UseEffects = FALSE;
    settings_.CursorDelay = 0;
    settings_.PlayImageAudio = FALSE;
    settings_.NoScreenSaver = FALSE;
  }
  void TearDown() override {
    show_.reset();
    list_.RemoveAll();
    parentWnd_.Detach();
    DestroyWindow(parent_);
    KdaContextClose(context_);
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    theThemeManager.Release();
    KdaDone();
    KbaDone();
    fs::remove_all(dir_);
  }

  // Appends an entry for each file to the list, in order.
  static void Fill(ViewerImageList& list, const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
      ViewerImageEntry entry;
      wcsncpy(entry.path, file.wstring().c_str(), MAX_PATH - 1);
      EXPECT_EQ(KluCreateShellPathFromPath(entry.path, &entry.pathObject), S_OK);
      list.Append(entry);
    }
  }
  // Photos photo0.jpg ... of 320 by 240 pixels in the test folder, listed in that order.
  std::vector<fs::path> Photos(int count) {
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
      files.push_back(dir_ / ("photo" + std::to_string(i) + ".jpg"));
      RunTool({"convert", "-size", "320x240", "gradient:red-blue", files.back().string()});
    }
    Fill(list_, files);
    return files;
  }
  // A shown slide show over the whole parent, bound to the list and the settings.
  std::unique_ptr<CKluSlideShow> MakeShow(ViewerImageList& list, BOOL slideShowFace) {
    auto show = std::make_unique<CKluSlideShow>(slideShowFace);
    EXPECT_TRUE(show->Create(&parentWnd_, RECT{0, 0, kWidth, kHeight}, 0));
    EXPECT_TRUE(show->Init(context_, &coordinator_, FALSE));
    ShowWindow(show->m_hWnd, SW_SHOW);
    show->Attach(&list, &settings_, nullptr);
    return show;
  }
  CKluSlideShow& Show(int startIndex) {
    settings_.StartIndex = startIndex;
    show_ = MakeShow(list_, TRUE);
    Settle();
    return *show_;
  }
  // Delivers the media layer's events until the shown entry's image is there.
  void Settle() { Settle(*show_); }
  static void Settle(CKluSlideShow& show) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    CKluPreviewImageCache::Entry* entry;
    while ((entry = show.GetCurrentEntry()) && entry->pending && std::chrono::steady_clock::now() < give_up) {
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    null_host::PumpMessages();
  }
  // Runs the action; once a dialog is open, `answer` gets it.
  void Act(unsigned action, const std::function<void(HWND)>& answer = {}) {
    if (answer) null_host::WhenIdle([answer] { answer(::GetActiveWindow()); });
    show_->DoAction(action);
    Settle();
  }
  std::string ShownName() {
    return show_->GetCurrent() ? fs::path(show_->GetCurrent()->entry.path).filename().string() : "";
  }
  std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; ViewerImageNode* node = list_.GetAt(i); ++i) {
      names.push_back(fs::path(node->entry.path).filename().string());
    }
    return names;
  }
  static bool InTrash(const fs::path& path) {
    const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
    return listed.find(" " + path.string() + "\n") != std::string::npos;
  }
  std::string Tag(const fs::path& file, const std::string& tag) {
    std::string value = RunTool({"exiftool", "-s3", "-" + tag, file.string()});
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  fs::path dir_;
  // Where the parent window lies on the screen.
  POINT parentAt_{0, 0};
  null_host::Scope host_;
  null_host::MessageLog log_{L"SlideShowFixtureViewer"};
  HMODULE module_ = nullptr;
  tagKdaContext* context_ = nullptr;
  HWND parent_ = nullptr;
  CWnd parentWnd_;
  CKluCoordinator coordinator_;
  SlideShowSettings settings_;
  ViewerImageList list_;
  std::unique_ptr<CKluSlideShow> show_;
};

}  // namespace slide_show_test
