// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/appearance_page.h"

#include <algorithm>
#include <cmath>

#include "klu/dialogs/customize/customize_ui_sheet.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"
#include "platform/ui/listbox.h"

namespace {

using namespace setup_controls;

// Fills the theme lists and sliders, shows the record's look in them and redraws a sample tool bar
// as the user tries out values. Edits live in the controls: FromControls reads them, FollowLook
// passes them to the preview, and the record changes only in Store. The customize sheet is the
// exception, so its result is read back from the record when it closes. List positions double as
// theme numbers, so the order of these texts must match the values kept in the record.
constexpr UINT kColourThemeTexts[] = {39207, 39208, 39209, 39210, 39211};
constexpr UINT kBackgroundThemeTexts[] = {39212, 39213};

// LB_GETCURSEL gives -1 when nothing is selected; that becomes 0, the first entry.
int ListIndex(HWND page, int id) { return std::max(0, static_cast<int>(::SendDlgItemMessageW(page, id, LB_GETCURSEL, 0, 0))); }

// Rounds to the nearest whole number, so a slider at 99.6 counts as 100, where a plain cast would
// give 99.
int Rounded(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

void CSetupSkinPage::PrepareControls() {
  for (const UINT text : kColourThemeTexts) {
    ::SendDlgItemMessageW(m_hWnd, kColourThemeId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  for (const UINT text : kBackgroundThemeTexts) {
    ::SendDlgItemMessageW(m_hWnd, kBackgroundThemeId, LB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(LoadText(text).c_str()));
  }
  const CKluCoordinator& options = Options();
  m_saturation.CreateFromPlaceholder(kSaturationId, this, 0, 200, 1, static_cast<float>(options.GetToolBarSaturation()),
                                     L"%3.0f%%", ESF_EDIT);
  m_contrast.CreateFromPlaceholder(kContrastId, this, 0, 50, 1, static_cast<float>(options.GetToolBarContrast()),
                                   L"%3.0f", ESF_EDIT);
  m_preview.SubclassDlgItem(kPreviewId, this);
  m_divider.SubclassDlgItem(kDividerId, this);
}

// The gallery box always opens checked, whatever the record holds.
AppearanceValues CSetupSkinPage::FromRecord() {
  const CKluCoordinator& options = Options();
  // The values follow the member order of AppearanceValues. The first four are all int, so
  // swapping two would still compile.
  return {options.GetUIColorTheme(), options.GetToolBarBGTheme(), options.GetToolBarSaturation(),
          options.GetToolBarContrast(), true, options.GetLargeIcons() != 0};
}

AppearanceValues CSetupSkinPage::FromControls() {
  return {ListIndex(m_hWnd, kColourThemeId),    ListIndex(m_hWnd, kBackgroundThemeId),
          Rounded(m_saturation.GetValue()),     Rounded(m_contrast.GetValue()),
          Checked(m_hWnd, kHideGalleryId),      Checked(m_hWnd, kLargeIconsId)};
}

void CSetupSkinPage::Show(const AppearanceValues& values) {
  ::SendDlgItemMessageW(m_hWnd, kColourThemeId, LB_SETCURSEL, values.colourTheme, 0);
  ::SendDlgItemMessageW(m_hWnd, kBackgroundThemeId, LB_SETCURSEL, values.backgroundTheme, 0);
  m_saturation.SetValue(static_cast<float>(values.saturation));
  m_contrast.SetValue(static_cast<float>(values.contrast));
  Check(m_hWnd, kHideGalleryId, values.hideGalleryButtons);
  Check(m_hWnd, kLargeIconsId, values.largeIcons);
  // Comes last because FollowLook reads the look back from the controls set above. LB_SETCURSEL
  // sends no LBN_SELCHANGE, so the lists would not trigger it themselves.
  FollowLook();
}

// The large-icons box is the customize sheet's to change: it is not stored here.
void CSetupSkinPage::Store(const AppearanceValues& now, const AppearanceValues& start) {
  CKluCoordinator& options = Options();
  if (now.hideGalleryButtons != start.hideGalleryButtons) options.SetHideGalButtons(now.hideGalleryButtons);
  if (now.saturation != start.saturation) options.SetToolBarSaturation(now.saturation);
  if (now.contrast != start.contrast) options.SetToolBarContrast(now.contrast);
  if (now.backgroundTheme != start.backgroundTheme) options.SetToolBarBGTheme(now.backgroundTheme);
  if (now.colourTheme != start.colourTheme) options.SetUIColorTheme(now.colourTheme);
}

void CSetupSkinPage::OnControl(UINT id, UINT code) {
  if (id == kCustomizeId && code == BN_CLICKED) {
    CCustomizeUISheet customize(this, CCustomizeUISheet::kToolBarPage, 0);
    customize.DoModal();
    Check(m_hWnd, kLargeIconsId, Options().GetLargeIcons() != 0);
    m_preview.Invalidate();
    return;
  }
  // The sliders report through their edit fields with EN_CHANGE, the lists with LBN_SELCHANGE;
  // other codes leave the preview alone.
  const bool look = (id == kSaturationId || id == kContrastId) ? code == EN_CHANGE
                    : (id == kColourThemeId || id == kBackgroundThemeId) && code == LBN_SELCHANGE;
  if (look) FollowLook();
}

void CSetupSkinPage::FollowLook() {
  const AppearanceValues shown = FromControls();
  // The background list is only greyed under another theme. Its selection stays, and FromControls
  // still reports it.
  const BOOL background = shown.colourTheme == 0 ? TRUE : FALSE;
  EnableDlgItem(m_hWnd, kBackgroundThemeId, background);
  EnableDlgItem(m_hWnd, kBackgroundCaptionId, background);
  m_preview.SetAppearance(shown.saturation, shown.contrast, shown.backgroundTheme, shown.colourTheme);
  m_preview.Invalidate();
  // Paints at once instead of waiting for the message queue to run empty, so the picture keeps up
  // with a slider being dragged.
  m_preview.UpdateWindow();
}
