// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_connection_dialog.h"

#include <algorithm>
#include <cwctype>

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/net/ftp_firewall_types.h"
#include "klu/net/web_url.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Edits one FTP connection record in a modal dialog. OnInitDialog fills the fields from the record
// and lists the firewall types, each row carrying its type's id as item data. OnCommand then
// routes changes: OnProxyTypeChange enables the proxy fields that the chosen type uses, and
// UpdateUrlAndOk derives the web URL and decides whether OK is available. The enabling has to come
// first, since the check for OK skips disabled fields. OnOK trims the texts and stores them in the
// record.
constexpr UINT kHostText = 30611, kPassText = 30612, kPortText = 30613, kProxyTypeText = 30614, kRootText = 30615,
               kRootQuestion = 30616, kUrlText = 30617, kUserText = 30618;

// The labels that get their texts from the language module.
struct Label {
  int id;
  UINT text;
};
// The host, port, user and password texts each serve two labels, one for the server and one for
// the proxy.
constexpr Label kLabels[] = {{21255, kHostText}, {21259, kHostText},     {21258, kPortText}, {21261, kPortText},
                             {21267, kUserText}, {21263, kUserText},     {21257, kPassText}, {21260, kPassText},
                             {21264, kRootText}, {21265, kUrlText},      {21262, kProxyTypeText}};
// The proxy fields with their labels, by what of a proxy they hold.
constexpr int kProxyAddressItems[] = {CFtpConnManDlg::kProxyHostId, CFtpConnManDlg::kProxyPortId, 21259, 21261};
constexpr int kProxyAccountItems[] = {CFtpConnManDlg::kProxyUserId, CFtpConnManDlg::kProxyPassId, 21263, 21260};
// The edits whose changes bring the derived URL and the OK button up to date.
constexpr int kWatchedEdits[] = {CFtpConnManDlg::kNameId,      CFtpConnManDlg::kHostId,      CFtpConnManDlg::kPortId,
                                 CFtpConnManDlg::kUserId,      CFtpConnManDlg::kPassId,      CFtpConnManDlg::kRootId,
                                 CFtpConnManDlg::kProxyHostId, CFtpConnManDlg::kProxyPortId, CFtpConnManDlg::kProxyUserId,
                                 CFtpConnManDlg::kProxyPassId};
constexpr int kPortMaximum = 65535;

// For a text of nothing but white space, first ends up behind last, and the comparison turns that
// into an empty result.
std::wstring Trimmed(const std::wstring& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c); });
  const auto last = std::find_if_not(text.rbegin(), text.rend(), [](wchar_t c) { return std::iswspace(c); }).base();
  return first < last ? std::wstring(first, last) : std::wstring();
}

// A port field's number, held to the range of ports.
int PortValue(const std::wstring& text) {
  long value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    // Holding the value at every digit keeps it from overflowing however long the text is: "70000"
    // reaches 7000, then 65535. Reading stops at the first other character, so "21x" gives 21 and
    // an empty text 0.
    value = std::min<long>(value * 10 + (c - L'0'), kPortMaximum);
  }
  return static_cast<int>(value);
}

}  // namespace

// Keeps a reference to the caller's record, which must therefore outlive the dialog; Edit ensures
// that by returning only when the dialog has closed.
CFtpConnManDlg::CFtpConnManDlg(SFtpConnection& connection, CWnd* parent)
    : CDialog(kTemplate, parent), m_connection(connection) {}

INT_PTR CFtpConnManDlg::Edit(SFtpConnection& connection, CWnd* parent) {
  CFtpConnManDlg dialog(connection, parent);
  return dialog.DoModal();
}

std::wstring CFtpConnManDlg::DeriveUrl(int urlType, std::wstring host, const std::wstring& user, std::wstring root) {
  if (host.compare(0, 4, L"ftp.") == 0) host.erase(0, 4);
  if (!root.empty() && root.front() == L'\\') root.erase(0, 1);
  switch (urlType) {
    case 1: return kp::FormatW(L"http://%s/%s", host.c_str(), root.c_str());
    case 2: return kp::FormatW(L"http://www.%s/%s", host.c_str(), root.c_str());
    case 3: return kp::FormatW(L"http://%s.%s/%s", user.c_str(), host.c_str(), root.c_str());
    case 4: return kp::FormatW(L"http://%s/%s/%s", host.c_str(), user.c_str(), root.c_str());
    case 5: return kp::FormatW(L"http://www.%s/%s/%s", host.c_str(), user.c_str(), root.c_str());
    default: return {};
  }
}

