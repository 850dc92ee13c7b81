// SPDX-License-Identifier: GPL-3.0-or-later
// The modal window that runs the disc encoder over the whole project: the encoder's last text,
// a bar of the current title's progress and Cancel, enabled once the encoder runs. It ends when
// the encoder has finished (S_OK) or stopped: E_ABORT after a cancel, E_FAIL after a failure,
// whose reason stays readable.
#pragma once

#include <string>

#include "kmo/engine/disc_encoder.h"
#include "platform/ui/afx/afxdlg.h"

class CKmoRenderDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3386;
  static constexpr UINT kNotifyMessage = 33171;
  static constexpr int kStatusId = 22721, kBarId = 21774;

  explicit CKmoRenderDlg(CWnd* parent = nullptr);
  ~CKmoRenderDlg() override;

  void SetProject(SKmoProject* project) { m_pProject = project; }
  HRESULT GetResult() const { return m_hrResult; }
  // The last text the encoder told: after a failure, its reason.
  const std::wstring& GetLastText() const { return m_strLastText; }

  BOOL OnInitDialog() override;
  // Asks the encoder to stop; the window stays until the encoder has stopped.
  void OnCancel() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnEncoderNotify(UINT code, UINT_PTR value);

  CKmoAVSEncoder_External_MPEG2ENC* m_pEncoder;
  SKmoProject* m_pProject = nullptr;
  int m_nSavedTitle = 0;
  HRESULT m_hrResult = S_OK;
  std::wstring m_strLastText;
};
