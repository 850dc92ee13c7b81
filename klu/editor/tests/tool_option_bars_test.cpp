// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's rebar on the headless host: its six bands in their order and sizes, the option
// bar's controls with their ranges and defaults, their values written to the registry when the
// rebar goes (read back with the sqlite3 program) and read again by the next one, each tool's
// group of controls, the shared combo-button drop-downs, the mask bar following its tool bar's
// visibility, and the controls' commands reaching the editor frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/bars/tests/hive_values.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/menu.h"
#include "platform/ui/rebar.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using Rebar = CKluEditorReBar;

// The editor frame as the rebar sees it: it keeps the commands and colour messages that reach it.
class RecordingFrame : public CWnd {
 public:
  // Destroying the window here, while the derived part still exists, lets messages sent during
  // destruction reach this class's WindowProc with `received` still alive. TearDown normally
  // destroys the window first, and then the handle is null.
  ~RecordingFrame() override {
    if (m_hWnd != nullptr) DestroyWindow();
  }
  // The frame is visible on purpose: IsWindowVisible also looks at the ancestors, so a rebar
  // reported as hidden is hidden by its own state and not by its parent's.
  BOOL Make() { return CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1400, 800, nullptr, nullptr); }

  // Entries are kept in order of arrival as message and control id. For WM_COMMAND only the low
  // word is kept, so the notification code is lost and two kinds of notification from one control
  // look alike.
  std::vector<std::pair<UINT, int>> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) received.emplace_back(message, LOWORD(wParam));
    if (message == WM_KLU_PICKSTARTED) received.emplace_back(message, static_cast<int>(wParam));
    // Both recorded messages stop here with a result of 0; everything else keeps the normal CWnd
    // handling.
    if (message == WM_COMMAND || message == WM_KLU_PICKSTARTED) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The option bar's stored controls as the tools need them: kind, range and default.
struct StoredControl {
  int id;
  // This is the registry value name, so it must match the item's valueName exactly and also serves
  // as the key when the stored values are looked up.
  const char* name;
  int kind;
  // A colour default is a COLORREF with red in the low byte: 26367 is 0x0066FF, so red 255, green
  // 102, blue 0. The range of a colour button is not used and stays 0, 0.
  int minimum, maximum, defaultValue;
};

