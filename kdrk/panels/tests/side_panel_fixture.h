// SPDX-License-Identifier: GPL-3.0-or-later
// The side panel with all its panels over a settings record on the headless host, in a window
// that writes down every change notification the record sends; with the screen and mouse
// helpers the panel tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/panels/base_panel_group.h"
#include "kdrk/panels/raw_panel_ctrl.h"
#include "kdrk/settings/param_lib.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace kdrk {

namespace null_host = kp::ui::null_host;

// Builds the side panel in a window on the headless host and gives tests the means to click it,
// pick from its lists and read back what it shows. SetUp ties the pieces together in order: log_
// supplies the owner's window class, parent_ wraps that window, params_ notifies it, and master_
// is created inside it and filled from params_. A notified change thus reaches the handler in
// log_, which appends it to changes_ for ChangedIds to list.
class SidePanelFixture : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", kelvo::test::MakeTempDir("kdrk-panels").c_str(), 1);
    KbaInit();
    KbaSetRegRoot("Software\\KelvoKdrkPanelsTest");
    // TearDown leaves the registry as the test left it, so the clearing has to happen here.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    log_.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
      // Copied by value, because lParam points at the sender's own structure.
      if (message == kParamChangedMessage) changes_.push_back(*reinterpret_cast<const ParamChange*>(lParam));
      return std::nullopt;
    });
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 1000, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    params_.SetNotifyWindow(owner_);
    params_.InitPreferences();
    ASSERT_TRUE(master_.Create(&parent_, RECT{0, 0, 320, 1000}, 22859));
    Panels().CreatePanels(&params_);
    Panels().Reload(0);
  }
  void TearDown() override {
    master_.DestroyWindow();
    // The wrapper lets go of the handle first, since owner_ is destroyed directly on the next
    // line.
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
    KbaDone();
  }

  // Keeps arrival order and repeats, so comparing with a list also checks how often a change was
  // sent.
  std::vector<UINT> ChangedIds() const {
    std::vector<UINT> ids;
    for (const ParamChange& change : changes_) ids.push_back(change.id);
    return ids;
  }
  CRawPanelCtrl& Panels() { return master_.Panels(); }
  CBasePanelGroup& Panel(int order) { return *Panels().Panel(order); }
  // The id must belong to a CThemeSlider, as the cast's result is dereferenced at once.
  CThemeSlider& Slider(int order, UINT id) { return *dynamic_cast<CThemeSlider*>(Panel(order).GetItemWnd(id)); }
  static POINT Screen(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
  }
  POINT ThumbCentre(CThemeSlider& slider) {
    const RECT thumb = slider.ThumbRect();
    return Screen(slider.m_hWnd, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  }
  // A header's check box (left 6, 14 square) or reset icon (left 26, 16 square).
  // The panel list's entry of a panel.
  int Entry(int order) {
    for (int i = 0; i < Panels().GetPanelCount(); ++i) {
      if (Panels().GetPanel(i)->pContainer == Panels().Panel(order)) return i;
    }
    return -1;
  }
  POINT HeaderPoint(int order, bool reset) {
    const RECT header = Panels().GetHeaderRect(Entry(order));
    // The centres of the two boxes: 6 + 14 / 2 = 13 for the check box, 26 + 16 / 2 = 34 for the
    // reset icon.
    return Screen(Panels().m_hWnd, header.left + (reset ? 34 : 13), (header.top + header.bottom) / 2);
  }
  void Wait(UINT ms) {
    // The clock moves first, so that the pump finds the timers that have become due.
    null_host::AdvanceClock(ms);
    null_host::PumpMessages();
  }
  // The user picks a list entry: the selection moves and the list tells its panel.
  void Choose(int order, UINT id, int index) {
    // CB_SETCURSEL does not send CBN_SELCHANGE by itself, so the notification is sent by hand
    // afterwards.
    CWnd* list = Panel(order).GetItemWnd(id);
    ::SendMessageW(list->m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(Panel(order).m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list->m_hWnd));
  }
  float Shown(int order, UINT id) {
    // If the read fails the test goes on, and this value shows up in the later comparison.
    float value = -12345;
    EXPECT_TRUE(Panel(order).GetItemFloat(id, &value));
    return value;
  }
  int ShownValue(int order, UINT id) {
    int value = -12345;
    EXPECT_TRUE(Panel(order).GetItemValue(id, &value));
    return value;
  }
  bool Enabled(int order, UINT id) { return ::IsWindowEnabled(Panel(order).GetItemWnd(id)->m_hWnd); }

  // Declared first, so it is built before the members below and outlives them.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  null_host::MessageLog log_{L"PanelsOwner"};
  std::vector<ParamChange> changes_;
  HWND owner_ = nullptr;
  CWnd parent_;
  CParamLib params_;
  CRawPanelMaster master_;
};

}  // namespace kdrk
