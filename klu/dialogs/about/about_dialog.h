// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: the application's picture and name, its version and licence lines, and a button
// to the licence details. A double click on the box switches a play effect: while it is on, the
// picture is zoom-blurred around the mouse pointer when the pointer is over it.
#pragma once

#include "kba/kim.h"
#include "klu/controls/pictures/static_picture.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/types.h"

// The licence details that the about box's button shows; a plain dialog.
class CCopyrightDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3062;
  explicit CCopyrightDlg(CWnd* parent);
};

class CAboutDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3000;
  static constexpr int kDetailsId = 20000;
  static constexpr int kPictureId = 20001;
  static constexpr int kNameId = 20003;
  static constexpr int kVersionId = 20004;
  static constexpr int kLicenceId = 20005;
  // The picture: the application's icon.
  static constexpr int kPictureIcon = 100;

  explicit CAboutDlg(CWnd* parent);
  ~CAboutDlg() override;
  CAboutDlg(const CAboutDlg&) = delete;
  CAboutDlg& operator=(const CAboutDlg&) = delete;

  BOOL OnInitDialog() override;
  BOOL IsEffectOn() const { return m_nEffect != 0; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnDetails();
  void OnToggleEffect();
  void OnMouseMove(POINT point);
  // Shows the image (the control does not own it), freeing the one shown before.
  void Show(HIMAGE image);

  HFONT m_boldFont = nullptr;
  HIMAGE m_shown = 0;
  HIMAGE m_unchanged = 0;
  int m_nEffect = 0;
  CImage m_picture{TRUE};
};
