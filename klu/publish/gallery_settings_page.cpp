// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/gallery_settings_page.h"

#include <wchar.h>

#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/publish/gallery_output_page.h"
#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/output_encodings.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/site_state_file.h"
#include "klu/publish/template_settings/controls_xml.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/wait_cursor.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Builds the chosen template's settings as controls, keeps them in presets and hands them to the
// script host as text. Activating the page reads the flags the template page raised in the wizard
// and refills the photos and presets; choosing a preset then rebuilds the controls and variables
// from its section. Variables are loaded from one store and saved to another, so the store is
// switched after each load. Next, Finish and a renewed preview go through StoreSettings. The flags
// for outdated previews live in the wizard and decide whether a preview is generated again.
constexpr UINT kTitleText = 30715, kSubtitleText = 30714, kRefusedNameText = 31102, kDefaultsText = 31103,
               kReplaceText = 31105, kLastUsedText = 31107, kDeleteText = 31108;
constexpr wchar_t kUtf8Value[] = L"bUseUTF8";
constexpr wchar_t kEncodingValue[] = L"iOutEncoding";
constexpr char kLastTemplateValue[] = "cLastTemplatePath";
constexpr wchar_t kDefaultSection[] = L"default";
constexpr UINT kUtf8CodePage = 65001;
constexpr DWORD kSectionBuffer = 32768;
constexpr struct {
  int id;
  int icon;
} kPresetButtons[] = {{CHtmlPublishSettings::kSavePresetId, 17},
                      {CHtmlPublishSettings::kDeletePresetId, 36},
                      {CHtmlPublishSettings::kDefaultPresetId, 34}};

// Both kinds of slash count: "/a/b.jpg" gives "b.jpg", a path without a slash comes back whole,
// and one ending in a slash gives an empty text.
std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Sections of the template's settings file that are not listed as presets, letter case aside.
// "default" is reached through the combo's first fixed entry instead.
bool Reserved(const std::wstring& name) {
  return wcscasecmp(name.c_str(), L"general") == 0 || wcscasecmp(name.c_str(), L"preview") == 0 ||
         wcscasecmp(name.c_str(), kDefaultSection) == 0;
}

// An index outside the list, such as the -1 of an empty selection, gives an empty text instead of
// reaching the control.
std::wstring ComboText(const CComboBox& combo, int index) {
  CString text;
  if (index >= 0 && index < combo.GetCount()) combo.GetLBText(index, text);
  return text.GetString();
}

}  // namespace

CHtmlPublishSettings::CHtmlPublishSettings() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(kTitleText, kSubtitleText); }

bool CHtmlPublishSettings::IsSiteSettings() const { return m_wizard != nullptr && m_wizard->IsSiteSettings(); }

void CHtmlPublishSettings::AnchorChildren() {
  m_resizeStack.AddDlgItem(m_hWnd, kPresetsId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const auto& button : kPresetButtons) m_resizeStack.AddDlgItem(m_hWnd, button.id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kPagesId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kPlaceholderId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kImagesId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kPreviewId, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kUtf8Id, kEncodingLabelId, kEncodingId, kNoEncodingId}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
}

BOOL CHtmlPublishSettings::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_presets.SubclassDlgItem(kPresetsId, this);
  // The buttons and the table share their order, so m_presetButtons needs as many elements as
  // kPresetButtons has rows.
  for (size_t i = 0; i < std::size(kPresetButtons); ++i) {
    m_presetButtons[i].SubclassDlgItem(kPresetButtons[i].id, this);
    m_presetButtons[i].SetStockIcon(kPresetButtons[i].icon, FALSE);
  }
  m_pages.SubclassDlgItem(kPagesId, this);
  m_images.SubclassDlgItem(kImagesId, this);
  m_encodings.SubclassDlgItem(kEncodingId, this);
  m_images.SetThumbnailSize(68, 50, 5, 1, TRUE, m_wizard != nullptr ? m_wizard->m_pContext : nullptr);
  AnchorChildren();
  // Only its rectangle counts: the shown page lies there.
  ::ShowWindow(::GetDlgItem(m_hWnd, kPlaceholderId), SW_HIDE);
  // Pixels per dialog unit, which the controls from controls.xml are scaled by. Mapping 1000 units
  // at once keeps the fraction: if they become 1750 pixels, the factor is 1.75, where mapping a
  // single unit would round to a whole pixel.
  RECT units{0, 0, 1000, 1000};
  ::MapDialogRect(m_hWnd, &units);
  m_xs = units.right / 1000.0;
  m_ys = units.bottom / 1000.0;
  return TRUE;
}

