// SPDX-License-Identifier: GPL-3.0-or-later
// The adjustment panels in their side-panel column on the headless host, driven through the
// mouse and the virtual clock, with the settings record's notifications written down: a track
// click writes at once, a drag announces each move and writes once a slider delay after the
// last (or at once on a flush); a refresh writes nothing back; a reset button gives exactly one
// notification with its panel's reset id and the defaults; a cleared group check box and a
// photo's engine disable controls; the white-balance modes, sliders and picker; the tabs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kdrk/panels/base_panel_group.h"
#include "kdrk/panels/colour_shift_panel.h"
#include "kdrk/panels/exposure_panels.h"
#include "kdrk/panels/output_panels.h"
#include "kdrk/panels/raw_panel_ctrl.h"
#include "kdrk/panels/tests/side_panel_fixture.h"
#include "kdrk/panels/tone_panels.h"
#include "kdrk/settings/param_lib.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/tests/language_module.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

// Places in the column's fixed order, used as the first argument of helpers such as Slider, Shown
// and HeaderPoint. They are not parameter ids: kWhiteBalance is place 1, while parameter 1 is the
// mode list inside that panel.
enum Order { kExposure = 0, kWhiteBalance = 1 };

// The fixture is built anew for each test, so changes_ starts empty and no test sees the record or
// the windows of another. Tests that prepare state through the mouse clear changes_ themselves
// before the step they measure.
class AdjustmentPanelsTest : public SidePanelFixture {};

TEST_F(AdjustmentPanelsTest, ATrackClickWritesAtOnce) {
  CThemeSlider& lights = Slider(kExposure, 6);
  const RECT track = lights.TrackRect();
  // Three pixels inside the right end is close enough for the slider to give its maximum, so the
  // test can expect exactly 100 without knowing the track's width.
  null_host::Click(Screen(lights.m_hWnd, track.right - 3, (track.top + track.bottom) / 2));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].id, 6u);
  EXPECT_EQ(changes_[0].kind, kChangeInt);
  // The notification's value is unsigned and its kind tells how to read it. An integer parameter
  // is cast back before it is compared, which would also bring out a negative setting correctly.
  EXPECT_EQ(static_cast<int>(changes_[0].value), 100);
  EXPECT_EQ(params_.GetValue(6), 100);
}

TEST_F(AdjustmentPanelsTest, ADragAnnouncesEachMoveAndWritesOnceAfterTheDelay) {
  Panels().SetSliderDelay(150);
  CThemeSlider& exposure = Slider(kExposure, 4);
  const POINT start = ThumbCentre(exposure);
  null_host::MoveMouse(start);
  null_host::MouseDown(start);
  // The moves come 50 ms apart, well inside the delay of 150, and each one restarts it. The last
  // move is at 150 ms after the press, so the write is due at 300. Were the delay counted from the
  // first move, at 50 ms, the write would come at 200 and break the check made at 299.
  for (const int dx : {10, 20, 30}) {
    Wait(50);
    null_host::MoveMouse(POINT{start.x + dx, start.y});
  }
  null_host::MouseUp(POINT{start.x + 30, start.y});
  // Releasing the button adds nothing here: three moves give three announcements, and the write
  // still waits for the delay.
  ASSERT_EQ(ChangedIds(), (std::vector<UINT>{kActionSliderHolds, kActionSliderHolds, kActionSliderHolds}));
  for (const ParamChange& change : changes_) EXPECT_EQ(change.value, 4u) << "the moving slider's id";
  Wait(149);
  EXPECT_EQ(changes_.size(), 3u) << "nothing before the delay";
  Wait(1);
  ASSERT_EQ(changes_.size(), 4u);
  EXPECT_EQ(changes_[3].id, 4u);
  EXPECT_EQ(changes_[3].kind, kChangeFloat);
  // Where a 30 pixel drag ends depends on the track's width, so the test asks for a positive value
  // equal to the slider's own instead of a fixed number.
  EXPECT_GT(params_.GetValue(4), 0.0f);
  EXPECT_EQ(params_.GetValue(4), exposure.GetValue());

  // A flush before a full-quality develop sends the held change at once, and only once.
  changes_.clear();
  ::SendMessageW(exposure.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  // One wheel notch (120) is held back like a drag: it is announced, and parameter 4 itself is not
  // yet reported.
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{kActionSliderHolds}));
  Panels().FlushPendingChanges();
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{kActionSliderHolds, 4}));
  // The wait is far longer than the 150 ms delay. Had the flush left the delay running, the same
  // change would be written a second time and make a third entry.
  Wait(1000);
  EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(AdjustmentPanelsTest, ARefreshWritesNothingBack) {
  // With 0 as the last argument the setters add nothing to changes_, so an entry found there later
  // can only come from a panel writing back what it was told to show.
  params_.SetFloat(4, 1.5f, 0);
  params_.SetInt(6, -40, 0);
  params_.SetInt(89, 2, 0);
  params_.SetInt(1, 4, 0);
  params_.SetInt(3, 2850, 0);
  params_.SetInt(2, 0, 0);
  Panels().Reload(0);
  Panels().OnParamChanged(kAllParams);
  Panels().Reload(1);
  // The failure text is evaluated only when the check fails, and then changes_ has an entry, so
  // taking element 0 of the ids is within bounds.
  EXPECT_TRUE(changes_.empty()) << ChangedIds().size() << " writes, the first id " << ChangedIds()[0];
  EXPECT_FLOAT_EQ(Shown(kExposure, 4), 1.5f);
  EXPECT_FLOAT_EQ(Shown(kExposure, 6), -40);
  EXPECT_EQ(ShownValue(kExposure, 89), 2) << "the list shows the entry whose data is the value";
  EXPECT_EQ(ShownValue(kWhiteBalance, 1), 4);
  EXPECT_FLOAT_EQ(Shown(kWhiteBalance, 3), 2850);
  EXPECT_EQ(params_.GetValue(4), 1.5f);

  // A refresh that switches the picker off with its group tells no one either.
  CWnd* picker = Panel(kWhiteBalance).GetItemWnd(kActionPicker);
  null_host::Click(Screen(picker->m_hWnd, 5, 5));
  ASSERT_TRUE(dynamic_cast<CWhiteBalancePanelGroup&>(Panel(kWhiteBalance)).PickerOn());
  // Switching the picker on by mouse has given a notification of its own. It is dropped here so
  // that the check below sees the refresh alone.
  changes_.clear();
  // Parameter 53 is the white-balance group's check box. Clearing it in the record and reloading
  // takes another path than a click on the header, which does report the picker going off.
  params_.SetInt(53, 0, 0);
  Panels().Reload(0);
  EXPECT_TRUE(changes_.empty());
  EXPECT_FALSE(dynamic_cast<CWhiteBalancePanelGroup&>(Panel(kWhiteBalance)).PickerOn());
}

