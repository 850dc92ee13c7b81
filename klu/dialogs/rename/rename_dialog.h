// SPDX-License-Identifier: GPL-3.0-or-later
// The rename dialog of the editors and the browser: the item's name in the rename edit, which
// hides what the desktop hides and refuses names that cannot work; OK hands back the new
// full path beside the old one.
#pragma once

#include <string>

#include "klu/shell/rename/rename_file_edit.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

struct IKdaItem;

class CRenameDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3288;
  static constexpr int kNameId = 22082;

  // The title is the text of captionId; the dialog holds one reference to the item until the
  // edit is bound to it.
  CRenameDlg(UINT captionId, IKdaItem* item, CWnd* parent);
  ~CRenameDlg() override;

  BOOL OnInitDialog() override;
  // After DoModal: the typed name, or null when it is empty.
  const wchar_t* GetNewName() const;
  // The new full path, or null when the edit built none.
  const wchar_t* GetNewPath() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  UINT m_nCaptionId;
  IKdaItem* m_pItem;
  CRenameFileEdit m_edit;
  CString m_strName;
  std::wstring m_strNewPath;
};
