// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's behaviour from the option bar: the preset combo box, the X and Y fields
// (ratios kept in tenths, so that their first decimal counts) and the swap button, and the
// crop rectangle fitted to the behaviour chosen.
#include <algorithm>
#include <cmath>

#include "kba/registry.h"
#include "klu/editor/crop_ratio_dialogs.h"
#include "klu/editor/crop_tool.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Turns the option bar's state into a mode with two whole numbers and fits the crop rectangle to
// them. The view's command handler sends combo box choices and field edits to
// OnBehaviourControlChanged, which works out the mode and values, remembers them as the last
// choice and passes them to ApplyBehaviour. The swap button takes its own path through
// SwapBarValues and then turns the rectangle. Fields are written under an echo guard, which the
// handler checks so that the tool's own writes do not come back as edits.
constexpr int kFieldX = 10159, kFieldY = 10160, kSnapControl = 10163, kShadeControl = 10162;
constexpr unsigned kCropStateStep = 31574;
const wchar_t kBarKey[] = L"Rebars11\\EditorRebar";
// These are combo box positions, compared directly with GetCurSel, so they must match the order in
// which the first entries are filled in.
enum : int { kFreeItem = 0, kImageRatioItem = 1, kRatioItem = 2, kSizeItem = 3 };

// Adding a half and cutting rounds to nearest for values from zero up: 2.5 becomes 3. Tenths does
// the same one decimal lower, so 1.5 becomes 15.
int Rounded(float v) { return static_cast<int>(v + 0.5f); }
int Tenths(float v) { return static_cast<int>(v * 10.0f + 0.5f); }

}  // namespace

// Returns -1 while the view, the bar or the combo box window is absent, as well as for no
// selection, so callers need a single test.
int CKluEditorTool_Crop::ComboItem() const {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  CThemeComboBox* combo = bar != nullptr ? bar->GetCropBehaviourCombo() : nullptr;
  return combo != nullptr && combo->GetSafeHwnd() != nullptr ? combo->GetCurSel() : -1;
}

void CKluEditorTool_Crop::SelectComboItem(int item) {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  CThemeComboBox* combo = bar != nullptr ? bar->GetCropBehaviourCombo() : nullptr;
  if (combo != nullptr && combo->GetSafeHwnd() != nullptr) combo->SetCurSel(item);
}

bool CKluEditorTool_Crop::ReadFields(float* x, float* y) const {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  // On false the outputs are untouched, and the caller's starting values stand.
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return false;
  *x = bar->GetFloatValue(kFieldX, CKluEditorReBar::kOptionBar);
  *y = bar->GetFloatValue(kFieldY, CKluEditorReBar::kOptionBar);
  return true;
}

