// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/archive/medium_request_dialog.h"

#include <cwchar>
#include <string>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/com/malloc.h"
#include "platform/ui/user.h"

namespace {

// Describes an absent medium to the user and waits until it is mounted, by hand or by itself.
// `OnInitDialog` fills the fields and starts a timer; after that OK tries to mount at the path in
// the edit field and ends with IDOK only on success, while the timer ends the dialog with IDCANCEL
// as soon as the request reports the medium mounted. `RequestMedium` runs all this modally and
// passes the result on.
constexpr COLORREF kBrowseMask = RGB(192, 192, 192);

// A text of the request, empty when it has none.
CString RequestText(IKdaMountMedium* request, HRESULT (IKdaMountMedium::*get)(wchar_t**)) {
  wchar_t* text = nullptr;
  CString value;
  if (SUCCEEDED((request->*get)(&text)) && text) value = text;
  // The text is already copied into `value`; freeing is harmless when the pointer is still null.
  CoTaskMemFree(text);
  return value;
}

}  // namespace

CString FormatMediumSerial(DWORD serial) {
  CString text;
  // Both halves are padded to four digits: 0x12AB00CD becomes "12AB-00CD".
  text.Format(L"%.4X-%.4X", static_cast<unsigned>(serial >> 16), static_cast<unsigned>(serial & 0xFFFF));
  return text;
}

CMediumRequestDialog::CMediumRequestDialog(CWnd* parent, IKdaMountMedium* request)
    : CDialog(kTemplate, parent), m_request(request) {}

BOOL CMediumRequestDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnBrowse.SubclassDlgItem(kBrowseId, this);
  m_btnBrowse.SetBitmaps(kBrowseBitmap, kBrowseMask, TRUE, FALSE);
  DWORD serial = 0;
  m_request->GetVolumeSerialNumber(&serial);
  SetDlgItemText(kNameId, RequestText(m_request.Get(), &IKdaMountMedium::GetDisplayName));
  SetDlgItemText(kLabelId, RequestText(m_request.Get(), &IKdaMountMedium::GetVolumeLabel));
  SetDlgItemText(kSerialId, FormatMediumSerial(serial));
  SetDlgItemText(kPathId, RequestText(m_request.Get(), &IKdaMountMedium::GetPath));
  m_nTimer = SetTimer(kRefreshTimer, kRefreshMilliseconds, nullptr);
  SelectPath();
  // FALSE keeps the focus that `SelectPath` has just set; TRUE would let the dialog manager move
  // it.
  return FALSE;
}

void CMediumRequestDialog::SelectPath() {
  CWnd* path = GetDlgItem(kPathId);
  if (!path) return;
  path->SendMessage(EM_SETSEL, 0, -1);
  path->SetFocus();
}

void CMediumRequestDialog::OnBrowse() {
  CString current;
  GetDlgItemText(kPathId, current);
  wchar_t folder[MAX_PATH] = {};
  // One character less than the zeroed buffer holds, so the text stays terminated.
  wcsncpy(folder, current.GetString(), MAX_PATH - 1);
  if (BrowseForFolder(m_hWnd, kBrowseTitleText, folder)) SetDlgItemText(kPathId, folder);
  SelectPath();
}

void CMediumRequestDialog::OnOK() {
  CString path;
  GetDlgItemText(kPathId, path);
  // Starts as a failure; the block below ends the wait cursor before the message box can open.
  HRESULT mounted = E_FAIL;
  {
    WaitCursor wait;
    mounted = m_request->Mount(path.GetString());
  }
  if (FAILED(mounted)) {
    AppMessageBox(m_hWnd, LoadText(kMountFailedText).c_str(), MB_OK | MB_ICONWARNING, nullptr);
    SelectPath();
    return;
  }
  CDialog::OnOK();
}

LRESULT CMediumRequestDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      // The medium was mounted meanwhile (inserted, and seen by the archive): nothing to ask.
      if (wParam == kRefreshTimer && m_request->IsMounted() == S_OK) EndDialog(IDCANCEL);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
        OnBrowse();
        return 0;
      }
      break;
    case WM_DESTROY:
      // The timer belongs to this window and is stopped while the window still exists.
      if (m_nTimer) KillTimer(m_nTimer);
      m_nTimer = 0;
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

INT_PTR RequestMedium(HWND owner, IKdaMountMedium* request) {
  if (!request) return IDCANCEL;
  CMediumRequestDialog dialog(CWnd::FromHandle(owner), request);
  return dialog.DoModal();
}
