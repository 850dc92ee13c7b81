// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of mix channels, negative, noise reduction, oil painting, pencil drawing, pixelize,
// quick fix, sepia, soft focus, threshold, unsharp mask, vignetting and waves.
#include <cwchar>
#include <new>
#include <iterator>

#include "klu/controls/values/slider_ctrl.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/filters/pages/simple_page_groups.h"
#include "klu/shell/shell_helpers.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSimpleFilterPage;

// ---- Mix channels: four sliders show one column of the 4 x 4 table ----

constexpr const wchar_t* kMixRows[4] = {L"RedChannel", L"GreenChannel", L"BlueChannel", L"Const"};
// Index r pairs each slider with one group of four rows in kMixChannels, so this order must match
// the order of the groups there: red, green, blue, constant.
constexpr int kMixSliders[4] = {21126, 21124, 21122, 21125};
// Cell's leading 1 skips this row, so both depend on Method staying first in kMixChannels.
constexpr int kMethodRow = 0;

// "Method", then the 16 shares row by row of the table, each its own parameter.
const PageParam kMixChannels[] = {
    {.key = L"Method", .control = Combo, .id = 21123, .minimum = 0, .maximum = 3, .initial = -1, .handler = Own},
    {.key = L"RedChannel0", .minimum = -200, .maximum = 200, .initial = 100},
    {.key = L"RedChannel1", .minimum = -200, .maximum = 200},
    {.key = L"RedChannel2", .minimum = -200, .maximum = 200},
    {.key = L"RedChannel3", .minimum = -200, .maximum = 200},
    {.key = L"GreenChannel0", .minimum = -200, .maximum = 200},
    {.key = L"GreenChannel1", .minimum = -200, .maximum = 200, .initial = 100},
    {.key = L"GreenChannel2", .minimum = -200, .maximum = 200},
    {.key = L"GreenChannel3", .minimum = -200, .maximum = 200},
    {.key = L"BlueChannel0", .minimum = -200, .maximum = 200},
    {.key = L"BlueChannel1", .minimum = -200, .maximum = 200},
    {.key = L"BlueChannel2", .minimum = -200, .maximum = 200, .initial = 100},
    {.key = L"BlueChannel3", .minimum = -200, .maximum = 200, .initial = 100},
    {.key = L"Const0", .minimum = -200, .maximum = 200},
    {.key = L"Const1", .minimum = -200, .maximum = 200},
    {.key = L"Const2", .minimum = -200, .maximum = 200},
    {.key = L"Const3", .minimum = -200, .maximum = 200},
};
const SimplePageTable kMixChannelsTable{3144, kMixChannels};

// The fields hold all 16 shares, but four sliders show just one column of them. The method picks
// that column, so a transfer between sliders and fields has to know which column the sliders stand
// for at that moment.
class CMixChannelsFilterPage : public CSimpleFilterPage {
 public:
  CMixChannelsFilterPage() : CSimpleFilterPage(kMixChannelsTable) {}

  // The sliders have no table rows, so the page makes them itself. They exist before the base
  // initialises, so that a data exchange started there finds them; one that fails ends the
  // initialisation with FALSE.
  BOOL OnInitDialog() override {
    for (int r = 0; r < 4; ++r) {
      // These starts agree with the initial shares of column 0: RedChannel0 is 100, while
      // GreenChannel0, BlueChannel0 and Const0 are 0.
      const float start = r == 0 ? 100.0f : 0.0f;
      if (!sliders_[r].CreateFromPlaceholder(kMixSliders[r], this, -200, 200, 1, start, L"%3.0f%%", ESF_EDIT))
        return FALSE;
    }
    return CSimpleFilterPage::OnInitDialog();
  }

 protected:
  // The row of the table's share `r` in output column `column`.
  size_t Cell(int r, int column) const { return 1 + static_cast<size_t>(r) * 4 + static_cast<size_t>(column); }

  // Loading: the combo first, then the sliders from the new method's column; saving: the
  // sliders into the column shown so far, then the combo.
  void DoDataExchange(CDataExchange* pDX) override {
    int& method = fields_[kMethodRow].i;
    if (pDX->m_bSaveAndValidate) {
      // The combo may already show a new method, but the field still names the column on screen.
      // With the two steps swapped, a switch from 0 to 2 would write the shares of column 0 over
      // those of column 2.
      ExchangeColumn(pDX, method);
      ExchangeRow(pDX, kMethodRow);
      return;
    }
    ExchangeRow(pDX, kMethodRow);
    ExchangeColumn(pDX, method);
  }