// Spins: range and default; check boxes: default; colour buttons: default colour; combos: the
// number of items (as maximum) and the first one selected.
const StoredControl kStored[] = {
    {10159, "CropBehaviourCX", TBI_SPIN, 1, 99999, 1},
    {10160, "CropBehaviourCY", TBI_SPIN, 1, 99999, 1},
    {10163, "CropToolSnap", TBI_CHECKBOX, 0, 1, 0},
    {10162, "CropToolShield", TBI_CHECKBOX, 0, 1, 1},
    {1005, "AutoCrop", TBI_CHECKBOX, 0, 1, 1},
    {10154, "ColinearityToolSnap", TBI_CHECKBOX, 0, 1, 0},
    {10272, "RotateToolSnap", TBI_CHECKBOX, 0, 1, 0},
    {10737, "RotateToolGrid", TBI_CHECKBOX, 0, 1, 0},
    {10253, "PerspectiveToolSnap", TBI_CHECKBOX, 0, 1, 0},
    {10262, "RERAdvanced", TBI_CHECKBOX, 0, 1, 0},
    {10265, "RERBrushDiameter", TBI_SPIN, 1, 999, 5},
    {10269, "RERPickColor", TBI_COLORBUTTON, 0, 0, 255},
    {10270, "RERTolerance", TBI_SPIN, 0, 100, 10},
    {10264, "RERDarken", TBI_SPIN, 0, 100, 50},
    {10263, "RERBlur", TBI_SPIN, 0, 100, 50},
    {10266, "RERExtent", TBI_SPIN, 0, 50, 0},
    {10148, "CloneBrushDiameter", TBI_SPIN, 1, 999, 75},
    {10150, "CloneBrushOpacity", TBI_SPIN, 1, 100, 100},
    {10151, "CloneBrushOpacityFlow", TBI_SPIN, 1, 100, 50},
    {10147, "CloneBrushBlurRel", TBI_SPIN, 0, 100, 33},
    {10152, "CloneBrushSpacingRel", TBI_SPIN, 1, 999, 13},
    {10305, "SmoothBrushDiameter", TBI_SPIN, 1, 999, 75},
    {10306, "SmoothBrushOpacity", TBI_SPIN, 1, 100, 100},
    {10307, "SmoothBrushOpacityFlow", TBI_SPIN, 1, 100, 15},
    {10304, "SmoothBrushBlurRel", TBI_SPIN, 0, 100, 33},
    {10309, "SmoothBrushSpacingRel", TBI_SPIN, 1, 999, 25},
    {10171, "EffectBrushDiameter", TBI_SPIN, 1, 999, 75},
    {10173, "EffectBrushOpacity", TBI_SPIN, 1, 100, 100},
    {10174, "EffectBrushOpacityFlow", TBI_SPIN, 1, 100, 15},
    {10170, "EffectBrushBlurRel", TBI_SPIN, 0, 100, 33},
    {10175, "EffectBrushSpacingRel", TBI_SPIN, 1, 999, 33},
    {10199, "HealingBrushDiameter", TBI_SPIN, 1, 999, 75},
    {10201, "HealingBrushOpacity", TBI_SPIN, 1, 100, 100},
    {10202, "HealingBrushOpacityFlow", TBI_SPIN, 1, 100, 50},
    {10198, "HealingBrushBlurRel", TBI_SPIN, 0, 100, 33},
    {10203, "HealingBrushSpacingRel", TBI_SPIN, 1, 999, 13},
    {10311, "SolidBrushDiameter", TBI_SPIN, 1, 999, 75},
    {10313, "SolidBrushOpacity", TBI_SPIN, 1, 100, 100},
    {10314, "SolidBrushOpacityFlow", TBI_SPIN, 1, 100, 50},
    {10310, "SolidBrushBlurRel", TBI_SPIN, 0, 100, 33},
    {10316, "SolidBrushSpacingRel", TBI_SPIN, 1, 999, 20},
    {10178, "EraserDiameter", TBI_SPIN, 1, 999, 75},
    {10179, "EraserOpacity", TBI_SPIN, 1, 100, 100},
    {10180, "EraserOpacityFlow", TBI_SPIN, 1, 100, 50},
    {10177, "EraserBlurRel", TBI_SPIN, 0, 100, 33},
    {10181, "EraserSpacingRel", TBI_SPIN, 1, 999, 20},
    {10281, "SelectionBrushDiameter", TBI_SPIN, 1, 999, 75},
    {10282, "SelectionBrushOpacityFlow", TBI_SPIN, 1, 100, 100},
    {10280, "SelectionBrushBlurRel", TBI_SPIN, 0, 100, 50},
    {10284, "SelectionBrushSpacingRel", TBI_SPIN, 1, 999, 25},
    {10146, "CloneBrushAligned", TBI_CHECKBOX, 0, 1, 1},
    {10149, "CloneBrushMode", TBI_COMBOBOX, 0, 22, 0},
    {10308, "SmoothBrushSmooth", TBI_SPIN, 1, 10, 3},
    {10176, "EffectBrushStrength", TBI_SPIN, -100, 100, 50},
    {10172, "EffectBrushEffectMode", TBI_COMBOBOX, 0, 5, 0},
    {10197, "HealingBrushAligned", TBI_CHECKBOX, 0, 1, 1},
    {10200, "HealingBrushMode", TBI_COMBOBOX, 0, 22, 0},
    {10315, "SolidBrushPickColor", TBI_COLORBUTTON, 0, 0, 26367},
    {10312, "SolidBrushMode", TBI_COMBOBOX, 0, 22, 0},
    {10186, "FillMatchMode", TBI_COMBOBOX, 0, 3, 0},
    {10185, "FillTolerance", TBI_SPIN, 0, 255, 50},
    {10183, "FillContiguous", TBI_CHECKBOX, 0, 1, 1},
    {10184, "FillPickColor", TBI_COLORBUTTON, 0, 0, 26367},
    {10287, "SelectionFeather", TBI_SPIN, 0, 1000, 0},
    {10279, "SelectionAntialias", TBI_CHECKBOX, 0, 1, 0},
    {10346, "WandTolerance", TBI_SPIN, 0, 255, 50},
    {10345, "WandContiguous", TBI_CHECKBOX, 0, 1, 1},
    {10296, "SelectionRectToolSnap", TBI_CHECKBOX, 0, 1, 0},
    {10206, "LassoMagneticSensitivity", TBI_SPIN, 0, 100, 20},
    {10207, "LassoMagneticSmooth", TBI_SPIN, 0, 100, 10},
    {10205, "LassoMagneticAddEndPoint", TBI_CHECKBOX, 0, 1, 0},
    {10347, "WandMatchMode", TBI_COMBOBOX, 0, 3, 0},
    {10241, "PasteLayerFeather", TBI_SPIN, 0, 1000, 0},
    {10195, "GradualFilterTransitionSize", TBI_SPIN, 1, 100, 50},
    {10193, "GradualFilterPickColor", TBI_COLORBUTTON, 0, 0, 19345},
};

