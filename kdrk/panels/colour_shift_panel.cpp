// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/colour_shift_panel.h"

#include <cmath>
#include <cstring>

#include "platform/ui/afx/afxstr.h"
#include "platform/ui/bell.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

// Keeps a list of colour points on screen in step with an owned array of the same points, and
// exchanges the whole set with the settings record as one block. Loading and resetting rebuild
// both through Fill and AddRow; the sliders edit the selected point in place, and a picked colour
// selects a row or appends one. A user's change ends in Block and SetBlockParam. A row's number is
// also its index in the array, so the two must grow and shrink together and in the same order.
enum : UINT { kColourShiftGroup = 55, kColourShiftReset = 73 };

constexpr COLORREF kDefaultColours[12] = {RGB(255, 0, 0), RGB(255, 186, 0), RGB(255, 255, 0), RGB(186, 255, 0),
                                          RGB(0, 255, 0), RGB(0, 255, 186), RGB(0, 255, 255), RGB(0, 186, 255),
                                          RGB(0, 0, 255), RGB(186, 0, 255), RGB(255, 0, 255), RGB(255, 0, 186)};
// A picked colour this near (the sum of the squared differences) to a point selects it.
constexpr int kSameColour = 64;

// Saturation and lightness are factors, so 1 is neutral and shows as 0 on the sliders. The value
// initialisation leaves the remaining fields at 0.
ColourShiftEntry PointOf(COLORREF colour) {
  ColourShiftEntry entry{};
  entry.colour[0] = GetRValue(colour);
  entry.colour[1] = GetGValue(colour);
  entry.colour[2] = GetBValue(colour);
  entry.saturation = entry.lightness = 1;
  return entry;
}

// A factor of 1.25 gives 25 and 0.8 gives -20. Rounding matters: 1.29 as a float yields slightly
// less than 29, which a plain cast would cut to 28.
int Percent(float factor) { return static_cast<int>(std::lround((factor - 1) * 100)); }

}  // namespace

CColorShiftPanelGroup::CColorShiftPanelGroup() : CBasePanelGroup(kColourShiftGroup, kColourShiftReset) {}

void CColorShiftPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 1;
  list_.useScheme = bUseScheme;
  if (list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                   RECT{0, 0, 200, 255}, this, kParamColourShift)) {
    const struct {
      UINT text;
      int format, width;
    } columns[] = {
        {30171, LVCFMT_LEFT, 120}, {30172, LVCFMT_CENTER, 50}, {30174, LVCFMT_CENTER, 50}, {30173, LVCFMT_CENTER, 50}};
    int column = 0;
    for (const auto& c : columns) list_.InsertColumn(column++, LoadText(c.text).c_str(), c.format, c.width);
    SetupTipsAndHeader(list_);
    // Registered under the parameter's id, so EnableItem reaches the list by it; WindowProc
    // recognises the list's notifications by the same id.
    AddWindow(&list_, kParamColourShift, nullptr);
  }
  // The three sliders are not bound to parameters. Their values travel inside the block, which
  // OnSliderMoved writes.
  AddSliderItem(kHueShift, -30, 30, 1, L"%3.0f\u00b0", 0, 31293);
  AddSliderItem(kSaturationShift, -50, 50, 1, L"%3.0f", 0, 31301);
  AddSliderItem(kLightnessShift, -30, 30, 1, L"%3.0f", 0, 31295);
}

int CColorShiftPanelGroup::Selected() const { return list_.m_hWnd ? list_.GetNextItem(-1, LVNI_SELECTED) : -1; }

ColourShiftBlock CColorShiftPanelGroup::Block() const {
  ColourShiftBlock block{};
  block.size = sizeof(block);
  block.count = static_cast<UINT>(std::min(points_.size(), static_cast<size_t>(kColourShiftEntries)));
  // The list's entry type and the record's are copied byte by byte, here and in AddRow, so their
  // layouts must stay alike. Entries past the count remain zero.
  for (UINT i = 0; i < block.count; ++i) std::memcpy(&block.entries[i], points_[i].get(), sizeof(ColourShiftEntry));
  return block;
}

void CColorShiftPanelGroup::AddRow(const ColourShiftEntry& entry) {
  if (points_.size() >= static_cast<size_t>(kColourShiftEntries)) return;
  auto point = std::make_unique<ColorShiftEntry>();
  std::memcpy(point.get(), &entry, sizeof(ColorShiftEntry));
  point->reserved[0] = point->reserved[1] = point->reserved[2] = 0;
  CString text;
  // The caption is the colour in hex: 255, 186, 0 becomes #ffba00.
  text.Format(L"#%02x%02x%02x", point->red, point->green, point->blue);
  // The row keeps this raw address. The point is allocated on its own, so the address stays valid
  // when the vector grows and moves its pointers.
  if (list_.m_hWnd) AddColorItem(list_, text.GetString(), point.get());
  points_.push_back(std::move(point));
}

void CColorShiftPanelGroup::ClearRows() {
  // Rows go first, since their item data points into the array cleared next.
  if (list_.m_hWnd) list_.DeleteAllItems();
  points_.clear();
}

void CColorShiftPanelGroup::Fill(const ColourShiftBlock* block) {
  ClearRows();
  // The count is limited to the capacity of the entries array, so a stored 80 reads 64. A null
  // block counts as 0 and gets the default points too.
  const UINT count = block ? std::min(block->count, static_cast<UINT>(kColourShiftEntries)) : 0;
  for (UINT i = 0; i < count; ++i) AddRow(block->entries[i]);
  if (points_.empty()) {
    for (const COLORREF colour : kDefaultColours) AddRow(PointOf(colour));
  }
}

