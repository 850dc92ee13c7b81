// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's rebar on the headless host: one band holding the tool bar with its labels,
// lists and buttons in the template's order; small icons until large ones are asked for (the
// call or the main application's message 0x80A5), the band's least height following; and the
// queue counter laid out for three digits.
#include <gtest/gtest.h>

#include <algorithm>

#include "kdrk/app/command_rules.h"
#include "kdrk/app/kdrk_rebar.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/rebar.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

namespace null_host = kp::ui::null_host;

class KdrkRebar : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    parent_.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1100, 200, nullptr, nullptr);
    ASSERT_TRUE(rebar_.Create(RECT{0, 25, 1100, 55}, &parent_, CKdrkReBar::kControlId));
  }
  void TearDown() override {
    rebar_.DestroyWindow();
    parent_.DestroyWindow();
    theThemeManager.Release();
  }

  UINT BandHeight() {
    REBARBANDINFOW info = CKReBarCtrl::BandInfo(RBBIM_CHILDSIZE);
    rebar_.GetBandInfo(0, &info);
    return info.cyMinChild;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  CWnd parent_;
  CKdrkReBar rebar_;
};

TEST_F(KdrkRebar, OneBandHoldsTheToolBarInTheTemplatesOrder) {
  EXPECT_EQ(rebar_.GetBandCount(), 1u);
  const std::vector<SExtToolBarEntry>& entries = rebar_.ToolBar().Entries();
  ASSERT_EQ(entries.size(), 31u);
  EXPECT_EQ(entries.front().id, IDM_RAW_FILE_PREV);
  EXPECT_EQ(entries.back().id, IDM_KDRK_PRESET_REMOVE);
  EXPECT_TRUE(std::all_of(entries.begin(), entries.end(), [](const SExtToolBarEntry& e) { return e.group == 1; }));
  EXPECT_NE(rebar_.FindCombo(ID_PRESET_COMBO), nullptr);
  EXPECT_NE(rebar_.FindCombo(ID_ASPECT_COMBO), nullptr);
  EXPECT_EQ(rebar_.FindCombo(IDM_RAW_ZOOM_IN), nullptr) << "a button is no list";
  EXPECT_EQ(rebar_.FindLabel(ID_PRESET_COMBO), nullptr) << "a list is no label";
  wchar_t text[32] = {};
  ::GetWindowTextW(rebar_.FindLabel(22635), text, 32);
  EXPECT_STREQ(text, L"Pr&eset:");
}

TEST_F(KdrkRebar, LargeIconsRaiseTheBandOnlyWhenTheyChange) {
  EXPECT_EQ(BandHeight(), 24u);
  rebar_.SetLargeIcons(FALSE);
  EXPECT_EQ(BandHeight(), 24u);
  EXPECT_FALSE(rebar_.LargeIcons());
  rebar_.SendMessage(CKdrkReBar::kIconSizeMessage, TRUE, 0);
  EXPECT_TRUE(rebar_.LargeIcons());
  EXPECT_EQ(BandHeight(), 30u);
  rebar_.SetLargeIcons(FALSE);
  EXPECT_EQ(BandHeight(), 24u);
}

// The counter is laid out for "999".
TEST_F(KdrkRebar, TheQueueCounterHoldsThreeDigits) {
  const HWND counter = rebar_.FindLabel(CKdrkReBar::kQueueCounter);
  ASSERT_NE(counter, nullptr);
  wchar_t text[16] = {};
  ::GetWindowTextW(counter, text, 16);
  EXPECT_STREQ(text, L"999");
  RECT box{};
  ::GetClientRect(counter, &box);
  const HDC dc = ::GetDC(counter);
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(counter, WM_GETFONT, 0, 0)));
  SIZE three{};
  ::GetTextExtentPoint32W(dc, L"999", 3, &three);
  ::SelectObject(dc, old);
  ::ReleaseDC(counter, dc);
  EXPECT_GE(box.right - box.left, three.cx);
}

}  // namespace
}  // namespace kdrk