// A value other than the default for each kind, inside the range.
int OtherValue(const StoredControl& c) {
  switch (c.kind) {
    // The maximum is the usual choice, as in FillTolerance going from 50 to 255. Where the default
    // already is the maximum, the minimum is taken: CloneBrushOpacity goes from 100 to 1.
    case TBI_SPIN: return c.defaultValue == c.maximum ? c.minimum : c.maximum;
    case TBI_CHECKBOX: return 1 - c.defaultValue;
    // Any colour works that no row of the table has as its default.
    case TBI_COLORBUTTON: return 0x123456;
    // For a combo box the maximum is the item count, so the last valid index is one less: 22 items
    // give 21.
    default: return c.maximum - 1;
  }
}

int ReadValue(Rebar& rebar, const StoredControl& c) {
  // Colours have their own accessors, which take no bar number; every other kind goes through
  // GetValue with the option bar named.
  if (c.kind == TBI_COLORBUTTON) return static_cast<int>(rebar.GetPickColor(c.id));
  return rebar.GetValue(c.id, Rebar::kOptionBar);
}

// Counterpart of ReadValue: it must split the kinds the same way, or a value would be written
// through one accessor and read through another.
void WriteValue(Rebar& rebar, const StoredControl& c, int value) {
  if (c.kind == TBI_COLORBUTTON) rebar.SetPickColor(c.id, static_cast<COLORREF>(value));
  else rebar.SetValue(c.id, value, Rebar::kOptionBar);
}