TEST_F(AdjustmentPanelsTest, AResetButtonGivesOneNotificationWithThePanelsResetId) {
  struct Case {
    int order;
    UINT reset;
    UINT param;
    float changed, fresh;
  };
  // Two rows for each panel show that one reset covers several parameters: reset 70 brings
  // parameter 6 from 55 to 0 and parameter 4 from 2.5 to 0, and reset 71 brings the temperature
  // from 3300 to 5600.
  for (const Case c : {Case{kExposure, 70, 6, 55, 0}, Case{kExposure, 70, 4, 2.5f, 0},
                       Case{kWhiteBalance, 71, 3, 3300, 5600}, Case{kWhiteBalance, 71, 1, 8, 0}}) {
    params_.SetFloat(c.param, c.changed, 0);
    // The panel has to show the changed value before the click. Otherwise its control might
    // already stand at the default, and the check after the reset would pass without the control
    // having moved.
    Panels().Reload(0);
    changes_.clear();
    // The second argument of HeaderPoint picks the spot: true gives the reset button, false the
    // group's check box.
    null_host::Click(HeaderPoint(c.order, true));
    ASSERT_EQ(ChangedIds(), (std::vector<UINT>{c.reset})) << c.param;
    EXPECT_EQ(params_.GetValue(c.param), c.fresh) << c.param;
    // Parameter 1 is a drop-down list and not a slider, so its position is not read through Shown.
    // For it the record's value is checked alone.
    if (c.param != 1) {
      EXPECT_EQ(Shown(c.order, c.param), c.fresh) << c.param;
    }
  }
}

TEST_F(AdjustmentPanelsTest, AClearedGroupDisablesEveryControlAndAnUnsupportedParameterStaysDisabled) {
  // Marks parameter 7 as one the photo's engine does not support. It has to stay disabled through
  // the whole test, whatever the group's check box does.
  params_.EnableParam(7, FALSE);
  Panels().Reload(0);
  const std::vector<UINT> exposure{4, 6, 5, 7, 49, 89};
  for (const UINT id : exposure) EXPECT_EQ(Enabled(kExposure, id), id != 7) << id;
  null_host::Click(HeaderPoint(kExposure, false));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].id, 52u);
  EXPECT_EQ(changes_[0].value, 0u);
  EXPECT_EQ(params_.GetValue(52), 0);
  for (const UINT id : exposure) EXPECT_FALSE(Enabled(kExposure, id)) << id;
  null_host::Click(HeaderPoint(kExposure, false));
  // Switching the group back on must ask the record about each parameter again. Enabling every
  // control of the panel without that would wrongly bring back parameter 7.
  for (const UINT id : exposure) EXPECT_EQ(Enabled(kExposure, id), id != 7) << id;
  // A record whose group is off shows it so when reloaded.
  params_.SetInt(53, 0, 0);
  Panels().Reload(0);
  EXPECT_FALSE(Panel(kWhiteBalance).bChecked);
  for (const UINT id : {1u, 2u, 3u, 4097u}) EXPECT_FALSE(Enabled(kWhiteBalance, id)) << id;
}

TEST_F(AdjustmentPanelsTest, WithNoPhotoEveryControlIsDisabled) {
  // The bound is inclusive, as kLastDevelopParam is itself a parameter.
  for (UINT id = 0; id <= kLastDevelopParam; ++id) params_.EnableParam(id, FALSE);
  Panels().Reload(0);
  // All but the output note, which edits nothing.
  for (int order = 0; order < kPanelCount; ++order) {
    // Place 14 is the output note, named kInfo further down.
    if (order == 14) continue;
    const CBasePanelGroup& panel = Panel(order);
    for (int i = 0; i < panel.GetItemCount(); ++i) {
      EXPECT_FALSE(::IsWindowEnabled(panel.GetItem(i)->hWnd)) << order << ": item " << panel.GetItem(i)->nId;
    }
  }
}

