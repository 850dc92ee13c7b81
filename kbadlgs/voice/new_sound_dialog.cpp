// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/new_sound_dialog.h"

#include <cwchar>

#include "kbadlgs/res/voice_ids.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

// The public fields carry the format both ways: the caller fills them before the dialog opens,
// OnInitDialog shows them in the controls, and OnOK reads the controls back. Cancelling does not
// write to them, so the caller's values remain.
CDlgNewAudio::CDlgNewAudio(CWnd* parent) : CDialog(IDD_NEW_AUDIO, parent) {}

BOOL CDlgNewAudio::OnInitDialog() {
  // The rate list comes from the template's initialisation data.
  if (!InitDialogFromTemplate(this, MAKEINTRESOURCEW(IDD_NEW_AUDIO), AfxGetResourceHandle())) return FALSE;
  // The title can only be set here, once the window exists.
  if (!m_title.empty()) SetWindowText(m_title.c_str());
  // The rate list holds 44100, 22050, 11025 and 8000 in this order.
  const int index = m_rate == 8000 ? 3 : m_rate == 11025 ? 2 : m_rate == 22050 ? 1 : 0;
  ::SendMessageW(::GetDlgItem(m_hWnd, IDC_NEW_AUDIO_RATE), CB_SETCURSEL, index, 0);
  CheckRadioButton(IDC_NEW_AUDIO_16_BITS, IDC_NEW_AUDIO_8_BITS, m_bits == 8 ? IDC_NEW_AUDIO_8_BITS : IDC_NEW_AUDIO_16_BITS);
  CheckDlgButton(m_channels == 1 ? IDC_NEW_AUDIO_MONO : IDC_NEW_AUDIO_STEREO, BST_CHECKED);
  CheckDlgButton(m_channels == 1 ? IDC_NEW_AUDIO_STEREO : IDC_NEW_AUDIO_MONO, BST_UNCHECKED);
  CheckDlgButton(IDC_NEW_AUDIO_COMPRESSED, m_compressed ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDlgNewAudio::OnOK() {
  m_duration = 0;
  CString rate;
  GetDlgItemText(IDC_NEW_AUDIO_RATE, rate);
  // Parsing stops at the first non-digit, and text without leading digits gives 0.
  m_rate = static_cast<int>(std::wcstol(rate, nullptr, 10));
  m_bits = IsDlgButtonChecked(IDC_NEW_AUDIO_16_BITS) == BST_CHECKED ? 16 : 8;
  m_channels = IsDlgButtonChecked(IDC_NEW_AUDIO_MONO) == BST_CHECKED ? 1 : 2;
  m_compressed = IsDlgButtonChecked(IDC_NEW_AUDIO_COMPRESSED) == BST_CHECKED;
  // The base call closes the dialog, so the controls are read before it.
  CDialog::OnOK();
}
