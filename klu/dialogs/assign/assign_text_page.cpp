// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/assign/assign_text_page.h"

#include <algorithm>

#include "kba/kim_info.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

namespace {

// Longest texts in characters. The larger one also sizes the buffer in ReadControls, so no row of
// the table may allow more than kLongText, or its text would be cut when read back.
constexpr int kShortText = 2048, kLongText = 8192;
constexpr UINT kTokenBitmap = 4045;
constexpr COLORREF kTokenMask = RGB(192, 192, 192);
// The token dialog's mode for the assignment texts.
constexpr int kTokenMode = 5;
constexpr int kMaxRating = 5;

// Applied to ratings from the registry and from the control alike: 7 becomes 5 and -2 becomes 0.
int Clamped(int rating) { return std::clamp(rating, 0, kMaxRating); }

}  // namespace

// A row's index also selects its text, flag, token button and history box in the member arrays.
// The value and flag names are the registry names, so changing one orphans the settings saved
// under it. A null history marks a plain edit control.
const std::array<CAssignTextPPText::TextField, CAssignTextPPText::kTextCount> CAssignTextPPText::kTextFields = {{
    {20607, 20619, 20589, kShortText, L"AssignText\\Title", L"Title", L"BTitle", 4},
    {20592, 20610, 20578, kShortText, L"AssignText\\Author", L"Author", L"BAuthor", 5},
    {20596, 20613, 20581, kLongText, nullptr, L"Copyright", L"BCopyright", 8},
    {20602, 20615, 20583, kLongText, nullptr, L"Description", L"BDescription", 6},
    {20593, 20611, 20579, kShortText, L"AssignText\\City", L"City", L"BCity", 42},
    {20597, 20614, 20582, kShortText, L"AssignText\\Country", L"Country", L"BCountry", 44},
    {20606, 20618, 20588, kShortText, L"AssignText\\State", L"State", L"BState", 43},
    {20604, 20617, 20586, kShortText, L"AssignText\\Location", L"Location", L"BLocation", 105},
    {20594, 20612, 20580, kShortText, L"AssignText\\CmntAuthor", L"CmntAuthor", L"BCmntAuthor", 41},
}};

void CAssignTextPPText::ResetMembers() {
  for (std::wstring& text : m_texts) text.clear();
  m_textFlags.fill(0);
  m_bRating = 0;
  m_nRating = 0;
  m_bColorLabel = 0;
  m_strColorLabel.clear();
  m_bIPTCEncoding = 0;
  m_nChecked = 1;
}

void CAssignTextPPText::LoadSettings(const std::wstring& key, int reset) {
  // This must come first, because each load below falls back on the member's current value.
  // Without it, a missing registry value would keep whatever the page held before.
  ResetMembers();
  if (reset) return;
  for (int i = 0; i < kTextCount; ++i) LoadPageText(key, kTextFields[i].valueName, m_texts[i]);
  for (int i = 0; i < kTextCount; ++i) LoadPageInt(key, kTextFields[i].flagName, m_textFlags[i]);
  LoadPageInt(key, L"BRating", m_bRating);
  LoadPageInt(key, L"Rating", m_nRating);
  m_nRating = Clamped(m_nRating);
  LoadPageInt(key, L"TxEnabled", m_nChecked);
  LoadPageInt(key, L"BIPTCEncoding", m_bIPTCEncoding);
  LoadPageInt(key, L"BColorLabel", m_bColorLabel);
  LoadPageText(key, L"ColorLabel", m_strColorLabel);
}

void CAssignTextPPText::SaveSettings(const std::wstring& key) {
  for (int i = 0; i < kTextCount; ++i) SavePageText(key, kTextFields[i].valueName, m_texts[i]);
  for (int i = 0; i < kTextCount; ++i) SavePageInt(key, kTextFields[i].flagName, m_textFlags[i]);
  SavePageInt(key, L"BRating", m_bRating);
  SavePageInt(key, L"Rating", m_nRating);
  SavePageInt(key, L"TxEnabled", m_nChecked);
  SavePageInt(key, L"BIPTCEncoding", m_bIPTCEncoding);
  SavePageInt(key, L"BColorLabel", m_bColorLabel);
  SavePageText(key, L"ColorLabel", m_strColorLabel);
  // The histories belong to combo boxes that are attached only in OnInitDialog, so without a
  // window there is nothing to save.
  if (m_hWnd == nullptr) return;
  for (int i = 0; i < kTextCount; ++i) {
    if (CHistoryComboBox* history = HistoryOf(i)) history->SaveHistory();
  }
}

