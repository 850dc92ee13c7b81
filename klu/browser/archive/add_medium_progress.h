// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of the archive's reading of a medium: made at the archive's first call, it shows
// the current photo, the count, its file name, the time taken and left and a bar; Cancel or
// Escape makes every later call answer "stop".
#pragma once

#include "kba/archive.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxprogress.h"

class CAddMediumProgressDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3008;
  static constexpr int kPreviewId = 20048;
  static constexpr int kCountId = 64501;
  static constexpr int kFileNameId = 64502;
  static constexpr int kElapsedId = 64503;
  static constexpr int kRemainingId = 64504;
  static constexpr int kBarId = 64505;

  explicit CAddMediumProgressDialog(CWnd* parent) : CDialog(kTemplate, parent), m_pOwner(parent) {}
  ~CAddMediumProgressDialog() override;

  // The archive's progress callback; the record's user data is the dialog. Nonzero: stop.
  static BOOL Callback(tagKdaArchiveProgress* progress);
  BOOL IsCancelled() const { return m_bCancelled; }
  // Ends the window while the reading is over.
  void End();

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL Show(const tagKdaArchiveProgress& progress);
  void PumpMessages();

  CWnd* m_pOwner;
  CExtImagePreview m_preview;
  CProgressCtrl m_bar;
  BOOL m_bCreated = FALSE;
  BOOL m_bCancelled = FALSE;
};

// "hh:mm:ss" of seconds rounded to whole ones.
CString FormatDuration(float seconds);
