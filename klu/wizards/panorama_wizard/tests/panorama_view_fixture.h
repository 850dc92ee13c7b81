// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the panorama wizard's views stand on: the shell's objects and texts on the
// headless host, an owner window with the placeholder a view takes the place of, a project of
// plain-coloured previews, and the view under test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kba/kim.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/wizards/panorama/panorama_data.h"
#include "platform/ui/message_log.h"

namespace panorama_view_test {

namespace null_host = kp::ui::null_host;
constexpr UINT kPlaceholderId = 21570;

// Answers the next message box with OK, keeping its text.
inline void AnswerNextBox(std::wstring* text) {
  null_host::WhenIdle([text] {
    const HWND box = ::GetActiveWindow();
    wchar_t line[512] = {};
    ::GetDlgItemTextW(box, 0xFFFF, line, 512);
    *text = line;
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
}

inline HIMAGE Filled(int w, int h, BYTE b, BYTE g, BYTE r) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  for (int y = 0; y < h; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < w; ++x) row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
  }
  return image;
}

template <typename View>
class PanoramaViewFixture : public ShellDialogTest {
 protected:
  PanoramaViewFixture() : ShellDialogTest("Software\\KelvoPanoramaViewTest") {}
  void SetUp() override {
    ShellDialogTest::SetUp();
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    placeholder_ = CreateWindowExW(0, L"Static", L"", WS_CHILD, 10, 10, 404, 304, owner_,
                                   reinterpret_cast<HMENU>(kPlaceholderId), nullptr, nullptr);
    project_.fitMode = 0;
    view_.project = &project_;
  }
  void TearDown() override {
    view_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    ShellDialogTest::TearDown();
  }
  void AddPhotos(int count, int w, int h) {
    for (int i = 0; i < count; ++i) {
      project_.AddImage((L"C:\\photos\\IMG_000" + std::to_wstring(i + 1) + L".JPG").c_str());
      sPanoramaImage& image = project_.images[project_.imageCount - 1];
      image.hPreview = Filled(w, h, 0, 0, static_cast<BYTE>(200 + i));
      image.previewWidth = w, image.previewHeight = h;
    }
    project_.UpdateImagesPerRow();
    project_.UpdateViewScale();
  }
  bool Shows(int style) const { return (GetWindowLongW(view_.m_hWnd, GWL_STYLE) & style) != 0; }

  null_host::MessageLog log_{L"PanoramaViewOwner"};
  HWND owner_ = nullptr;
  HWND placeholder_ = nullptr;
  CWnd parent_;
  CPanoramaData project_;
  View view_;
};

}  // namespace panorama_view_test