BOOL CHtmlPublishSettings::OnSetActive() {
  if (m_wizard == nullptr) return CExtPropertyPage::OnSetActive();
  // When the site's settings file is not the album's own, the wizard ends on this page, so Finish
  // takes the place of Next. OnWizardNext and OnWizardFinish both store the settings for that
  // reason.
  const bool ownSettings = IsSiteSettings() && m_wizard->m_siteSettingsPath != m_wizard->m_albumSettingsPath;
  m_wizard->SetWizardButtonsEx(PSWIZB_BACK | (ownSettings ? PSWIZB_FINISH : PSWIZB_NEXT), 0);
  // The stored choice is taken up only for a template that declares a code page, with UTF-8 as the
  // default. Otherwise both values start at 0, and FillEncodings below turns the 0 into 65001 if
  // UTF-8 is in its list.
  if (m_wizard->m_templateDeclaresCodePage) {
    m_wizard->m_useUtf8 = KbaLoadRegBOOLW(kHtmlPublishKey, kUtf8Value, 1, 0);
    m_wizard->m_outputCodePage =
        static_cast<UINT>(KbaLoadRegIntW(kHtmlPublishKey, kEncodingValue, kUtf8CodePage, 0, 0x7FFFFFFF, 0));
  } else {
    m_wizard->m_useUtf8 = 0;
    m_wizard->m_outputCodePage = 0;
  }
  CheckDlgButton(kUtf8Id, m_wizard->m_useUtf8 ? BST_CHECKED : BST_UNCHECKED);
  FillEncodings();
  UpdateEncodingControls();
  // The flags let the page keep its ticks and edited settings when the user goes back and forth
  // without selecting a template again. They are raised by the template page and lowered here once
  // the work is taken up.
  if (m_wizard->m_imagesChanged) {
    m_wizard->m_imagesChanged = 0;
    FillImages();
  }
  if (m_wizard->m_templateChanged) {
    FillPresets();
    m_wizard->m_templateChanged = 0;
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, kPreviewId),
                 !m_wizard->m_chosenPaths.empty() && !m_wizard->m_reservedTempName.empty());
  return CExtPropertyPage::OnSetActive();
}

void CHtmlPublishSettings::FillImages() {
  m_images.DeleteAllItems();
  int index = 0;
  for (const std::wstring& path : m_wizard->m_chosenPaths) {
    // The first photos, as many as the template asks for, start out ticked: with a count of 3
    // these are indexes 0, 1 and 2. OnPreview runs over the ticked ones.
    m_images.AddFile(FileName(path).c_str(), path.c_str(), index < m_wizard->m_previewPictureCount, nullptr, TRUE);
    ++index;
  }
  m_wizard->m_settingsPreviewOutdated = 1;
}

// The order matters: OnPresetChange reads index 0 as the settings used last and index 1 as the
// defaults, and takes the indexes from 2 on for named presets.
void CHtmlPublishSettings::InsertFixedPresets() {
  m_presets.InsertString(0, LoadText(kLastUsedText).c_str());
  m_presets.InsertString(1, LoadText(kDefaultsText).c_str());
}

void CHtmlPublishSettings::FillPresets() {
  m_presets.ResetContent();
  // The names lie one after the other, each ended by a zero, with an empty name closing the list,
  // as in "A", "B", "". The zero-filled buffer ends the walk at once if nothing is written to it.
  std::vector<wchar_t> names(kSectionBuffer, L'\0');
  IniGetSectionNames(names.data(), kSectionBuffer, m_wizard->m_templateSettingsPath.c_str(), m_wizard->m_detailsCodePage);
  for (const wchar_t* name = names.data(); *name != 0; name += wcslen(name) + 1) {
    if (!Reserved(name)) m_presets.AddString(name);
  }
  // The fixed entries go in after the names, at explicit positions, so adding the names cannot
  // move them from the top.
  InsertFixedPresets();
  // The flag has to be read before OnPresetChange, which raises it through MarkChanged. In the
  // site modes a change already noted starts from the defaults; in the other cases the settings
  // used last are loaded.
  m_presets.SetCurSel(IsSiteSettings() && m_wizard->m_siteSettingsChanged ? 1 : 0);
  // Setting the selection from code sends no CBN_SELCHANGE, so the handler is called directly.
  OnPresetChange();
}

