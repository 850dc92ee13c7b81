// SPDX-License-Identifier: GPL-3.0-or-later
// The question a copy or move asks when its target folder already holds a file of the same
// name: replace it, skip it or give the copy a new name, for this file or all further ones. The
// normal form describes both files (path, size, time and date of the last change, marks); the
// read-only form asks once more before a read-only file is replaced. The question ends with the
// id of the button that answered it (kRenameId once another name is chosen), IDCANCEL on Esc
// or the close box. When the incoming file is a picture, Details shows both side by side.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class CFileOperationOverwriteDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3096;
  static constexpr UINT kReadOnlyText = 30541;
  static constexpr int kTargetId = 20822, kSourceId = 20823, kReadOnlyId = 20824, kHeadingId = 20825,
                       kQuestionId = 46650;
  static constexpr int kReplaceId = 20815, kReplaceAllId = 20816, kRenameId = 20817, kRenameAllId = 20818,
                       kSkipId = 20819, kSkipAllId = 20820, kDetailsId = 20803;

  CFileOperationOverwriteDlg(CWnd* owner, const std::wstring& source, const std::wstring& target, BOOL readOnlyForm);

  // The file's description in the question: its path, a line break and, when it can be read,
  // "size bytes, time, date" and the marks "H" (hidden) and "R" (read-only).
  static std::wstring DescribeFile(const std::wstring& path);

  BOOL OnInitDialog() override;

  // Read after the question: the target, which a rename changes.
  const std::wstring& TargetPath() const { return m_strTargetPath; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring m_strTargetDescription, m_strSourceDescription, m_strReadOnlyText;
  BOOL m_bReadOnlyForm;
  std::wstring m_strSourcePath, m_strTargetPath;
};
