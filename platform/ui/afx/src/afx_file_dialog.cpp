// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/afx/afxwnd.h"

// Runs the system's open or save dialog over one OPENFILENAMEW structure that the constructor
// fills and DoModal passes on. The chosen paths stay in the buffer behind lpstrFile, and the
// getters parse that buffer on each call, so they mean something only after DoModal has returned
// IDOK. Name, extension, title and folder are all cut from the first chosen path.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog) {
  m_pParentWnd = pParentWnd;
  m_ofn.lStructSize = sizeof(m_ofn);
  // The structure points into this object's own arrays, so the object must stay at its address
  // while the structure is in use.
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = static_cast<DWORD>(std::size(m_szFileTitle));
  m_ofn.lpstrDefExt = lpszDefExt;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  if (lpszFileName) {
    const std::wstring_view name(lpszFileName);
    // No terminator is written here: the copy stops at MAX_PATH - 1 characters and relies on the
    // rest of the buffer being zero.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), MAX_PATH - 1), m_szFileName);
  }
  if (lpszFilter) {
    std::wstring filter(lpszFilter);
    // The system wants zero-separated pairs ended by an extra zero: "Text|*.txt" becomes Text,
    // zero, *.txt, zero, zero.
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    if (filter.empty() || filter.back() != L'\0') filter += L'\0';
    filter += L'\0';
    // The length is passed because the text has zeros inside it.
    m_strFilter = CString(filter.data(), static_cast<int>(filter.size()));
    m_ofn.lpstrFilter = m_strFilter.GetString();
  }
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  const BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
  // The system call also returns zero when it fails, so IDCANCEL covers both cancelling and an
  // error.
  return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  POSITION pos = GetStartPosition();
  return pos ? GetNextPathName(pos) : CString();
}

CString CFileDialog::GetFileName() const {
  const std::wstring path = GetPathName().GetString();
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole text.
  return CString(path.substr(path.rfind(L'/') + 1).c_str());
}

CString CFileDialog::GetFileExt() const {
  const std::wstring name = GetFileName().GetString();
  const size_t dot = name.rfind(L'.');
  // A leading dot starts a hidden name, not an extension: ".profile" has none, while "a.tar.gz"
  // gives "gz".
  return dot == std::wstring::npos || dot == 0 ? CString() : CString(name.substr(dot + 1).c_str());
}

CString CFileDialog::GetFileTitle() const {
  const std::wstring name = GetFileName().GetString();
  const size_t dot = name.rfind(L'.');
  return CString(dot == std::wstring::npos || dot == 0 ? name.c_str() : name.substr(0, dot).c_str());
}

CString CFileDialog::GetFolderPath() const {
  const std::wstring path = GetPathName().GetString();
  const size_t slash = path.rfind(L'/');
  // At least one character is kept, so "/a.txt" gives "/" and not an empty folder.
  return slash == std::wstring::npos ? CString() : CString(path.substr(0, std::max<size_t>(slash, 1)).c_str());
}

POSITION CFileDialog::GetStartPosition() const {
  return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

// Several files are the folder, a zero, then the names, each ended by a zero; one file is its
// whole path. The position is the next name (or the whole path) in the buffer.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
  const wchar_t* at = reinterpret_cast<const wchar_t*>(pos);
  const wchar_t* const buffer = m_ofn.lpstrFile;
  // For "/home", zero, "a.txt" the offset is 6 and element 5 is zero; in a single path the element
  // before the name is a slash.
  const bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 &&
                       buffer[m_ofn.nFileOffset - 1] == L'\0';
  if (!several) {
    pos = nullptr;
    return CString(at);
  }
  // The start position is the folder, which is not a file, so the first call moves on to the first
  // name.
  if (at == buffer) at = buffer + m_ofn.nFileOffset;
  const std::wstring folder = buffer;
  const std::wstring name = at;
  const wchar_t* next = at + name.size() + 1;
  // An empty name marks the end of the list.
  pos = *next ? reinterpret_cast<POSITION>(const_cast<wchar_t*>(next)) : nullptr;
  return CString((folder == L"/" ? folder + name : folder + L"/" + name).c_str());
}