// The ids of the option bar's shown items, left to right.
std::vector<int> ShownItems(CExtToolBarCtrl& bar) {
  // Position comes first in the pair so that the sort orders by x; the id only decides between
  // items at the same x.
  std::vector<std::pair<int, int>> shown;
  for (const SExtToolBarEntry& entry : bar.Entries()) {
    const SExtToolBarItem* item = bar.FindItem(entry.id);
    // The control's own WS_VISIBLE bit is read instead of calling IsWindowVisible, because the
    // rebar starts hidden and every control inside it would then count as invisible. Entries of
    // other groups, and entries without an item, are skipped.
    if (entry.group != bar.GetItemGroup() || item == nullptr || (::GetWindowLongW(item->window, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    shown.emplace_back(item->x, item->id);
  }
  std::sort(shown.begin(), shown.end());
  std::vector<int> ids;
  for (const auto& [x, id] : shown) ids.push_back(id);
  return ids;
}

REBARBANDINFOW Band(const Rebar& rebar, UINT index) {
  REBARBANDINFOW info{};
  info.cbSize = sizeof info;
  // Only the fields named in this mask are requested: RBBIM_CHILDSIZE covers cxMinChild and
  // cyMinChild, RBBIM_SIZE covers cx. A test that reads another field must add its flag, or it
  // sees the zero from the initialisation.
  info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
  rebar.GetBandInfo(index, &info);
  return info;
}

int DropDown(HWND, void* context) {
  // The context must point to an int that is still alive whenever a button is pressed; each call
  // adds one to it.
  ++*static_cast<int*>(context);
  return 0;
}

// Each test gets its own registry root, language module, theme and frame window, and builds its
// rebars with MakeRebar. A rebar held in a test's local variable is gone before TearDown destroys
// the frame it was built on.
class EditorRebarTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoEditorRebarTest");
    // The key is cleared once the root is set and before any rebar is built, so values left by an
    // interrupted run cannot replace the defaults the tests expect.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    // Needs the module loaded just above, and comes before the steps that may look for resources
    // through AFX.
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    CCommandTable::Initialize();
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_TRUE(frame_.Make());
  }
  void TearDown() override {
    // The tool bar layouts are a global that outlives the test. Showing the mask bar again keeps a
    // test that hid it, and perhaps stopped halfway, from changing the next one.
    theToolBarLayouts.SetVisible(Rebar::kMaskLayout, TRUE);
    frame_.DestroyWindow();
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
    // The handle is cleared before the module is freed, so AFX is never left pointing at an
    // unloaded module.
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }
  std::unique_ptr<Rebar> MakeRebar(BOOL largeIcons = FALSE) {
    auto rebar = std::make_unique<Rebar>(largeIcons);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed build is
    // recorded and the rebar is still returned.
    EXPECT_EQ(rebar->Build(RECT{0, 0, 1400, 120}, &frame_, 1028, &frame_), 1);
    return rebar;
  }
  // Bands and bars are numbered separately: kOptionBand finds the tool bar window, while
  // kOptionBar is what the value accessors take.
  CExtToolBarCtrl& OptionBar(Rebar& rebar) { return *rebar.BarOfBand(Rebar::kOptionBand); }

  HMODULE module_ = nullptr;
  // Declared before the frame, so the host scope is set up first and ends last; the frame's
  // destructor still runs inside it.
  null_host::Scope host_;
  RecordingFrame frame_;
};

TEST_F(EditorRebarTest, SixBandsInTheirOrderWithTheirBreaksAndHeights) {
  for (BOOL large : {FALSE, TRUE}) {
    SCOPED_TRACE(large);
    auto rebar = MakeRebar(large);
    EXPECT_FALSE(rebar->IsWindowVisible()) << "the module tab set shows the rebar";
    const int button = large ? 30 : 24;
    EXPECT_EQ(rebar->GetButtonSize(), button);
    // The row fits a control of the font height plus 4, at least 20, with 2 more around it, and
    // never falls below the button size. A font height of 16 gives 22, so small buttons decide
    // with 24; a font height of 24 gives 30.
    EXPECT_EQ(rebar->GetOptionRowHeight(), std::max(std::max(theThemeManager.GetDialogFontHeight() + 4, 20) + 2, button));
    ASSERT_EQ(rebar->GetBandCount(), 6u);
    // These are band ids by position, and the two differ: index 1 holds band 4 and index 2 holds
    // band 3.
    const UINT order[] = {2, 4, 3, 5, 6, 7};
    for (UINT i = 0; i < 6; ++i) {
      const REBARBANDINFOW band = Band(*rebar, i);
      EXPECT_EQ(band.wID, order[i]);
      EXPECT_EQ(band.hwndChild, rebar->BarOfBand(band.wID)->m_hWnd);
      const UINT breaks = band.wID == 2 || band.wID == 7 ? RBBS_BREAK : 0u;
      // The hidden bit is masked out because whether a band is shown depends on its tool bar's
      // visibility, not on the arrangement tested here.
      EXPECT_EQ(band.fStyle & ~RBBS_HIDDEN, breaks | RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS) << band.wID;
      // Bands 2, 3 and 4 are as high as a button; bands 5, 6 and 7 take the option row's height.
      EXPECT_EQ(band.cyMinChild, static_cast<UINT>(band.wID <= 4 ? button : rebar->GetOptionRowHeight()));
    }
    // The option band is as wide as the widest tool's group.
    const REBARBANDINFOW option = Band(*rebar, 5);
    EXPECT_EQ(option.cxMinChild, static_cast<UINT>(OptionBar(*rebar).CalcMaxGroupWidth()));
    // One tool's group must be strictly narrower than the maximum, which shows that the width is
    // not simply that of tool 4.
    EXPECT_GT(OptionBar(*rebar).CalcMaxGroupWidth(), OptionBar(*rebar).CalcGroupWidth(4));
    EXPECT_EQ(rebar->GetRegistryKey(), CString(L"Rebars11\\EditorRebar"));
  }
}

TEST_F(EditorRebarTest, OptionControlsStartAtTheirDefaultsAndKeepToTheirRanges) {
  auto rebar = MakeRebar();
  for (const StoredControl& c : kStored) {
    SCOPED_TRACE(c.name);
    const SExtToolBarItem* item = rebar->FindItem(c.id, Rebar::kOptionBar);
    // Fatal, because the item is dereferenced in the lines that follow.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, c.kind);
    EXPECT_EQ(item->valueName, CString(c.name));
    EXPECT_EQ(ReadValue(*rebar, c), c.defaultValue);
    if (c.kind == TBI_SPIN) {
      // Going 1000 past each end must stop at the end: FillTolerance is sent 1255 and reads 255,
      // then is sent -1000 and reads 0.
      rebar->SetFloatValue(c.id, static_cast<float>(c.maximum) + 1000, Rebar::kOptionBar);
      EXPECT_EQ(rebar->GetValue(c.id, Rebar::kOptionBar), c.maximum);
      rebar->SetFloatValue(c.id, static_cast<float>(c.minimum) - 1000, Rebar::kOptionBar);
      EXPECT_EQ(rebar->GetValue(c.id, Rebar::kOptionBar), c.minimum);
    }
    if (c.kind == TBI_COMBOBOX) EXPECT_EQ(::SendMessageW(item->window, CB_GETCOUNT, 0, 0), c.maximum);
  }
  // Only bars 5, 6 and 7 answer.
  EXPECT_EQ(rebar->GetValue(10183, 4), 0);
  EXPECT_EQ(rebar->FindItem(10183, 8), nullptr);
  // Bar 3 is not one that answers, so this write must be ignored and the check box must still read
  // its default of 1 below.
  rebar->SetValue(10183, 0, 3);
  EXPECT_EQ(rebar->GetValue(10183, Rebar::kOptionBar), 1);
  EXPECT_EQ(rebar->GetValue(99999, Rebar::kOptionBar), 0);
}

TEST_F(EditorRebarTest, ValuesGoToTheRegistryWithTheRebarAndComeBackInTheNext) {
  auto rebar = MakeRebar();
  for (const StoredControl& c : kStored) WriteValue(*rebar, c, OtherValue(c));
  // A crop width with decimals is stored without them.
  rebar->SetFloatValue(10159, 12.5f, Rebar::kOptionBar);
  // The live control keeps the fraction; it is lost only on the way to the registry, where 12.5
  // becomes 12.
  EXPECT_FLOAT_EQ(rebar->GetFloatValue(10159, Rebar::kOptionBar), 12.5f);
  rebar->GetCropBehaviourCombo()->AddString(L"Free");
  // Two items are needed before index 1 can be selected, since a combo box refuses a selection
  // beyond its last item.
  rebar->GetCropBehaviourCombo()->AddString(L"Ratio");
  rebar->GetCropBehaviourCombo()->SetCurSel(1);
  // Bars D and E store nothing.
  rebar->SetValue(10300, 0, Rebar::kMaskBar);
  rebar->SetValue(10210, 3, Rebar::kLayerBar);
  // Destroying the rebar is what writes the values, so the registry can be read only after this.
  rebar.reset();

  std::map<std::string, int> stored = StoredDwords("Rebars11", "EditorRebar");
  // Using count tells a value that was not stored from one stored as zero, which operator[] would
  // not.
  EXPECT_EQ(stored.count("SelectionShowOutline"), 0u);
  EXPECT_EQ(stored.count("PasteLayerImageBlendMode"), 0u);
  EXPECT_EQ(stored["CropBehaviour"], 1);
  EXPECT_EQ(stored["CropBehaviourCX"], 12);
  for (const StoredControl& c : kStored) {
    // The crop width was last set to 12.5, not to its table value, and is checked on its own
    // above.
    if (c.id == 10159) continue;
    EXPECT_EQ(stored[c.name], OtherValue(c)) << c.name;
  }

  // The old rebar has to be gone already: the right-hand side is built before an assignment would
  // release it, and the new rebar would then read the registry before the old one had saved.
  rebar = MakeRebar();
  EXPECT_FLOAT_EQ(rebar->GetFloatValue(10159, Rebar::kOptionBar), 12.0f);
  for (const StoredControl& c : kStored) {
    if (c.id != 10159) EXPECT_EQ(ReadValue(*rebar, c), OtherValue(c)) << c.name;
  }
}

TEST_F(EditorRebarTest, StoredValuesOfTheMaskAndLayerBarsAreRead) {
  // Both values are stored before the rebar is built, since that is when it reads them. These two
  // bars take values from the registry although they do not write theirs back.
  KbaSaveRegBOOLW(L"Rebars11\\EditorRebar", L"SelectionShowOutline", FALSE, 0);
  KbaSaveRegIntW(L"Rebars11\\EditorRebar", L"PasteLayerImageBlendMode", 4, 0);
  auto rebar = MakeRebar();
  EXPECT_EQ(rebar->GetValue(10300, Rebar::kMaskBar), 0);
  EXPECT_EQ(rebar->GetValue(10210, Rebar::kLayerBar), 4);
  EXPECT_EQ(rebar->GetValue(10224, Rebar::kMaskBar), 1) << "the mask mode starts at its second item";
  EXPECT_EQ(::SendMessageW(rebar->FindItem(10210, Rebar::kLayerBar)->window, CB_GETCOUNT, 0, 0), 22);
}

// Entry n of a blend-mode list selects the engine's blend mode n, so it names that mode.
TEST_F(EditorRebarTest, TheBlendModeEntriesNameTheEngineModesTheySelect) {
  auto rebar = MakeRebar();
  const struct {
    // The number is at once the engine's mode and the index in the list; the modes are a sample,
    // so the gaps between them are intended.
    int mode;
    const wchar_t* name;
  } modes[] = {{0, L"Normal"},      {1, L"Darken"},      {2, L"Multiply"},    {6, L"Screen"},
               {9, L"Overlay"},     {15, L"Difference"}, {17, L"Negation"},   {18, L"Hue"},
               {20, L"Color"},      {21, L"Luminosity"}};
  for (const HWND list : {rebar->FindItem(10210, Rebar::kLayerBar)->window, rebar->FindItem(10312, Rebar::kOptionBar)->window}) {
    ASSERT_NE(list, nullptr);
    for (const auto& m : modes) {
      // CB_GETLBTEXT takes no buffer length, so the buffer has to be longer than any entry.
      // Zeroing it makes an index that is not in the list compare as an empty string.
      wchar_t text[64] = {};
      ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(m.mode), reinterpret_cast<LPARAM>(text));
      EXPECT_STREQ(text, m.name) << "mode " << m.mode;
    }
  }
}