TEST_F(AdjustmentPanelsTest, AWhiteBalanceModeSetsItsTemperatureAndTintWithOneNotification) {
  params_.SetFloat(kParamCamTemperature, 4950, 0);
  params_.SetFloat(kParamCamTint, 12, 0);
  params_.SetInt(1, 8, 0);
  params_.SetInt(3, 6100, 0);
  params_.SetInt(2, -20, 0);
  Panels().Reload(0);
  // index is the entry's row in the list and mode the value stored with it. They differ from the
  // second row on, as no entry here has the value 1: row 0 is mode 0, row 1 is mode 2 and row 3 is
  // mode 4. Writing the row instead of the entry's data would fail here.
  struct Case {
    int index, mode;
    float temperature, tint;
  };
  // The list's entries in their order; user values keep the sliders.
  const Case cases[] = {{3, 4, 2850, 0}, {1, 2, 5200, 0}, {2, 3, 6500, 0},  {4, 5, 4200, 0},
                        {5, 6, 5500, 0}, {6, 7, 7500, 0}, {0, 0, 4950, 12}, {7, 8, 4950, 12}};
  for (const Case& c : cases) {
    changes_.clear();
    Choose(kWhiteBalance, 1, c.index);
    // Temperature and tint change along with the mode, yet they give no notification of their own.
    // A mode choice is a single change to the main window.
    ASSERT_EQ(changes_.size(), 1u) << c.mode;
    EXPECT_EQ(changes_[0].id, 1u);
    EXPECT_EQ(static_cast<int>(changes_[0].value), c.mode);
    EXPECT_EQ(Shown(kWhiteBalance, 3), c.temperature) << c.mode;
    EXPECT_EQ(Shown(kWhiteBalance, 2), c.tint) << c.mode;
    EXPECT_EQ(params_.GetValue(3), c.temperature) << c.mode;
    EXPECT_EQ(params_.StoredValue(2), c.tint) << c.mode;
  }
}

TEST_F(AdjustmentPanelsTest, AsShotWithoutCameraValuesLeavesTheSlidersAndZeroShowsTheMinimum) {
  params_.SetInt(1, 8, 0);
  // 0 is below the slider's range, which starts at 2000, so the slider stands at its end and does
  // not show the stored number.
  params_.SetInt(3, 0, 0);
  Panels().Reload(0);
  EXPECT_EQ(Shown(kWhiteBalance, 3), 2000) << "a temperature of 0 shows the slider's minimum";
  params_.SetInt(3, 6100, 0);
  params_.SetInt(2, 30, 0);
  Panels().Reload(0);
  // Row 0 is the as-shot mode. Neither camera parameter was set in this test, so there is nothing
  // to copy and the sliders keep 6100 and 30.
  Choose(kWhiteBalance, 1, 0);
  EXPECT_EQ(Shown(kWhiteBalance, 3), 6100);
  EXPECT_EQ(Shown(kWhiteBalance, 2), 30);
}

TEST_F(AdjustmentPanelsTest, MovingTemperatureOrTintSwitchesToUserValuesWithOneNotification) {
  for (const UINT id : {3u, 2u}) {
    // Each round starts from the as-shot mode again, since the round before has left the record at
    // user values.
    params_.SetInt(1, 0, 0);
    Panels().Reload(0);
    changes_.clear();
    CThemeSlider& slider = Slider(kWhiteBalance, id);
    const RECT track = slider.TrackRect();
    null_host::Click(Screen(slider.m_hWnd, track.left + 3, (track.top + track.bottom) / 2));
    // The mode goes to kWbUser in the list and in the record, but id 1 is not reported: the one
    // notification carries the id of the slider that was moved.
    EXPECT_EQ(ChangedIds(), (std::vector<UINT>{id}));
    EXPECT_EQ(ShownValue(kWhiteBalance, 1), kWbUser);
    EXPECT_EQ(params_.GetValue(1), kWbUser);
    EXPECT_EQ(params_.StoredValue(id), slider.GetValue());
  }
}

TEST_F(AdjustmentPanelsTest, ThePickerButtonTogglesAndAClearedGroupReleasesIt) {
  CWnd* button = Panel(kWhiteBalance).GetItemWnd(kActionPicker);
  RECT place{};
  button->GetClientRect(&place);
  null_host::Click(Screen(button->m_hWnd, place.right / 2, place.bottom / 2));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].id, kActionPicker);
  EXPECT_EQ(changes_[0].value, 1u);
  auto& white_balance = dynamic_cast<CWhiteBalancePanelGroup&>(Panel(kWhiteBalance));
  EXPECT_TRUE(white_balance.PickerOn());
  EXPECT_EQ(dynamic_cast<CThemeButton*>(button)->GetState(), kButtonPressed);
  changes_.clear();
  null_host::Click(HeaderPoint(kWhiteBalance, false));
  // The order counts: the picker is reported off while its group is still on, and the group's own
  // change comes after it.
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{kActionPicker, 53})) << "the picker off, then the group";
  EXPECT_EQ(changes_[0].value, 0u);
  EXPECT_FALSE(white_balance.PickerOn());
  EXPECT_NE(dynamic_cast<CThemeButton*>(button)->GetState(), kButtonPressed);
  // Colour picking taking over releases the button through the tool state.
  null_host::Click(HeaderPoint(kWhiteBalance, false));
  null_host::Click(Screen(button->m_hWnd, place.right / 2, place.bottom / 2));
  EXPECT_TRUE(white_balance.PickerOn());
  changes_.clear();
  // The release comes from the main window this time, so the panel lets the button up without
  // reporting back what its caller already knows.
  Panels().OnToolState(kActionPicker, 0);
  EXPECT_FALSE(white_balance.PickerOn());
  EXPECT_TRUE(changes_.empty());
}

TEST_F(AdjustmentPanelsTest, AfterADevelopAControlTheUserMovedKeepsItsValue) {
  params_.SetInt(1, 8, 0);
  params_.SetInt(3, 5000, 0);
  params_.SetInt(2, 10, 0);
  Panels().Reload(0);
  // The user drags the temperature; its change is still held back.
  CThemeSlider& temperature = Slider(kWhiteBalance, 3);
  const POINT start = ThumbCentre(temperature);
  null_host::MoveMouse(start);
  null_host::MouseDown(start);
  // The virtual clock is not advanced from here on, so the delay cannot run out and the
  // temperature's write stays pending until the end of the test.
  null_host::MoveMouse(POINT{start.x + 25, start.y});
  null_host::MouseUp(POINT{start.x + 25, start.y});
  const float dragged = temperature.GetValue();
  ASSERT_NE(dragged, 5000);
  // The develop fills in other values.
  params_.SetInt(3, 4000, 0);
  params_.SetInt(2, -7, 0);
  params_.SetInt(1, 9, 0);
  Panels().OnParamChanged(kAllParams);
  // A refresh for all parameters passes over the slider whose change is pending: it keeps the
  // dragged value although the record now says 4000. Taking 4000 would throw away the user's move
  // before it was written.
  EXPECT_EQ(temperature.GetValue(), dragged);
  EXPECT_EQ(Shown(kWhiteBalance, 2), -7) << "the tint the user left follows";
  // The mode list was not touched by the user directly, so it follows the record to 9, even though
  // moving the temperature switches it to user values.
  EXPECT_EQ(ShownValue(kWhiteBalance, 1), 9);
}

