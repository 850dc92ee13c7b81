// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/signature_check/signature_check_dialog.h"

#include <algorithm>
#include <cwchar>

#include "kba/kim_signatures.h"
#include "klu/utils/stored_window_size.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/user.h"

namespace {

// Both the restore in OnInitDialog and the store in OnOK use this key, so a change here loses
// sizes saved earlier.
constexpr wchar_t kSizeKey[] = L"Dialogs\\SignatureCheck";
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr UINT kAppIcon = 100;
// Column headings and verdicts.
constexpr UINT kFileHeading = 42800, kResultHeading = 31414, kSignerHeading = 31413;
constexpr UINT kValidText = 42802, kInvalidText = 42801;
// The texts of the result lines.
constexpr UINT kSigned = 31660, kNotSigned = 31659, kUnchanged = 31657, kChanged = 31658, kNoSigner = 31649,
               kChainError = 31650, kTrusted = 31651, kUntrusted = 31652, kInValidity = 31647,
               kOutOfValidity = 31648, kNotRevoked = 31653, kRevocationNotChecked = 31654, kRevoked = 31655,
               kRevocationUnknown = 31656;
// Tested as a bit on the status held in a row's item data. A status that is negative as int32_t
// has it set.
constexpr uint32_t kNoSignature = 0x80000000u;
constexpr int kResultWidth = 70, kSignerWidth = 150;
// The index of an entry here is also the index of its icon control in icons_, and the loops over
// icons_ count to 5, so the two arrays must keep the same order and length. The dialog item with
// the next id, line + 1, holds the text of that line.
constexpr int kLines[] = {CSignatureCheckDlg::kPresenceLine, CSignatureCheckDlg::kIntegrityLine,
                          CSignatureCheckDlg::kCertificateLine, CSignatureCheckDlg::kValidityLine,
                          CSignatureCheckDlg::kRevocationLine};

// Id 0 gives an empty string without touching the resources.
CString Text(UINT id) {
  CString text;
  if (id != 0) text.LoadStringW(id);
  return text;
}

}  // namespace

// Zero means valid. The unknown-revocation bit is masked out, so a status with just that bit set
// counts as valid in the list, while UpdateDetails still reports it on the revocation line from
// the full status.
uint32_t SignatureVerdict(uint32_t status) { return status & ~kKimSignatureRevocationUnknown; }

CSignatureCheckDlg::CSignatureCheckDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

// Call this before the dialog opens: CheckFile reads both options while OnInitDialog runs.
// UpdateDetails reads checkRevocation_ again later, so a change in between would make the
// revocation line disagree with the stored statuses.
void CSignatureCheckDlg::SetOptions(BOOL checkRevocation, BOOL checkSignerOnly) {
  checkRevocation_ = checkRevocation;
  checkSignerOnly_ = checkSignerOnly;
}

