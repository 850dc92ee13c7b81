// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/assign_page.h"

#include <vector>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "kba/text_templates.h"
#include "klu/shell/options/registry_values.h"
#include "platform/ui/user.h"

namespace {

// The expanded text of one template holds at most this many characters.
constexpr size_t kExpandedLength = 32768;

}  // namespace

// The base page has no settings, so loading and saving do nothing here, and a page that has some
// overrides both.
void CAssignTextPP::LoadSettings(const std::wstring&, int) {}

void CAssignTextPP::SaveSettings(const std::wstring&) {}

// The base answers 0, meaning the page cannot be applied. The flag word is still cleared, so a
// caller never reads a stale kErasesValue from an earlier page.
int CAssignTextPP::ReadControls(int* flags) {
  if (flags != nullptr) *flags = 0;
  return 0;
}

void CAssignTextPP::UpdateControls() {}

int CAssignTextPP::ApplyToItem(IKdaItem*) { return 0; }

// The controls must be read before the state changes, because UpdateControls rewrites them from
// the members and would otherwise wipe out what was typed. Both calls are virtual and so reach the
// derived page. Without a window only the state changes, and the members stay as loaded.
void CAssignTextPP::SetChecked(int state, int updateTab) {
  int ignored = 0;
  if (m_hWnd != nullptr) ReadControls(&ignored);
  CCheckPropertyPage::SetChecked(state, updateTab);
  if (m_hWnd != nullptr) UpdateControls();
}

BOOL CAssignTextPP::OnInitDialog() {
  // The pages get their key from the dialog, not from the check page.
  SetRegistryKey(L"Ignored");
  CCheckPropertyPage::OnInitDialog();
  const HWND sheet = ::GetParent(m_hWnd);
  // The page's parent is the sheet and the sheet's parent is the dialog, hence two steps up. Until
  // this has run, Host() is null and the helpers built on it answer 0, an empty text or no photo.
  m_pDialog = sheet != nullptr ? CWnd::FromHandle(::GetParent(sheet)) : nullptr;
  return TRUE;
}

// A close that reaches a page is passed on to the dialog that holds the sheet, posted so that it
// runs after this message has returned. The page's own base handling still follows.
LRESULT CAssignTextPP::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    const HWND sheet = ::GetParent(m_hWnd);
    if (dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet)) != nullptr && ::GetParent(sheet) != nullptr) {
      ::PostMessageW(::GetParent(sheet), WM_CLOSE, 0, 0);
    }
  }
  return CCheckPropertyPage::WindowProc(message, wParam, lParam);
}

const CAssignPageHost* CAssignTextPP::Host() const {
  if (m_pDialog == nullptr) return nullptr;
  // The cast goes sideways from the window class to an unrelated interface, so it needs the
  // dialog's real C++ object, which the permanent handle map supplies. A dialog that does not
  // implement the interface gives null.
  return dynamic_cast<const CAssignPageHost*>(CWnd::FromHandlePermanent(m_pDialog->GetSafeHwnd()));
}

void CAssignTextPP::NotifyChanged() {
  // The count is above 0 while a ShowingMembers object lives; being a count and not a flag, it
  // stays right when such scopes nest.
  if (m_nShowing > 0) return;
  if (m_pDialog != nullptr && m_pDialog->GetSafeHwnd() != nullptr) {
    ::PostMessageW(m_pDialog->GetSafeHwnd(), kChangedMessage, 0, 0);
  }
}

int CAssignTextPP::IsKeywordsOnly() const {
  const CAssignPageHost* host = Host();
  return host != nullptr ? host->IsKeywordsOnly() : 0;
}

std::wstring CAssignTextPP::GetKeywordStorage() const {
  const CAssignPageHost* host = Host();
  return host != nullptr ? host->GetKeywordStorage() : std::wstring();
}

kp::ComPtr<IKdaItem> CAssignTextPP::GetFirstItem() const {
  const CAssignPageHost* host = Host();
  return kp::ComPtr<IKdaItem>(host != nullptr ? host->GetFirstItem() : nullptr);
}

void CAssignTextPP::EnableControl(int id, bool enabled) {
  if (const HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, enabled ? TRUE : FALSE);
}

std::wstring CAssignTextPP::ExpandTemplate(IKdaItem* item, uint32_t, const std::wstring& text) {
  if (text.empty()) return {};
  // The buffer starts as zeros, so an expansion that writes nothing gives an empty text. The
  // returned string ends at the first zero.
  std::vector<wchar_t> expanded(kExpandedLength, L'\0');
  const wchar_t* sources[] = {text.c_str()};
  wchar_t* outputs[] = {expanded.data()};
  const size_t capacities[] = {expanded.size()};
  Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, 0, nullptr);
  return expanded.data();
}

BOOL CAssignTextPP::SetTextValue(IKdaItem* item, uint32_t id, const std::wstring& text) {
  if (item == nullptr) return FALSE;
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeText;
  if (text.empty()) return item->SetDetailValue(nullptr, &details) == S_OK;
  // The size is in bytes and includes the final zero: with 2-byte characters "Rome" gives (4 + 1)
  // * 2 = 10. An empty text has already left above with a null pointer and size 0.
  details.size = static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t));
  return item->SetDetailValue(text.c_str(), &details) == S_OK;
}

BOOL CAssignTextPP::SetIntegerValue(IKdaItem* item, uint32_t id, int32_t value) {
  if (item == nullptr) return FALSE;
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeInteger;
  details.size = sizeof(int32_t);
  details.value.integer = value;
  // The number travels inside the details, so the data pointer is null. Only S_OK counts as set;
  // another success code is reported as FALSE.
  return item->SetDetailValue(nullptr, &details) == S_OK;
}

void LoadPageInt(const std::wstring& key, const wchar_t* name, int& value) {
  // The value passed in doubles as the default, so the caller must set it before the call.
  value = KbaLoadRegIntW(key.c_str(), name, value, 0, 0, 0);
}

void LoadPageText(const std::wstring& key, const wchar_t* name, std::wstring& value) {
  value = LoadRegString(key.c_str(), name, value.c_str());
}

void SavePageInt(const std::wstring& key, const wchar_t* name, int value) {
  KbaSaveRegIntW(key.c_str(), name, value, 0);
}

void SavePageText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  KbaSaveRegStringW(key.c_str(), name, value.c_str(), 0);
}