// The tab of each panel in the column's order.
constexpr int kTabOf[kPanelCount] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3};

TEST_F(AdjustmentPanelsTest, TabsFilterThePanelsFromTheTopAndAHiddenPanelStaysHidden) {
  CExtPanelTabCtrl& tabs = master_.Tabs();
  for (const auto& [tip, icon, filter] :
       {std::tuple{L"a", 13, 0}, {L"b", 175, 1}, {L"c", 171, 2}, {L"d", 99, 3}, {L"e", 224, -1}}) {
    // The first four tabs have filters equal to their index. The fifth has -1, which shows every
    // panel, so tab 4 is the case without a filter in the loop below.
    tabs.AddTab(tip, icon, filter);
  }
  // Short enough to scroll, and scrolled.
  master_.MoveWindow(0, 0, 320, 200, TRUE);
  Panels().SendMessage(WM_VSCROLL, SB_LINEDOWN);
  // Without this the later check for position 0 would prove nothing: a list that never scrolled is
  // at the top anyway.
  ASSERT_GT(Panels().nScrollPos, 0);
  for (const int tab : {4, 0, 1, 2, 3}) {
    const RECT hit = tabs.TabRect(tab);
    null_host::Click(Screen(tabs.m_hWnd, hit.left + 10, 12));
    EXPECT_EQ(tabs.GetSelectedTab(), tab);
    EXPECT_EQ(Panels().nScrollPos, 0) << "back to the top";
    // The list numbers its entries without gaps, while a place in the column may be null when its
    // panel was not made. The two counters therefore run apart, and entry moves on only past a
    // panel that exists.
    int entry = 0;
    for (int order = 0; order < kPanelCount; ++order) {
      if (!Panels().Panel(order)) continue;
      ASSERT_EQ(Panels().GetPanel(entry)->pContainer, Panels().Panel(order)) << "the list keeps the column's order";
      EXPECT_EQ(Panel(order).Tab(), kTabOf[order]) << order;
      const bool shown = tab == 4 || kTabOf[order] == tab;
      EXPECT_EQ(Panels().IsPanelShown(entry) != 0, shown) << "tab " << tab << ", panel " << order;
      EXPECT_EQ(::IsWindowVisible(Panel(order).m_hWnd) != 0, shown) << "tab " << tab << ", panel " << order;
      ++entry;
    }
  }
  // Hides the entry itself, apart from the tabs. The white-balance panel belongs to tab 0 and
  // would also be shown by tab 4, so both are tried: a filter may hide a panel but must not bring
  // back one that is hidden for another reason.
  Panels().GetPanel(kWhiteBalance)->bVisible = FALSE;
  for (const int tab : {0, 4}) {
    tabs.SelectTab(tab);
    EXPECT_TRUE(Panels().IsPanelShown(kExposure));
    EXPECT_FALSE(Panels().IsPanelShown(kWhiteBalance)) << tab;
  }
  // There are five tabs, 0 to 4, and the loop above ended on 4, so that selection must survive.
  tabs.SelectTab(9);
  EXPECT_EQ(tabs.GetSelectedTab(), 4) << "an index past the tabs changes nothing";
  // The pointer over a tab makes it hot until it leaves the strip.
  null_host::MoveMouse(Screen(tabs.m_hWnd, tabs.TabRect(1).left + 10, 12));
  EXPECT_EQ(tabs.GetHotTab(), 1);
  // A height of 200 is well below the strip, which is 30 high. The messages are then pumped before
  // the hot tab is read, so that a queued notice of the pointer leaving gets handled.
  null_host::MoveMouse(Screen(tabs.m_hWnd, 300, 200));
  null_host::PumpMessages();
  EXPECT_EQ(tabs.GetHotTab(), -1);
}

// More places in the same fixed order as Order, so they index kTabOf as well: kNoise is 5 and on
// tab 0, kGrayScale is 11 and on tab 1.
enum Later {
  kSharpness = 2,
  kColour = 4,
  kNoise = 5,
  kTransform = 6,
  kVignetting = 7,
  kLights = 8,
  kShadows = 9,
  kGrayScale = 11
};

