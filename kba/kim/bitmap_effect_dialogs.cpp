// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap-effect dialogs: one body for what they share (set-up, the refresh of the preview,
// OK, Cancel, the sliders' trackbar, spinner and edit box, help) and a table per dialog with
// its controls, ranges, buttons and the rule that computes its preview.
#include "kba/kim/bitmap_effect_dialogs.h"

#include <array>
#include <span>
#include <string>

#include "kba/imageops/ipl/neighbourhood.h"
#include "kba/kim/bitmap_effects.h"
#include "kba/kim/image_object.h"
#include "kba/kim_bitmap_effects.h"
#include "kba/res/resource_ids.h"
#include "platform/ui/button.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/messages.h"
#include "platform/ui/trackbar.h"
#include "platform/ui/updown.h"
#include "platform/ui/user.h"

namespace {

// Private commands, always posted to the dialog.
constexpr WPARAM kRefresh = 1000;
constexpr WPARAM kPreviewsOn = 1001;
constexpr WPARAM kNewPreview = 1002;
constexpr UINT kClicked = 0;
constexpr int kLastScrollCode = TB_BOTTOM;

// The colour that the colour choice starts from, in every custom entry too: a palette-relative
// value, so the choice never starts from the current colour.
constexpr COLORREF kChoiceStart = 0x02000000 | RGB(83, 97, 153);

// The range of a slider: the trackbar's and the spinner's, the page size, the tick frequency
// and the edit box's length limit.
struct SliderRange {
  int track_min, track_max, spin_min, spin_max, page, tick, limit;
};
constexpr SliderRange kLevelRange{-127, 127, -127, 127, 5, 10, 4};
constexpr SliderRange kHueRange{-359, 359, -360, 360, 5, 15, 4};
constexpr SliderRange kPassesRange{0, 5, 0, 5, 1, 1, 1};
constexpr SliderRange kBlurRange{0, 20, 0, 20, 1, 1, 2};
constexpr SliderRange kMosaicRange{1, 50, 1, 50, 5, 1, 2};

// A parameter edited with a trackbar, an edit box and a spinner whose buddy is the edit box.
struct Slider {
  int parameter;  // 0, 1, 2 for P1, P2, P3
  int trackbar, edit, spinner;
  const SliderRange* range;
};

// The parameter whose value is shown by a group of radio buttons, one id per value.
struct RadioGroup {
  std::span<const int> ids;
  std::span<const int> values;
};

constexpr int kNoSentinel = 0;  // for a parameter the dialog does not edit

struct DialogTable {
  int template_id;
  std::array<bool, 3> edited;
  std::array<int32_t, 3> sentinels;
  std::span<const Slider> sliders;
  int result_view, source_view;
  std::span<const int> swatches;
  RadioGroup radios;
  int check_box;       // shows P1 as a check, 0 for none
  bool colors_follow;  // the first colour (and the second) shows the colour parameters
  bool new_preview_resets_p1_only;
  // The dialog's own buttons; true when the id is one of them.
  bool (*click)(HWND dialog, const DialogTable& table, int id);
  HIMAGE (*preview)(KimEffectDialogState& state);
};

int32_t& Parameter(KimEffectDialogState& state, int i) { return i == 0 ? state.p1 : i == 1 ? state.p2 : state.p3; }
int32_t& Initial(KimEffectDialogState& state, int i) {
  return i == 0 ? state.initial_p1 : i == 1 ? state.initial_p2 : state.initial_p3;
}
int32_t& Previewed(KimEffectDialogState& state, int i) {
  return i == 0 ? state.previewed_p1 : i == 1 ? state.previewed_p2 : state.previewed_p3;
}

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
}

void Post(HWND dialog, WPARAM command) { PostMessageW(dialog, WM_COMMAND, command, 0); }

void Repaint(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  InvalidateRect(control, nullptr, FALSE);
  UpdateWindow(control);
}

