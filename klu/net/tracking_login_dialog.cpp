// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/tracking_login_dialog.h"

#include <string>

#include "kba/registry.h"
#include "klu/net/secret_texts.h"
#include "klu/shell/options/registry_values.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

// Fills the login dialog from the stored settings and the Secret Service and writes the values
// back on OK. The key is looked up in the Secret Service first and in the plain-text setting only
// when it is not found there. The link is hidden when no site address is configured.
constexpr wchar_t kSecureValue[] = L"Secure";
constexpr wchar_t kKeyValue[] = L"Key";
// The address of the service's public site, a setting beside the service's host.
constexpr wchar_t kSiteKey[] = L"Preferences\\General";
constexpr wchar_t kSiteValue[] = L"TrackingServiceSite";
constexpr DWORD kLinkStyles = 0x82;
constexpr DWORD kNotifyStyle = 0x80;

}  // namespace

BOOL CRCSystemLoginDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bSecure = KbaLoadRegIntW(kSettingsKey, kSecureValue, m_bSecure, 0, 0, 0);
  std::wstring key;
  // Every result other than kFound leads to the plain-text value; without that the field starts
  // empty.
  if (LoadSecretText(kKeySecret, key) != SecretTextResult::kFound) key = LoadRegString(kSettingsKey, kKeyValue, L"");
  m_strKey = key.c_str();
  ::SetDlgItemTextW(m_hWnd, kKeyId, key.c_str());
  ::CheckDlgButton(m_hWnd, kSecureId, BST_CHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, kSecureId), FALSE);
  m_link.SubclassDlgItem(kLinkId, this);
  m_link.ModifyLinkStyle(0, kLinkStyles, FALSE);
  const std::wstring site = LoadRegString(kSiteKey, kSiteValue, L"");
  m_link.SetURL(site.c_str());
  if (site.empty()) m_link.ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CRCSystemLoginDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != kLinkId || HIWORD(wParam) != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  // kLinkStyles (0x82) contains kNotifyStyle (0x80). The bit is off just while FollowLink runs and
  // is set again after it, so the next click is handled the same way.
  m_link.ModifyLinkStyle(kNotifyStyle, 0, FALSE);
  m_link.FollowLink(TRUE);
  m_link.ModifyLinkStyle(0, kNotifyStyle, FALSE);
  return TRUE;
}

void CRCSystemLoginDialog::OnOK() {
  wchar_t key[1024] = {};
  ::GetDlgItemTextW(m_hWnd, kKeyId, key, 1024);
  m_strKey = key;
  // The box is ticked and disabled since OnInitDialog, so this replaces whatever value was loaded
  // with TRUE.
  m_bSecure = ::IsDlgButtonChecked(m_hWnd, kSecureId) == BST_CHECKED ? TRUE : FALSE;
  KbaSaveRegIntW(kSettingsKey, kSecureValue, m_bSecure, 0);
  StoreSecretText(kKeySecret, "Kelvo tracking service key", key);
  // A plain-text key of an earlier version goes, whether or not the service took the new one.
  KbaSaveRegBYTEArrayW(kSettingsKey, kKeyValue, nullptr, 0, 0);
  CDialog::OnOK();
}