TEST_F(AdjustmentPanelsTest, EachSliderAndCheckBoxWritesItsParameterAtOnceWhenClicked) {
  struct Case {
    int order;
    UINT id;
    UINT kind;
    float written;  // the value at the track's right end
  };
  const Case cases[] = {
      {kExposure, 4, kChangeFloat, 4},     {kExposure, 5, kChangeInt, 100},      {kExposure, 7, kChangeInt, 100},
      {kExposure, 49, kChangeInt, 100},    {kSharpness, 9, kChangeInt, 500},     {kSharpness, 10, kChangeFloat, 50},
      {kSharpness, 11, kChangeInt, 255},   {kColour, 47, kChangeInt, 180},       {kColour, 8, kChangeInt, 200},
      {kColour, 48, kChangeInt, 200},      {kNoise, 18, kChangeInt, 100},        {kNoise, 19, kChangeInt, 100},
      {kTransform, 45, kChangeFloat, 180}, {kVignetting, 85, kChangeFloat, 100}, {kVignetting, 86, kChangeFloat, 100},
      {kLights, 26, kChangeInt, 125},      {kLights, 32, kChangeInt, 100},       {kShadows, 27, kChangeInt, 125},
      {kShadows, 33, kChangeInt, 100},     {kGrayScale, 42, kChangeInt, 100},    {kGrayScale, 44, kChangeInt, 100},
  };
  // These three groups are switched on first so that their sliders take clicks. The group's
  // parameter is 54 plus the place for two of them, 62 for kLights and 63 for kShadows. kGrayScale
  // breaks the pattern: 54 + 11 would be 65, but its parameter is 64.
  for (const int order : {kLights, kShadows, kGrayScale}) params_.SetInt(order == kGrayScale ? 64 : 54 + order, 1, 0);
  Panels().Reload(0);
  for (const Case& c : cases) {
    // A click needs a visible window, so the tab of the panel under test is brought up before the
    // slider's screen position is worked out.
    Panels().SetTabFilter(kTabOf[c.order]);
    changes_.clear();
    CThemeSlider& slider = Slider(c.order, c.id);
    ASSERT_TRUE(::IsWindowEnabled(slider.m_hWnd)) << c.id;
    const RECT track = slider.TrackRect();
    null_host::Click(Screen(slider.m_hWnd, track.right - 3, (track.top + track.bottom) / 2));
    ASSERT_EQ(changes_.size(), 1u) << c.id;
    EXPECT_EQ(changes_[0].id, c.id);
    EXPECT_EQ(changes_[0].kind, c.kind) << c.id;
    EXPECT_EQ(params_.GetValue(c.id), c.written) << c.id;
  }
  // The last case left tab 1 showing, and the sharpness panel is on tab 0.
  Panels().SetTabFilter(0);
  changes_.clear();
  CWnd* check = Panel(kSharpness).GetItemWnd(12);
  // The box is cleared through the record first, so that one click has to set it and report 1.
  params_.SetInt(12, 0, 0);
  Panels().Reload(0);
  null_host::Click(Screen(check->m_hWnd, 6, 6));
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].id, 12u);
  EXPECT_EQ(changes_[0].value, 1u);
}

TEST_F(AdjustmentPanelsTest, EachPanelsResetRestoresItsDefaultsWithOneNotification) {
  struct Case {
    int order;
    UINT reset;
    std::vector<std::pair<UINT, float>> changed;  // parameter, value before the reset
  };
  const Case cases[] = {
      {kSharpness, 74, {{9, 300}, {10, 3}, {11, 9}, {12, 0}}},
      {kColour, 72, {{47, 40}, {8, 150}, {48, 20}}},
      {kNoise, 76, {{18, 80}, {19, 70}}},
      {kTransform, 77, {{45, 12.5f}}},
      {kVignetting, 88, {{85, -40}, {86, 70}}},
      {kLights, 80, {{26, 50}, {28, 10}, {30, 90}, {32, 5}, {67, 3}}},
      {kShadows, 81, {{27, 50}, {29, 10}, {31, 90}, {33, 5}, {68, 1}}},
      {kGrayScale, 82, {{42, 90}, {43, 1}, {44, 2}}},
  };
  for (const Case& c : cases) {
    for (const auto& [id, value] : c.changed) params_.SetFloat(id, value, 0);
    // Every group used by the cases is switched on, so that a reset is tried on panels whose
    // controls are in use. This is repeated for each case, as the reset before may have changed a
    // group.
    for (const UINT group : {56u, 54u, 58u, 87u, 62u, 63u, 64u}) params_.SetInt(group, 1, 0);
    Panels().Reload(0);
    Panels().SetTabFilter(kTabOf[c.order]);
    changes_.clear();
    null_host::Click(HeaderPoint(c.order, true));
    ASSERT_EQ(ChangedIds(), (std::vector<UINT>{c.reset})) << c.order;
    // A newly made record holds the defaults. Comparing with it keeps the numbers out of the test,
    // so a changed default needs no edit here.
    const CParamLib fresh;
    for (const auto& [id, value] : c.changed) {
      EXPECT_EQ(params_.StoredValue(id), fresh.StoredValue(id)) << c.order << ": " << id;
      if (id == 67 || id == 68) continue;  // no slider without the hidden preference
      // Parameter 12 is a check box, read as a value and not as a slider's position. It was
      // cleared to 0 before the reset, so 1 shows that the reset ticked it again.
      if (id == 12) {
        EXPECT_EQ(ShownValue(c.order, id), 1);
        continue;
      }
      float shown = 0;
      // The result of the read is checked as well: a control that was not found would leave shown
      // at 0, which would pass for a parameter whose default is 0.
      ASSERT_TRUE(Panel(c.order).GetItemFloat(id, &shown)) << id;
      EXPECT_EQ(shown, fresh.StoredValue(id)) << c.order << ": " << id;
    }
  }
}

TEST_F(AdjustmentPanelsTest, ASliderShowsAValueOutOfItsRangeAtItsEndAndLeavesTheSettingAlone) {
  params_.SetFloat(10, 0.05f, 0);
  Panels().Reload(0);
  EXPECT_FLOAT_EQ(Shown(kSharpness, 10), 0.1f);
  // Showing 0.1 for a stored 0.05 must not turn into a write. Merely opening a photo would
  // otherwise change its settings.
  EXPECT_FLOAT_EQ(params_.GetValue(10), 0.05f);
  EXPECT_TRUE(changes_.empty());
}

