// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/fill_tool.h"

#include "kba/kim_fills.h"
#include "kba/kim_magic_wand.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/selection_tools.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/utils/language_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// A left press either picks a colour or fills, depending on pickMode_ and controlHeld_. Fill maps
// the click to image coordinates, opens an edit, has FilledCopy paint a copy of the background
// through a magic wand mask, and gives that copy to the document as a filter result to commit. The
// working images are deleted here. Settings go to the registry and the option bar, and bar updates
// run under an OptionEcho so that they aren't taken for user input.
constexpr int kToolCursor = 9;
constexpr UINT kPickCursor = 20247;
constexpr unsigned kFillStep = 30407;
constexpr int kFillKinds = KluChange_Image | KluChange_TemporaryLayer | KluChange_ExtendedData;

// Mode 0 and any unknown number, such as one read from the registry, compare by RGB.
wandCompareMethod CompareMethodOf(int matchMode) {
  if (matchMode == 1) return wandCompareLuminance;
  if (matchMode == 2) return wandCompareHSV;
  return wandCompareRGB;
}

// The luma of a colour, as one-channel documents keep it.
int GreyOf(COLORREF colour) {
  // The weights add up to 32768, which the shift by 15 divides out, so white stays 255 and pure
  // red gives 255 × 9798 >> 15 = 76.
  return (GetRValue(colour) * 9798 + GetGValue(colour) * 19234 + GetBValue(colour) * 3736) >> 15;
}

}  // namespace

CKluEditorTool_Fill::~CKluEditorTool_Fill() {
  if (cursor_ != nullptr) ::DestroyCursor(cursor_);
}

void CKluEditorTool_Fill::Activate() {
  CKluEditorToolSelecting::Activate();
  // Both flags start at 0, so a Ctrl release missed while another tool was active can't leave this
  // one picking.
  pickMode_ = controlHeld_ = 0;
  ShowColourOnBar();
}

void CKluEditorTool_Fill::ShowColourOnBar() const {
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  bar->SetPickColor(kColourButton, colour_);
}

int CKluEditorTool_Fill::SetToolCursor() {
  HCURSOR shown = nullptr;
  if (pickMode_ || controlHeld_) {
    shown = LoadLanguageCursor(kPickCursor, IDC_CROSS);
  } else {
    // The themed cursor is loaded on first need and kept for later calls; the destructor destroys
    // it.
    if (cursor_ == nullptr) cursor_ = theThemeManager.GetToolCursor(kToolCursor, 0);
    shown = cursor_;
  }
  ::SetCursor(shown);
  return 1;
}

void CKluEditorTool_Fill::OnMouseMove(unsigned flags, const POINT* point, float pressure) {
  RefreshCursor();
  CKluEditorToolSelecting::OnMouseMove(flags, point, pressure);
}

void CKluEditorTool_Fill::OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) {
  CKluEditorToolSelecting::OnLButtonDown(flags, point, pressure, doubleClick);
  if (pickMode_ || controlHeld_) {
    PickColour(*point);
  } else {
    Fill(*point);
  }
}

int CKluEditorTool_Fill::OnKeyDown(unsigned key, unsigned, unsigned) {
  if (key == VK_ESCAPE) {
    // Escape counts as handled only when there was a selection to remove; otherwise 0 tells the
    // caller that the key was not used.
    if (View() == nullptr || !View()->HasSelection()) return 0;
    View()->Deselect();
    return 1;
  }
  if (key == VK_CONTROL) {
    controlHeld_ = 1;
    RefreshCursor();
  }
  return 0;
}

void CKluEditorTool_Fill::OnKeyUp(unsigned key, unsigned, unsigned) {
  if (IsLeftPressed() || IsRightPressed() || IsMiddlePressed()) return;
  if (key == VK_CONTROL) controlHeld_ = 0;
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_ESCAPE) RefreshCursor();
}

void CKluEditorTool_Fill::OnModuleShow() {
  // If Ctrl was released while another window had the keyboard, no key-up came here, so the flag
  // is cleared. An eyedropper started from the bar stays on.
  controlHeld_ = 0;
  RefreshCursor();
}

COLORREF CKluEditorTool_Fill::ColourForDocument() const {
  TIEImageBufferType type{};
  int hasAlpha = 0;
  if (FAILED(Document()->GetType(type, hasAlpha)) || TIEChannels(type) != 1) return colour_;
  // The multiplication puts the grey into all three colour bytes: 76 (0x4C) becomes 0x4C4C4C.
  return static_cast<COLORREF>(GreyOf(colour_) * 0x010101);
}

