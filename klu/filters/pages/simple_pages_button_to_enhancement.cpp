// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of the 3D button, add grain, colour depth, chromatic aberration, contrast mask,
// decolorize, deinterlace, distort, edge, emboss and enhancement.
#include <cmath>
#include <new>

#include "klu/controls/corner_control.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/filters/pages/simple_page_groups.h"
#include "klu/shell/shell_helpers.h"
#include "kba/kim_settings.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSimpleFilterPage;

// ---- 3D button: the size sliders follow the image ----

const PageParam k3DButton[] = {
    {.key = L"3DButtonWidth", .control = Slider, .id = 20854, .minimum = 0, .maximum = 1000, .initial = 20,
     .format = L"%4.0f", .flags = ESF_EDIT, .widens = true},
    {.key = L"3DButtonHeight", .control = Slider, .id = 20849, .minimum = 0, .maximum = 1000, .initial = 20,
     .format = L"%4.0f", .flags = ESF_EDIT, .widens = true},
    {.key = L"3DButtonOpacity", .control = Slider, .id = 20852, .minimum = 0, .maximum = 100, .initial = 50,
     .format = L"%3.0f", .flags = ESF_EDIT},
    {.key = L"3DButtonSolidEdge", .control = Radio, .id = 20851, .minimum = 0, .maximum = 1, .buttons = {20853}},
    {.key = L"3DButtonColor", .type = PageValue::Colour, .control = Colour, .id = 20848},
    {.key = L"3DButtonLightSource", .control = Corner, .id = 20850, .flags = CCornerControl::kCorners},
};
const SimplePageTable k3DButtonTable{3106, k3DButton, {}, true, false};

// The limit of 1000 in the table is just where the two size sliders start. OnSourceImage fits
// their upper ends to the image, and AdaptAfterLoad widens them when a loaded value would not fit.
class C3DButtonFilterPage : public CSimpleFilterPage {
 public:
  C3DButtonFilterPage() : CSimpleFilterPage(k3DButtonTable) {}

  // Half the image side, or twice a larger value, and at least 100.
  static int SideMaximum(int side, int value) {
    // An odd side is rounded up: 301 gives 151. A side of 640 gives 320, and a side of 120 gives
    // 60, which the last step lifts to 100.
    int maximum = static_cast<int>(std::floor(side * 0.5 + 0.5));
    // A value beyond half the side doubles the range, so that it stays reachable and has room
    // above it. With a side of 640 and a value of 400 the maximum is 800.
    if (value > maximum) maximum = value * 2;
    return maximum < 100 ? 100 : maximum;
  }

  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override {
    // The ranges belong to the sliders, so there is nothing to fit before the dialog exists.
    if (m_hWnd == nullptr) return;
    // SideMaximum needs the values as they stand in the controls now, so they are read into the
    // fields first.
    UpdateData(TRUE);
    SetMaximum(L"3DButtonWidth", SideMaximum(KIMWidth(source), Int(L"3DButtonWidth")));
    SetMaximum(L"3DButtonHeight", SideMaximum(KIMHeight(source), Int(L"3DButtonHeight")));
  }

 protected:
  void AdaptAfterLoad(CFilterQueue*, int, int, int) override {
    for (const wchar_t* key : {L"3DButtonWidth", L"3DButtonHeight"}) {
      CExtSliderCtrl* slider = Slider(key);
      // The image's sides are not at hand here, so the range is only ever widened. A loaded width
      // of 1500 on a slider ending at 1000 moves the end to 3000, while a value that fits leaves
      // the range as it is.
      if (slider != nullptr && slider->GetRangeMax() < Int(key)) SetMaximum(key, Int(key) * 2);
    }
  }

 private:
  void SetMaximum(const wchar_t* key, int maximum) {
    // Slider gives null when the row has no such control, and the call then does nothing.
    if (CExtSliderCtrl* slider = Slider(key)) slider->SetRangeFloat(0, static_cast<float>(maximum), TRUE);
  }
};

