// SPDX-License-Identifier: GPL-3.0-or-later
// The questions shown when a name going into an album published as a web site is not web-safe
// (see MakeSafeFileName). Each has a check box that asks not to show it again: its answer is
// then remembered under "Dialogs\ShowOnce", and the dialog ends at once with that answer the
// next times. Closing a dialog in any other way (Esc, the close box) answers IDCANCEL.
#pragma once

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

// Offers the web-safe form of a name: IDYES takes the safe name, IDNO keeps the unchanged one.
class CHtmlSiteBadNameDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3209;
  static constexpr int kKeepNameId = 21466;
  static constexpr int kUseSafeNameId = 21467;
  static constexpr int kDontAskId = 21468;
  static constexpr int kSafeNameId = 21469;
  static constexpr int kNameId = 21470;

  explicit CHtmlSiteBadNameDlg(CWnd* parent);

  BOOL OnInitDialog() override;

  CString m_strName;
  CString m_strSafeName;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnKeepName();
  void OnUseSafeName();
  DECLARE_MESSAGE_MAP()

 private:
  // Remembers the answer when the check box asks not to show the dialog again, then ends with it.
  void Answer(bool useSafeName);
};

// What the two notices share: the name in an edit, a continue button answering IDYES and a
// check box that hides the notice from then on.
class CHtmlSiteNameNoticeDlg : public CDialog {
 public:
  BOOL OnInitDialog() override;

  CString m_strName;

 protected:
  struct Controls {
    int continueId, dontAskId, nameId;
    const wchar_t* hideValue;  // under "Dialogs\ShowOnce"
  };
  CHtmlSiteNameNoticeDlg(UINT templateId, CWnd* parent, const Controls& controls);

  void DoDataExchange(CDataExchange* pDX) override;
  void OnContinue();

 private:
  Controls controls_;
};

// Tells that the name of a gallery folder (m_bFolder set) or of a picture is not web-safe.
class CHtmlSiteBadNameDlg2 : public CHtmlSiteNameNoticeDlg {
 public:
  static constexpr UINT kTemplate = 3210;
  static constexpr int kContinueId = 21459;
  static constexpr int kDontAskId = 21460;
  static constexpr int kNameId = 21461;
  static constexpr int kExplanationId = 21462;
  static constexpr UINT kFolderText = 30725;
  static constexpr UINT kFileText = 30726;

  explicit CHtmlSiteBadNameDlg2(CWnd* parent);

  BOOL OnInitDialog() override;

  int m_bFolder = 0;

 protected:
  DECLARE_MESSAGE_MAP()
};

// Tells that a file name is not web-safe.
class CHtmlSiteBadNameDlg3 : public CHtmlSiteNameNoticeDlg {
 public:
  static constexpr UINT kTemplate = 3211;
  static constexpr int kContinueId = 21463;
  static constexpr int kDontAskId = 21464;
  static constexpr int kNameId = 21465;

  explicit CHtmlSiteBadNameDlg3(CWnd* parent);

 protected:
  DECLARE_MESSAGE_MAP()
};
