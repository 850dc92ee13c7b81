// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/image_settings_page.h"

#include "kmo/app/images_page.h"
#include "kmo/engine/code_names.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

namespace {

// Prepares the sub-page's controls and turns their notifications into calls on the images page. It
// keeps no picture data itself: OnCommand splits the message into id and code, OnControlChange
// picks the handler, and the images page reads the controls from there. The owner has to set
// imagesPage for this to happen; until then commands go to the base class.
constexpr UINT kInsertBitmap = 4045;
// The fit-mode chooser's items in their order, by code.
constexpr int kFitModes[] = {1, 11, 4};
// Labels and controls that keep their size and follow the sub-page's right edge.
constexpr UINT kRightAligned[] = {22703, 20728, 22702, 20299, 22705, 20730, 20225, 22704, 20729, 20224};

}  // namespace

CKmoPImages_Image::CKmoPImages_Image() : CSizeablePropertyPage(kTemplate, 0) {}

BOOL CKmoPImages_Image::OnInitDialog() {
  CSizeablePropertyPage::OnInitDialog();
  if (length.SubclassDlgItem(kLength, this)) {
    length.Setup(0, 999, 1, 0, FALSE, FALSE, FALSE);
    length.SetFormat(L"%.1f s");
  }
  if (transitionDuration.SubclassDlgItem(kTransitionDuration, this)) {
    // The lower limit is 0.1 s, so the control does not offer a transition of no length.
    transitionDuration.Setup(0.1f, 9.9f, 0.1f, 0, FALSE, FALSE, FALSE);
    transitionDuration.SetFormat(L"%.1f s");
  }
  // Both insert buttons share one picture, and the id is chosen by comparing the button's address.
  for (CKBitmapButton* button : {&subtitleInsert, &titleInsert}) {
    if (button->SubclassDlgItem(button == &titleInsert ? kTitleInsert : kSubtitleInsert, this)) {
      button->SetBitmaps(kInsertBitmap, RGB(192, 192, 192), FALSE, FALSE);
    }
  }
  backgroundColour.SubclassDlgItem(kBackgroundColour, this);
  for (const UINT id : kRightAligned) resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  // Has to come before the fit-mode setup, which sends the font to this window.
  transition.CreateFromPlaceholder(this, kTransition);
  if (fitMode.SubclassDlgItem(kFitMode, this)) {
    // The chooser draws its entries in the font of the sub-page's other controls.
    ::SendMessageW(transition.m_hWnd, WM_SETFONT, ::SendMessageW(fitMode.m_hWnd, WM_GETFONT, 0, 0), TRUE);
    // The code travels as item data because positions and codes differ: the third entry of the
    // table has code 4. The index returned by AddString is used, so the pairing holds wherever the
    // entry lands.
    for (const int code : kFitModes) {
      const int item = fitMode.AddString(GetFitModeName(code).GetString());
      fitMode.SetItemData(item, static_cast<DWORD_PTR>(code));
    }
  }
  // The fields start blank, since no picture has been shown yet. Setting the text can itself send
  // EN_CHANGE through OnCommand.
  for (const UINT id : {kLength, kTitle, kSubtitle}) ::SetDlgItemTextW(m_hWnd, static_cast<int>(id), L"");
  return TRUE;
}

BOOL CKmoPImages_Image::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (imagesPage && OnControlChange(LOWORD(wParam), HIWORD(wParam))) return TRUE;
  return CSizeablePropertyPage::OnCommand(wParam, lParam);
}

// Needs imagesPage, which OnCommand checks first. The notification code is tested before the id,
// so that for instance a focus notice from the title field is not taken for an edit.
bool CKmoPImages_Image::OnControlChange(UINT id, UINT code) {
  CKmoPImages& page = *imagesPage;
  if (code == EN_CHANGE) {
    switch (id) {
      case kLength: page.OnLengthChanged(); return true;
      case kTransitionDuration: page.OnTransitionDurationChanged(); return true;
      case kTitle: page.OnTitleChanged(); return true;
      case kSubtitle: page.OnSubtitleChanged(); return true;
      default: return false;
    }
  }
  if (code == CBN_SELCHANGE && id == kTransition) {
    page.OnTransitionChanged();
    return true;
  }
  if (code == CBN_SELCHANGE && id == kFitMode) {
    page.OnFitModeChanged();
    return true;
  }
  // What remains are buttons; a false result hands the command to the base class.
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kTitleInsert: page.OnInsertTitleField(); return true;
    case kSubtitleInsert: page.OnInsertSubtitleField(); return true;
    case kBackgroundColour: page.OnBackgroundColor(); return true;
    case kTitleFont: page.OnTitleFont(); return true;
    case kSubtitleFont: page.OnSubtitleFont(); return true;
    case kMenuPicture: page.OnUseAsMenuPicture(); return true;
    default: return false;
  }
}