TEST_F(EditorRebarTest, TheEffectStrengthRangeClampsItsValue) {
  auto rebar = MakeRebar();
  EXPECT_EQ(rebar->GetValue(10176, Rebar::kOptionBar), 50);
  // Narrowing the range must pull the current value in at once: 50 becomes 30 without a new value
  // being set.
  rebar->SetEffectStrengthRange(0, 30);
  EXPECT_EQ(rebar->GetValue(10176, Rebar::kOptionBar), 30);
  // The original range of -100 to 100 would have accepted -20; under the new range it stops at 0.
  rebar->SetFloatValue(10176, -20, Rebar::kOptionBar);
  EXPECT_EQ(rebar->GetValue(10176, Rebar::kOptionBar), 0);
}

TEST_F(EditorRebarTest, EachToolShowsItsOwnGroup) {
  auto rebar = MakeRebar();
  CExtToolBarCtrl& bar = OptionBar(*rebar);
  EXPECT_EQ(rebar->GetToolGroup(), 0);
  EXPECT_TRUE(ShownItems(bar).empty()) << "no group before the view picks a tool";
  struct Case {
    int tool;
    std::vector<int> items;
  };
  const Case cases[] = {
      {1, {10352, 10354, 10348, 10350, 10351, 10353}},
      {2, {10352, 10354, 10348, 10350, 10351, 10353}},
      {3, {10157, 10159, 10158, 10160, 10156, 10163, 10162}},
      {4, {1005, 10139, 10272, 10737}},
      {13, {10687, 10294, 10289, 10302, 10292, 10287, 10279, 10288}},
      {18, {10195, 10192, 10193, 10194, 10190, 10191}},
      {22, {10687, 10285, 10286, 10281, 10282, 10280, 10284, 10141, 10288}},
      {27, {10241, 10688, 10248, 10250, 10251, 10252, 10247, 10249}},
      {24, {}},
  };
  // The cases run on one rebar, so each selection must also hide the group before it. Tool 24
  // comes last with no items and has to clear the eight controls of tool 27.
  for (const Case& c : cases) {
    rebar->SelectToolGroup(c.tool);
    EXPECT_EQ(ShownItems(bar), c.items) << "tool " << c.tool;
  }
  // The same tool again lays nothing out: a control hidden meanwhile stays hidden.
  rebar->SelectToolGroup(18);
  ::ShowWindow(bar.FindItem(10195)->window, SW_HIDE);
  // Selecting a tool that is already current must return early, or the layout would show the
  // control hidden above again.
  rebar->SelectToolGroup(18);
  EXPECT_EQ(::GetWindowLongW(bar.FindItem(10195)->window, GWL_STYLE) & WS_VISIBLE, 0);
  // A control hidden within its group leaves a gap-free row.
  rebar->SelectToolGroup(3);
  // Hiding one item must take it out of the row while the others keep their order.
  rebar->ShowItem(10156, FALSE);
  EXPECT_EQ(ShownItems(bar), (std::vector<int>{10157, 10159, 10158, 10160, 10163, 10162}));
  // The labels show their strings.
  EXPECT_FALSE(bar.FindItem(10687)->control == nullptr);
}

