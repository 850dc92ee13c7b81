// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/gallery_template_page.h"

#include <wchar.h>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/web_preview.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/message_pump.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/ext_wizard/template_lists.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/static_control.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

// Lists the installed templates by category, shows the selected one's picture and description, and
// loads it into the script host on Next. Selecting an item copies the template's data into the
// wizard and raises the flags that make the settings page refill itself. The catalogue owns the
// templates, and list items and m_selected just point to them, so it has to be scanned before the
// list is filled. A hidden command, a double click on the description with three modifier keys
// held, runs the listed templates one by one and renders their pages.
constexpr UINT kTitleText = 30723, kSubtitleText = 30722, kLinkAddressText = 31762;
constexpr char kLastTemplateValue[] = "cLastTemplatePath";
constexpr UINT kUtf8CodePage = 65001;
constexpr RECT kRendererPlace{0, 0, 1000, 1000};
// How long a sample page may take to load and settle before the tool gives it up.
constexpr DWORD kRenderLimit = 60000;

bool AllModifiersDown() {
  return (::GetKeyState(VK_CONTROL) & 0x8000) != 0 && (::GetKeyState(VK_MENU) & 0x8000) != 0 &&
         (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
}
// Hover colour and no focus colour.
constexpr DWORD kLinkStyle = CHyperLink::kHoverColour | CHyperLink::kNoFocusColour;
constexpr int kThumbWidth = 68, kThumbHeight = 50, kCaptionHeight = 9;

}  // namespace

CHtmlPublishTemplate::CHtmlPublishTemplate()
    : CExtPropertyPage(kTemplate), m_pattern(CHtmlTemplates::InstalledPattern()) {
  SetHeaderTextIds(kTitleText, kSubtitleText);
}

// Replaces the dialog's placeholder by the picture control, with the same rectangle and id. It has
// to run before AnchorChildren, which finds the control by that id; without a placeholder the
// rectangle stays empty.
void CHtmlPublishTemplate::CreatePreview() {
  HWND placeholder = ::GetDlgItem(m_hWnd, kPreviewId);
  RECT place{};
  if (placeholder != nullptr) {
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::DestroyWindow(placeholder);
  }
  m_preview.CreateEx(0, L"Static", L"", WS_CHILD | WS_VISIBLE, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPreviewId)));
}

void CHtmlPublishTemplate::AnchorChildren() {
  m_resizeStack.AddDlgItem(m_hWnd, kCategoryId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kLinkId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kDescriptionId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kListId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kPreviewId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
}

// The stored path of the template used last, as a later version finds it; the last template
// of the catalogue with that path (letter case aside).
CHtmlTemplate* CHtmlPublishTemplate::FindLastTemplate() const {
  if (m_wizard == nullptr || m_wizard->IsSitePublish()) return nullptr;
  const std::wstring stored = kp::Utf8ToWide(LoadRegStringA("Dialogs\\HTMLPublish", kLastTemplateValue, ""));
  const std::wstring path = stored.empty() ? std::wstring() : UpgradeTemplatePath(stored);
  if (path.empty()) return nullptr;
  CHtmlTemplate* found = nullptr;
  for (const auto& entry : m_catalogue.GetTemplates()) {
    if (wcscasecmp(entry->GetPath().c_str(), path.c_str()) == 0) found = entry.get();
  }
  return found;
}

// The categories in the catalogue's order (the all-templates text last); the last that the
// preselected template has is chosen, else the first.
void CHtmlPublishTemplate::FillCategories(const CHtmlTemplate* preselected) {
  FillTemplateCategories(m_categories, m_catalogue);
  int chosen = 0, index = 0;
  for (const std::wstring& category : m_catalogue.GetCategories()) {
    // The position in the catalogue's category list is used as the index in the combo, so both
    // have to keep the same order. With no preselected template the index stays 0.
    if (preselected != nullptr && preselected->HasCategory(category)) chosen = index;
    ++index;
  }
  m_categories.SetCurSel(chosen);
}

BOOL CHtmlPublishTemplate::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_categories.SubclassDlgItem(kCategoryId, this);
  m_description.SubclassDlgItem(kDescriptionId, this);
  // A static control reports clicks to its parent only with this style; OnCommand needs the double
  // click.
  m_description.ModifyStyle(0, SS_NOTIFY);
  m_link.SubclassDlgItem(kLinkId, this);
  m_list.SubclassDlgItem(kListId, this);
  CreatePreview();
  AnchorChildren();
  m_link.ModifyLinkStyle(0, kLinkStyle, TRUE);
  m_link.SetURL(CString(LoadText(kLinkAddressText).c_str()));
  m_list.SetThumbnailSize(kThumbWidth, kThumbHeight, kCaptionHeight, 1, FALSE, nullptr);
  m_catalogue.Scan(m_pattern);
  CHtmlTemplate* preselected = FindLastTemplate();
  FillCategories(preselected);
  // The list has to hold the chosen category's templates before the preselected one can be looked
  // up in it.
  OnCategoryChanged();
  bool found = false;
  for (int i = 0; preselected != nullptr && i < m_list.GetItemCount(); ++i) {
    if (m_list.GetItemObject(i) != preselected) continue;
    m_list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(i, FALSE);
    found = true;
  }
  if (!found) SelectFirstTemplate(m_list);
  UpdateButtons();
  // Selecting an item above counts as a change of template in OnTemplateChanged. The flag is
  // therefore cleared after the selection, so that finding the last template again is not taken
  // for a change.
  if (preselected != nullptr && m_wizard != nullptr) m_wizard->m_siteSettingsChanged = 0;
  return TRUE;
}