BOOL CFtpConnManDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  for (const Label& label : kLabels) SetText(label.id, LoadText(label.text));
  for (const int id : {kPortId, kProxyPortId}) ::SendDlgItemMessageW(m_hWnd, id, EM_LIMITTEXT, 5, 0);
  SetText(kNameId, m_connection.Name);
  SetText(kHostId, m_connection.Host);
  SetText(kPortId, std::to_wstring(m_connection.Port));
  SetText(kUserId, m_connection.User);
  SetText(kPassId, m_connection.Pass);
  SetText(kRootId, m_connection.Root);
  ::SendDlgItemMessageW(m_hWnd, kUrlTypeId, CB_SETCURSEL, static_cast<WPARAM>(m_connection.URLType), 0);
  SetText(kUrlId, m_connection.URL);
  SetText(kProxyHostId, m_connection.ProxyHost);
  SetText(kProxyPortId, std::to_wstring(m_connection.ProxyPort));
  SetText(kProxyUserId, m_connection.ProxyUser);
  SetText(kProxyPassId, m_connection.ProxyPass);
  const HWND proxyTypes = ::GetDlgItem(m_hWnd, kProxyTypeId);
  FtpFirewallType type;
  // The ids are tried from 0 upwards until one is not found, so they must follow each other
  // without a gap; types behind a gap would not be listed.
  for (type.id = 0; LookUpFtpFirewallType(kFtpFirewallTypes, type); ++type.id) {
    // The text is a temporary that lives until the end of this statement, long enough for the list
    // to receive it. The row returned may differ from the id if the list sorts, which is why the
    // id is stored with the row.
    const LRESULT row =
        ::SendMessageW(proxyTypes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(type.nameText).c_str()));
    ::SendMessageW(proxyTypes, CB_SETITEMDATA, static_cast<WPARAM>(row), type.id);
    if (type.id == m_connection.ProxyType) ::SendMessageW(proxyTypes, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  // A stored type that is not in the list selects nothing above, so the first row is taken.
  if (::SendMessageW(proxyTypes, CB_GETCURSEL, 0, 0) == CB_ERR) ::SendMessageW(proxyTypes, CB_SETCURSEL, 0, 0);
  // Comes last, when all fields and the selection are in place. The texts set above have already
  // sent change messages against a half-filled dialog; this call settles the enabled fields, the
  // URL and OK.
  OnProxyTypeChange();
  return TRUE;
}

BOOL CFtpConnManDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (code == CBN_SELCHANGE && id == kProxyTypeId) {
    OnProxyTypeChange();
    return TRUE;
  }
  if (code == CBN_SELCHANGE && id == kUrlTypeId) {
    UpdateUrlAndOk();
    return TRUE;
  }
  if (code == EN_KILLFOCUS && id == kHostId) {
    OnHostKillFocus();
    return TRUE;
  }
  if (code == EN_CHANGE && id == kUrlId) {
    // While a type derives the URL, this change comes from UpdateUrlAndOk itself, and calling it
    // again would recurse without end.
    if (SelectedUrlType() <= 0) UpdateUrlAndOk();
    return TRUE;
  }
  if (code == EN_CHANGE && std::find(std::begin(kWatchedEdits), std::end(kWatchedEdits), id) != std::end(kWatchedEdits)) {
    UpdateUrlAndOk();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFtpConnManDlg::OnProxyTypeChange() {
  const HWND proxyTypes = ::GetDlgItem(m_hWnd, kProxyTypeId);
  const LRESULT row = ::SendMessageW(proxyTypes, CB_GETCURSEL, 0, 0);
  FtpFirewallType type;
  // Without a selection the id is -1, which counts as not found and disables both groups of proxy
  // fields.
  type.id = row == CB_ERR ? -1 : static_cast<int32_t>(::SendMessageW(proxyTypes, CB_GETITEMDATA, row, 0));
  const bool found = type.id >= 0 && LookUpFtpFirewallType(kFtpFirewallTypes, type);
  for (const int id : kProxyAddressItems) Enable(id, found && type.proxyAddressUsed != 0);
  for (const int id : kProxyAccountItems) Enable(id, found && type.proxyAccountUsed != 0);
  UpdateUrlAndOk();
}

void CFtpConnManDlg::UpdateUrlAndOk() {
  const int urlType = SelectedUrlType();
  if (urlType <= 0) {
    Enable(kUrlId, true);
  } else {
    // Setting the text sends a change of the URL field, which does nothing while a type derives it.
    SetText(kUrlId, DeriveUrl(urlType, Text(kHostId), Text(kUserId), Text(kRootId)));
    Enable(kUrlId, false);
  }
  // A disabled field counts as filled: a firewall type that uses no proxy address must not block
  // OK over an empty proxy host.
  const auto filledWhenEnabled = [this](int id) {
    return !::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) || !Text(id).empty();
  };
  // Password, root, URL and the proxy account may stay empty.
  const bool complete = !Text(kNameId).empty() && !Text(kHostId).empty() && !Text(kPortId).empty() &&
                        !Text(kUserId).empty() && filledWhenEnabled(kProxyHostId) && filledWhenEnabled(kProxyPortId);
  Enable(IDOK, complete);
}

