// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/overlay_page.h"

#include <new>

#include "kbadlgs/open_save_dialogs.h"
#include "platform/ui/user.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSimpleFilterPage;

// The registry key under which the open dialog remembers its folder and file type for this page.
constexpr wchar_t kOpenKey[] = L"OpenSaveDlgs\\ImageOverlay";

// The blend modes' names; an item's place is the element's blend mode.
constexpr PageItem kBlendModes[] = {
    {30321, 0},  {30309, 1},  {30319, 2},  {30307, 3},  {30316, 4},  {30314, 5},  {30325, 6}, {30308, 7},
    {30317, 8},  {30322, 9},  {30326, 10}, {30312, 11}, {30327, 12}, {30318, 13}, {30323, 14},    {30310, 15},
    {30311, 16}, {30320, 17}, {30313, 18}, {30324, 19}, {30306, 20}, {30315, 21},
};

// Rows tie an element key to the control that edits it. PIImage and AxisMode name no control: the
// image path is set by OnChooseFile and shown by DoDataExchange, and AxisMode just carries its
// initial 2. The two rows with the ModeChanged handler, PIWatermark and Resize, are the switches
// that the rules below test.
const PageParam kOverlay[] = {
    {.key = L"PIImage", .type = PageValue::String},
    {.key = L"PIPosition", .control = Corner, .id = COverlayFilterPage::kPositionId},
    {.key = L"PILight", .control = Corner, .id = COverlayFilterPage::kLightId, .initial = 1},
    {.key = L"PIRotation", .control = Combo, .id = 20368},
    {.key = L"PIOffsetX", .control = Spin, .id = 20375, .minimum = -10000, .maximum = 10000, .format = L"%4.0f"},
    {.key = L"PIOffsetY", .control = Spin, .id = 20376, .minimum = -10000, .maximum = 10000, .format = L"%4.0f"},
    {.key = L"AxisMode", .initial = 2, .read = false},
    {.key = L"PISizeToFit", .control = Check, .id = 20365, .initial = 1},
    {.key = L"PIUseImageTransp", .control = Check, .id = 20366, .initial = 1},
    {.key = L"PITransparency", .control = Spin, .id = 20384, .maximum = 99, .format = L"%4.0f"},
    {.key = L"PIWatermark", .control = Check, .id = COverlayFilterPage::kWatermarkId, .handler = ModeChanged},
    {.key = L"Resize", .control = Check, .id = COverlayFilterPage::kResizeId, .handler = ModeChanged},
    {.key = L"ResizeP", .type = PageValue::Float, .control = Spin, .id = COverlayFilterPage::kScaleId, .minimum = 1,
     .maximum = 200, .initial = 20, .format = L"%4.1f %%"},
    {.key = L"Units", .control = Combo, .id = 3056, .maximum = 1},
    {.key = L"Blend", .control = Combo, .id = COverlayFilterPage::kBlendId, .maximum = 21, .items = kBlendModes},
};
// A rule pairs a control id with a condition on the page's current values. With Resize at 0 the
// condition for the scale is false, and with PIWatermark at 0 the one for the light direction is.
const PageRule kOverlayRules[] = {
    {COverlayFilterPage::kScaleId, [](const P& p) { return p.Int(L"Resize") != 0; }},
    {COverlayFilterPage::kLightId, [](const P& p) { return p.Int(L"PIWatermark") != 0; }},
};
const SimplePageTable kOverlayTable{COverlayFilterPage::kTemplate, kOverlay, kOverlayRules};

}  // namespace

COverlayFilterPage::COverlayFilterPage() : CPositionPage(kOverlayTable) {}

BOOL COverlayFilterPage::OnInitDialog() {
  // The flag covers only the base setup. It is lowered again before UpdateControls, which runs
  // once and only when the dialog was set up.
  busy_ = TRUE;
  const BOOL made = CPositionPage::OnInitDialog();
  busy_ = FALSE;
  if (made) UpdateControls();
  return made;
}

void COverlayFilterPage::DoDataExchange(CDataExchange* pDX) {
  CPositionPage::DoDataExchange(pDX);
  // The path has no control in the table, so the base exchange does not show it. Only the
  // direction towards the controls needs this, because OnChooseFile writes the value itself.
  if (!pDX->m_bSaveAndValidate) ::SetDlgItemTextW(m_hWnd, kPathId, Text(L"PIImage").GetString());
}

void COverlayFilterPage::OnChooseFile() {
  wchar_t path[kPathLength] = {};
  // Anything but IDOK leaves the stored path, the label and the element as they were.
  if (OsdDoOpenDialogW(OSD_RASTER_FORMATS, kOpenKey, m_hWnd, nullptr, path, kPathLength) != IDOK) return;
  FieldOf(L"PIImage").s = path;
  ::SetDlgItemTextW(m_hWnd, kPathId, path);
  // The commit comes last, when the value and the label already agree on the new path.
  CommitChange(0);
}

void COverlayFilterPage::OnOwnCommand(UINT id, int code) {
  if (static_cast<int>(id) == kChooseId && code == BN_CLICKED) OnChooseFile();
}

// A failed allocation gives null instead of an exception, so the caller has to test the result.
CFilterPage2* CreateOverlayFilterPage() { return new (std::nothrow) COverlayFilterPage(); }
