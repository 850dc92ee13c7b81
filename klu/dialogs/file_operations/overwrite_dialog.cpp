// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/overwrite_dialog.h"

#include <sys/stat.h>

#include <ctime>
#include <cwchar>

#include "kba/media_formats.h"
#include "klu/dialogs/file_operations/file_time_text.h"
#include "klu/dialogs/file_operations/overwrite_details_dialog.h"
#include "klu/dialogs/file_operations/rename_target_dialog.h"
#include "klu/dialogs/file_operations/question_place.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Whether the file is a picture that can be shown beside another.
bool IsPicture(const std::wstring& path) {
  // The three kinds tested below count as pictures; for a file of another kind the question hides
  // its Details button.
  DWORD attributes = static_cast<DWORD>(-1);
  const int kind = KdaGetImageTypeExW(path.c_str(), TRUE, &attributes, FALSE, nullptr);
  return kind == KDA_MEDIA_RASTER || kind == KDA_MEDIA_ANIMATED_GIF || kind == KDA_MEDIA_GIF_UNEXAMINED;
}

}  // namespace

// The form decides which texts exist: the read-only form fills only its own sentence with the
// target's path, the normal form describes both files, and the texts of the other form stay empty.
// The files are examined here, once, so a file that changes while the question is open keeps its
// first description.
CFileOperationOverwriteDlg::CFileOperationOverwriteDlg(CWnd* owner, const std::wstring& source,
                                                       const std::wstring& target, BOOL readOnlyForm)
    : CDialog(kTemplate, owner), m_bReadOnlyForm(readOnlyForm), m_strSourcePath(source), m_strTargetPath(target) {
  if (readOnlyForm) {
    m_strReadOnlyText = LoadTextFilled(kReadOnlyText, {target});
  } else {
    m_strTargetDescription = DescribeFile(target);
    m_strSourceDescription = DescribeFile(source);
  }
}

std::wstring CFileOperationOverwriteDlg::DescribeFile(const std::wstring& path) {
  struct stat info {};
  if (::stat(kp::WideToUtf8(path).c_str(), &info) != 0) return path;
  // %X and %x are the time and the date in the form of the current locale, so a 7-byte file gives
  // "7 bytes, " followed by both.
  std::wstring text = path + L"\n" + ExactByteCountText(static_cast<uint64_t>(info.st_size)) + L", " +
                      LocalTimeText(L"%X", info.st_mtime) + L", " + LocalTimeText(L"%x", info.st_mtime);
  std::wstring marks;
  const size_t slash = path.rfind(L'/');
  // Looks at the single character after the last slash: "/photos/.x.jpg" is marked H, while a dot
  // in a folder's name does not count.
  if (path.compare(slash == std::wstring::npos ? 0 : slash + 1, 1, L".") == 0) marks += L"H";
  // R needs all three write bits (owner, group, others) to be clear: mode 0444 gets it, 0644 does
  // not. A file with both marks ends in ", HR".
  if ((info.st_mode & 0222) == 0) marks += L"R";
  if (!marks.empty()) text += L", " + marks;
  return text;
}

BOOL CFileOperationOverwriteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, kTargetId, m_strTargetDescription.c_str());
  ::SetDlgItemTextW(m_hWnd, kSourceId, m_strSourceDescription.c_str());
  ::SetDlgItemTextW(m_hWnd, kReadOnlyId, m_strReadOnlyText.c_str());
  if (m_bReadOnlyForm) {
    ::SetDlgItemTextW(m_hWnd, kHeadingId, L"");
    for (const int id : {kHeadingId, kTargetId, kQuestionId, kSourceId}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  } else {
    ::ShowWindow(::GetDlgItem(m_hWnd, kReadOnlyId), SW_HIDE);
  }
  // The side-by-side comparison is offered when the incoming file is a picture.
  if (!IsPicture(m_strSourcePath)) ::ShowWindow(::GetDlgItem(m_hWnd, kDetailsId), SW_HIDE);
  // The place is worked out from the dialog's own rectangle and its owner's, so this needs the
  // created window.
  PlaceClearOfOwner(m_hWnd);
  return TRUE;
}

LRESULT CFileOperationOverwriteDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == kRenameId) {
      // Another name for the file: the question ends once one is chosen.
      CFileOperationRename rename(this, m_strTargetPath);
      if (rename.DoModal() == IDOK) {
        // Stored before the question ends, because the caller reads the new path with TargetPath()
        // after kRenameId. Cancelling the rename skips both steps and leaves the question open
        // with its old target.
        m_strTargetPath = rename.ResultPath();
        EndDialog(kRenameId);
      }
      return 0;
    }
    if (LOWORD(wParam) == kDetailsId) {
      // The pictures side by side: Replace or Skip there answers the question.
      CFileOperationOverwriteDetails details(this, m_strSourcePath, m_strTargetPath);
      // The details have button ids of their own, so their answers are translated: 20808 becomes
      // 20815 (replace) and 20812 becomes 20819 (skip). Another result ends nothing, and the
      // question goes on.
      const INT_PTR answer = details.DoModal();
      if (answer == CFileOperationOverwriteDetails::kOverwriteId) EndDialog(kReplaceId);
      if (answer == CFileOperationOverwriteDetails::kSkipId) EndDialog(kSkipId);
      return 0;
    }
    // These buttons end the question with their own id. Rename All is among them, so it asks for
    // no name here, unlike Rename above.
    for (const int button : {kReplaceId, kReplaceAllId, kSkipId, kSkipAllId, kRenameAllId}) {
      if (LOWORD(wParam) == button) {
        EndDialog(button);
        return 0;
      }
    }
  }
  // Esc and the close box cancel the whole operation.
  if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
    EndDialog(IDCANCEL);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