void CHtmlPublishTemplate::OnCategoryChanged() {
  // While the list is refilled, selection changes still update the wizard but do not load a
  // picture. The flag is lowered before the first template is selected, so that one's picture is
  // shown.
  m_refilling = 1;
  ListTemplatesOfChosenCategory(m_list, m_categories, m_catalogue);
  m_refilling = 0;
  SelectFirstTemplate(m_list);
  m_list.RequestRedraw(FALSE);
  UpdateButtons();
}

// A selected item makes its template the wizard's: everything made from the former one is
// stale.
void CHtmlPublishTemplate::OnTemplateChanged(int item, UINT newState) {
  // Moving the selection from item 2 to item 5 brings two calls: the loss at 2 clears m_selected,
  // the gain at 5 sets it again. An item outside the list also counts as no selection.
  if (item >= 0 && item < m_list.GetItemCount() && (newState & LVIS_SELECTED) != 0) {
    m_selected = static_cast<CHtmlTemplate*>(m_list.GetItemObject(item));
    if (m_wizard != nullptr && m_selected != nullptr) {
      // The settings page reads these in its OnSetActive: the image flag refills the photos with
      // the new number of ticks, and the template flag reloads the presets from the new settings
      // file.
      m_wizard->m_siteSettingsChanged = 1;
      m_wizard->m_imagesChanged = 1;
      m_wizard->m_previewPictureCount = m_selected->GetPreviewImageCount();
      m_wizard->m_templateSettingsPath = m_selected->GetSettingsPath();
      m_wizard->m_detailsCodePage = m_selected->GetDetailsCodePage();
      m_wizard->m_templateChanged = 1;
      m_wizard->m_settingsPreviewOutdated = 1;
      m_wizard->m_outputPreviewOutdated = 1;
    }
    if (m_selected != nullptr) {
      m_description.SetWindowText(m_selected->GetDescription().c_str());
      if (!m_refilling) m_preview.SetImage(m_selected->GetPreview());
    }
  } else {
    m_selected = nullptr;
  }
  UpdateButtons();
}

