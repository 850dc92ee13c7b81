// SPDX-License-Identifier: GPL-3.0-or-later
// The small modal dialog that asks for the format of a new voice note (and of a format
// change): sample rate, bits, channels and whether the note is saved compressed.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class CDlgNewAudio : public CDialog {
 public:
  explicit CDlgNewAudio(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  int m_duration = 1000;  // milliseconds; 0 after OK (a new note starts empty)
  int m_rate = 44100;
  int m_bits = 16;
  int m_channels = 2;
  BOOL m_compressed = FALSE;
  std::wstring m_title;  // empty: the template's

 protected:
  void OnOK() override;
};
