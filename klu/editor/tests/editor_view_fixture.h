// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view on the headless host in a top window of a logging class, with the pictures
// ImageMagick writes opened in it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tests/filter_dialog_steps.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace editor_view_test {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr int kWidth = 1000, kHeight = 800;

// The document's selection mask, one byte a pixel, top row first; empty without a document.
inline std::vector<uint8_t> StoredSelectionMask(CKluImageDocument& document) {
  HIMAGE mask = 0;
  if (document.CopyOutSelectionMask(&mask) != S_OK || mask == 0) return {};
  const int width = KIMWidth(mask), height = KIMHeight(mask);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(height - 1 - y) * KIMGetScanBytes(mask);
    std::copy(row, row + width, pixels.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  KIMDeleteImage(mask);
  return pixels;
}

class EditorViewFixture : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoEditorViewTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(1, 0, 100, 0);
    folder_ = kelvo::test::MakeTempDir("editor_view");
    top_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                           nullptr, nullptr, nullptr);
    topWnd_.Attach(top_);
    const HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD, 0, 0, 0, 0, top_, nullptr, nullptr,
                                        nullptr);
    const int parts[] = {100, 200, 300, 400};
    SendMessageW(status, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    statusWnd_.Attach(status);
    MakeView();
  }
  void TearDown() override {
    view_.reset();
    statusWnd_.Detach();
    topWnd_.Detach();
    DestroyWindow(top_);
    theThemeManager.Release();
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDone();
    fs::remove_all(folder_);
  }

  void MakeView() {
    view_ = std::make_unique<CKluEditorView>(nullptr, nullptr, &statusWnd_, nullptr);
    ASSERT_TRUE(view_->CreateView(&topWnd_, RECT{0, 0, kWidth, kHeight}, 100));
  }

  // A picture ImageMagick writes as an 8-bit RGB (colour type 2) or grey (0) PNG, opened in the view.
  void Open(const std::string& picture, const std::string& size, const std::string& colourType = "2") {
    const fs::path file = folder_ / ("picture" + std::to_string(++files_) + ".png");
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", size, picture, "-depth", "8", "-define",
                                                           "png:color-type=" + colourType, file.string()})
                  .exit_code,
              0);
    ASSERT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
    null_host::PumpMessages();
  }

  // A picture of many colours (ImageMagick's plasma of the seed) as an 8-bit RGB PNG, opened in
  // the view; its path.
  std::string OpenPlasma(int seed, const std::string& size) {
    const fs::path file = folder_ / ("plasma" + std::to_string(++files_) + ".png");
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-seed", std::to_string(seed), "-size", size, "plasma:",
                                                           "-depth", "8", "-define", "png:color-type=2", file.string()})
                  .exit_code,
              0);
    EXPECT_EQ(view_->OpenFile(kp::Utf8ToWide(file.string()).c_str()), S_OK);
    null_host::PumpMessages();
    return file.string();
  }

  // Saves the document under the path as the user does who takes the filter dialog's Format
  // page as it opens (the format the extension names); 1 when written. The dialog's engine
  // reads through the media layer, started for the save.
  int SaveWithShownFormat(const std::wstring& path) {
    KdaInit();
    filter_dialog_steps::PressInFilterDialog(CFilterDialog2::kApplyId);
    const int written = view_->Document().SaveToFile(path.c_str(), 0);
    KdaDone();
    return written;
  }

  // The text of a status pane.
  std::wstring Pane(int pane) const {
    wchar_t text[256] = {};
    SendMessageW(statusWnd_.GetSafeHwnd(), SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
    return text;
  }

  // The undo history's step names, newest first, and their number.
  std::wstring NewestStep() {
    std::vector<std::wstring> names;
    view_->Document().ListUndoNames(names);
    return names.empty() ? L"" : names.front();
  }
  int Steps() {
    std::vector<std::wstring> names;
    return view_->Document().ListUndoNames(names);
  }

  POINT Screen(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(view_->GetSafeHwnd(), &p);
    return p;
  }
  // The screen point of an image point at 100 % (a pixel's top-left corner).
  POINT ImageOnScreen(int x, int y) const {
    const SKluViewMapping& m = view_->ViewMapping();
    return Screen(m.left + x, m.top + y);
  }
  // A left drag between two image points at 100 %, with a stop half way.
  void DragImage(POINT from, POINT to) {
    null_host::MoveMouse(ImageOnScreen(from.x, from.y));
    null_host::MouseDown(ImageOnScreen(from.x, from.y));
    null_host::MoveMouse(ImageOnScreen((from.x + to.x) / 2, (from.y + to.y) / 2));
    null_host::MoveMouse(ImageOnScreen(to.x, to.y));
    null_host::MouseUp(ImageOnScreen(to.x, to.y));
  }

  null_host::Scope host_;
  null_host::MessageLog log_{L"EditorViewTestTop"};
  fs::path folder_;
  HWND top_ = nullptr;
  HMODULE module_ = nullptr;
  CWnd topWnd_;
  CWnd statusWnd_;
  std::unique_ptr<CKluEditorView> view_;
  int files_ = 0;
};

}  // namespace editor_view_test