TEST_F(AdjustmentPanelsTest, ARotationMadeElsewhereMovesTheTransformSliderSilently) {
  params_.SetFloat(45, -33.5f, 0);
  Panels().OnParamChanged(45);
  EXPECT_FLOAT_EQ(Shown(kTransform, 45), -33.5f);
  // The record now differs from the slider, and the refresh names parameter 44. The slider must
  // stay at -33.5 until a call that covers 45 arrives, here the one for all parameters.
  params_.SetFloat(45, 7, 0);
  Panels().OnParamChanged(44);
  EXPECT_FLOAT_EQ(Shown(kTransform, 45), -33.5f) << "another parameter leaves it";
  Panels().OnParamChanged(kAllParams);
  EXPECT_FLOAT_EQ(Shown(kTransform, 45), 7);
  EXPECT_TRUE(changes_.empty());
}

TEST_F(AdjustmentPanelsTest, TheToneMappingExposureShowsOnlyWithTheHiddenPreference) {
  for (const int order : {kLights, kShadows}) {
    EXPECT_EQ(Panel(order).GetItemCount(), 4) << order;
    EXPECT_FALSE(dynamic_cast<CHDRPanelGroup&>(Panel(order)).ShowsEv());
  }
  params_.SetInt(kPrefShowEvSliders, 1, 0);
  // The preference is set only after the fixture's panels were made, so a second column is built
  // over the same record and its panels are the ones checked. They have five items where the first
  // column's have four.
  CRawPanelMaster second;
  ASSERT_TRUE(second.Create(&parent_, RECT{0, 0, 320, 600}, 22860));
  second.Panels().CreatePanels(&params_);
  for (const int order : {kLights, kShadows}) {
    CBasePanelGroup& panel = *second.Panels().Panel(order);
    ASSERT_EQ(panel.GetItemCount(), 5) << order;
    EXPECT_EQ(panel.GetItem(0)->nId, order == kLights ? 67u : 68u) << "the exposure first";
  }
  // The second column shares the fixture's parent window and record, so its window is taken down
  // here, while both still exist.
  second.DestroyWindow();
}

constexpr int kColourShift = 10;

TEST_F(AdjustmentPanelsTest, AnEmptyColourShiftShowsTwelvePointsRoundTheHueCircleAndItsResetWritesThem) {
  auto& panel = dynamic_cast<CColorShiftPanelGroup&>(Panel(kColourShift));
  params_.SetInt(55, 1, 0);
  Panels().Reload(0);
  EXPECT_TRUE(changes_.empty());
  // The record's block is empty at this point. The twelve rows are made up by the panel for
  // display, each with neutral shifts: hue 0, saturation and lightness 1.
  ASSERT_EQ(panel.List().GetItemCount(), 12);
  EXPECT_EQ(panel.List().GetItemText(1, 0), CString(L"#ffba00"));
  const ColourShiftBlock shown = panel.Block();
  for (UINT i = 0; i < shown.count; ++i) {
    EXPECT_EQ(shown.entries[i].hue_shift, 0.0f);
    EXPECT_EQ(shown.entries[i].saturation, 1.0f);
    EXPECT_EQ(shown.entries[i].lightness, 1.0f);
  }
  EXPECT_EQ(static_cast<const ColourShiftBlock*>(params_.GetBlock(46))->count, 0u) << "shown, not written";
  Panels().SetTabFilter(1);
  // The click on the reset is what puts the twelve points into the record. It is reported as reset
  // 73 alone, with no separate notification for block 46.
  null_host::Click(HeaderPoint(kColourShift, true));
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{73}));
  EXPECT_EQ(static_cast<const ColourShiftBlock*>(params_.GetBlock(46))->count, 12u);
}

TEST_F(AdjustmentPanelsTest, TheSelectedColourPointsShiftsGoThroughTheSliders) {
  auto& panel = dynamic_cast<CColorShiftPanelGroup&>(Panel(kColourShift));
  ColourShiftBlock block{};
  block.size = sizeof(block);
  block.count = 2;
  block.entries[0] = ColourShiftEntry{{200, 40, 40}, {}, 12, 1.25f, 0.9f};
  block.entries[1] = ColourShiftEntry{{20, 40, 200}, {}, 0, 1, 1};
  params_.SetBlock(46, &block, 0);
  params_.SetInt(55, 1, 0);
  Panels().Reload(0);
  Panels().SetTabFilter(1);
  using Shift = CColorShiftPanelGroup;
  // The three sliders edit the selected row, so without one they have nothing to act on.
  for (const UINT id : {Shift::kHueShift, Shift::kSaturationShift, Shift::kLightnessShift}) {
    EXPECT_FALSE(Enabled(kColourShift, id)) << "no row selected";
  }
  SelectItem(panel.List(), 0);
  // Hue is shown as stored, but saturation and lightness are factors in the record and percentages
  // away from 1 on the sliders: 1.25 shows as 25 and 0.9 as -10.
  EXPECT_EQ(Shown(kColourShift, Shift::kHueShift), 12);
  EXPECT_EQ(Shown(kColourShift, Shift::kSaturationShift), 25);
  EXPECT_EQ(Shown(kColourShift, Shift::kLightnessShift), -10);
  EXPECT_TRUE(Enabled(kColourShift, Shift::kHueShift));
  EXPECT_TRUE(changes_.empty());
  CThemeSlider& hue = Slider(kColourShift, Shift::kHueShift);
  const RECT track = hue.TrackRect();
  null_host::Click(Screen(hue.m_hWnd, track.left + 3, (track.top + track.bottom) / 2));
  // The points live in one block, so a change to a single shift is reported under the block's id,
  // 46, and not under the slider's own id.
  ASSERT_EQ(ChangedIds(), (std::vector<UINT>{46}));
  const auto* stored = static_cast<const ColourShiftBlock*>(params_.GetBlock(46));
  ASSERT_EQ(stored->count, 2u);
  EXPECT_EQ(stored->entries[0].hue_shift, -30.0f);
  // The whole block is one parameter, so a write must carry over what was not edited: the point
  // keeps its factors 1.25 and 0.9 while its hue goes from 12 to -30.
  EXPECT_FLOAT_EQ(stored->entries[0].saturation, 1.25f);
  EXPECT_FLOAT_EQ(stored->entries[0].lightness, 0.9f);
  EXPECT_EQ(stored->entries[1].hue_shift, 0.0f) << "the other point as it was";
}