void CHtmlPublishSettings::FillEncodings() {
  m_encodings.ResetContent();
  // A code page of 0 stands for no choice yet and selects UTF-8.
  const UINT current = m_wizard->m_outputCodePage != 0 ? m_wizard->m_outputCodePage : kUtf8CodePage;
  int selected = -1;
  for (const OutputEncoding& encoding : OutputEncodings()) {
    // Encodings this system cannot use are left out, so the position in the combo can differ from
    // the one in the table. The code page is therefore kept as item data and read back from there.
    if (!IsUsableCodePage(encoding.codePage)) continue;
    const int index = m_encodings.AddString(OutputEncodingText(encoding).c_str());
    m_encodings.SetItemData(index, encoding.codePage);
    if (encoding.codePage == current) selected = index;
  }
  m_encodings.SetCurSel(selected);
  // Without a match the combo shows no selection and the wizard keeps the code page it had.
  if (selected >= 0) m_wizard->m_outputCodePage = static_cast<UINT>(m_encodings.GetItemData(selected));
  m_wizard->m_settingsPreviewOutdated = 1;
  m_wizard->m_outputPreviewOutdated = 1;
}

void CHtmlPublishSettings::UpdateEncodingControls() {
  const bool declared = m_wizard->m_templateDeclaresCodePage != 0;
  const HWND utf8 = ::GetDlgItem(m_hWnd, kUtf8Id);
  ::ShowWindow(utf8, declared ? SW_SHOW : SW_HIDE);
  ::EnableWindow(utf8, declared);
  ::ShowWindow(::GetDlgItem(m_hWnd, kNoEncodingId), declared ? SW_HIDE : SW_SHOW);
  // The encoding can be picked only if the template declares a code page and the UTF-8 switch is
  // off. In the other cases the combo still shows the value but is disabled.
  const bool choice = declared && !m_wizard->m_useUtf8;
  ::EnableWindow(::GetDlgItem(m_hWnd, kEncodingId), choice);
  ::EnableWindow(::GetDlgItem(m_hWnd, kEncodingLabelId), choice);
}

void CHtmlPublishSettings::SelectEncoding(UINT codePage) {
  for (int i = 0; i < m_encodings.GetCount(); ++i) {
    if (m_encodings.GetItemData(i) == codePage) m_encodings.SetCurSel(i);
  }
}

void CHtmlPublishSettings::OnUtf8() {
  m_wizard->m_useUtf8 = IsDlgButtonChecked(kUtf8Id) == BST_CHECKED;
  UpdateEncodingControls();
  // Switching UTF-8 on moves the combo to 65001 and takes the value over by hand, as a selection
  // made from code sends no notice. Switching it off leaves the code page as it is until the user
  // picks another.
  if (m_wizard->m_useUtf8) {
    SelectEncoding(kUtf8CodePage);
    OnEncodingChange();
  }
  m_wizard->m_settingsPreviewOutdated = 1;
  m_wizard->m_outputPreviewOutdated = 1;
}

void CHtmlPublishSettings::OnEncodingChange() {
  const int selected = m_encodings.GetCurSel();
  if (selected >= 0) m_wizard->m_outputCodePage = static_cast<UINT>(m_encodings.GetItemData(selected));
  m_wizard->m_settingsPreviewOutdated = 1;
  m_wizard->m_outputPreviewOutdated = 1;
}

// Called for a preset change as well as for an edited control. The site flag makes StoreSettings
// raise the site's configuration version.
void CHtmlPublishSettings::MarkChanged() {
  m_wizard->m_settingsPreviewOutdated = 1;
  m_wizard->m_outputPreviewOutdated = 1;
  m_wizard->m_siteSettingsChanged = 1;
}