TEST_F(EditorRebarTest, ControlsAnswerTheFrameAndTheFocusTest) {
  auto rebar = MakeRebar();
  rebar->SelectToolGroup(15);
  CExtToolBarCtrl& bar = OptionBar(*rebar);
  ::SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(10183, BN_CLICKED),
                 reinterpret_cast<LPARAM>(bar.FindItem(10183)->window));
  // The whole list is compared, so this also requires that building the rebar and selecting a tool
  // sent the frame no command of their own.
  EXPECT_EQ(frame_.received, (std::vector<std::pair<UINT, int>>{{WM_COMMAND, 10183}}));
  ::SendMessageW(rebar->m_hWnd, WM_KLU_PICKSTARTED, 10184, 0);
  // The message is sent to the rebar, not to the frame, so its arrival shows that the rebar passes
  // it on with the control id unchanged.
  EXPECT_EQ(frame_.received.back(), (std::pair<UINT, int>{WM_KLU_PICKSTARTED, 10184}));

  EXPECT_FALSE(rebar->IsOptionControlFocused());
  CThemeSpin* width = bar.GetSpin(10159);
  ::SetFocus(width->GetEditWindow() != nullptr ? width->GetEditWindow() : width->m_hWnd);
  // Focus normally lies in the spin's inner edit window, so the test for focus has to accept a
  // descendant of the option bar and not only its direct controls.
  EXPECT_TRUE(rebar->IsOptionControlFocused());
  ::SetFocus(rebar->FindItem(10224, Rebar::kMaskBar)->window);
  // A control of the mask bar has the focus now; it belongs to the same rebar but must not count
  // as an option control.
  EXPECT_FALSE(rebar->IsOptionControlFocused());
}