  void ExchangeColumn(CDataExchange* pDX, int column) {
    // Method starts at -1, which stands for no column. Without this test Cell(0, -1) would be
    // index 0, the method itself, and Cell(0, 4) would be 5, which is GreenChannel0.
    if (column < 0 || column > 3) return;
    // For example, row 2 and column 3 give 1 + 2 * 4 + 3 = 12, the index of BlueChannel3.
    for (int r = 0; r < 4; ++r) DDX_ExtSliderInt(pDX, sliders_[r], fields_[Cell(r, column)].i);
  }

  // The method combo arrives here because its row asks for the Own handler. The four sliders are
  // matched by id, since no row describes them, and their edits then go through the shared
  // ValuePulled handling.
  void OnOwnCommand(UINT id, int code) override {
    if (id == 21123 && code == CBN_SELCHANGE) return MethodChanged();
    if (code != EN_CHANGE) return;
    for (const int slider : kMixSliders)
      if (static_cast<UINT>(slider) == id) return RunHandler(ValuePulled);
  }

  // Another column is shown; only a switch to or from the monochrome output changes the result.
  void MethodChanged() {
    // Taken before the save below, which replaces the field with the combo's new choice.
    const int old = fields_[kMethodRow].i;
    // The save stores the visible shares in the old column and picks up the new method; the load
    // after it fills the sliders from the new column. Both are needed, in this order.
    UpdateData(TRUE);
    UpdateData(FALSE);
    const int now = fields_[kMethodRow].i;
    // Going from 0 to 2 commits nothing, while going from 2 to 3 or from 3 to 1 does.
    if (now == 3 || old == 3) CommitChange(0);
  }

  // In the order of kMixSliders; DoDataExchange ties them to the fields of the current column.
  CExtSliderCtrl sliders_[4];
};

// ---- Single controls ----

const PageParam kNegative[] = {{.key = L"Negative", .control = Check, .id = 21127}};

const PageParam kNoise[] = {
    {.key = L"Despecle", .control = Check, .id = 21129, .handler = ValueEdited},
    {.key = L"RemoveAdditive", .control = Check, .id = 21128, .initial = 1, .handler = ValueEdited},
    {.key = L"DespeckleType", .control = Combo, .id = 21130, .handler = ValueEdited},
    {.key = L"Level", .control = Slider, .id = 21132, .minimum = 1, .maximum = 200, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT, .handler = ValueEdited},
    {.key = L"LevelC", .control = Slider, .id = 21133, .minimum = 1, .maximum = 200, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT, .handler = ValueEdited},
    {.key = L"NoiseChar", .control = Combo, .id = 21131, .handler = ValueEdited},
};
// Each rule pairs a control with the condition that enables it. With the initial values (Despecle
// 0, RemoveAdditive 1, NoiseChar 0) controls 21132 and 21131 are open, and 21130 and 21133 are
// closed; 21133 opens once NoiseChar is 1 as well.
const PageRule kNoiseRules[] = {
    {21130, [](const P& p) { return p.Int(L"Despecle") != 0; }},
    {21132, [](const P& p) { return p.Int(L"RemoveAdditive") != 0; }},
    {21131, [](const P& p) { return p.Int(L"RemoveAdditive") != 0; }},
    {21133, [](const P& p) { return p.Int(L"RemoveAdditive") != 0 && p.Int(L"NoiseChar") == 1; }},
};

// The noise page paints its enabled state at once.
class CNoiseFilterPage : public CSimpleFilterPage {
 public:
  // Defined after kNoiseTable, which it hands to the base and which is declared below the class.
  CNoiseFilterPage();
  // The base sets the new state first, so the paint messages handled afterwards already show it.
  // The message range begins and ends at WM_PAINT, which keeps input messages outside it.
  void UpdateControls() override {
    CSimpleFilterPage::UpdateControls();
    if (m_hWnd != nullptr) PumpMessages(m_hWnd, WM_PAINT, WM_PAINT);
  }
};
const SimplePageTable kNoiseTable{3146, kNoise, kNoiseRules};
CNoiseFilterPage::CNoiseFilterPage() : CSimpleFilterPage(kNoiseTable) {}

const PageParam kOilify[] = {
    {.key = L"OilifyIntensity", .control = Check, .id = 21134},
    {.key = L"OilifyMaskSize", .control = Slider, .id = 21135, .minimum = 3, .maximum = 50, .initial = 10,
     .format = L"%2.0f", .flags = ESF_EDIT},
};

const PageParam kPencil[] = {{.key = L"PencilDrawThin", .control = Slider, .id = 21138, .minimum = 1, .maximum = 100,
                              .initial = 10, .format = L"%3.0f", .flags = ESF_EDIT}};
const PageParam kPixelize[] = {{.key = L"PixelizeWidth", .control = Slider, .id = 21139, .minimum = 1, .maximum = 64,
                                .initial = 5, .format = L"%2.0f", .flags = ESF_EDIT}};