// The order matters. The window rectangle is taken before a stored size is restored, so the
// initial size becomes the minimum that WindowProc enforces. The controls are subclassed before
// columns and rows go in, and the resize rules and columns exist before the restore can change the
// size.
BOOL CSignatureCheckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::GetWindowRect(m_hWnd, &initialWindow_);
  if (const HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kAppIcon))) {
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  list_.SubclassDlgItem(kListId, this);
  list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  for (int i = 0; i < 5; ++i) icons_[i].SubclassDlgItem(kLines[i], this);
  RegisterResizeRules();
  InsertColumns();
  Totals totals;
  // The checks run to the end inside OnInitDialog. Without files the totals are shown as they
  // start out.
  if (files_ != nullptr && !files_->empty()) {
    const WaitCursor wait;
    totals = CheckFiles();
  }
  ShowTotals(totals);
  rememberSize_ = RestoreStoredWindowSize(m_hWnd, kSizeKey);
  // Selecting the first row sends LVN_ITEMCHANGED, and OnNotify then fills the details. An empty
  // list sends nothing, so the details are set directly.
  if (list_.GetItemCount() == 0) {
    UpdateDetails();
  } else {
    list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  return TRUE;
}

void CSignatureCheckDlg::RegisterResizeRules() {
  resizeStack_.AddDlgItem(m_hWnd, kListId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int line : kLines) {
    resizeStack_.AddDlgItem(m_hWnd, line, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
    // The text's right edge follows the dialog's right edge, so it widens with the window, while
    // its icon keeps its size.
    resizeStack_.AddDlgItem(m_hWnd, line + 1, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
  // The totals and their labels stay below the list, at the left.
  for (const int id : {kValidCountId, kInvalidCountId, kUnsignedCountId, kValidLabelId, kInvalidLabelId, kUnsignedLabelId}) {
    resizeStack_.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  resizeStack_.AddDlgItem(m_hWnd, kShowCertificateId, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack_.AddDlgItem(m_hWnd, IDOK, RS_CENTER, RS_BOTTOM, RS_CENTER, RS_BOTTOM);
}

void CSignatureCheckDlg::InsertColumns() {
  list_.InsertColumn(0, Text(kFileHeading).GetString(), LVCFMT_LEFT, 100);
  list_.InsertColumn(1, Text(kResultHeading).GetString(), LVCFMT_LEFT, kResultWidth);
  list_.InsertColumn(2, Text(kSignerHeading).GetString(), LVCFMT_LEFT, kSignerWidth);
  RECT client{};
  list_.GetClientRect(&client);
  // The file column takes what the other two leave: a client width of 400 gives 400 - 70 - 150 =
  // 180, and below 220 it stays at 0.
  list_.SetColumnWidth(0, std::max(0, static_cast<int>(client.right) - kResultWidth - kSignerWidth));
}

// Dereferences files_ without a test; OnInitDialog has ruled out null before the call.
CSignatureCheckDlg::Totals CSignatureCheckDlg::CheckFiles() {
  Totals totals;
  for (const std::wstring& path : *files_) CheckFile(path, totals);
  return totals;
}

// With check revocation off the chain is checked without revocation, so that a revocation
// can never count against a signature while every other chain error still does.
void CSignatureCheckDlg::CheckFile(const std::wstring& path, Totals& totals) {
  // Such a file is counted but gets no row, so the totals can add up to more than the list shows.
  if (!KimDSCanBeSigned(path.c_str())) {
    ++totals.unsigned_;
    return;
  }
  uint32_t flags = checkSignerOnly_ ? kKimVerifySignerOnly : 0;
  if (!checkRevocation_) flags |= kKimVerifyNoRevocation;
  int32_t status = 0;
  KimCertificate* certificate = KimDSGetCertificate(path.c_str());
  KimDSIsValidSignature(path.c_str(), status, nullptr, flags);
  const int row = list_.InsertItem(list_.GetItemCount(), path.c_str());
  // The cast through uint32_t keeps a negative status from being sign-extended in a 64-bit item
  // data. UpdateDetails reads the status back from here instead of checking the file again.
  list_.SetItemData(row, static_cast<uint32_t>(status));
  if (certificate != nullptr) {
    wchar_t owner[kKimCertificateNameSize] = {};
    KimDSGetCertificateOwner(certificate, owner, kKimCertificateNameSize);
    list_.SetItemText(row, 2, owner);
    // The owner name is already in the list, so the certificate is released here. Below, the
    // pointer is only compared with null.
    KimDSFreeCertificate(certificate);
  }
  const bool valid = SignatureVerdict(static_cast<uint32_t>(status)) == 0;
  list_.SetItemText(row, 1, Text(valid ? kValidText : kInvalidText).GetString());
  // Each file adds to exactly one total. A failed check counts as invalid only when a certificate
  // was found, otherwise as unsigned, though the row reads invalid in both cases.
  if (valid) {
    ++totals.valid;
  } else if (certificate != nullptr) {
    ++totals.invalid;
  } else {
    ++totals.unsigned_;
  }
}

void CSignatureCheckDlg::ShowTotals(const Totals& totals) {
  const auto show = [this](int id, int count) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", count);
    ::SetDlgItemTextW(m_hWnd, id, text);
  };
  show(kValidCountId, totals.valid);
  show(kInvalidCountId, totals.invalid);
  show(kUnsignedCountId, totals.unsigned_);
}

void CSignatureCheckDlg::ShowLine(int line, UINT bitmap, UINT text) {
  for (int i = 0; i < 5; ++i) {
    if (kLines[i] == line) icons_[i].SetBitmap(bitmap, kBitmapMask);
  }
  ::SetDlgItemTextW(m_hWnd, line + 1, Text(text).GetString());
}

// Works down from presence to revocation and stops where later lines would mean nothing, clearing
// them so that nothing stays from the row selected before. A changed file does not stop it: the
// certificate lines are still told.
void CSignatureCheckDlg::UpdateDetails() {
  const int row = list_.GetNextItem(-1, LVNI_SELECTED);
  const HWND button = ::GetDlgItem(m_hWnd, kShowCertificateId);
  if (row < 0) {
    ::EnableWindow(button, FALSE);
    for (const int line : kLines) ClearLine(line);
    return;
  }
  const auto status = static_cast<uint32_t>(list_.GetItemData(row));
  const bool unsignedFile = (status & kNoSignature) != 0;
  ::EnableWindow(button, !unsignedFile);
  ShowLine(kPresenceLine, unsignedFile ? kBadBitmap : kGoodBitmap, unsignedFile ? kNotSigned : kSigned);
  if (unsignedFile) {
    for (const int line : {kIntegrityLine, kCertificateLine, kValidityLine, kRevocationLine}) ClearLine(line);
    return;
  }
  const bool changed = status & kKimSignatureDataChanged;
  ShowLine(kIntegrityLine, changed ? kBadBitmap : kGoodBitmap, changed ? kChanged : kUnchanged);
  // A revoked certificate is reported as a failed revocation together with a chain error: that
  // chain error is the revocation's, told on the revocation line.
  const bool revoked = status & kKimSignatureRevocationFailed;
  // With the revocation-failed and chain-error bits both set, chainError is false, so the
  // certificate line shows kTrusted and the revocation line kRevoked. An untrusted root or a
  // missing signer still ends at the certificate line, even when revoked.
  const bool chainError = (status & kKimSignatureChainError) && !revoked;
  if ((status & (kKimSignatureNoSigner | kKimSignatureUntrustedRoot)) || chainError) {
    // Several bits can be set at once; a missing signer is told before an untrusted root, and that
    // before a general chain error.
    const UINT text = (status & kKimSignatureNoSigner)      ? kNoSigner
                      : (status & kKimSignatureUntrustedRoot) ? kUntrusted
                                                              : kChainError;
    ShowLine(kCertificateLine, kBadBitmap, text);
    ClearLine(kValidityLine);
    ClearLine(kRevocationLine);
    return;
  }
  ShowLine(kCertificateLine, kGoodBitmap, kTrusted);
  const bool outOfValidity = status & kKimSignatureNotTimeValid;
  ShowLine(kValidityLine, outOfValidity ? kBadBitmap : kGoodBitmap, outOfValidity ? kOutOfValidity : kInValidity);
  if (!checkRevocation_) {
    ShowLine(kRevocationLine, kOpenBitmap, kRevocationNotChecked);
  } else if ((status & kKimSignatureRevocationUnknown) && !revoked) {
    ShowLine(kRevocationLine, kOpenBitmap, kRevocationUnknown);
  } else if (revoked) {
    ShowLine(kRevocationLine, kBadBitmap, kRevoked);
  } else {
    ShowLine(kRevocationLine, kGoodBitmap, kNotRevoked);
  }
}

void CSignatureCheckDlg::OnShowCertificate() {
  const int row = list_.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  // The path comes from the first column, so that column must hold the full path as CheckFile
  // inserted it.
  KimDSShowCertificate(list_.GetItemText(row, 0).GetString());
}

BOOL CSignatureCheckDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == kListId &&
      (header->code == NM_CLICK || header->code == LVN_KEYDOWN || header->code == LVN_ITEMCHANGED)) {
    // Moving the selection can send one change for the row losing it and another for the row
    // gaining it. UpdateDetails asks the list for the current selection each time, so the last
    // notification leaves the right details.
    UpdateDetails();
    *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CSignatureCheckDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kShowCertificateId && HIWORD(wParam) == BN_CLICKED) {
    OnShowCertificate();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CSignatureCheckDlg::OnSize() {
  // The list must get its new size first, because the column width below is worked out from its
  // client area.
  resizeStack_.Resize(this);
  if (list_.m_hWnd) {
    RECT client{};
    list_.GetClientRect(&client);
    // The widths of the other two columns are read from the list, not from the constants, so
    // widths the user has dragged are kept.
    list_.SetColumnWidth(0, std::max(0, static_cast<int>(client.right) - list_.GetColumnWidth(1) -
                                            list_.GetColumnWidth(2)));
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CSignatureCheckDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO) {
    const int width = initialWindow_.right - initialWindow_.left, height = initialWindow_.bottom - initialWindow_.top;
    // This message can arrive before OnInitDialog has taken the rectangle; an empty one sets no
    // minimum.
    if (width > 0 && height > 0) reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{width, height};
  }
  const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  // The base class handles the message first, then the controls are laid out.
  if (message == WM_SIZE) OnSize();
  return result;
}

void CSignatureCheckDlg::OnOK() {
  UpdateData(TRUE);
  // Stored before EndDialog, while the window still has the size the user gave it, and only if the
  // restore call returned true.
  if (rememberSize_) StoreWindowSize(m_hWnd, kSizeKey);
  EndDialog(IDOK);
}
