// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/frame_dialog.h"

#include <cstdint>

#include "klu/publish/publisher/publish_units.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

// Edits one GridFrameStyle through two colour buttons, two switches and a width field. Each colour
// is stored as one int whose top bit means switched off, and the helpers below split and join the
// two parts. OnInitDialog loads the controls from the record, EnableColours keeps them in step
// with the switches, and OnOK writes everything back.
constexpr uint32_t kSwitchedOff = 0x80000000u;

bool IsOn(int colour) { return (static_cast<uint32_t>(colour) & kSwitchedOff) == 0; }
COLORREF ColourOf(int colour) { return static_cast<COLORREF>(static_cast<uint32_t>(colour) & ~kSwitchedOff); }
// Red, 0x0000FF, is stored as 0x000000FF when on and as 0x800000FF when off; ColourOf gives
// 0x0000FF for both.
int StoredColour(COLORREF colour, bool on) {
  return static_cast<int>((static_cast<uint32_t>(colour) & ~kSwitchedOff) | (on ? 0 : kSwitchedOff));
}

}  // namespace

// Only the pointer is kept, so the caller's record must outlive the dialog.
CPublishDTIBKDlg::CPublishDTIBKDlg(CWnd* parent, GridFrameStyle* style, int units)
    : CDialog(kTemplate, parent), style_(style), units_(units) {}

BOOL CPublishDTIBKDlg::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

BOOL CPublishDTIBKDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (CButtonColor* button : {&fill_, &frame_}) {
    if (button->SubclassDlgItem(button == &fill_ ? kFillColour : kFrameColour, this)) {
      button->ModifyStyle(0, BS_OWNERDRAW);
    }
  }
  const PublishUnit unit = PublishUnitOf(units_);
  width_.CreateFromPlaceholder(kFrameWidth, this, 0.0f, 999.99f, unit.step, unit.format.c_str(), 0, FALSE);
  // The record holds micrometres and the field shows the chosen unit; OnOK converts back with the
  // same unit.
  width_.SetValue(FromMicrometres(style_->penWidth, unit));
  ::CheckDlgButton(m_hWnd, kFillSwitch, IsOn(style_->clrBkFill) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kFrameSwitch, IsOn(style_->clrBkPen) ? BST_CHECKED : BST_UNCHECKED);
  fill_.SetColor(ColourOf(style_->clrBkFill));
  frame_.SetColor(ColourOf(style_->clrBkPen));
  // Has to follow the setting of the check boxes, since it reads their state.
  EnableColours();
  return TRUE;
}

// The fill colour follows the fill switch; the frame colour and width the frame switch.
void CPublishDTIBKDlg::EnableColours() {
  const BOOL frame = Checked(kFrameSwitch);
  ::EnableWindow(::GetDlgItem(m_hWnd, kFillColour), Checked(kFillSwitch));
  ::EnableWindow(::GetDlgItem(m_hWnd, kFrameColour), frame);
  width_.Enable(frame);
}

BOOL CPublishDTIBKDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if ((id == kFillSwitch || id == kFrameSwitch) && HIWORD(wParam) == BN_CLICKED) EnableColours();
  // The base class gets the switch clicks too, and it needs the other commands to handle OK and
  // Cancel.
  return CDialog::OnCommand(wParam, lParam);
}

// The controls are read before CDialog::OnOK ends the dialog. Colours and width are written even
// when their switch is off, so switching on again later brings them back.
void CPublishDTIBKDlg::OnOK() {
  style_->clrBkFill = StoredColour(fill_.GetColor(), Checked(kFillSwitch));
  style_->clrBkPen = StoredColour(frame_.GetColor(), Checked(kFrameSwitch));
  style_->penWidth = ToMicrometres(width_.GetValue(), PublishUnitOf(units_));
  CDialog::OnOK();
}