void CHtmlPublishSettings::PointStoreAtSaving() {
  if (IsSiteSettings()) {
    m_variables.SetStore(m_wizard->m_siteSettingsPath, kSitePublishSettingsSection, kUtf8CodePage);
  } else {
    m_variables.SetStore(m_wizard->m_templateSettingsPath, kDefaultSection, m_wizard->m_detailsCodePage);
  }
}

// Rebuilds the page from the chosen entry. With no selection it stops after disabling the delete
// button, which OnSettingChanged relies on to keep the controls and the edited values.
void CHtmlPublishSettings::OnPresetChange() {
  const int selected = m_presets.GetCurSel();
  ::EnableWindow(::GetDlgItem(m_hWnd, kDeletePresetId), selected > 1);
  if (selected < 0 || m_wizard == nullptr) return;
  const std::wstring section = selected == 0 ? kDefaultSection : selected == 1 ? L"" : ComboText(m_presets, selected);
  MarkChanged();
  // The controls of the former preset go before the variables they were made with are removed.
  m_pages.Clear();
  m_variables.RemoveAll();
  // In the site modes the settings used last come from the site's own file, while named presets
  // are still read from the template's file.
  if (IsSiteSettings() && section == kDefaultSection) {
    m_variables.SetStore(m_wizard->m_siteSettingsPath, kSitePublishSettingsSection, kUtf8CodePage);
  } else {
    m_variables.SetStore(m_wizard->m_templateSettingsPath, section, m_wizard->m_detailsCodePage);
  }
  const std::wstring sample = m_wizard->m_chosenPaths.empty() ? std::wstring() : m_wizard->m_chosenPaths.front();
  // The store has to be set before this call, since the controls get their values from the
  // variables. The folder already ends in a slash; the first photo serves as the sample, or an
  // empty text if none is chosen.
  LoadControlsXml(&m_pages, m_wizard->m_scriptHost.TemplateFolder() + L"controls.xml", this, m_xs, m_ys, m_variables,
                  sample);
  // Taken right after loading, not just when the page is left: the template page's rendering run
  // activates this page and then generates from these texts without pressing Next.
  m_wizard->m_settingsText = m_variables.GetScriptText();
  m_wizard->m_gpsLinkText = m_variables.GetValue(kGpsLinkVariable);
  // From here on saving goes to the common place. Without this switch, settings edited after
  // loading a named preset would overwrite that preset.
  PointStoreAtSaving();
  if (m_pages.GetCount() > 0) {
    m_pages.SetCurSel(0);
    OnControlPageChange();
  }
}