TEST_F(AdjustmentPanelsTest, APickedColourSelectsTheNearestPointOrBecomesANewOne) {
  auto& panel = dynamic_cast<CColorShiftPanelGroup&>(Panel(kColourShift));
  params_.SetInt(55, 1, 0);
  Panels().Reload(0);
  // The cases build on each other and writes is a running total. (250, 5, 2) is 25 + 25 + 4 = 54
  // from red and selects row 0; (248, 4, 0) is 49 + 16 = 65 away and is added. New points go to
  // the end without being selected, so (90, 60, 30) becomes row 13, which (92, 60, 30), at
  // distance 4, then selects.
  struct Case {
    COLORREF picked;
    int rows, selected;
    size_t writes;
  };
  // Within a squared distance of 64 of red (255, 0, 0) selects it; farther adds a point.
  for (const Case c : {Case{RGB(250, 5, 2), 12, 0, 0}, Case{RGB(248, 4, 0), 13, 0, 1}, Case{RGB(90, 60, 30), 14, 0, 2},
                       Case{RGB(92, 60, 30), 14, 13, 2}}) {
    Panels().OnToolState(kActionColourPicked, static_cast<int>(c.picked));
    EXPECT_EQ(panel.List().GetItemCount(), c.rows) << std::hex << c.picked;
    EXPECT_EQ(panel.Selected(), c.selected) << std::hex << c.picked;
    EXPECT_EQ(changes_.size(), c.writes) << std::hex << c.picked;
  }
  EXPECT_EQ(static_cast<const ColourShiftBlock*>(params_.GetBlock(46))->count, 14u);
  ColourShiftBlock full{};
  full.size = sizeof(full);
  full.count = 64;
  // The 64 points are shades of red from 0 to 252. The blue picked below is far from each, the
  // nearest being black at 65025, so it would have to become a new point.
  for (int i = 0; i < 64; ++i) full.entries[i] = ColourShiftEntry{{i * 4, 0, 0}, {}, 0, 1, 1};
  params_.SetBlock(46, &full, 0);
  Panels().Reload(0);
  changes_.clear();
  Panels().OnToolState(kActionColourPicked, static_cast<int>(RGB(0, 0, 255)));
  EXPECT_EQ(panel.List().GetItemCount(), 64) << "no room for a 65th";
  EXPECT_TRUE(changes_.empty());
}

// The last five places of the column. They are not parameter ids either: kInfo is place 14, while
// item 14 of the kConversion panel is the demosaic list.
enum Output { kConversion = 12, kProfile = 13, kInfo = 14, kResize = 15, kFileOp = 16 };

TEST(ProfileDisplayName, DropsFoldersAndTheExtension) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"/profiles/Camera Neutral.dcp", L"Camera Neutral"},
      {L"C:\\p\\Vivid.DCP", L"Vivid"},
      {L"/a.b/plain", L"plain"},  // the dot of a folder is no extension
      {L"/p/.hidden", L".hidden"},
      {L"", L""},
      {L"name.v2.dcp", L"name.v2"}};
  for (const auto& [path, name] : cases) EXPECT_EQ(ProfileDisplayName(path), name) << path;
}

TEST_F(AdjustmentPanelsTest, TheDemosaicListWritesItsIndex) {
  Panels().SetTabFilter(2);
  CWnd* list = Panel(kConversion).GetItemWnd(14);
  wchar_t text[64] = {};
  ::SendMessageW(list->m_hWnd, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, (CBasePanelGroup::LoadText(30262) + L"+").c_str());
  // Here the row is also the stored value, unlike the white-balance list, where row 3 stands for
  // mode 4.
  Choose(kConversion, 14, 3);
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_EQ(changes_[0].id, 14u);
  EXPECT_EQ(changes_[0].value, 3u);
  EXPECT_EQ(params_.GetValue(14), 3);
}