void CHtmlPublishTemplate::UpdateButtons() {
  // Without a wizard, or before its window exists, there are no buttons to set. OnSetActive calls
  // this again when the page is shown.
  if (m_wizard == nullptr || m_wizard->m_hWnd == nullptr) return;
  // Next needs a selected template. Back is off in the site settings mode, whatever is selected.
  const DWORD enabled = (m_wizard->IsSiteSettings() ? 0 : PSWIZB_BACK) | (m_selected != nullptr ? PSWIZB_NEXT : 0);
  m_wizard->SetWizardButtonsEx(enabled, PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL CHtmlPublishTemplate::OnSetActive() {
  UpdateButtons();
  return CExtPropertyPage::OnSetActive();
}

LRESULT CHtmlPublishTemplate::OnWizardBack() {
  m_list.OnHostDeactivate(TRUE);
  return CExtPropertyPage::OnWizardBack();
}

LRESULT CHtmlPublishTemplate::OnWizardNext() {
  // A result of -1 keeps the wizard on this page. The same answer is given below if the template
  // cannot be extracted or loaded.
  if (m_selected == nullptr || m_wizard == nullptr) return -1;
  m_wizard->m_templatePath = m_selected->GetPath();
  const std::wstring working = m_selected->Extract(std::wstring());
  if (working.empty()) return -1;
  // The load has to succeed before the page changes: the settings page takes controls.xml from the
  // loaded folder and its encoding choice from the flag set next.
  if (!m_wizard->m_scriptHost.LoadTemplate(working)) return -1;
  m_wizard->m_templateDeclaresCodePage = m_wizard->m_scriptHost.ScriptCodePage() != 0 ? 1 : 0;
  m_list.OnHostDeactivate(TRUE);
  return 0;
}

// Each template in turn is selected, loaded, its settings made by the next page, and run into
// its own folder of the chosen one; its page is rendered into the template's pictures.
void CHtmlPublishTemplate::OnRenderAllTemplates() {
  if (!AllModifiersDown() || m_wizard == nullptr) return;
  // An exception ends the whole run without a message; what was rendered before it stays.
  try {
    const WaitCursor wait;
    const std::wstring chosen = PickGalleryFolder(m_hWnd);
    if (chosen.empty()) return;
    for (int item = 0; item < m_list.GetItemCount(); ++item) RenderTemplate(item, chosen);
  } catch (...) {
  }
}

void CHtmlPublishTemplate::RenderTemplate(int item, const std::wstring& folder) {
  // The flags are raised by hand because the item may be selected already, and then no change
  // notice arrives to raise them. The settings page would keep the settings text of an earlier
  // template without the first one.
  m_wizard->m_templateChanged = 1;
  m_wizard->m_settingsPreviewOutdated = 1;
  m_wizard->m_outputPreviewOutdated = 1;
  m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Lets the selection's notices be handled, so that m_selected is the template of this item
  // before it is used.
  PumpMessages();
  if (m_selected == nullptr) return;
  const std::wstring working = m_selected->Extract(std::wstring());
  if (working.empty() || !m_wizard->m_scriptHost.LoadTemplate(working)) return;
  const std::wstring templatePath = m_selected->GetPath();
  // Showing the settings page loads the template's presets and fills m_settingsText and
  // m_gpsLinkText, which the run below needs. It has to come after LoadTemplate, as that page
  // reads the loaded folder.
  m_wizard->SetActivePage(m_wizard->GetPageIndex(this) + 1);
  PumpMessages();
  // The last part of the template's path names its folder: "x/slides" under "out/" gives
  // "out/slides". Nothing is put in between, so the chosen folder has to end in a slash. A path
  // without a slash is used whole, as npos + 1 wraps to 0.
  const std::wstring output = folder + templatePath.substr(templatePath.find_last_of(L'/') + 1);
  CreateFolderTree(output);
  // Runs over all chosen photos, not just the ticked ones, in UTF-8 whatever encoding the settings
  // page shows.
  const std::wstring page = m_wizard->m_scriptHost.Generate(m_wizard->m_chosenPaths, m_wizard->m_settingsText,
                                                            output + L"/", kUtf8CodePage, m_hWnd, FALSE,
                                                            m_wizard->m_gpsLinkText);
  if (IsOpenableGalleryPage(page, output)) {
    CWebPreview renderer;
    if (renderer.CreatePreview(this, kRendererPlace)) {
      renderer.Navigate(page.c_str(), templatePath.c_str());
      // Keeps messages flowing while the page renders, and goes on when it is done or the limit
      // has passed. The renderer must live until then, as it goes at the end of this block.
      kp::ui::WaitWithMessages([&] { return renderer.IsDone() != 0; }, kRenderLimit);
    }
  }
  // Back to this page, so that the next template is selected with the list shown again.
  m_wizard->SetActivePage(this);
  PumpMessages();
}

BOOL CHtmlPublishTemplate::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kCategoryId && HIWORD(wParam) == CBN_SELCHANGE) {
    OnCategoryChanged();
    return TRUE;
  }
  if (LOWORD(wParam) == kDescriptionId && HIWORD(wParam) == STN_DBLCLK) {
    OnRenderAllTemplates();
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

BOOL CHtmlPublishTemplate::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kListId)) {
    if (header->code == LVN_ITEMCHANGED) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // The exclusive or leaves the bits that changed, so a mere change of focus is passed over.
      // From focused (1) to focused and selected (3) gives 2, the selected bit, and is handled;
      // from 0 to 1 gives 1 and is not.
      if ((change->uChanged & LVIF_STATE) != 0 && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) != 0) {
        OnTemplateChanged(change->iItem, change->uNewState);
      }
      *pResult = 0;
      return TRUE;
    }
    if (header->code == NM_DBLCLK) {
      // A double click acts as Next; OnWizardNext still refuses if no template is selected.
      if (m_wizard != nullptr) m_wizard->PressButton(PSBTN_NEXT);
      *pResult = 0;
      return TRUE;
    }
  }
  return CExtPropertyPage::OnNotify(wParam, lParam, pResult);
}