const PageParam kAddGrain[] = {
    {.key = L"GrainType", .control = Combo, .id = 20858},
    {.key = L"GrainAmount", .control = Slider, .id = 20856, .minimum = 1, .maximum = 100, .initial = 25,
     .format = L"%3.0f", .flags = ESF_EDIT},
    {.key = L"ColorGrain", .control = Check, .id = 20857},
};

// ---- Colour depth: the 16-bit depths only when the bitmap core keeps 16 bits per channel ----

bool SixteenBitsAllowed() { return KimGetAllow16BitsPerChannel() != 0; }
// An entry is a text id, the item's data and, for some, a test that decides whether it is offered.
// Here 48 and 16 depend on the setting of the bitmap core, while 24 and 35 are there in either
// case.
const PageItem kDepths[] = {
    {30768, 48, SixteenBitsAllowed}, {30777, 24}, {30769, 35}, {30770, 16, SixteenBitsAllowed}};
// The control is ComboData rather than Combo, so BPP goes by the items' data and not by their
// place in the list. That matters because the places shift when the tested entries are left out.
const PageParam kColourDepth[] = {{.key = L"BPP", .control = ComboData, .id = 20870, .items = kDepths}};

const PageParam kChromaticAberration[] = {
    {.key = L"Saturation", .control = Slider, .id = 20883, .minimum = 0, .maximum = 100, .initial = 50,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Tolerance", .control = Slider, .id = 20884, .minimum = 0, .maximum = 180, .initial = 30,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"EdgeSmoothness", .control = Slider, .id = 20879, .minimum = 0, .maximum = 100, .initial = 30,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"PickColor", .type = PageValue::Colour, .control = Colour, .id = 20880},
    {.key = L"Desaturate", .control = Check, .id = 20877, .handler = ModeChanged},
    {.key = L"RCShift", .control = Slider, .id = 20881, .minimum = -100, .maximum = 100, .format = L"%3.0f%%",
     .flags = ESF_EDIT},
    {.key = L"BYShift", .control = Slider, .id = 20876, .minimum = -100, .maximum = 100, .format = L"%3.0f%%",
     .flags = ESF_EDIT},
};
// Saturation, Tolerance and PickColor take part only in the desaturation. EdgeSmoothness and the
// two shifts have no rule and do not depend on this check.
bool Desaturating(const P& p) { return p.Int(L"Desaturate") != 0; }
const PageRule kChromaticAberrationRules[] = {{20883, Desaturating}, {20884, Desaturating}, {20880, Desaturating}};

const PageParam kContrastMask[] = {
    {.key = L"Strength", .control = Slider, .id = 20913, .minimum = 0, .maximum = 100, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Strength2", .control = Slider, .id = 20914, .minimum = 0, .maximum = 100, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
    {.key = L"Blur", .control = Slider, .id = 20910, .minimum = 0, .maximum = 100, .format = L"%3.0f%%",
     .flags = ESF_EDIT},
    {.key = L"AutoContrast", .control = Check, .id = 20911},
    {.key = L"MaskType", .control = Combo, .id = 20916},
    {.key = L"MidTone", .control = Slider, .id = 20915, .minimum = -100, .maximum = 100, .format = L"%3.0f%%",
     .flags = ESF_EDIT},
    {.key = L"Strong", .control = Check, .id = 20912},
};

const PageParam kDecolorize[] = {
    {.key = L"MethodN", .control = Combo, .id = 20955, .handler = ValueEdited},
    {.key = L"RedChannel", .control = Slider, .id = 20957, .minimum = 0, .maximum = 200, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT, .handler = ValueEdited},
    {.key = L"GreenChannel", .control = Slider, .id = 20954, .minimum = 0, .maximum = 200, .format = L"%3.0f%%",
     .flags = ESF_EDIT, .handler = ValueEdited},
    {.key = L"BlueChannel", .control = Slider, .id = 20953, .minimum = 0, .maximum = 200, .format = L"%3.0f%%",
     .flags = ESF_EDIT, .handler = ValueEdited},
    {.key = L"Normalize", .control = Check, .id = 20956, .handler = ValueEdited},
};
// Method 9 is the one that takes the three channel sliders and Normalize. The number is tied to
// the order of the list, so an entry put in before it would need this test changed.
bool ChannelMix(const P& p) { return p.Int(L"MethodN") == 9; }
const PageRule kDecolorizeRules[] = {{20957, ChannelMix}, {20954, ChannelMix}, {20953, ChannelMix}, {20956, ChannelMix}};

const PageParam kDeinterlace[] = {
    {.key = L"Method", .control = Combo, .id = 20959, .handler = ModeChanged},
    {.key = L"PreserveOdd", .control = Check, .id = 20960, .handler = ModeChanged},
    {.key = L"UseLuma", .control = Check, .id = 20962, .handler = ModeChanged},
    {.key = L"Threshold", .control = Spin, .id = 20961, .minimum = 1, .maximum = 30, .format = L"%3.0f",
     .handler = ModeChanged},
};
// Threshold and UseLuma belong to method 0 alone.
bool ByThreshold(const P& p) { return p.Int(L"Method") == 0; }
// Method 0 has all three settings, methods 1 and 5 have none of them, and the remaining methods
// have just PreserveOdd.
const PageRule kDeinterlaceRules[] = {
    {20960, [](const P& p) { return p.Int(L"Method") != 1 && p.Int(L"Method") != 5; }},
    {20961, ByThreshold},
    {20962, ByThreshold},
};

const PageParam kDistort[] = {
    {.key = L"DistortAmount", .control = Slider, .id = 20963, .minimum = -100, .maximum = 100, .format = L"%3.0f",
     .flags = ESF_EDIT, .handler = ModeChanged},
    {.key = L"AutoCrop", .control = Check, .id = 20964, .handler = ModeChanged},
    {.key = L"DistortQuality", .control = Combo, .id = 20965, .handler = ModeChanged},
};
// AutoCrop applies to negative amounts: at -10 it can be set, at 0 or 10 it cannot. The amount has
// the ModeChanged handler, since moving its slider across zero changes what applies.
const PageRule kDistortRules[] = {{20964, [](const P& p) { return p.Int(L"DistortAmount") < 0; }}};

// A radio row names its first button as the id and the others in buttons, so EdgeWrap's range of 0
// to 2 must match three buttons in all.
const PageParam kEdge[] = {
    {.key = L"EdgeAmount", .control = Slider, .id = 20970, .minimum = 1, .maximum = 100, .initial = 20,
     .format = L"%3.0f", .flags = ESF_EDIT},
    {.key = L"EdgeWrap", .control = Radio, .id = 20971, .minimum = 0, .maximum = 2, .buttons = {20972, 20973}},
};

const PageParam kEmboss[] = {
    {.key = L"EmbossAmount", .control = Slider, .id = 20974, .minimum = 1, .maximum = 500, .initial = 100,
     .format = L"%3.0f", .flags = ESF_EDIT},
    {.key = L"EmbossLightSource", .control = Corner, .id = 20977, .flags = CCornerControl::kAllButCentre},
    {.key = L"EmbossCoatingColor", .type = PageValue::Colour, .control = Colour, .id = 20975},
    {.key = L"EmbossDesaturate", .control = Check, .id = 20976},
};

// ---- Enhancement: the list's order is the stored index; the selection's data explains it ----

const PageItem kEnhancements[] = {{30425, 1}, {30426, 2}, {30427, 16}, {30428, 18}, {30422, 17}, {30424, 6}, {30423, 7}};
// The note is not a row of the table, as it holds no setting; Describe writes its text directly.
constexpr int kEnhancementList = 20978, kEnhancementNote = 20983;

// The item data of the selected enhancement, or -1 without a selection.
int SelectedEnhancement(const P& p) {
  // The list is asked directly because the ComboIndex field holds a place in the list, not the
  // data behind it. A page without a window or without the list ends up with CB_ERR, the same as
  // an empty selection.
  const HWND list = ::GetDlgItem(p.m_hWnd, kEnhancementList);
  const LRESULT index = list != nullptr ? ::SendMessageW(list, CB_GETCURSEL, 0, 0) : CB_ERR;
  // CB_ERR is negative, so this covers both a missing list and no selection. For the third entry
  // the index is 2 and the result is 16.
  return index < 0 ? -1 : static_cast<int>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}
// Of the entries in the list, 17 is the one without a light. No selection, reported as -1, also
// falls to the default and switches the light buttons off.
bool LightApplies(const P& p) {
  switch (SelectedEnhancement(p)) {
    case 1: case 2: case 6: case 7: case 16: case 18: case 19: case 20:
      return true;
    default:
      return false;
  }
}

// The range of ComboIndex, 0 to 6, must match the seven entries of kEnhancements. Since the place
// in the list is what gets stored, reordering the entries would change the meaning of settings
// already saved.
const PageParam kEnhancement[] = {
    {.key = L"ComboIndex", .control = Combo, .id = kEnhancementList, .minimum = 0, .maximum = 6, .handler = Own,
     .items = kEnhancements},
    {.key = L"LightType", .control = Radio, .id = 20980, .minimum = 0, .maximum = 2, .buttons = {20981, 20982}},
    {.key = L"Strength", .control = Slider, .id = 20979, .minimum = 1, .maximum = 100, .initial = 100,
     .format = L"%3.0f%%", .flags = ESF_EDIT},
};
// A rule covers a single control, so each of the three light buttons needs its own.
const PageRule kEnhancementRules[] = {{20980, LightApplies}, {20981, LightApplies}, {20982, LightApplies}};
const SimplePageTable kEnhancementTable{3129, kEnhancement, kEnhancementRules, true, false};

// Beyond the table, this page keeps a note in step with the list. Both the light rules and the
// note depend on the list's live selection, so Describe must run after each change of it, whether
// by a load or by the user.
class CEnhancementFilterPage : public CSimpleFilterPage {
 public:
  CEnhancementFilterPage() : CSimpleFilterPage(kEnhancementTable) {}

  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override {
    CSimpleFilterPage::LoadFromElement(queue, position, defaults, fit);
    // The note comes after the base load, which is what selects the entry that Describe looks up.
    Describe();
  }

 protected:
  void OnOwnCommand(UINT id, int code) override {
    // The list has the Own handler, so a new selection gets no commit except the one below.
    if (id != kEnhancementList || code != CBN_SELCHANGE) return;
    // Describe also reads the controls into the fields, so the new index is there when the commit
    // follows.
    Describe();
    CommitChange(0);
  }

 private:
  // The note under the list says what the selected enhancement does.
  void Describe() {
    // The light buttons depend on the selection as much as the note does, so both are brought up
    // to date here.
    UpdateControls();
    UpdateData(TRUE);
    // 0 stands for no note. It stays so without a selection or for data with no case below, and
    // the text of the previous entry is then cleared rather than left standing.
    UINT text = 0;
    switch (SelectedEnhancement(*this)) {
      case 1: text = 30549; break;
      case 2: text = 30550; break;
      case 6: text = 30552; break;
      case 16: case 18: text = 30551; break;
      case 17: text = 30548; break;
      default: break;
    }
    ::SetDlgItemTextW(m_hWnd, kEnhancementNote, text != 0 ? LoadText(text).c_str() : L"");
  }
};

// These pages are fully described by their rows and, where given, their rules; an entry starts
// with its template id. An id that the factory below tests for itself would never be looked up
// here.
const SimplePageTable kTablePages[] = {
    {3107, kAddGrain},
    {3109, kColourDepth},
    {3111, kChromaticAberration, kChromaticAberrationRules},
    {3115, kContrastMask},
    {3124, kDecolorize, kDecolorizeRules, false},
    {3125, kDeinterlace, kDeinterlaceRules},
    {3126, kDistort, kDistortRules},
    {3127, kEdge},
    {3128, kEmboss},
};

}  // namespace

// The two pages with behaviour of their own are tested first, and any other id goes to the table
// search, which answers null for an id it does not hold.
CFilterPage2* CreateButtonToEnhancementPage(UINT templateId) {
  if (templateId == 3106) return new (std::nothrow) C3DButtonFilterPage;
  if (templateId == 3129) return new (std::nothrow) CEnhancementFilterPage;
  return CreateTablePage(kTablePages, templateId);
}