const PageParam kQuickFix[] = {{.key = L"Fix", .control = Check, .id = 21146}};
const PageParam kSepia[] = {{.key = L"SepiaAge", .control = Slider, .id = 21149, .minimum = 10, .maximum = 100,
                             .initial = 20, .format = L"%3.0f", .flags = ESF_EDIT}};

// For the sliders over Float parameters, which move in steps of 0.1; the sliders over whole
// numbers use ESF_EDIT without the second flag.
constexpr int kThousandths = ESF_EDIT | ESF_THOUSANDTHS;

const PageParam kSoftFocus[] = {
    {.key = L"Detail1", .type = PageValue::Float, .control = Slider, .id = 21150, .minimum = 0, .maximum = 2,
     .step = 0.1f, .initial = 1, .format = L"%3.2f", .flags = kThousandths},
    {.key = L"Detail2", .type = PageValue::Float, .control = Slider, .id = 21151, .minimum = 0, .maximum = 2,
     .step = 0.1f, .initial = 1, .format = L"%3.2f", .flags = kThousandths},
    {.key = L"Detail3", .type = PageValue::Float, .control = Slider, .id = 21152, .minimum = 0, .maximum = 2,
     .step = 0.1f, .initial = 1, .format = L"%3.2f", .flags = kThousandths},
    {.key = L"Detail4", .type = PageValue::Float, .control = Slider, .id = 21153, .minimum = 0, .maximum = 2,
     .step = 0.1f, .initial = 1, .format = L"%3.2f", .flags = kThousandths},
};

const PageParam kThreshold[] = {
    {.key = L"ThresholdAmount", .control = Slider, .id = 21166, .minimum = -100, .maximum = 100, .format = L"%3.0f",
     .flags = ESF_EDIT, .handler = ModeChanged},
    {.key = L"ThresholdNeighbourhood", .control = Combo, .id = 21167, .initial = 1, .handler = ModeChanged},
};

// ---- Unsharp mask: the slider ranges follow the type ----

const PageParam kUnsharp[] = {
    {.key = L"Strength", .control = Slider, .id = 21169, .minimum = 0, .maximum = 500, .initial = 50,
     .format = L"%3.0f", .flags = ESF_EDIT, .handler = ModeChanged},
    {.key = L"Radius", .type = PageValue::Float, .control = Slider, .id = 21172, .minimum = 0.1f, .maximum = 200,
     .step = 0.1f, .initial = 0.7f, .format = L"%3.1f", .flags = kThousandths, .handler = ModeChanged, .scale = 10},
    {.key = L"Treshold", .control = Slider, .id = 21174, .minimum = 0, .maximum = 255, .initial = 2, .format = L"%3.0f",
     .flags = ESF_EDIT, .handler = ModeChanged},
    {.key = L"Luminosity", .control = Check, .id = 21171, .handler = ModeChanged},
    {.key = L"HQ", .control = Check, .id = 21170, .initial = 1, .handler = ModeChanged},
    {.key = L"Type", .control = Combo, .id = 21168, .minimum = 0, .maximum = 4, .handler = ModeChanged,
     .readsDefaults = false},
};
// Type 0 opens Luminosity alone, type 1 opens all three controls, types 2 and 3 open Radius and
// Treshold, and type 4 opens none of them.
const PageRule kUnsharpRules[] = {
    {21172, [](const P& p) { return p.Int(L"Type") >= 1 && p.Int(L"Type") <= 3; }},
    {21174, [](const P& p) { return p.Int(L"Type") >= 1 && p.Int(L"Type") <= 3; }},
    {21171, [](const P& p) { return p.Int(L"Type") <= 1; }},
};
const SimplePageTable kUnsharpTable{3157, kUnsharp, kUnsharpRules};

// The type decides both which controls are open, through kUnsharpRules, and how far the sliders
// reach, through ApplyRanges. A control update and a load both end in ApplyRanges, which remembers
// the last type it handled.
class CUnsharpFilterPage : public CSimpleFilterPage {
 public:
  CUnsharpFilterPage() : CSimpleFilterPage(kUnsharpTable) {}

  BOOL OnInitDialog() override {
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    // Only the window is hidden. HQ remains a row of the table with its initial value 1.
    if (CWnd* hq = GetDlgItem(21170)) hq->ShowWindow(SW_HIDE);
    return TRUE;
  }

  // The new ranges come before the test of Strength, because the test reads the slider's maximum.
  // With Strength at 450, a change from type 1 to type 2 lowers the maximum from 500 to 400, and
  // the value follows to 400.
  void UpdateControls() override {
    if (m_hWnd == nullptr) return;
    CSimpleFilterPage::UpdateControls();
    ApplyRanges();
    CExtSliderCtrl* strength = Slider(L"Strength");
    if (strength != nullptr && Int(L"Strength") > strength->GetRangeMax()) {
      SetInt(L"Strength", strength->GetRangeMax());
      // SetInt changes the field alone, so the control has to be loaded from it.
      UpdateData(FALSE);
    }
    const int type = Int(L"Type");
    SetDlgItemTextW(m_hWnd, 21173, LoadText(type >= 2 ? 30556 : 30557).c_str());
  }

