// SPDX-License-Identifier: GPL-3.0-or-later
// What the file panels' tests on the headless host share: the browser window test with the
// coordinator's real shared preview, a view window holding a file panel holder, a scratch photo
// folder, and the browser opened on it and focused on a photo until the cache's current entry
// is that photo, loaded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/panels/file_panel_holder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/utils/control_window.h"
#include "klu/viewer/shared_preview.h"
#include "platform/win/text.h"

template <class View, class Holder>
class FilePanelTest : public BrowserWindowTest {
 protected:
  // Past the browser's focus timer.
  static constexpr int kFocusTimerMs = 400;

  FilePanelTest(const char* registryRoot, const wchar_t* mainClass, const char* folderStem, const wchar_t* viewClass,
                SIZE viewSize)
      : BrowserWindowTest(registryRoot, mainClass, folderStem), viewClass_(viewClass), viewSize_(viewSize) {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    std::filesystem::create_directories(photos_);
    RegisterSharedPreview();
    coordinator_.AttachMediaContext(context_);
    cache_ = coordinator_.GetPreviewImageCache();
    ASSERT_NE(cache_, nullptr);
    const RECT rect{0, 0, viewSize_.cx, viewSize_.cy};
    ASSERT_TRUE(CreateControlWindow(view_, viewClass_, 0, WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(main_), 0));
    ASSERT_TRUE(holder_.Create(&view_, rect, 0));
  }
  void TearDown() override {
    holder_.DestroyWindow();
    view_.DestroyWindow();
    coordinator_.DetachMediaContext();
    CKluCoordinator::SetSharedPreviewMaker(nullptr);
    BrowserWindowTest::TearDown();
  }

  void Focus(const wchar_t* name) {
    ASSERT_TRUE(browser_.Folder().FocusItemByName(name));
    kp::ui::null_host::PumpMessages();
    kp::ui::null_host::AdvanceClock(kFocusTimerMs);
    kp::ui::null_host::PumpMessages();
    const std::wstring wanted = name;
    ASSERT_TRUE(browser_test::WaitUntil(
        [&] {
          const CKluPreviewImageCache::Entry* entry = cache_->GetCurrent();
          return entry && std::filesystem::path(entry->filePath).filename().wstring() == wanted && !entry->pending;
        },
        true));
  }
  // Browses to the first photo and waits until the other one is listed.
  void Open(const char* first, const wchar_t* other) {
    browser_.BrowseToPath(kp::Utf8ToWide((photos_ / first).string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().FindItemByFileName(other) != nullptr; }, true));
  }

  const wchar_t* viewClass_;
  SIZE viewSize_;
  std::filesystem::path photos_;
  CKluPreviewImageCache* cache_ = nullptr;
  View view_;
  Holder holder_;
};