void CHtmlPublishSettings::OnControlPageChange() {
  const int selected = m_pages.GetCurSel();
  CCtrlWnd* shown = m_pages.GetPage(selected);
  // The other pages leave the resize stack too, so a hidden page is not laid out along with the
  // shown one.
  for (int i = 0; i < m_pages.GetPageCount(); ++i) {
    CCtrlWnd* page = m_pages.GetPage(i);
    if (page == shown) continue;
    page->HideCtrl(nullptr);
    m_resizeStack.RemoveWindow(page);
  }
  if (shown == nullptr) return;
  // The placeholder is hidden but still follows the page's size, so its present rectangle is the
  // place for the controls, even after a resize.
  RECT place{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, kPlaceholderId), &place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  shown->PlaceCtrl(nullptr, CRect(place));
  // The page may be on the stack from an earlier showing. Removing it first avoids a second entry
  // and anchors it from the place it has now.
  m_resizeStack.RemoveWindow(shown);
  m_resizeStack.AddWindow(shown, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  shown->ShowCtrl(nullptr);
  ::SetWindowPos(shown->m_hWnd, m_pages.m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CHtmlPublishSettings::OnSettingChanged() {
  MarkChanged();
  // Edited values no longer match the preset they came from, so the combo shows none.
  // OnPresetChange then returns early and just disables the delete button.
  m_presets.SetCurSel(-1);
  OnPresetChange();
}

void CHtmlPublishSettings::OnSavePreset() {
  CPresetSaveDialog dialog(this, L"");
  if (dialog.DoModal() != IDOK) return;
  const std::wstring name = dialog.strName.GetString();
  if (name == ComboText(m_presets, 0) || name == ComboText(m_presets, 1) || name == kDefaultSection ||
      name.find_first_of(L"[]") != std::wstring::npos) {
    AppMessageBox(m_hWnd, LoadTextFilled(kRefusedNameText, {name}).c_str(), MB_OK | MB_ICONERROR, nullptr);
    return;
  }
  // The search starts at 2, behind the fixed entries, and ignores letter case: saving "web" over
  // "Web" asks first, then drops the old entry so that the combo does not list both. Answering no
  // leaves the combo and the file as they were.
  for (int i = 2; i < m_presets.GetCount(); ++i) {
    if (wcscasecmp(ComboText(m_presets, i).c_str(), name.c_str()) != 0) continue;
    if (AppMessageBox(m_hWnd, LoadTextFilled(kReplaceText, {name}).c_str(), MB_YESNO | MB_ICONWARNING, nullptr) != IDYES) {
      return;
    }
    m_presets.DeleteString(static_cast<UINT>(i));
    break;
  }
  // The store points at the named section just for this save and goes back to the common place at
  // once.
  m_variables.SetStore(m_wizard->m_templateSettingsPath, name, m_wizard->m_detailsCodePage);
  m_variables.SaveAll();
  PointStoreAtSaving();
  // The fixed entries are taken out so that AddString places the name among the named presets
  // alone. The index it returns is then moved by the two entries put back: 3 becomes 5.
  m_presets.DeleteString(0);
  m_presets.DeleteString(0);
  const int added = m_presets.AddString(name.c_str());
  InsertFixedPresets();
  m_presets.SetCurSel(added + 2);
  OnPresetChange();
}

void CHtmlPublishSettings::OnDeletePreset() {
  const int selected = m_presets.GetCurSel();
  // Indexes 0 and 1 are the fixed entries, and -1 means that nothing is selected; none of them can
  // be deleted.
  if (selected <= 1) return;
  const std::wstring name = ComboText(m_presets, selected);
  if (AppMessageBox(m_hWnd, LoadTextFilled(kDeleteText, {name}).c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) != IDYES) {
    return;
  }
  m_presets.DeleteString(static_cast<UINT>(selected));
  // With neither key nor value given, the call is for the section as a whole. The page then falls
  // back to the defaults, as the deleted entry was the selected one.
  IniWriteString(name.c_str(), nullptr, nullptr, m_wizard->m_templateSettingsPath.c_str(), m_wizard->m_detailsCodePage);
  OnDefaultPreset();
}

void CHtmlPublishSettings::OnDefaultPreset() {
  m_presets.SetCurSel(1);
  OnPresetChange();
}

void CHtmlPublishSettings::SaveEncodingChoice() {
  // Without a declared code page the wizard's values were set by OnSetActive and not chosen by the
  // user. Saving them would replace the choice remembered for other templates.
  if (!m_wizard->m_templateDeclaresCodePage) return;
  KbaSaveRegBOOLW(kHtmlPublishKey, kUtf8Value, m_wizard->m_useUtf8, 0);
  KbaSaveRegIntW(kHtmlPublishKey, kEncodingValue, static_cast<int>(m_wizard->m_outputCodePage), 0);
}

void CHtmlPublishSettings::StoreSettings() {
  SaveEncodingChoice();
  // The texts are taken anew because controls may have been edited since OnPresetChange last read
  // them.
  m_wizard->m_settingsText = m_variables.GetScriptText();
  m_wizard->m_gpsLinkText = m_variables.GetValue(kGpsLinkVariable);
  m_variables.SaveAll();
  if (IsSiteSettings()) {
    const std::wstring& file = m_wizard->m_siteSettingsPath;
    WriteSiteValue(file, kSiteSection, L"TemplatePath", m_wizard->m_templatePath.c_str());
    WriteSiteValue(file, kSiteSection, L"OutEncoding", std::to_wstring(m_wizard->m_outputCodePage).c_str());
    if (m_wizard->m_siteSettingsChanged) BumpSiteConfigVer(file);
  } else {
    // FindLastTemplate on the template page reads this value to preselect the template in the next
    // run. In the site modes the path goes to the site's file instead.
    KbaSaveRegString("Dialogs\\HTMLPublish", kLastTemplateValue, kp::WideToUtf8(m_wizard->m_templatePath).c_str(), 0);
  }
}

LRESULT CHtmlPublishSettings::OnWizardNext() {
  if (m_wizard != nullptr) StoreSettings();
  return CExtPropertyPage::OnWizardNext();
}

// A sub-gallery with settings of its own ends the wizard here.
BOOL CHtmlPublishSettings::OnWizardFinish() {
  if (m_wizard != nullptr) StoreSettings();
  return CExtPropertyPage::OnWizardFinish();
}

void CHtmlPublishSettings::OnPreview() {
  const WaitCursor wait;
  const std::wstring& reserved = m_wizard->m_reservedTempName;
  if (reserved.empty()) return;
  SaveEncodingChoice();
  // An existing preview is opened again if nothing changed since and its page can still be opened;
  // otherwise the settings are stored as on Next and the gallery is generated anew.
  if (m_wizard->m_settingsPreviewOutdated || m_previewPage.empty() || !IsOpenableGalleryPage(m_previewPage, m_previewFolder)) {
    StoreSettings();
    std::vector<std::wstring> ticked;
    for (int i = 0; i < m_images.GetItemCount(); ++i) {
      const SImageListItem* record = m_images.GetItemRecord(i);
      if (record != nullptr && record->checked) ticked.push_back(record->path);
    }
    // The former temporary paths are deleted before the reserved folder is created. The other way
    // round the fresh folder could be deleted with them; adding it to the list leaves it for the
    // next cleanup.
    m_wizard->DeleteTempPaths();
    CreateFolderTree(reserved);
    m_wizard->m_tempPaths.push_back(reserved);
    // The high bit tells that the key is down: holding the left Shift key while starting the
    // preview shows the script's log.
    const BOOL showLog = (::GetKeyState(VK_LSHIFT) & 0x8000) != 0;
    m_previewPage = m_wizard->m_scriptHost.Generate(ticked, m_wizard->m_settingsText, reserved,
                                                    m_wizard->m_outputCodePage, m_wizard->m_hWnd, showLog,
                                                    m_wizard->m_gpsLinkText);
    m_previewFolder = reserved;
  }
  // A run without a page leaves the outdated flag as it was, and the empty page text also makes
  // the next click generate again.
  if (m_previewPage.empty()) return;
  m_wizard->m_settingsPreviewOutdated = 0;
  if (IsOpenableGalleryPage(m_previewPage, m_previewFolder)) {
    ShellExecuteW(m_hWnd, L"open", m_previewPage.c_str(), nullptr, m_previewFolder.c_str(), SW_SHOWNORMAL);
  }
}

BOOL CHtmlPublishSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (m_wizard == nullptr) return CExtPropertyPage::OnCommand(wParam, lParam);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == CBN_SELCHANGE) {
    if (id == kPresetsId) OnPresetChange();
    else if (id == kPagesId) OnControlPageChange();
    else if (id == kEncodingId) OnEncodingChange();
    if (id == kPresetsId || id == kPagesId || id == kEncodingId) return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kSavePresetId:
        OnSavePreset();
        return TRUE;
      case kDeletePresetId:
        OnDeletePreset();
        return TRUE;
      case kDefaultPresetId:
        OnDefaultPreset();
        return TRUE;
      case kUtf8Id:
        OnUtf8();
        return TRUE;
      case kPreviewId:
        OnPreview();
        return TRUE;
      default:
        break;
    }
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CHtmlPublishSettings::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCtrlChangedMessage && m_wizard != nullptr) {
    OnSettingChanged();
    return 0;
  }
  if (message == kCtrlClickedMessage) return 0;
  // The ticks decide which photos the preview runs over, so a change here outdates this page's
  // preview but not the one of the output page.
  if (message == CImageListCtrl::kCheckChangedMessage && m_wizard != nullptr) {
    if (lParam != 0) m_wizard->m_settingsPreviewOutdated = 1;
    return 0;
  }
  if (message == WM_DESTROY) {
    // The controls and list items are released while the page's window still exists, before the
    // base class handles the message.
    m_pages.Clear();
    m_images.DeleteAllItems();
  }
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}