int CAssignTextPPText::ReadControls(int* flags) {
  if (flags != nullptr) *flags = 0;
  // Without a window the members stand as loaded, and the empty-text test below judges those
  // instead.
  if (m_hWnd != nullptr) {
    for (int i = 0; i < kTextCount; ++i) {
      m_textFlags[i] = ::IsDlgButtonChecked(m_hWnd, kTextFields[i].checkId) == BST_CHECKED;
      wchar_t text[kLongText + 1] = {};
      ::GetDlgItemTextW(m_hWnd, kTextFields[i].valueId, text, kLongText + 1);
      m_texts[i] = text;
    }
    m_bRating = ::IsDlgButtonChecked(m_hWnd, kRatingCheckId) == BST_CHECKED;
    m_bColorLabel = ::IsDlgButtonChecked(m_hWnd, kLabelCheckId) == BST_CHECKED;
    m_bIPTCEncoding = ::IsDlgButtonChecked(m_hWnd, kIptcCheckId) == BST_CHECKED;
    // The page's window exists before OnInitDialog has created these two controls. Until then the
    // loaded rating and label are kept.
    if (m_rating.m_hWnd != nullptr) m_nRating = Clamped(m_rating.GetRating());
    if (m_colorLabel.m_hWnd != nullptr) m_strColorLabel = m_colorLabel.GetValue().GetString();
  }
  for (int i = 0; i < kTextCount; ++i) {
    // Only a checked, empty text raises the flag: a checked Title with nothing in it does, an
    // unchecked one does not. The flag is a warning; the page still answers that it can be
    // applied.
    if (m_textFlags[i] && m_texts[i].empty() && flags != nullptr) *flags |= kErasesValue;
  }
  return 1;
}

void CAssignTextPPText::UpdateControls() {
  const bool keywordsOnly = IsKeywordsOnly() != 0;
  // The flags are cleared even without a window, so that ApplyToItem writes none of these kinds.
  // With a window the boxes below are unchecked as well, since ApplyToItem reads them back. The
  // texts, rating and label keep their values.
  if (keywordsOnly) {
    m_textFlags.fill(0);
    m_bRating = 0;
    m_bColorLabel = 0;
    m_bIPTCEncoding = 0;
  }
  if (m_hWnd == nullptr) return;
  // Setting a text makes an edit control report EN_CHANGE, which OnCommand would otherwise pass on
  // as a change by the user.
  const ShowingMembers showing(*this);
  const bool boxes = Enabled() && !keywordsOnly;
  for (int i = 0; i < kTextCount; ++i) {
    ::CheckDlgButton(m_hWnd, kTextFields[i].checkId, m_textFlags[i] ? BST_CHECKED : BST_UNCHECKED);
    ::SetDlgItemTextW(m_hWnd, kTextFields[i].valueId, m_texts[i].c_str());
    EnableControl(kTextFields[i].checkId, boxes);
  }
  ::CheckDlgButton(m_hWnd, kRatingCheckId, m_bRating ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kLabelCheckId, m_bColorLabel ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kIptcCheckId, m_bIPTCEncoding ? BST_CHECKED : BST_UNCHECKED);
  for (int id : {kRatingCheckId, kLabelCheckId, kIptcCheckId}) EnableControl(id, boxes);
  if (m_rating.m_hWnd != nullptr) m_rating.SetRating(m_nRating);
  if (m_colorLabel.m_hWnd != nullptr) m_colorLabel.SetValue(m_strColorLabel.c_str(), TRUE);
  // This reads the check boxes themselves, so it must run after they have been set.
  EnableValues();
}

// The boxes are asked directly because OnCommand calls this right after a click, when the flag
// members still hold the old state. A value and its token button are usable only while the page is
// enabled and the box checked.
void CAssignTextPPText::EnableValues() {
  const bool enabled = Enabled();
  for (int i = 0; i < kTextCount; ++i) {
    const bool checked = enabled && ::IsDlgButtonChecked(m_hWnd, kTextFields[i].checkId) == BST_CHECKED;
    EnableControl(kTextFields[i].valueId, checked);
    EnableControl(kTextFields[i].tokenId, checked);
  }
  EnableControl(kRatingId, enabled && ::IsDlgButtonChecked(m_hWnd, kRatingCheckId) == BST_CHECKED);
  EnableControl(kLabelId, enabled && ::IsDlgButtonChecked(m_hWnd, kLabelCheckId) == BST_CHECKED);
}