void CColorShiftPanelGroup::LoadFromSettings(CParamLib* settings, int /*flags*/) {
  if (!settings) return;
  SetGroupState(settings->GetValue(kColourShiftGroup) != 0);
  supported_ = settings->IsParamEnabled(kParamColourShift);
  Fill(static_cast<const ColourShiftBlock*>(settings->GetBlock(kParamColourShift)));
  // Has to follow Fill, because the sliders' state depends on the selection among the new rows.
  UpdateEnabling();
}

void CColorShiftPanelGroup::OnGroupReset() {
  CParamLib defaults;
  defaults.LoadDefaults(kAllGroups);
  Fill(static_cast<const ColourShiftBlock*>(defaults.GetBlock(kParamColourShift)));
  UpdateEnabling();
  // Built from the rows and not copied from the defaults, so if the default block is empty the
  // record receives the twelve points shown.
  const ColourShiftBlock block = Block();
  SetBlockParam(kParamColourShift, &block, FALSE);
  SetIntParam(kColourShiftReset, 0, TRUE);
}

void CColorShiftPanelGroup::UpdateEnabling() {
  const BOOL on = GroupOn() && supported_;
  EnableItem(kParamColourShift, on);
  for (const UINT id : {kHueShift, kSaturationShift, kLightnessShift}) EnableItem(id, on && Selected() >= 0);
}

void CColorShiftPanelGroup::OnToolState(CParamLib* /*settings*/, UINT code, int value) {
  if (code == kActionColourPicker) picker_ = value != 0;
  if (code == kActionColourPicked) OnColourPicked(static_cast<COLORREF>(value));
}

void CColorShiftPanelGroup::ShowSelected() {
  const int row = Selected();
  if (row >= 0 && row < static_cast<int>(points_.size())) {
    const ColorShiftEntry& point = *points_[static_cast<size_t>(row)];
    SetItemFloat(kHueShift, static_cast<float>(std::lround(point.hueShift)));
    SetItemFloat(kSaturationShift, static_cast<float>(Percent(point.saturationFactor)));
    SetItemFloat(kLightnessShift, static_cast<float>(Percent(point.valueFactor)));
  }
  // Also runs without a selection: the sliders then keep their last values but are disabled.
  UpdateEnabling();
}

void CColorShiftPanelGroup::OnSliderMoved() {
  int hue = 0, saturation = 0, lightness = 0;
  // All three are read before the point is touched, so one unreadable slider leaves the point and
  // the record as they were.
  if (!GetItemValue(kHueShift, &hue) || !GetItemValue(kSaturationShift, &saturation) ||
      !GetItemValue(kLightnessShift, &lightness)) {
    return;
  }
  const int row = Selected();
  if (row >= 0 && row < static_cast<int>(points_.size())) {
    ColorShiftEntry& point = *points_[static_cast<size_t>(row)];
    point.hueShift = static_cast<float>(hue);
    // The inverse of Percent: 25 becomes 1.25 and -50 becomes 0.5.
    point.saturationFactor = saturation / 100.0f + 1;
    point.valueFactor = lightness / 100.0f + 1;
    list_.RedrawItems(row, row);
  }
  const ColourShiftBlock block = Block();
  SetBlockParam(kParamColourShift, &block, TRUE);
}

void CColorShiftPanelGroup::OnColourPicked(COLORREF colour) {
  if (points_.size() >= static_cast<size_t>(kColourShiftEntries)) return;
  int nearest = -1, best = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    const ColorShiftEntry& p = *points_[i];
    const int dr = p.red - GetRValue(colour), dg = p.green - GetGValue(colour), db = p.blue - GetBValue(colour);
    const int distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the earlier row when two are equally near.
    if (nearest < 0 || distance < best) {
      nearest = static_cast<int>(i);
      best = distance;
    }
  }
  // For the point 255, 0, 0 a pick of 250, 5, 3 gives 25 + 25 + 9 = 59 and selects it. A pick of
  // 247, 0, 0 gives exactly 64 and becomes a new point.
  if (nearest >= 0 && best < kSameColour) {
    SelectItem(list_, nearest);
    Beep(5000, 100);
    // Called directly, so the sliders are refreshed even when the row was selected before and the
    // list has no change to report.
    ShowSelected();
    return;
  }
  AddRow(PointOf(colour));
  const ColourShiftBlock block = Block();
  SetBlockParam(kParamColourShift, &block, TRUE);
}

BOOL CColorShiftPanelGroup::OnControl(UINT id, UINT code) {
  if ((id != kHueShift && id != kSaturationShift && id != kLightnessShift) || code != EN_CHANGE) return FALSE;
  OnSliderMoved();
  return TRUE;
}

LRESULT CColorShiftPanelGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // The header is common to all notifications, but uChanged exists only in the list view's own,
    // so it is read after the id and code have matched.
    if (change->hdr.idFrom == kParamColourShift && change->hdr.code == LVN_ITEMCHANGED &&
        (change->uChanged & LVIF_STATE)) {
      ShowSelected();
      return 0;
    }
  } else if (message == WM_DESTROY) {
    // The rows' points go before the list that points at them.
    ClearRows();
  }
  return CBasePanelGroup::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