void CFtpConnManDlg::OnHostKillFocus() {
  std::wstring text = Text(kHostId);
  SUrlParts parts;
  // A text without a scheme gets one and is parsed again below, from fresh parts, so that nothing
  // of the first parse remains.
  if (ParseUrl(text, parts) && parts.scheme.empty()) text = L"ftp://" + text;
  parts = SUrlParts();
  if (!ParseUrl(text, parts)) return;
  // A user in the host text brings its password along, even an empty one, so that the old password
  // does not stay with a new user. A text without a user leaves both fields alone.
  if (!parts.user.empty()) {
    SetText(kUserId, parts.user);
    SetText(kPassId, parts.password);
  }
  if (parts.port != 0) SetText(kPortId, std::to_wstring(parts.port));
  // The root is stored without the leading slash, so the path "/docs" becomes "docs"; a bare "/"
  // leaves the field as it was.
  if (parts.path != L"/") SetText(kRootId, parts.path.substr(parts.path.front() == L'/' ? 1 : 0));
  SetText(kHostId, parts.host);
}

void CFtpConnManDlg::OnOK() {
  std::wstring host = Text(kHostId);
  const size_t scheme = host.find(L"tp://");
  if (scheme != std::wstring::npos && scheme > 0) host.erase(0, scheme + 5);
  m_connection.Name = Trimmed(Text(kNameId));
  m_connection.Host = Trimmed(host);
  m_connection.Port = PortValue(Text(kPortId));
  m_connection.User = Trimmed(Text(kUserId));
  m_connection.Pass = Trimmed(Text(kPassId));
  m_connection.Root = Trimmed(Text(kRootId));
  m_connection.URLType = SelectedUrlType();
  m_connection.URL = Trimmed(Text(kUrlId));
  const HWND proxyTypes = ::GetDlgItem(m_hWnd, kProxyTypeId);
  const LRESULT row = ::SendMessageW(proxyTypes, CB_GETCURSEL, 0, 0);
  m_connection.ProxyType = row == CB_ERR ? 0 : static_cast<int>(::SendMessageW(proxyTypes, CB_GETITEMDATA, row, 0));
  m_connection.ProxyHost = Trimmed(Text(kProxyHostId));
  m_connection.ProxyPort = PortValue(Text(kProxyPortId));
  m_connection.ProxyUser = Trimmed(Text(kProxyUserId));
  m_connection.ProxyPass = Trimmed(Text(kProxyPassId));
  const std::wstring& root = m_connection.Root;
  // Asks about a root that begins with a slash or backslash; answering No keeps the dialog open
  // for a correction.
  if (!root.empty() && (root.front() == L'\\' || root.front() == L'/') &&
      AppMessageBoxId(m_hWnd, kRootQuestion, MB_YESNO | MB_ICONWARNING, -1) == IDNO) {
    return;
  }
  CDialog::OnOK();
}

std::wstring CFtpConnManDlg::Text(int id) const {
  const HWND item = ::GetDlgItem(m_hWnd, id);
  // One character more than the length makes room for the terminator, and the second resize cuts
  // the text to what was really copied. A missing control gives an empty text.
  std::wstring text(static_cast<size_t>(std::max(::GetWindowTextLengthW(item), 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(::GetWindowTextW(item, text.data(), static_cast<int>(text.size())), 0)));
  return text;
}

void CFtpConnManDlg::SetText(int id, const std::wstring& text) { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }

void CFtpConnManDlg::Enable(int id, bool enable) { ::EnableWindow(::GetDlgItem(m_hWnd, id), enable ? TRUE : FALSE); }

// The row number itself is the type, so the list's rows must keep the order of the cases in
// DeriveUrl.
int CFtpConnManDlg::SelectedUrlType() const {
  const LRESULT row = ::SendDlgItemMessageW(m_hWnd, kUrlTypeId, CB_GETCURSEL, 0, 0);
  return row == CB_ERR ? 0 : static_cast<int>(row);
}
