// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/transparency_dialogs.h"

#include "kba/registry.h"
#include "platform/ui/button.h"

namespace {

// Two modal questions that remember their last confirmed answer in the registry. The constructor
// loads the value into the public member, OnInitDialog moves it into the control through
// DoDataExchange, and OnOK moves it back, stores it and closes the dialog. Cancel has no handler
// here, so it stores nothing. The caller reads the member after the dialog has ended with IDOK.
constexpr wchar_t kRemoveKey[] = L"Dialogs\\TransparencyRemove";
constexpr wchar_t kSetKey[] = L"Dialogs\\TransparencySet";
// White serves as the default and as the upper bound of the accepted range, since 0xFFFFFF is the
// largest three-byte colour.
constexpr int kWhite = 0xFFFFFF;

}  // namespace

CImageTransparencyRemoveDlg::CImageTransparencyRemoveDlg(CWnd* parent)
    : CDialog(kTemplate, parent), m_nBackgroundColor(KbaLoadRegIntW(kRemoveKey, L"bgcolor", kWhite, 0, kWhite, 0)) {}

BOOL CImageTransparencyRemoveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateData(FALSE);
  return TRUE;
}

void CImageTransparencyRemoveDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // The button must be attached to its control before the next line exchanges a colour with it.
  DDX_Control(dx, kColourId, m_colour);
  DDX_ButtonColor(dx, m_colour, m_nBackgroundColor);
}

void CImageTransparencyRemoveDlg::OnOK() {
  // When the exchange fails the dialog stays open and the stored colour is unchanged.
  if (!UpdateData(TRUE)) return;
  KbaSaveRegIntW(kRemoveKey, L"bgcolor", m_nBackgroundColor, 0);
  CDialog::OnOK();
}

CImageTransparencySetDlg::CImageTransparencySetDlg(CWnd* parent)
    : CDialog(kTemplate, parent), m_nTransparency(KbaLoadRegIntW(kSetKey, L"transparency", 50, 0, 100, 0)) {}

BOOL CImageTransparencySetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The slider is made here from a placeholder in the template, before UpdateData(FALSE) has to
  // put the percentage into it. Its range of 0 to 100 matches the range the constructor loads
  // with.
  m_slider.CreateFromPlaceholder(kSliderId, this, 0, 100, 1.0f, 50, L"%3.0f%%", ESF_EDIT);
  UpdateData(FALSE);
  return TRUE;
}

void CImageTransparencySetDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_ExtSliderInt(dx, m_slider, m_nTransparency);
}

void CImageTransparencySetDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  KbaSaveRegIntW(kSetKey, L"transparency", m_nTransparency, 0);
  CDialog::OnOK();
}