// The point is in image coordinates, and the caller owns the returned image and must delete it.
// The mask starts blank, the wand marks the matching pixels white, and the colour is then painted
// through it; the mask is deleted here.
HIMAGE CKluEditorTool_Fill::FilledCopy(POINT at) const {
  HIMAGE picture = 0;
  if (FAILED(Document()->CopyOutBackground(&picture)) || picture == 0) return 0;
  const HIMAGE mask = View()->MakeBlankMask();
  if (mask == 0) {
    KIMDeleteImage(picture);
    return 0;
  }
  KimMagicWand(picture, mask, kWhite, at, tolerance_, contiguous_, 0, CompareMethodOf(matchMode_));
  KIMImageFillByColor(picture, mask, ColourForDocument());
  KIMDeleteImage(mask);
  return picture;
}

void CKluEditorTool_Fill::Fill(POINT client) {
  CKluImageDocument* document = Document();
  if (View() == nullptr || document == nullptr || !document->IsOpen()) return;
  const RECT* shown = View()->DisplayedRect();
  if (client.x < shown->left || client.x > shown->right || client.y < shown->top || client.y > shown->bottom) return;
  POINT at{};
  Mapping()->ClientToImage(client, 0, 0, &at);
  // A joined fill that starts outside the selection is refused. Without the joined option the
  // click goes on, since pixels of the clicked colour may still lie inside the selection.
  if (contiguous_ && View()->HasSelection() && !View()->SelectionHitTest(at)) return;
  const ScopedWaitCursor wait;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document->BeginEdit(&edit, kFillKinds))) return;
  const HIMAGE filled = FilledCopy(at);
  if (filled == 0) {
    // Without a copy nothing changed: no empty step is left in the history.
    document->AbortEdit(&edit);
    return;
  }
  // The filter-result layer acts only within the selection when there is one.
  if (SUCCEEDED(document->ShowImageAsFilterResult(edit, filled, 1.0f, static_cast<ETIEImageBlendMode>(0)))) {
    // The temporary layer must be committed while the edit is still open, so that its pixels
    // belong to the single step CommitEdit records.
    document->CommitTemporaryLayer(edit);
  }
  KIMDeleteImage(filled);
  document->CommitEdit(&edit, kFillStep);
}

void CKluEditorTool_Fill::PickColour(POINT client) {
  if (Mapping() == nullptr) return;
  POINT at{};
  if (!Mapping()->ClientToImage(client, 0, 1, &at)) return;
  COLORREF picked = 0;
  if (!ReadBackgroundPixel(at, &picked)) return;
  // The colour changes only after both the mapping and the pixel read succeed; a click that misses
  // leaves the eyedropper on for another try.
  colour_ = picked;
  ShowColourOnBar();
  // The bar's eyedropper ends after one pick. controlHeld_ is left alone, so with Ctrl down
  // further clicks go on picking.
  pickMode_ = 0;
  RefreshCursor();
}

void CKluEditorTool_Fill::SaveSettings(CString key, int) {
  const wchar_t* k = key.GetString();
  KbaSaveRegIntW(k, L"FillColor", static_cast<int>(colour_), 0);
  KbaSaveRegIntW(k, L"Tolerance", tolerance_, 0);
  KbaSaveRegIntW(k, L"Contiguous", contiguous_, 0);
  KbaSaveRegIntW(k, L"MatchMode", matchMode_, 0);
}

void CKluEditorTool_Fill::LoadSettings(CString key, int, int) {
  const wchar_t* k = key.GetString();
  colour_ = static_cast<COLORREF>(KbaLoadRegIntW(k, L"FillColor", 0, 0, 0, 0));
  tolerance_ = KbaLoadRegIntW(k, L"Tolerance", 0, 0, 0, 0);
  contiguous_ = KbaLoadRegIntW(k, L"Contiguous", 0, 0, 0, 0);
  matchMode_ = KbaLoadRegIntW(k, L"MatchMode", 0, 0, 0, 0);
  CKluEditorReBar* bar = View() != nullptr ? View()->OptionBar() : nullptr;
  if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
  // The echo must last through all the setters: without it OnFillOption could run halfway through,
  // reading controls not yet set and moving the focus to the view.
  CKluEditorView::OptionEcho echo(*View());
  bar->SetPickColor(kColourButton, colour_);
  bar->SetValue(kToleranceSpin, tolerance_, CKluEditorReBar::kOptionBar);
  // The spin's range bounds the tolerance.
  tolerance_ = bar->GetValue(kToleranceSpin, CKluEditorReBar::kOptionBar);
  bar->SetValue(kContiguousBox, contiguous_, CKluEditorReBar::kOptionBar);
  bar->SetValue(kMatchModeList, matchMode_, CKluEditorReBar::kOptionBar);
}
