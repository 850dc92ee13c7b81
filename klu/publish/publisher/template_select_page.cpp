// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/template_select_page.h"

#include "kba/registry.h"
#include "klu/publish/html/gallery_text.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/ini_registry.h"
#include "klu/wizards/ext_wizard/template_lists.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/list_view.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Drives template choice from category to list to preview and texts. A new category refills the
// list, and the list's selection notification leads through OnItemChanged to SelectTemplate, which
// extracts the template, loads its layout and reads its details.ini. m_selected is the state that
// decides whether Next is enabled, and m_changeHandling mutes selection changes while the list is
// being refilled. OnWizardNext passes the choice and the edited texts to the wizard.
constexpr wchar_t kCategoryValue[] = L"TemplateCategory";
constexpr DWORD kFileLength = 260, kTextLength = 4096;
// Marks a key that the description does not have.
constexpr wchar_t kAbsent[] = L"\x01";
constexpr int kThumbSize = 70, kCaptionHeight = 10;
constexpr int kTitleGroup = 2, kDescriptionGroup = 3;
// The information-field dialog's caller kind for the publisher's texts.
constexpr int kFieldKind = 1;
constexpr DWORD kLinkStyle = CHyperLink::kHoverColour | CHyperLink::kNoFocusColour;

// The value of the key in the section, or kAbsent when the description has no such key.
std::wstring DescriptionValue(const wchar_t* section, const std::wstring& key, const std::wstring& details,
                              DWORD length) {
  std::wstring value(length, L'\0');
  // The default lets callers tell a missing key, which gives kAbsent, from a key with an empty
  // value, which gives an empty string.
  const DWORD read = IniGetStringW(section, key.c_str(), kAbsent, value.data(), length, details.c_str());
  // Cuts the buffer to the count read; the leftover zeros would make comparisons with kAbsent
  // fail.
  value.resize(read);
  return value;
}

}  // namespace

CPublishTemplateSelect::CPublishTemplateSelect() : CPublishPage(kTemplate) {
  SetHeaderTextIds(kTitleText, kSubtitleText);
}

void CPublishTemplateSelect::DoDataExchange(CDataExchange* pDX) {
  CPublishPage::DoDataExchange(pDX);
  // Ties m_texts[i] to the edit of kGroups[i], so UpdateData(TRUE) reads all four edits and
  // UpdateData(FALSE) fills them. The order of kGroups therefore fixes the meaning of each index
  // in m_texts.
  for (size_t i = 0; i < kGroups.size(); ++i) DDX_Text(pDX, kGroups[i].edit, m_texts[i]);
}

// Places the preview exactly over the placeholder control, whose screen rectangle is converted to
// the page's client coordinates as two points.
void CPublishTemplateSelect::CreatePreview() {
  RECT place{};
  if (const HWND placeholder = ::GetDlgItem(m_hWnd, kPlaceholderId)) {
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  }
  m_preview.SetPublication(m_pWizard != nullptr ? &m_pWizard->GetDocument() : nullptr);
  if (!m_preview.Create(L"Preview", WS_CHILD | WS_VISIBLE | WS_BORDER, place, this, 1)) return;
  // SWP_FRAMECHANGED makes the window recalculate its frame, without which the new edge would not
  // take effect.
  m_preview.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  m_preview.GetPreviewCtrl().SetPageView(TRUE);
}