TEST_F(EditorRebarTest, BarsAAndCShareTheComboButtonsDropDown) {
  auto rebar = MakeRebar();
  int calls = 0;
  // The handler is registered once, by command id, and must serve the separate button that each of
  // the two bars owns.
  rebar->SetDropDownHandler(10342, DropDown, &calls);
  for (UINT band : {Rebar::kMainBand, Rebar::kUserBand}) {
    CComboButton* button = rebar->BarOfBand(band)->GetComboButton(10342);
    ASSERT_NE(button, nullptr) << band;
    // A press on the arrow.
    const int arrowX = button->ArrowLeft() + 2;
    ::SendMessageW(button->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(arrowX, 5));
    ::SendMessageW(button->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(arrowX, 5));
  }
  // One call for each band's button; a handler attached to only one of them would leave 1.
  EXPECT_EQ(calls, 2);
}

TEST_F(EditorRebarTest, TheMaskBandFollowsItsToolBarsVisibility) {
  // The layouts are read once, before the first bar shows one: the change comes after.
  theToolBarLayouts.Init();
  theToolBarLayouts.SetVisible(Rebar::kMaskLayout, FALSE);
  // Built after the layout was hidden, because the rebar takes each band's initial visibility from
  // the layouts.
  auto rebar = MakeRebar();
  EXPECT_FALSE(rebar->IsBandShown(Rebar::kMaskBand));
  EXPECT_TRUE(rebar->IsBandShown(Rebar::kMainBand));
  HMENU root = nullptr;
  // The returned menu is the one to inspect, while root is the handle the caller must destroy
  // afterwards.
  const HMENU menu = rebar->LoadContextMenu(&root);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(::GetMenuState(menu, Rebar::kMaskBarCommand, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_NE(::GetMenuState(menu, Rebar::kMainBarCommand, MF_BYCOMMAND) & MF_CHECKED, 0u);
  ::DestroyMenu(root);
  // The command flips the visibility kept in the layouts, here from hidden to shown.
  rebar->OnContextCommand(Rebar::kMaskBarCommand, 0);
  EXPECT_TRUE(theToolBarLayouts.IsVisible(Rebar::kMaskLayout));
  // ShowBand is given a tool bar layout, whereas IsBandShown takes a band id; mixing up the two
  // constants would address another band.
  rebar->ShowBand(Rebar::kMaskLayout, TRUE);
  EXPECT_TRUE(rebar->IsBandShown(Rebar::kMaskBand));
  rebar->ShowBand(Rebar::kMainLayout, FALSE);
  EXPECT_FALSE(rebar->IsBandShown(Rebar::kMainBand));
}

TEST_F(EditorRebarTest, LargeIconsResizeEveryBandAndAStoredLayoutIsAppliedAgain) {
  auto rebar = MakeRebar();
  rebar->OnToolBarsChanged(-1, TRUE, TRUE);
  EXPECT_EQ(rebar->GetButtonSize(), 30);
  // The option rows also come to 30 here, because the large button size outweighs the font as long
  // as the dialog font height is at most 24.
  for (UINT i = 0; i < 6; ++i) EXPECT_EQ(Band(*rebar, i).cyMinChild, 30u) << Band(*rebar, i).wID;
  // Bar A follows a changed layout of tool bar 3; its combo buttons stay only where it names them.
  std::vector<SExtToolBarEntry> layout{{1, 10236, TBI_BUTTON}, {1, 10259, TBI_COMBOBUTTON}};
  // Changing the layout alone does not rebuild the bar; the notification on the next line makes it
  // take the new entries.
  theToolBarLayouts.SetLayout(Rebar::kMainLayout, layout);
  rebar->OnToolBarsChanged(Rebar::kMainLayout, FALSE, TRUE);
  EXPECT_EQ(rebar->BarOfBand(Rebar::kMainBand)->Entries(), layout);
  // Its band narrows to the two items, at least and at once, and keeps the large height.
  const REBARBANDINFOW main = Band(*rebar, static_cast<UINT>(rebar->BandIndex(Rebar::kMainBand)));
  // The width is that of the bar's items as a whole, so dropping to two entries has to lower the
  // band's minimum too.
  EXPECT_EQ(static_cast<int>(main.cxMinChild), rebar->BarOfBand(Rebar::kMainBand)->CalcGroupWidth(-1));
  // The current width must shrink along with the minimum, or the band would keep the empty space
  // of its former buttons.
  EXPECT_EQ(main.cx, main.cxMinChild);
  EXPECT_EQ(main.cyMinChild, 30u);
  // The user bar must still match its own layout, untouched by a change that named only the main
  // one.
  EXPECT_EQ(rebar->BarOfBand(Rebar::kUserBand)->Entries(), theToolBarLayouts.GetLayout(Rebar::kUserLayout)->items);
  // The layouts are global and TearDown restores only the mask bar's visibility, so the main
  // layout has to be put back here for the tests that follow.
  theToolBarLayouts.ResetToDefaults(Rebar::kMainLayout);
}

}  // namespace
