// SPDX-License-Identifier: GPL-3.0-or-later
// The small filter dialog: runs a stored chain (a subkey of the filter dialog's settings,
// "LastUsed" by default) or one filter with its stored settings ("#@" and the filter's UID)
// over files or images in memory, with no pages and no preview: a description, the number of
// files, the progress and one button that starts and stops. From it the user may ask for the
// full filter dialog instead.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "kba/kim.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CSmallFilterDialog2 : public CDialog {
 public:
  static constexpr UINT kTemplate = 3103, kAutoStartTemplate = 3104;
  static constexpr int kFullDialogId = 20842;

  // subKey and description may be null; autoStart starts the run as the dialog opens.
  CSmallFilterDialog2(CWnd* parent, const wchar_t* subKey, const wchar_t* description, BOOL autoStart);
  ~CSmallFilterDialog2() override;

  // Files by name, each with a second text the item keeps (the browser passes display names).
  void AddFiles(const wchar_t* const* names, const wchar_t* const* notes, int count);
  // Images of the editor (borrowed), each with its selection mask (masks and paths may be null).
  void AddImages(const HIMAGE* images, const HIMAGE* masks, const wchar_t* const* paths, int count);

  // The result of a single image in memory, kept by the dialog; 0 when none.
  HIMAGE GetResultImage() const;
  // The name of the editor's undo step.
  const std::wstring& GetTitle() const;
  // After DoModal answered IDOK: the user asked for the full filter dialog.
  BOOL SwitchToFull() const;

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Impl;
  void OnStart();
  void StopRun();
  void RunWorker();
  LRESULT CheckCurrent();
  void OnRunEnded(int remaining, int result);

  std::unique_ptr<Impl> impl_;
};