int CAssignTextPPText::ApplyToItem(IKdaItem* item) {
  int ignored = 0;
  if (m_hWnd != nullptr) ReadControls(&ignored);
  if (!Enabled()) return 1;
  // All texts are expanded before the first is set, so that no template can pick up a value this
  // call has just changed. A Title built from the author, for instance, sees the photo's author
  // from before the assignment.
  std::array<std::wstring, kTextCount> expanded;
  for (int i = 0; i < kTextCount; ++i) {
    if (m_textFlags[i]) expanded[i] = ExpandTemplate(item, kTextFields[i].item, m_texts[i]);
  }
  for (int i = 0; i < kTextCount; ++i) {
    // Leaving here keeps the changes made so far pending in the item; AssignToItem discards them
    // when it gets the 0.
    if (m_textFlags[i] && !SetTextValue(item, kTextFields[i].item, expanded[i])) return 0;
  }
  // A label is a name, never a template.
  if (m_bColorLabel && !SetTextValue(item, kLabelItem, m_strColorLabel)) return 0;
  if (m_bRating && !SetIntegerValue(item, kRatingItem, m_nRating)) return 0;
  // The photo's texts are written whether or not its IPTC record could be switched.
  if (m_bIPTCEncoding) SetIntegerValue(item, kIptcItem, 1);
  return 1;
}

// Null for a row with a plain edit, and for a combo box that has not been attached yet, so callers
// must test the result.
CHistoryComboBox* CAssignTextPPText::HistoryOf(int field) {
  if (kTextFields[field].history == nullptr || m_histories[field].m_hWnd == nullptr) return nullptr;
  return &m_histories[field];
}

BOOL CAssignTextPPText::OnInitDialog() {
  // The base sets m_pDialog, which UpdateControls below needs to learn of the keywords-only mode.
  CAssignTextPP::OnInitDialog();
  // Covers the changes reported while the controls are being set up. UpdateControls opens a second
  // scope inside this one, taking the count from 1 to 2 and back.
  const ShowingMembers showing(*this);
  if (const HWND hidden = ::GetDlgItem(m_hWnd, kHiddenId)) ::ShowWindow(hidden, SW_HIDE);
  if (const HWND divider = ::GetDlgItem(m_hWnd, kDividerId)) m_divider.SubclassWindow(divider);
  m_rating.CreateFromPlaceholder(this, kRatingId, m_nRating, TRUE, FALSE);
  m_colorLabel.CreateFromPlaceholder(this, kLabelId, m_strColorLabel.c_str(), TRUE);
  for (int i = 0; i < kTextCount; ++i) {
    const TextField& field = kTextFields[i];
    if (const HWND button = ::GetDlgItem(m_hWnd, field.tokenId)) {
      m_tokenButtons[i].SubclassWindow(button);
      m_tokenButtons[i].SetBitmaps(kTokenBitmap, kTokenMask, TRUE, FALSE);
    }
    const HWND value = ::GetDlgItem(m_hWnd, field.valueId);
    // A control missing from the template is passed over, and the other rows are still set up.
    if (value == nullptr) continue;
    // A combo box is attached to its history object and filled with earlier entries; a plain edit
    // only gets its length limit.
    if (field.history != nullptr) {
      m_histories[i].SubclassWindow(value);
      m_histories[i].SubclassEdit();
      m_histories[i].LimitText(field.maxLength);
      m_histories[i].LoadHistory(field.history, m_texts[i].c_str());
    } else {
      ::SendMessageW(value, EM_LIMITTEXT, field.maxLength, 0);
    }
  }
  // Comes last because the rating, the label and the history boxes must exist before the members
  // can be shown in them.
  UpdateControls();
  return TRUE;
}

BOOL CAssignTextPPText::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  for (int i = 0; i < kTextCount; ++i) {
    const TextField& field = kTextFields[i];
    if (id == field.checkId && code == BN_CLICKED) {
      EnableValues();
      NotifyChanged();
      return TRUE;
    }
    if (id == field.tokenId && code == BN_CLICKED) {
      // The smart pointer returned by GetFirstItem lives until the whole call has ended, so the
      // raw pointer stays valid while the token dialog is open. The dialog hears of a change only
      // when a token was inserted.
      if (InsertTextAtCaret(this, kTokenMode, 1, field.valueId, GetFirstItem().Get(), nullptr)) NotifyChanged();
      return TRUE;
    }
    // A value control may be an edit or a combo box, so the change codes of both kinds are
    // accepted.
    if (id == field.valueId && (code == EN_CHANGE || code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
      NotifyChanged();
      return TRUE;
    }
  }
  // The IPTC switch has no value control of its own; it shares this path for the notification.
  if ((id == kRatingCheckId || id == kLabelCheckId || id == kIptcCheckId) && code == BN_CLICKED) {
    EnableValues();
    NotifyChanged();
    return TRUE;
  }
  return CAssignTextPP::OnCommand(wParam, lParam);
}

LRESULT CAssignTextPPText::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The rating and label controls report a pick with messages of their own instead of WM_COMMAND,
  // so OnCommand does not see them.
  if (message == WM_EXT_RATINGPICKED || message == WM_EXT_COLORLABEL) {
    NotifyChanged();
    return 0;
  }
  return CAssignTextPP::WindowProc(message, wParam, lParam);
}