 protected:
  // A loaded element can bring another type with it, so the ranges are adapted here too and not
  // just on a control update.
  void AdaptAfterLoad(CFilterQueue*, int, int, int) override { ApplyRanges(); }

 private:
  // The ranges of the sliders for the type, once per change of type.
  void ApplyRanges() {
    const int type = Int(L"Type");
    // Later calls for the same type leave the ranges alone, so UpdateControls can call this as
    // often as it likes.
    if (type == appliedType_) return;
    appliedType_ = type;
    CExtSliderCtrl *strength = Slider(L"Strength"), *radius = Slider(L"Radius"), *threshold = Slider(L"Treshold");
    if (strength == nullptr || radius == nullptr || threshold == nullptr) return;
    // The same limits as in kUnsharp, so returning to type 1 restores what the table gave the
    // sliders at the start.
    if (type == 1) {
      strength->SetRangeFloat(0, 500, TRUE);
      radius->SetRangeFloat(0.1f, 200, TRUE);
      threshold->SetRangeFloat(0, 255, TRUE);
    } else if (type == 2 || type == 3) {
      strength->SetRangeFloat(50, 400, TRUE);
      radius->SetRangeFloat(0.1f, 10, TRUE);
      threshold->SetRangeFloat(10, 100, TRUE);
    } else {
      // For types 0 and 4 the rules close Radius and Treshold, so their ranges can stay as the
      // previous type left them.
      strength->SetRangeFloat(1, 200, TRUE);
    }
  }

  // -1 lies outside the range 0 to 4 of Type, so the first call is not mistaken for a repeat.
  int appliedType_ = -1;
};

// ---- Vignetting: three constants and an inverted check box ----

const PageParam kVignetting[] = {
    {.key = L"Strength", .control = Slider, .id = 21181, .minimum = -100, .maximum = 100, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT, .handler = ValueEdited},
    {.key = L"Gamma", .initial = 100, .read = false},
    {.key = L"AutoContrast", .read = false},
    {.key = L"PreserveColors", .read = false},
    {.key = L"UseDiameter", .control = InvertedCheck, .id = 21177, .initial = 1, .handler = ValueEdited},
    {.key = L"Diameter", .control = Slider, .id = 21180, .minimum = 1, .maximum = 100, .initial = 20,
     .format = L"%3.0f", .flags = ESF_EDIT, .handler = ValueEdited},
};
// The check box shows the opposite of its field: ticked means UseDiameter is 0, and that opens the
// Diameter slider. The initial 1 therefore starts with the slider closed.
const PageRule kVignettingRules[] = {{21180, [](const P& p) { return p.Int(L"UseDiameter") == 0; }}};

const PageParam kWaves[] = {
    {.key = L"WavesAmplitude", .control = Slider, .id = 21183, .minimum = 1, .maximum = 100, .initial = 10,
     .format = L"%3.0f", .flags = ESF_EDIT},
    {.key = L"WavesLength", .control = Slider, .id = 21185, .minimum = 1, .maximum = 50, .initial = 15,
     .format = L"%3.0f", .flags = ESF_EDIT},
    {.key = L"WavesPhase", .control = Slider, .id = 21186, .minimum = 0, .maximum = 360, .format = L"%3.0f\u00B0",
     .flags = ESF_EDIT},
    {.key = L"WavesSmear", .control = Radio, .id = 21188, .minimum = 0, .maximum = 1, .initial = -1,
     .buttons = {21184}},
    {.key = L"WavesReflective", .control = Check, .id = 21187},
};

// Pages that need no class of their own: a template id, the rows and, for vignetting, the rules. A
// page that overrides a method belongs in CreateMixToWavesPage instead.
const SimplePageTable kTablePages[] = {
    {3145, kNegative},
    {3147, kOilify},
    {3148, kPencil},
    {3149, kPixelize},
    {3150, kQuickFix},
    {3152, kSepia},
    {3153, kSoftFocus},
    {3156, kThreshold},
    {3158, kVignetting, kVignettingRules},
    {3159, kWaves},
};

}  // namespace

// The three templates with their own classes are tested first, since kTablePages has no entry for
// them. The allocations do not throw, so a caller must be ready for a null pointer.
CFilterPage2* CreateMixToWavesPage(UINT templateId) {
  if (templateId == 3144) return new (std::nothrow) CMixChannelsFilterPage;
  if (templateId == 3146) return new (std::nothrow) CNoiseFilterPage;
  if (templateId == 3157) return new (std::nothrow) CUnsharpFilterPage;
  return CreateTablePage(kTablePages, templateId);
}
