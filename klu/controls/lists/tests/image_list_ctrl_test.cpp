// SPDX-License-Identifier: GPL-3.0-or-later
// The image list on the headless host: records and checks, check-box clicks and Space spread to
// the selection with the parent told, Ctrl+A and Escape, and two items of one web address
// filled from a server this test starts on loopback with one download.
#include "klu/controls/lists/image_list_ctrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "klu/utils/tests/loopback_server.h"
#include "klu/utils/web_download.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;

class CheckParent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> told;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == CImageListCtrl::kCheckChangedMessage) {
      told.emplace_back(wParam, lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class ImageListTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    dir_ = kelvo::test::MakeTempDir("pictures");
    picture_ = dir_ / "red.png";
    ASSERT_EQ(0, kelvo::test::RunProgram("/usr/bin/convert", {"-size", "40x30", "xc:#C04020", picture_.string()})
                     .exit_code);
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 420, 300, nullptr, nullptr));
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, RECT{0, 0, 420, 300}, &parent_, 5));
    list_.SetThumbnailSize(68, 50, 5, 1, TRUE, nullptr);
  }
  void TearDown() override {
    list_.DestroyWindow();
    parent_.DestroyWindow();
    KbaDone();
  }
  POINT CheckBoxPoint(int index) {
    const RECT box = list_.GetCheckBoxRect(list_.GetThumbnailRect(index));
    POINT point{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ClientToScreen(list_.m_hWnd, &point);
    return point;
  }
  std::vector<BOOL> Checks() {
    std::vector<BOOL> checks;
    for (int i = 0; i < list_.GetItemCount(); ++i) checks.push_back(list_.GetItemRecord(i)->checked);
    return checks;
  }

  null_host::Scope host_;
  std::filesystem::path dir_, picture_;
  CheckParent parent_;
  CImageListCtrl list_;
};

TEST_F(ImageListTest, RecordsHoldTheirPicturesAndChecks) {
  const std::wstring path = kp::Utf8ToWide(picture_.string());
  int object = 0;
  EXPECT_EQ(0, list_.AddFile(L"red", path.c_str(), TRUE, &object, TRUE));
  EXPECT_EQ(1, list_.AddImage(L"bare", 0, L"", FALSE, FALSE, nullptr, TRUE));
  EXPECT_EQ(-1, list_.InsertRecord(nullptr));
  ASSERT_NE(nullptr, list_.GetItemRecord(0));
  EXPECT_NE(0u, list_.GetItemRecord(0)->image) << "loaded at once without a media context";
  EXPECT_FALSE(list_.GetItemRecord(1)->loadWanted) << "neither a picture nor a path";
  EXPECT_EQ(&object, list_.GetItemObject(0));
  EXPECT_EQ(nullptr, list_.GetItemRecord(2));
  EXPECT_EQ(nullptr, list_.GetItemObject(-1));
  EXPECT_EQ(1, list_.GetCheckedCount());
  list_.SetItemChecked(1, TRUE);
  list_.SetItemChecked(7, TRUE);
  EXPECT_EQ(2, list_.GetCheckedCount());
  EXPECT_EQ(L"red", std::wstring(list_.GetItemText(0, 0).GetString()));
  list_.DeleteAllItems();  // frees the records and the owned picture (the leak checker watches)
  EXPECT_EQ(0, list_.GetCheckedCount());
}

TEST_F(ImageListTest, ACheckOnASelectedItemGoesToTheWholeSelection) {
  for (int i = 0; i < 4; ++i) list_.AddImage(std::to_wstring(i).c_str(), 0, L"x.png", FALSE, FALSE, nullptr, FALSE);
  for (int i : {0, 1, 2}) list_.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  list_.UpdateWindow();
  null_host::Click(CheckBoxPoint(1));
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{0, 0}, {2, 0}, {1, 1}}), parent_.told);
  EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE, TRUE, FALSE}), Checks());
  parent_.told.clear();
  null_host::Click(CheckBoxPoint(3));
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{3, 1}}), parent_.told) << "an unselected item alone";
  EXPECT_EQ(3, list_.GetSelectedIndex());
  EXPECT_EQ(1u, list_.GetSelectedCount()) << "it became the only selected item";
  parent_.told.clear();
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list_.SetFocus();
  null_host::PressKey(VK_SPACE);
  EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE, TRUE, FALSE}), Checks()) << "the first selected item's new state";
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{3, 0}, {0, 1}}), parent_.told);
}

TEST_F(ImageListTest, ControlASelectsAllAndEscapeNone) {
  for (int i = 0; i < 3; ++i) list_.AddImage(L"", 0, L"", FALSE, FALSE, nullptr, FALSE);
  null_host::KeyDown(VK_CONTROL);
  MSG selectAll{list_.m_hWnd, WM_KEYDOWN, 'A', 0};
  EXPECT_TRUE(list_.PreTranslateMessage(&selectAll));
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(3u, list_.GetSelectedCount());
  MSG escape{list_.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(list_.PreTranslateMessage(&escape));
  EXPECT_EQ(0u, list_.GetSelectedCount());
  MSG plainA{list_.m_hWnd, WM_KEYDOWN, 'A', 0};
  EXPECT_FALSE(list_.PreTranslateMessage(&plainA)) << "without Control";
}

TEST_F(ImageListTest, TwoItemsOfOneAddressMakeOneDownload) {
  klu::test::LoopbackServer server;
  ASSERT_TRUE(klu::test::StartTestWebServer(server, dir_));
  const std::wstring address = L"HTTP://127.0.0.1:" + std::to_wstring(server.port()) + L"/image/red.png";
  const std::wstring secure = L"https://127.0.0.1:" + std::to_wstring(server.port()) + L"/image/red.png";
  list_.AddFile(L"first", address.c_str(), FALSE, nullptr, TRUE);
  list_.AddFile(L"second", address.c_str(), FALSE, nullptr, TRUE);
  list_.AddFile(L"secure", secure.c_str(), FALSE, nullptr, TRUE);
  list_.RequestRedraw(TRUE);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(list_.GetItemRecord(0)->image && list_.GetItemRecord(1)->image) && std::chrono::steady_clock::now() < end) {
    list_.Invalidate(FALSE);
    null_host::AdvanceClock(CImageListCtrl::kRefreshMilliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(0u, list_.GetItemRecord(0)->image);
  ASSERT_NE(0u, list_.GetItemRecord(1)->image);
  EXPECT_EQ(40, KIMWidth(list_.GetItemRecord(1)->image));
  EXPECT_EQ(0u, list_.GetItemRecord(2)->image) << "an https address is a file path here";
  const auto hits = klu::web::HttpGet({.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/imagehits/red.png"});
  EXPECT_EQ("1", std::string(hits.body.begin(), hits.body.end()));
  list_.StopLoading();
}

}  // namespace