// What the program writes into the fields is no user edit.
void CKluEditorTool_Crop::WriteFields(float x, float y) {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
  // The guard lasts to the end of the function and so covers both writes; OnCropBehaviourCommand
  // ignores field notifications while it holds.
  const CKluEditorView::OptionEcho echo(*View());
  bar->SetFloatValue(kFieldX, x, CKluEditorReBar::kOptionBar);
  bar->SetFloatValue(kFieldY, y, CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_Crop::SetFieldFormat(bool ratio) {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
  const CKluEditorView::OptionEcho echo(*View());
  // A ratio shows one decimal, as in 1.5, while a size in pixels shows none.
  for (const int field : {kFieldX, kFieldY}) bar->SetSpinFormat(field, ratio ? L"%4.1f" : L"%4.0f");
}

void CKluEditorTool_Crop::InitPresets() {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  CThemeComboBox* combo = bar != nullptr ? bar->GetCropBehaviourCombo() : nullptr;
  if (combo == nullptr || combo->GetSafeHwnd() == nullptr) return;
  // Migration comes before the combo box is filled, so the entries are built from the migrated
  // presets.
  MigrateCropPresets();
  presets_.AttachCombo(combo->GetSafeHwnd());
  presets_.FillCombo(KbaLoadRegIntW(kBarKey, L"CropBehaviour", 0, 0, 1 << 20, 0));
  presetsReady_ = true;
}

// `edited` tells a typed field value from a combo box choice. An edit keeps the fields and derives
// the mode from the current entry, while a choice may overwrite the fields with the entry's own
// values. Without a selection or a bar nothing changes.
void CKluEditorTool_Crop::OnBehaviourControlChanged(bool edited) {
  int c = ComboItem();
  float fx = 1, fy = 1;
  if (c < 0 || !ReadFields(&fx, &fy)) return;
  const SIZE image = ImageSize();
  const int seedX = crop_.valid ? crop_.width : image.cx, seedY = crop_.valid ? crop_.height : image.cy;
  // The custom item: the presets dialog, after which its choice counts as chosen; a cancel
  // leaves the last choice.
  if (c >= presets_.Count()) {
    CDlgCropCustom dialog(View(), lastItem_);
    if (dialog.DoModal() != IDOK) {
      SelectComboItem(lastItem_);
      return;
    }
    // The dialog may have changed the presets, so the list is loaded anew before its chosen item
    // is looked up and selected.
    InitPresets();
    c = dialog.GetSelectedPreset();
    presets_.FillCombo(c);
    if (const CropPreset* chosen = presets_.GetPresetOfItem(c)) {
      // The values must be replaced along with the fields, since the branches below work from fx
      // and fy and would otherwise use those read before the dialog.
      fx = chosen->ValueX;
      fy = chosen->ValueY;
      WriteFields(fx, fy);
    }
  }
  const CropPreset* preset = presets_.GetPresetOfItem(c);
  int mode = kFree, x = 1, y = 1;
  if (edited) {
    const bool ratio = preset != nullptr && preset->FixedRatioOrSize != 0;
    mode = ratio ? kFixedRatio : kFixedSize;
    x = ratio ? Tenths(fx) : Rounded(fx);
    y = ratio ? Tenths(fy) : Rounded(fy);
    // A saved preset whose numbers were typed over no longer describes the fields, so the
    // selection moves to the general ratio or size entry, and that entry is remembered.
    if (c >= CCropPresetList::kBuiltIns && preset != nullptr && (fx != preset->ValueX || fy != preset->ValueY)) {
      c = ratio ? kRatioItem : kSizeItem;
      SelectComboItem(c);
    }
  } else if (c == kFreeItem) {
    // These values only fill the last choice; for the free mode ApplyBehaviour takes the
    // rectangle's or the image's size instead.
    x = Rounded(fx);
    y = Rounded(fy);
  } else if (c == kImageRatioItem) {
    mode = kImageRatio;
    // Whole numbers do here without tenths, because ApplyBehaviour uses only the quotient of the
    // two.
    x = image.cx;
    y = image.cy;
    ReduceCropRatio(x, y);
    WriteFields(static_cast<float>(x), static_cast<float>(y));
  } else if (c == kRatioItem) {
    mode = kFixedRatio;
    // Both sides carry the same factor, so it cancels out: 1.5 to 1 becomes 15 to 10.
    x = Tenths(fx);
    y = Tenths(fy);
  } else if (c == kSizeItem) {
    // After a ratio the fields hold small numbers such as 3 and 2, which as a size would mean a
    // crop of 3 by 2 pixels. The current rectangle's size, or the image's when there is none,
    // replaces them. After the free or size mode the fields already hold pixels.
    if (lastMode_ == kFixedRatio || lastMode_ == kImageRatio) {
      fx = static_cast<float>(seedX);
      fy = static_cast<float>(seedY);
      WriteFields(fx, fy);
    }
    mode = kFixedSize;
    x = Rounded(fx);
    y = Rounded(fy);
  } else if (preset != nullptr) {
    WriteFields(preset->ValueX, preset->ValueY);
    mode = preset->FixedRatioOrSize != 0 ? kFixedRatio : kFixedSize;
    x = mode == kFixedRatio ? Tenths(preset->ValueX) : Rounded(preset->ValueX);
    y = mode == kFixedRatio ? Tenths(preset->ValueY) : Rounded(preset->ValueY);
  }
  // A selection shows the fields as the chosen entry counts: ratios with a decimal.
  if (!edited) {
    const CropPreset* chosen = presets_.GetPresetOfItem(c);
    SetFieldFormat(chosen != nullptr && chosen->FixedRatioOrSize != 0);
  }
  // lastItem_ is the entry a cancelled custom dialog goes back to, and lastMode_ tells the next
  // choice of the size entry whether the fields held a ratio.
  lastItem_ = c;
  lastMode_ = mode;
  lastX_ = x;
  lastY_ = y;
  ApplyBehaviour(mode, x, y);
}

// Moves the rectangle before cutting it, so its size is kept wherever the image has room. In an
// image 1000 wide, x 900 with width 300 moves to x 700; width 1200 ends at x 0 with width 1000. A
// rectangle with nothing left comes back as the empty default.
SKluCropRect CKluEditorTool_Crop::Inside(SKluCropRect r) const {
  const SIZE image = ImageSize();
  if (r.x + r.width > image.cx) r.x = image.cx - r.width;
  if (r.y + r.height > image.cy) r.y = image.cy - r.height;
  r.x = std::max(r.x, 0);
  r.y = std::max(r.y, 0);
  r.width = std::min<int>(r.width, image.cx - r.x);
  r.height = std::min<int>(r.height, image.cy - r.y);
  r.valid = r.width > 0 && r.height > 0;
  return r.valid ? r : SKluCropRect{};
}

void CKluEditorTool_Crop::ApplyBehaviour(int mode, int x, int y) {
  mode_ = mode;
  // Both numbers serve as divisors below, so a zero becomes 1.
  ratioX_ = x != 0 ? x : 1;
  ratioY_ = y != 0 ? y : 1;
  // The free mode imposes nothing: the numbers and the fields just follow the present rectangle,
  // or the whole image when there is none.
  if (mode_ == kFree) {
    const SIZE image = ImageSize();
    ratioX_ = crop_.valid ? crop_.width : image.cx;
    ratioY_ = crop_.valid ? crop_.height : image.cy;
    WriteFields(static_cast<float>(ratioX_), static_cast<float>(ratioY_));
  }
  // Without a rectangle only the mode and the numbers are kept; in the free mode the rectangle
  // stays as drawn.
  if (!crop_.valid || mode_ == kFree) return;
  SKluCropRect r = crop_;
  if (mode_ == kFixedSize) {
    r.width = ratioX_;
    r.height = ratioY_;
  } else if (ratioX_ < ratioY_) {
    r.width = static_cast<int>(static_cast<float>(ratioX_ * r.height) / static_cast<float>(ratioY_));
  } else {
    r.height = static_cast<int>(static_cast<float>(ratioY_ * r.width) / static_cast<float>(ratioX_));
  }
  SetCropRect(Inside(r));
}

// Leaves the three outputs alone when there is no selection or no bar, so the caller must fill
// them beforehand, as SwapBehaviour does from the current state.
void CKluEditorTool_Crop::SwapBarValues(int* modeOut, int* xOut, int* yOut) {
  float a = 1, b = 1;
  const int c = ComboItem();
  // The swap happens here: X is read into `b` and Y into `a`. With 3 and 2 in the fields, `a` is 2
  // and `b` is 3, and they are written back in that order.
  if (c < 0 || !ReadFields(&b, &a)) return;
  WriteFields(a, b);
  const CropPreset* preset = presets_.GetPresetOfItem(c);
  int mode = c == kFreeItem ? kFree : c == kImageRatioItem ? kImageRatio : c == kRatioItem ? kFixedRatio : kFixedSize;
  if (c >= CCropPresetList::kBuiltIns && preset != nullptr) {
    mode = preset->FixedRatioOrSize != 0 ? kFixedRatio : kFixedSize;
    // A swapped preset of unequal sides no longer matches its entry, so the general one is
    // selected; a square preset such as 1 by 1 keeps its place.
    if (static_cast<int>(a) != static_cast<int>(preset->ValueX) || static_cast<int>(b) != static_cast<int>(preset->ValueY)) {
      SelectComboItem(mode == kFixedRatio ? kRatioItem : kSizeItem);
    }
  }
  // Ratios are handed on in tenths, as OnBehaviourControlChanged does, while the other modes use
  // whole numbers.
  const int scale = mode == kFixedRatio ? 10 : 1;
  *modeOut = mode;
  *xOut = static_cast<int>(a * scale);
  *yOut = static_cast<int>(b * scale);
  // Read again from the combo box, because the selection may just have moved to a general entry.
  lastItem_ = ComboItem();
  lastMode_ = mode;
  lastX_ = *xOut;
  lastY_ = *yOut;
}

void CKluEditorTool_Crop::SwapBehaviour() {
  int mode = mode_, x = ratioX_, y = ratioY_;
  SwapBarValues(&mode, &x, &y);
  mode_ = mode;
  ratioX_ = std::max(x, 1);
  ratioY_ = std::max(y, 1);
  if (crop_.valid) {
    const SKluCropRect before = crop_;
    // The top left corner stays and width and height change places; Inside then moves or cuts the
    // result where it leaves the image.
    SKluCropRect turned = Inside(SKluCropRect{1, crop_.x, crop_.y, crop_.height, crop_.width});
    // A cut rectangle has lost its ratio. In an image 500 high, a 600 by 400 crop turns to 400 by
    // 600 and is cut to 400 by 500, so BehaviourRect supplies the rectangle instead.
    if (mode_ == kFixedRatio && (turned.width != before.height || turned.height != before.width)) {
      turned = BehaviourRect();
    }
    // In the free mode the fields show the rectangle's real size, which the cut may have made
    // differ from the swapped numbers.
    if (mode_ == kFree) WriteFields(static_cast<float>(turned.width), static_cast<float>(turned.height));
    SetCropRect(turned);
  }
  ShowRectSize(crop_);
  RecordStep();
  // Gives the keyboard back to the picture after the click on the bar.
  if (View() != nullptr) ::SetFocus(View()->GetSafeHwnd());
}

// ---- The view's crop behaviour controls ----

void CKluEditorView::OnCropBehaviourCommand(UINT id) {
  // The check boxes are the tool's whether it is current or not.
  if (id == kSnapControl || id == kShadeControl) {
    if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr) return;
    if (id == kSnapControl) cropTool_.SetSnapOption(optionBar_->IsChecked(kSnapControl));
    if (id == kShadeControl) cropTool_.SetShade(optionBar_->IsChecked(kShadeControl));
    return;
  }
  // From here on a command acts on the crop rectangle, so it needs an open document and the crop
  // tool as the current one.
  if (!document_->IsOpen() || toolId_ != kToolCrop) return;
  switch (id) {
    case IDM_EDITOR_CROP_BEHAVIOR_SWAP:
      cropTool_.SwapBehaviour();
      break;
    case CKluEditorReBar::kCropBehaviourCombo:
      cropTool_.OnBehaviourControlChanged(false);
      ::SetFocus(m_hWnd);
      break;
    default:
      // The remaining ids count as field edits, unless the tool is writing the fields itself;
      // without this test WriteFields could start a new change from within one.
      if (!IsOptionEcho()) cropTool_.OnBehaviourControlChanged(true);
      break;
  }
}

// The combo box and the swap button while the crop tool is current; the fields also need a
// behaviour of their own (neither free nor the image's ratio).
void CKluEditorView::UpdateCropBehaviour(CCmdUI* ui) {
  const bool current = document_->IsOpen() && toolId_ == kToolCrop;
  if (ui->m_nID == kFieldX || ui->m_nID == kFieldY) {
    const int item = optionBar_ != nullptr && optionBar_->GetCropBehaviourCombo() != nullptr &&
                             optionBar_->GetCropBehaviourCombo()->GetSafeHwnd() != nullptr
                         ? optionBar_->GetCropBehaviourCombo()->GetCurSel()
                         : -1;
    // The free and image ratio entries fill the fields themselves, so typing there is shut off.
    ui->Enable(current && item != kFreeItem && item != kImageRatioItem);
    return;
  }
  ui->Enable(current);
}