void CPublishTemplateSelect::AnchorChildren() {
  for (int id : {kCategoryLabelId, kCategoryId, kLinkId}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_TOP, RS_LEFT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kListId, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  for (const TextGroup& group : kGroups) {
    for (int id : {group.label, group.button}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
    m_resizeStack.AddDlgItem(m_hWnd, group.edit, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
  // Id 1 is the preview window made by CreatePreview, so that has to run before this method.
  for (int id : {kPlaceholderId, 1}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
}

BOOL CPublishTemplateSelect::OnInitDialog() {
  CPublishPage::OnInitDialog();
  m_categories.SubclassDlgItem(kCategoryId, this);
  m_list.SubclassDlgItem(kListId, this);
  m_link.SubclassDlgItem(kLinkId, this);
  m_link.ModifyLinkStyle(0, kLinkStyle, TRUE);
  m_link.SetURL(CString(LoadText(kLinkText).c_str()));
  CreatePreview();
  AnchorChildren();
  m_list.SetThumbnailSize(kThumbSize, kThumbSize, kCaptionHeight, 1, FALSE, nullptr);
  m_catalogue.Scan(m_pWizard != nullptr ? m_pWizard->GetTemplatePattern() : CPublishTemplates::InstalledPattern(),
                   kGeneralLayoutTemplate);
  FillTemplateCategories(m_categories, m_catalogue);
  const int stored = KbaLoadRegIntW(kPublishKey, kCategoryValue, 0, 0, 0, 0);
  // The stored index may come from a different set of templates: a stored 7 with five categories
  // falls back to 0, as does a negative value.
  m_categories.SetCurSel(stored >= 0 && stored < m_categories.GetCount() ? stored : 0);
  // Called directly because SetCurSel sends no CBN_SELCHANGE.
  OnCategoryChanged();
  return TRUE;
}

// Refills the list with change handling off, so that items coming and going do not extract
// templates one after another.
void CPublishTemplateSelect::OnCategoryChanged() {
  m_changeHandling = 0;
  ListTemplatesOfChosenCategory(m_list, m_categories, m_catalogue);
  m_changeHandling = 1;
  if (m_list.GetItemCount() > 0) {
    SelectFirstTemplate(m_list);
  } else {
    // An empty list has no item to select and so no notification; this call clears the old choice
    // and disables Next.
    OnItemChanged();
  }
}

void CPublishTemplateSelect::OnItemChanged() {
  if (!m_changeHandling) return;
  const int item = m_list.GetSelectedIndex();
  auto* chosen = item >= 0 ? static_cast<CPublishTemplate*>(m_list.GetItemObject(item)) : nullptr;
  if (chosen == nullptr) {
    m_selected = nullptr;
  } else if (chosen != m_selected && !SelectTemplate(chosen)) {
    m_selected = nullptr;
    m_preview.ShowDocument(nullptr);
  }
  EnableNext();
}

// Sets m_selected before the steps that can fail and leaves it set on FALSE; OnItemChanged then
// resets it and empties the preview.
BOOL CPublishTemplateSelect::SelectTemplate(CPublishTemplate* chosen) {
  m_selected = chosen;
  m_workingFolder = chosen->Extract(L"");
  if (m_workingFolder.empty()) return FALSE;
  // No separator is added here, so the folder from Extract has to end with one; ReadTextGroups
  // builds the same path.
  const std::wstring details = m_workingFolder + L"details.ini";
  const std::wstring file = DescriptionValue(L"General", L"File", details, kFileLength);
  if (file.empty() || file == kAbsent) return FALSE;
  ShowLayout(m_workingFolder + file);
  UpdateData(TRUE);
  ReadTextGroups();
  UpdateData(FALSE);
  return TRUE;
}

void CPublishTemplateSelect::ShowLayout(const std::wstring& path) {
  IOrvGlobal* global = m_pWizard != nullptr ? m_pWizard->GetDocument().GetGlobal() : nullptr;
  COrvSmartPtr<IUnknown> loaded;
  // A failed load only empties the preview; SelectTemplate goes on and the template stays
  // selected.
  if (global == nullptr || FAILED(global->LoadDocument(nullptr, path.c_str(), &loaded, 0, 0, 0, 0, 0))) {
    m_preview.ShowDocument(nullptr);
    return;
  }
  // The preview adds its own reference, so the one held by loaded can end with this method.
  m_preview.ShowDocument(loaded.get());
}

// Each group the description names gets its label, with a colon, and its initial text; the
// others are hidden and emptied.
void CPublishTemplateSelect::ReadTextGroups() {
  const std::wstring details = m_workingFolder + L"details.ini";
  for (size_t i = 0; i < kGroups.size(); ++i) {
    const TextGroup& group = kGroups[i];
    std::wstring label = DescriptionValue(L"Text", group.key, details, kTextLength);
    const bool offered = label != kAbsent;
    std::wstring text;
    if (offered) {
      // A label "Title" becomes "Title:", while "Title:" stays as it is and an empty label becomes
      // just a colon.
      if (label.empty() || label.back() != L':') label += L':';
      ::SetDlgItemTextW(m_hWnd, group.label, label.c_str());
      // The initial text sits under the group's key plus "Value", such as HeaderValue for Header;
      // a missing one gives an empty edit.
      text = DescriptionValue(L"Text", std::wstring(group.key) + L"Value", details, kTextLength);
      if (text == kAbsent) text.clear();
      // An ini value is a single line, so the description writes its line breaks as a backslash
      // and n, which a multi-line edit needs as CR LF.
      if (static_cast<int>(i) == kDescriptionGroup) text = gallery::ReplaceAll(text, L"\\n", L"\r\n");
    }
    ::ShowWindow(::GetDlgItem(m_hWnd, group.label), offered ? SW_SHOW : SW_HIDE);
    ::EnableWindow(::GetDlgItem(m_hWnd, group.button), offered);
    ::EnableWindow(::GetDlgItem(m_hWnd, group.edit), offered);
    m_texts[i] = text.c_str();
  }
}

void CPublishTemplateSelect::EnableNext() {
  if (m_pWizard == nullptr || m_pWizard->GetSafeHwnd() == nullptr) return;
  if (CWnd* next = m_pWizard->GetDlgItem(ID_WIZNEXT)) next->EnableWindow(m_selected != nullptr);
}

BOOL CPublishTemplateSelect::OnSetActive() {
  const BOOL shown = CPublishPage::OnSetActive();
  if (m_pWizard != nullptr) {
    m_pWizard->SetWizardButtonsEx(PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT);
    m_pWizard->ShowPresetBar(FALSE);
  }
  // Has to follow SetWizardButtonsEx, which enables Next regardless of whether a template is
  // selected.
  EnableNext();
  m_list.Invalidate(TRUE);
  return shown;
}

BOOL CPublishTemplateSelect::OnKillActive() {
  KbaSaveRegIntW(kPublishKey, kCategoryValue, m_categories.GetCurSel(), 0);
  return CPublishPage::OnKillActive();
}

LRESULT CPublishTemplateSelect::OnWizardBack() {
  m_list.OnHostDeactivate(TRUE);
  return CPublishPage::OnWizardBack();
}

LRESULT CPublishTemplateSelect::OnWizardNext() {
  // Returning -1 keeps the wizard on this page. UpdateData(TRUE) also brings the user's last edits
  // into m_texts before they are handed over below.
  if (m_selected == nullptr || !UpdateData(TRUE)) return -1;
  if (m_pWizard != nullptr) {
    m_pWizard->SetAutoPlaceTemplate(m_selected);
    m_pWizard->GetDocument().SetTextTemplates(m_texts[0].GetString(), m_texts[1].GetString(),
                                              m_texts[kTitleGroup].GetString(),
                                              m_texts[kDescriptionGroup].GetString());
  }
  m_list.OnHostDeactivate(TRUE);
  return CPublishPage::OnWizardNext();
}

BOOL CPublishTemplateSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kCategoryId && HIWORD(wParam) == CBN_SELCHANGE) {
    OnCategoryChanged();
    return TRUE;
  }
  for (size_t i = 0; i < kGroups.size(); ++i) {
    if (id != kGroups[i].button || HIWORD(wParam) != BN_CLICKED) continue;
    // Header and footer, the groups below kTitleGroup, open a placeholder menu; title and
    // description open the information-field dialog with the first image as its sample.
    if (static_cast<int>(i) < kTitleGroup) {
      ShowPlaceholderMenu(this, kFieldMenu, kGroups[i].button, kGroups[i].edit);
    } else {
      const std::wstring sample = m_pWizard != nullptr ? m_pWizard->GetFirstImagePath() : L"";
      InsertItemTextIntoEdit(this, kFieldKind, static_cast<int>(i) == kTitleGroup ? 1 : 0, kGroups[i].edit,
                             sample.c_str(), nullptr);
    }
    return TRUE;
  }
  return CPublishPage::OnCommand(wParam, lParam);
}

BOOL CPublishTemplateSelect::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kListId) && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // XOR keeps only the state bits that changed: going from 0 to LVIS_SELECTED is handled, while
    // a change of focus alone leaves the selected bit 0 and is ignored.
    if ((change->uChanged & LVIF_STATE) != 0 && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) != 0) {
      OnItemChanged();
    }
    *pResult = 0;
    return TRUE;
  }
  return CPublishPage::OnNotify(wParam, lParam, pResult);
}