TEST_F(AdjustmentPanelsTest, ProfileFilesAreListedOnceAndKeptForTheNextStart) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("profiles");
  // The files have to exist on disk, as a path without a file is not taken into the list on a
  // reload.
  for (const char* name : {"Neutral.dcp", "Vivid.dcp", "Photo.dcp"}) kelvo::test::WriteFileBytes(folder / name, "x");
  const std::wstring neutral = kp::Utf8ToWide((folder / "Neutral.dcp").string());
  const std::wstring vivid = kp::Utf8ToWide((folder / "Vivid.dcp").string());
  auto& profile = dynamic_cast<CDCPPanelGroup&>(Panel(kProfile));
  profile.AddProfile(neutral);
  std::wstring shouted = neutral;
  // Neutral.dcp has 11 characters, so the replacement starts at its first letter and covers the 7
  // of the name. The folder and the extension stay as they were.
  shouted.replace(shouted.size() - 11, 7, L"NEUTRAL");
  profile.AddProfile(shouted);
  profile.AddProfile(vivid);
  EXPECT_EQ(profile.Paths(), (std::vector<std::wstring>{neutral, vivid})) << "one entry whatever the case";
  // Adding a known file again makes no new entry, but it still selects that file and is reported,
  // so three calls give three notifications for two entries.
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{24, 24, 24}));
  EXPECT_EQ(std::wstring(params_.GetString(24)), vivid);
  // Entry 0 stands for no file from the list, so the files count from 1 and the second one, Vivid,
  // is 2.
  EXPECT_EQ(ShownValue(kProfile, CDCPPanelGroup::kList), 2);

  // A photo naming a file the list lacks adds it, shown by its name; a missing file does not.
  const std::wstring photo = kp::Utf8ToWide((folder / "Photo.dcp").string());
  params_.SetString(24, photo.c_str(), 0);
  changes_.clear();
  Panels().Reload(0);
  EXPECT_EQ(profile.Paths().back(), photo);
  EXPECT_EQ(ShownValue(kProfile, CDCPPanelGroup::kList), 3);
  wchar_t text[64] = {};
  ::SendMessageW(Panel(kProfile).GetItemWnd(CDCPPanelGroup::kList)->m_hWnd, CB_GETLBTEXT, 3,
                 reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, L"Photo");
  params_.SetString(24, L"/nowhere/Gone.dcp", 0);
  Panels().Reload(0);
  EXPECT_EQ(profile.Paths().size(), 3u);
  // The list falls back to entry 0 for the missing file. That is display only, as the record keeps
  // the path.
  EXPECT_EQ(ShownValue(kProfile, CDCPPanelGroup::kList), 0);
  EXPECT_STREQ(params_.GetString(24), L"/nowhere/Gone.dcp") << "the setting is left as it is";
  EXPECT_TRUE(changes_.empty());

  // Kept under the main window's key when the window goes, and listed again.
  master_.DestroyWindow();
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Kdrk", L"DCPCnt", 0, 0, 0, 0), 3);
  CRawPanelMaster next;
  ASSERT_TRUE(next.Create(&parent_, RECT{0, 0, 320, 600}, 22861));
  next.Panels().CreatePanels(&params_);
  auto& again = dynamic_cast<CDCPPanelGroup&>(*next.Panels().Panel(kProfile));
  EXPECT_EQ(again.Paths(), (std::vector<std::wstring>{neutral, vivid, photo}));
  // Removing every file leaves the stored list as it was.
  for (int i = 0; i < 3; ++i) {
    // Entry 1 is removed each time, since the files after it move up by one. After three rounds
    // the list is empty.
    again.SetItemValue(CDCPPanelGroup::kList, 1);
    again.RemoveSelected();
  }
  EXPECT_TRUE(again.Paths().empty());
  next.DestroyWindow();
  // The window went with an empty list and the stored count is still 3, so the three files would
  // be listed again at the next start.
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\Kdrk", L"DCPCnt", 0, 0, 0, 0), 3);
}

TEST_F(AdjustmentPanelsTest, AnOutputFormatWithoutAnEntryShowsTheFirstAndIsWrittenAfterTheRefresh) {
  params_.SetInt(kPrefFormat, 7, 0);
  Panels().Reload(0);
  EXPECT_TRUE(changes_.empty()) << "not during the refresh";
  EXPECT_EQ(ShownValue(kFileOp, kPrefFormat), 0);
  // The correction from 7 to 0 waits for the message loop, because writes are suppressed while the
  // panels refresh. A write made during the reload would be lost.
  null_host::PumpMessages();
  ASSERT_EQ(ChangedIds(), (std::vector<UINT>{kPrefFormat}));
  EXPECT_EQ(params_.GetValue(kPrefFormat), 0);
  // A known format is shown and nothing is written.
  changes_.clear();
  params_.SetInt(kPrefFormat, 3, 0);
  Panels().Reload(0);
  null_host::PumpMessages();
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(ShownValue(kFileOp, kPrefFormat), 3);
}

TEST_F(AdjustmentPanelsTest, TheOutputPanelsWriteThePreferencesAndResetThem) {
  Choose(kResize, kPrefSize, 3);
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{kPrefSize}));
  // The row and the stored value differ in this list: row 3 is the 100% entry and is stored as 0.
  EXPECT_EQ(params_.GetValue(kPrefSize), 0) << "100% is no resizing";
  Choose(kFileOp, kPrefColourSpace, 2);
  EXPECT_EQ(params_.GetValue(kPrefColourSpace), 2);
  CWnd* folder = Panel(kFileOp).GetItemWnd(kPrefDestPath);
  changes_.clear();
  // Changing the text from code reaches the panel as an edit does and writes the folder at once.
  // The reset below empties the same field, so the panel has to keep that change quiet.
  folder->SetWindowText(L"/photos/out");
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{kPrefDestPath}));
  EXPECT_STREQ(params_.GetString(kPrefDestPath), L"/photos/out");

  Panels().SetTabFilter(3);
  changes_.clear();
  null_host::Click(HeaderPoint(kFileOp, true));
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{kActionOutputReset})) << "one notice, not one for the folder's text";
  EXPECT_EQ(params_.GetValue(kPrefColourSpace), 0);
  // The format's default is 3 and not the first entry, so this parameter does not go back to 0
  // like the colour space.
  EXPECT_EQ(params_.GetValue(kPrefFormat), 3);
  EXPECT_STREQ(params_.GetString(kPrefDestPath), L"");
  changes_.clear();
  params_.SetInt(kPrefSize, 50, 0);
  null_host::Click(HeaderPoint(kResize, true));
  // The size is reported under its own id first and the reset after it, unlike the other panels'
  // resets, which give one notification.
  EXPECT_EQ(ChangedIds(), (std::vector<UINT>{kPrefSize, kActionSizeReset})) << "this reset tells twice";
  EXPECT_EQ(params_.GetValue(kPrefSize), 0);
  // The note has no header buttons and shows its text.
  EXPECT_FALSE(Panel(kInfo).bHasCheck || Panel(kInfo).bHasOptions);
  CString note;
  Panel(kInfo).GetItemWnd(8205)->GetWindowText(note);
  EXPECT_EQ(std::wstring(note.GetString()), CBasePanelGroup::LoadText(31219));
}

}  // namespace
}  // namespace kdrk