void DeletePreviews(KimEffectDialogState& state) {
  KIMDeleteImageSafe(&state.preview_result);
  KIMDeleteImageSafe(&state.preview_source);
}

// The colours that the swatches show follow the colour parameters of the dialog.
void ShowColors(KimEffectDialogState& state, const DialogTable& table) {
  if (!table.colors_follow) return;
  if (table.template_id == IDD_EFFECT_TWO_COLORS) {
    state.first_color = static_cast<COLORREF>(state.p2);
    state.second_color = static_cast<COLORREF>(state.p3);
  } else {
    state.first_color = static_cast<COLORREF>(state.p3);
  }
}

void CheckRadio(HWND dialog, const RadioGroup& radios, int32_t value) {
  for (size_t i = 0; i < radios.ids.size(); ++i) {
    Send(dialog, radios.ids[i], BM_SETCHECK, radios.values[i] == value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void MoveSpinners(HWND dialog, const DialogTable& table, KimEffectDialogState& state) {
  for (const Slider& slider : table.sliders) {
    Send(dialog, slider.spinner, UDM_SETPOS, 0, Parameter(state, slider.parameter));
  }
}

void SetUpSliders(HWND dialog, const DialogTable& table, KimEffectDialogState& state) {
  for (const Slider& slider : table.sliders) {
    const SliderRange& range = *slider.range;
    const int32_t value = Parameter(state, slider.parameter);
    Send(dialog, slider.trackbar, TBM_SETPAGESIZE, 0, range.page);
    Send(dialog, slider.trackbar, TBM_SETLINESIZE, 0, 1);
    Send(dialog, slider.trackbar, TBM_SETRANGE, TRUE, MAKELONG(range.track_min, range.track_max));
    Send(dialog, slider.trackbar, TBM_SETPOS, TRUE, value);
    Send(dialog, slider.trackbar, TBM_SETTICFREQ, static_cast<WPARAM>(range.tick), 0);
    Send(dialog, slider.spinner, UDM_SETRANGE, 0, MAKELONG(range.spin_max, range.spin_min));
    Send(dialog, slider.spinner, UDM_SETPOS, 0, value);
    Send(dialog, slider.edit, EM_LIMITTEXT, static_cast<WPARAM>(range.limit), 0);
    SetDlgItemTextW(dialog, slider.edit, std::to_wstring(value).c_str());
  }
}

// Marks the dialog as set up: the notifications its controls send while they are created
// (a spinner writing its first position into its edit box) come before the set-up and must
// not overwrite the parameters the dialog opens with.
constexpr LONG_PTR kSetUp = 1;
bool IsSetUp(HWND dialog) { return GetWindowLongPtrW(dialog, DWLP_USER) == kSetUp; }

INT_PTR SetUp(HWND dialog, const DialogTable& table) {
  SetWindowLongPtrW(dialog, DWLP_USER, kSetUp);
  KimEffectDialogState& state = KimEffectState();
  for (int i = 0; i < 3; ++i) {
    if (!table.edited[i]) continue;
    Initial(state, i) = Parameter(state, i);
    Previewed(state, i) = table.sentinels[i];
  }
  state.previews_enabled = 0;
  ShowColors(state, table);
  SetUpSliders(dialog, table, state);
  CheckRadio(dialog, table.radios, state.p1);
  if (table.check_box) Send(dialog, table.check_box, BM_SETCHECK, state.p1 ? BST_CHECKED : BST_UNCHECKED, 0);
  state.zoom = 0;
  KimBuildEffectPreview(dialog, table.result_view, 0, 0);
  Post(dialog, kPreviewsOn);
  return 1;
}

bool PreviewIsCurrent(KimEffectDialogState& state, const DialogTable& table) {
  for (int i = 0; i < 3; ++i) {
    if (table.edited[i] && Parameter(state, i) != Previewed(state, i)) return false;
  }
  return true;
}

void Refresh(HWND dialog, const DialogTable& table) {
  UpdateWindow(dialog);
  KimEffectDialogState& state = KimEffectState();
  if (!state.previews_enabled || PreviewIsCurrent(state, table)) return;
  for (const int swatch : table.swatches) Repaint(dialog, swatch);
  for (int i = 0; i < 3; ++i) {
    if (table.edited[i]) Previewed(state, i) = Parameter(state, i);
  }
  KIMDeleteImageSafe(&state.preview_result);
  if (state.preview_source) state.preview_result = table.preview(state);
  InvalidateRect(GetDlgItem(dialog, table.result_view), nullptr, FALSE);
  if (table.template_id == IDD_EFFECT_EMBOSS) {
    for (const int swatch : table.swatches) Repaint(dialog, swatch);
  }
  UpdateWindow(GetDlgItem(dialog, table.source_view));
  UpdateWindow(GetDlgItem(dialog, table.result_view));
  for (const Slider& slider : table.sliders) UpdateWindow(GetDlgItem(dialog, slider.edit));
}

void NewPreview(HWND dialog, const DialogTable& table) {
  KimEffectDialogState& state = KimEffectState();
  for (int i = 0; i < 3; ++i) {
    if (table.edited[i] && (i == 0 || !table.new_preview_resets_p1_only)) Previewed(state, i) = table.sentinels[i];
  }
  InvalidateRect(GetDlgItem(dialog, table.source_view), nullptr, FALSE);
  state.previews_enabled = 1;
  Post(dialog, kRefresh);
}

void Finish(HWND dialog, const DialogTable& table, bool confirmed) {
  KimEffectDialogState& state = KimEffectState();
  if (!confirmed) {
    for (int i = 0; i < 3; ++i) {
      if (table.edited[i]) Parameter(state, i) = Initial(state, i);
    }
  }
  DeletePreviews(state);
  EndDialog(dialog, confirmed ? 1 : 0);
}

const Slider* SliderOf(const DialogTable& table, int edit) {
  for (const Slider& slider : table.sliders) {
    if (slider.edit == edit) return &slider;
  }
  return nullptr;
}

// The edit box of a slider changed: its spinner reads the text; a text that is no position
// is set back to the parameter, a position becomes the parameter and moves the trackbar.
void EditChanged(HWND dialog, const Slider& slider) {
  KimEffectDialogState& state = KimEffectState();
  int32_t& value = Parameter(state, slider.parameter);
  const LRESULT answer = Send(dialog, slider.spinner, UDM_GETPOS, 0, 0);
  if (HIWORD(answer) != 0) {
    Send(dialog, slider.spinner, UDM_SETPOS, 0, value);
    return;
  }
  value = static_cast<int16_t>(LOWORD(answer));
  Send(dialog, slider.trackbar, TBM_SETPOS, TRUE, value);
  Post(dialog, kRefresh);
}

void Scrolled(HWND dialog, const DialogTable& table, WPARAM wParam, LPARAM lParam) {
  const int code = LOWORD(wParam);
  if (code > kLastScrollCode) return;
  for (const Slider& slider : table.sliders) {
    const HWND trackbar = GetDlgItem(dialog, slider.trackbar);
    if (reinterpret_cast<LPARAM>(trackbar) != lParam) continue;
    const LRESULT position = code == TB_THUMBPOSITION || code == TB_THUMBTRACK
                                 ? static_cast<int16_t>(HIWORD(wParam))
                                 : SendMessageW(trackbar, TBM_GETPOS, 0, 0);
    Send(dialog, slider.spinner, UDM_SETPOS, 0, position);
    Post(dialog, kRefresh);
    return;
  }
}

INT_PTR Command(HWND dialog, const DialogTable& table, WPARAM wParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (wParam) {
    case kRefresh:
      Refresh(dialog, table);
      return 1;
    case kPreviewsOn:
      KimEffectState().previews_enabled = 1;
      Post(dialog, kRefresh);
      return 1;
    case kNewPreview:
      NewPreview(dialog, table);
      return 1;
    case IDOK:
    case IDCANCEL:
      Finish(dialog, table, wParam == IDOK);
      return 1;
    default:
      break;
  }
  if (code == kClicked) {
    if (table.click(dialog, table, id)) Post(dialog, kRefresh);
    return 1;
  }
  if (code == EN_UPDATE && !table.sliders.empty()) {
    if (const Slider* slider = SliderOf(table, id)) EditChanged(dialog, *slider);
    return 1;
  }
  return 0;
}

INT_PTR Help(HWND dialog, WPARAM wParam, LPARAM lParam) {
  auto* info = reinterpret_cast<HELPINFO*>(lParam);
  if (info) {
    info->iCtrlId = 0;
    info->dwContextId = static_cast<DWORD_PTR>(KimEffectState().help_context);
  }
  return SendMessageW(GetParent(dialog), WM_HELP, wParam, lParam);
}

INT_PTR RunDialog(const DialogTable& table, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG && !IsSetUp(dialog)) return 0;
  switch (message) {
    case WM_INITDIALOG:
      return SetUp(dialog, table);
    case WM_COMMAND:
      return Command(dialog, table, wParam);
    case WM_HSCROLL:
      if (table.sliders.empty()) return 0;
      Scrolled(dialog, table, wParam, lParam);
      return 1;
    case WM_HELP:
      return Help(dialog, wParam, lParam);
    default:
      return 0;
  }
}

// The colour choice of the effects; false when it was cancelled or failed.
bool ChooseColor(HWND dialog, COLORREF& chosen) {
  std::array<COLORREF, 16> custom{};
  custom.fill(kChoiceStart);
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof(choice);
  choice.hwndOwner = dialog;
  choice.rgbResult = kChoiceStart;
  choice.lpCustColors = custom.data();
  choice.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColorW(&choice)) return false;
  chosen = choice.rgbResult;
  return true;
}

// Reset: the edited parameters go back to their values at the set-up, and the controls with them.
void Reset(HWND dialog, const DialogTable& table) {
  KimEffectDialogState& state = KimEffectState();
  for (int i = 0; i < 3; ++i) {
    if (table.edited[i]) Parameter(state, i) = Initial(state, i);
  }
  ShowColors(state, table);
  MoveSpinners(dialog, table, state);
  CheckRadio(dialog, table.radios, state.p1);
}

bool RadioClicked(const DialogTable& table, int id) {
  for (size_t i = 0; i < table.radios.ids.size(); ++i) {
    if (table.radios.ids[i] != id) continue;
    KimEffectState().p1 = table.radios.values[i];
    return true;
  }
  return false;
}

// The buttons of the sliders' dialogs: only Reset.
bool SliderClick(HWND dialog, const DialogTable& table, int id) {
  if (id != IDC_EFFECT_RESET) return false;
  Reset(dialog, table);
  return true;
}

bool TintClick(HWND dialog, const DialogTable& table, int id) {
  if (id != IDC_EFFECT_COLOR) return SliderClick(dialog, table, id);
  COLORREF chosen = 0;
  if (!ChooseColor(dialog, chosen)) return true;
  KimEffectDialogState& state = KimEffectState();
  state.p1 = 0;
  state.p2 = 0;
  MoveSpinners(dialog, table, state);
  state.p3 = static_cast<int32_t>(chosen);
  state.first_color = chosen;
  return true;
}

bool TwoColorChoice(HWND dialog, const DialogTable& table, int id) {
  if (id != IDC_TWO_COLORS_FIRST && id != IDC_TWO_COLORS_SECOND) return RadioClicked(table, id);
  COLORREF chosen = 0;
  if (!ChooseColor(dialog, chosen)) return true;
  KimEffectDialogState& state = KimEffectState();
  Parameter(state, id == IDC_TWO_COLORS_FIRST ? 1 : 2) = static_cast<int32_t>(chosen);
  ShowColors(state, table);
  return true;
}

bool EmbossClick(HWND dialog, const DialogTable& table, int id) {
  if (id == IDC_EFFECT_RESET) return SliderClick(dialog, table, id);
  if (id != IDC_EFFECT_COLOR) return RadioClicked(table, id);
  COLORREF chosen = 0;
  if (!ChooseColor(dialog, chosen)) return true;
  KimEffectDialogState& state = KimEffectState();
  state.p3 = static_cast<int32_t>(chosen);
  ShowColors(state, table);
  return true;
}

bool EdgesClick(HWND dialog, const DialogTable& table, int id) {
  if (id != table.check_box) return false;
  KimEffectDialogState& state = KimEffectState();
  state.p1 = state.p1 ? 0 : 1;
  Send(dialog, id, BM_SETCHECK, state.p1 ? BST_CHECKED : BST_UNCHECKED, 0);
  return true;
}

HIMAGE ColorPreview(KimEffectDialogState& state, KimColorOperation operation, int code) {
  state.color_operation = operation;
  return KimComputeEffect(code, state.preview_source);
}
HIMAGE TintPreview(KimEffectDialogState& state) {
  return ColorPreview(state, KimBrightnessContrastOf, KIM_EFFECT_TINTED_GREY);
}
HIMAGE BrightnessContrastPreview(KimEffectDialogState& state) {
  return ColorPreview(state, KimBrightnessContrastOf, KIM_EFFECT_BRIGHTNESS_CONTRAST);
}
HIMAGE ColorBalancePreview(KimEffectDialogState& state) {
  return ColorPreview(state, KimColorBalanceOf, KIM_EFFECT_COLOR_BALANCE);
}
HIMAGE HueSaturationPreview(KimEffectDialogState& state) {
  return ColorPreview(state, KimHueSaturationOf, KIM_EFFECT_HUE_SATURATION);
}
HIMAGE TwoColorPreview(KimEffectDialogState& state) { return KimComputeEffect(KIM_EFFECT_TWO_COLORS, state.preview_source); }
HIMAGE SharpenPreview(KimEffectDialogState& state) { return KimComputeEffect(KIM_EFFECT_SHARPEN, state.preview_source); }
HIMAGE EdgesPreview(KimEffectDialogState& state) { return KimComputeEffect(KIM_EFFECT_EDGES, state.preview_source); }
HIMAGE MosaicPreview(KimEffectDialogState& state) { return KimComputeEffect(KIM_EFFECT_MOSAIC, state.preview_source); }

// The blur of the preview reads the preview source and writes a copy of it.
HIMAGE BlurPreview(KimEffectDialogState& state) {
  const HIMAGE result = KIMCreateImageFrom(state.preview_source, 0);
  if (result && state.p1 != 0) IPLBlurCenter(state.preview_source, result, state.p1);
  return result;
}

// The chosen emboss kernel carries the base colour in its offsets, for this preview and the
// final pass alike.
HIMAGE EmbossPreview(KimEffectDialogState& state) {
  KimEffectKernel& kernel = KimEmbossKernel(state.p1);
  const COLORREF base = static_cast<COLORREF>(state.p3);
  kernel.red_offset = GetRValue(base);
  kernel.green_offset = GetGValue(base);
  kernel.blue_offset = GetBValue(base);
  return KimComputeEffect(KIM_EFFECT_EMBOSS, state.preview_source);
}

constexpr int32_t kUnset = 1000;
constexpr int32_t kNoColor = -1;

constexpr Slider kTintSliders[] = {
    {0, IDC_TINT_BRIGHTNESS_SLIDER, IDC_TINT_BRIGHTNESS_EDIT, IDC_TINT_BRIGHTNESS_SPIN, &kLevelRange},
    {1, IDC_TINT_CONTRAST_SLIDER, IDC_TINT_CONTRAST_EDIT, IDC_TINT_CONTRAST_SPIN, &kLevelRange},
};
constexpr Slider kBrightnessContrastSliders[] = {
    {0, IDC_BC_BRIGHTNESS_SLIDER, IDC_BC_BRIGHTNESS_EDIT, IDC_BC_BRIGHTNESS_SPIN, &kLevelRange},
    {1, IDC_BC_CONTRAST_SLIDER, IDC_BC_CONTRAST_EDIT, IDC_BC_CONTRAST_SPIN, &kLevelRange},
};
constexpr Slider kColorBalanceSliders[] = {
    {0, IDC_BALANCE_RED_SLIDER, IDC_BALANCE_RED_EDIT, IDC_BALANCE_RED_SPIN, &kLevelRange},
    {1, IDC_BALANCE_GREEN_SLIDER, IDC_BALANCE_GREEN_EDIT, IDC_BALANCE_GREEN_SPIN, &kLevelRange},
    {2, IDC_BALANCE_BLUE_SLIDER, IDC_BALANCE_BLUE_EDIT, IDC_BALANCE_BLUE_SPIN, &kLevelRange},
};
constexpr Slider kHueSaturationSliders[] = {
    {0, IDC_HSB_HUE_SLIDER, IDC_HSB_HUE_EDIT, IDC_HSB_HUE_SPIN, &kHueRange},
    {1, IDC_HSB_SATURATION_SLIDER, IDC_HSB_SATURATION_EDIT, IDC_HSB_SATURATION_SPIN, &kLevelRange},
    {2, IDC_HSB_BRIGHTNESS_SLIDER, IDC_HSB_BRIGHTNESS_EDIT, IDC_HSB_BRIGHTNESS_SPIN, &kLevelRange},
};
constexpr Slider kSharpenSliders[] = {{0, IDC_SHARPEN_SLIDER, IDC_SHARPEN_EDIT, IDC_SHARPEN_SPIN, &kPassesRange}};
constexpr Slider kBlurSliders[] = {{0, IDC_BLUR_SLIDER, IDC_BLUR_EDIT, IDC_BLUR_SPIN, &kBlurRange}};
constexpr Slider kMosaicSliders[] = {{0, IDC_MOSAIC_SLIDER, IDC_MOSAIC_EDIT, IDC_MOSAIC_SPIN, &kMosaicRange}};

constexpr int kTintSwatches[] = {IDC_TINT_RAMP};
constexpr int kTwoColorSwatches[] = {IDC_TWO_COLORS_FIRST_SWATCH, IDC_TWO_COLORS_SECOND_SWATCH};
constexpr int kEmbossSwatches[] = {IDC_EMBOSS_SWATCH};

constexpr int kDitherButtons[] = {IDC_TWO_COLORS_NO_DITHER, IDC_TWO_COLORS_ORDERED, IDC_TWO_COLORS_DIFFUSION};
constexpr int kDitherValues[] = {0, 1, 2};
constexpr int kEmbossButtons[] = {1306, 1307, 1308, 1309, 1310, 1311, 1312, 1313};

const DialogTable kTint{IDD_EFFECT_TINTED_GREY, {true, true, true}, {kUnset, kUnset, kNoColor}, kTintSliders,
                        IDC_TINT_RESULT, IDC_TINT_SOURCE, kTintSwatches, {}, 0, true, false, TintClick, TintPreview};
const DialogTable kTwoColor{IDD_EFFECT_TWO_COLORS,
                            {true, true, true},
                            {kUnset, kNoColor, kNoColor},
                            {},
                            IDC_TWO_COLORS_RESULT,
                            IDC_TWO_COLORS_SOURCE,
                            kTwoColorSwatches,
                            {kDitherButtons, kDitherValues},
                            0,
                            true,
                            true,
                            TwoColorChoice,
                            TwoColorPreview};
const DialogTable kBrightnessContrast{IDD_EFFECT_BRIGHTNESS_CONTRAST,
                                      {true, true, false},
                                      {kUnset, kUnset, kNoSentinel},
                                      kBrightnessContrastSliders,
                                      IDC_BC_RESULT,
                                      IDC_BC_SOURCE,
                                      {},
                                      {},
                                      0,
                                      false,
                                      false,
                                      SliderClick,
                                      BrightnessContrastPreview};
const DialogTable kColorBalance{IDD_EFFECT_COLOR_BALANCE, {true, true, true}, {kUnset, kUnset, kUnset},
                                kColorBalanceSliders,     IDC_BALANCE_RESULT, IDC_BALANCE_SOURCE,
                                {},                       {},                 0,
                                false,                    false,              SliderClick,
                                ColorBalancePreview};
const DialogTable kHueSaturation{IDD_EFFECT_HUE_SATURATION, {true, true, true}, {kUnset, kUnset, kUnset},
                                 kHueSaturationSliders,     IDC_HSB_RESULT,     IDC_HSB_SOURCE,
                                 {},                        {},                 0,
                                 false,                     false,              SliderClick,
                                 HueSaturationPreview};
const DialogTable kSharpen{IDD_EFFECT_SHARPEN, {true, false, false}, {kUnset, kNoSentinel, kNoSentinel},
                           kSharpenSliders,    IDC_SHARPEN_RESULT,   IDC_SHARPEN_SOURCE,
                           {},                 {},                   0,
                           false,              false,                SliderClick,
                           SharpenPreview};
const DialogTable kBlur{IDD_EFFECT_BLUR, {true, false, false}, {kUnset, kNoSentinel, kNoSentinel},
                        kBlurSliders,    IDC_BLUR_RESULT,      IDC_BLUR_SOURCE,
                        {},              {},                   0,
                        false,           false,                SliderClick,
                        BlurPreview};
const DialogTable kEmboss{IDD_EFFECT_EMBOSS,
                          {true, false, true},
                          {kNoColor, kNoSentinel, kNoColor},
                          {},
                          IDC_EMBOSS_RESULT,
                          IDC_EMBOSS_SOURCE,
                          kEmbossSwatches,
                          {kEmbossButtons, kEmbossButtons},
                          0,
                          true,
                          false,
                          EmbossClick,
                          EmbossPreview};
const DialogTable kEdges{IDD_EFFECT_EDGES, {true, false, false}, {kUnset, kNoSentinel, kNoSentinel},
                         {},               IDC_EDGES_RESULT,     IDC_EDGES_SOURCE,
                         {},               {},                   IDC_EDGES_INVERT,
                         false,            false,                EdgesClick,
                         EdgesPreview};
const DialogTable kMosaic{IDD_EFFECT_MOSAIC, {true, false, false}, {kUnset, kNoSentinel, kNoSentinel},
                          kMosaicSliders,    IDC_MOSAIC_RESULT,    IDC_MOSAIC_SOURCE,
                          {},                {},                   0,
                          false,             false,                SliderClick,
                          MosaicPreview};

}  // namespace

INT_PTR KimTintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kTint, dialog, message, wParam, lParam);
}
INT_PTR KimTwoColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kTwoColor, dialog, message, wParam, lParam);
}
INT_PTR KimBrightnessContrastDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kBrightnessContrast, dialog, message, wParam, lParam);
}
INT_PTR KimColorBalanceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kColorBalance, dialog, message, wParam, lParam);
}
INT_PTR KimHueSaturationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kHueSaturation, dialog, message, wParam, lParam);
}
INT_PTR KimSharpenDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kSharpen, dialog, message, wParam, lParam);
}
INT_PTR KimBlurDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kBlur, dialog, message, wParam, lParam);
}
INT_PTR KimEmbossDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kEmboss, dialog, message, wParam, lParam);
}
INT_PTR KimEdgesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kEdges, dialog, message, wParam, lParam);
}
INT_PTR KimMosaicDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDialog(kMosaic, dialog, message, wParam, lParam);
}
