// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/thumbnail_pages.h"

#include <algorithm>
#include <iterator>

#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/com/unknown.h"

namespace {

// Opens the token template dialog on the page's edit with a photo of the current folder; after
// OK the edit holds the new text. FALSE without a photo or on Cancel.
BOOL EditThumbnailTemplate(CWnd* page, int editId) {
  CKluCoordinator* options = GetCoordinator();
  kp::ComPtr<IKdaItem> sample;
  if (options) options->GetSampleMediaItem(sample.Put());
  return InsertTextAtCaret(page, kThumbnailTemplateKind, 0, editId, sample.Get(), nullptr);
}

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{120, 90}, {140, 105}, {160, 120}, {180, 135}, {200, 150}};

}  // namespace

// ---- Information texts ----

CSetupThumbnailsPage::Values CSetupThumbnailsPage::Defaults() {
  return Values{kDefaultInfoString, kDefaultTilesFormatString, TRUE, FALSE, TRUE};
}

BOOL CSetupThumbnailsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  if (const CKluCoordinator* options = GetCoordinator()) {
    committed = {options->GetInfoString(), options->GetTilesFormatString(), options->GetTilesShowFileNameSeparator(),
                 options->GetShowInfo(), options->GetShowFileName()};
  }
  ToControls(committed);
  presetList.SubclassDlgItem(kPresetListId, this);
  CPresetManager::Attach(this, &presetList, GetDlgItem(kDeletePresetId), kPresetKey, FALSE);
  ready = true;
  return TRUE;
}

CSetupThumbnailsPage::Values CSetupThumbnailsPage::FromControls() const {
  return Values{WindowTextOf(::GetDlgItem(m_hWnd, kInfoTemplateId)), WindowTextOf(::GetDlgItem(m_hWnd, kTilesTemplateId)),
                IsPageChecked(const_cast<CSetupThumbnailsPage*>(this), kSeparatorId),
                IsPageChecked(const_cast<CSetupThumbnailsPage*>(this), kShowInfoId),
                IsPageChecked(const_cast<CSetupThumbnailsPage*>(this), kShowFileNameId)};
}

void CSetupThumbnailsPage::ToControls(const Values& values) {
  const bool wasReady = ready;
  ready = false;
  ::SetDlgItemTextW(m_hWnd, kInfoTemplateId, values.info.c_str());
  ::SetDlgItemTextW(m_hWnd, kTilesTemplateId, values.tiles.c_str());
  SetPageChecked(this, kSeparatorId, values.separator);
  SetPageChecked(this, kShowInfoId, values.showInfo);
  SetPageChecked(this, kShowFileNameId, values.showFileName);
  EnableInfoTemplate(values.showInfo);
  ready = wasReady;
}

void CSetupThumbnailsPage::EnableInfoTemplate(BOOL showInfo) {
  EnableDlgItem(m_hWnd, kInfoTemplateId, showInfo);
  EnableDlgItem(m_hWnd, kInfoTokenId, showInfo);
}

void CSetupThumbnailsPage::UpdateModified() { SetModified(!(FromControls() == committed)); }

// Each value falls back to the built-in default.
void CSetupThumbnailsPage::LoadSettings(CString key, BOOL useDefaults, BOOL /*isLastUsed*/) {
  preset = Defaults();
  if (useDefaults) return;
  const wchar_t* at = key.GetString();
  preset.info = LoadRegString(at, L"strInfo", preset.info.c_str());
  preset.tiles = LoadRegString(at, L"strTiles", preset.tiles.c_str());
  preset.separator = KbaLoadRegIntW(at, L"tilesSeparator", preset.separator, 0, 0, 0);
  preset.showInfo = KbaLoadRegIntW(at, L"showInfo", preset.showInfo, 0, 0, 0);
  preset.showFileName = KbaLoadRegIntW(at, L"showFilenames", preset.showFileName, 0, 0, 0);
}

void CSetupThumbnailsPage::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  const Values shown = FromControls();
  const wchar_t* at = key.GetString();
  KbaSaveRegStringW(at, L"strInfo", shown.info.c_str(), 0);
  KbaSaveRegStringW(at, L"strTiles", shown.tiles.c_str(), 0);
  KbaSaveRegIntW(at, L"tilesSeparator", shown.separator, 0);
  KbaSaveRegIntW(at, L"showInfo", shown.showInfo, 0);
  KbaSaveRegIntW(at, L"showFilenames", shown.showFileName, 0);
}

void CSetupThumbnailsPage::OnPresetApplied() { ToControls(preset); }

void CSetupThumbnailsPage::EditTemplate(int editId) {
  if (EditThumbnailTemplate(this, editId)) UpdateModified();
}

void CSetupThumbnailsPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  if (m_hWnd && options) {
    const Values shown = FromControls();
    SaveLastUsed();
    if (shown.showFileName != committed.showFileName) options->SetShowFileName(shown.showFileName);
    if (shown.showInfo != committed.showInfo) options->SetShowInfo(shown.showInfo);
    if (shown.info != committed.info) options->SetInfoString(shown.info.c_str());
    if (shown.tiles != committed.tiles) options->SetTilesFormatString(shown.tiles.c_str());
    if (shown.separator != committed.separator) options->SetTilesShowFileNameSeparator(shown.separator);
    committed = shown;
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupThumbnailsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    SelectDefault();
    ToControls(Defaults());
    UpdateModified();
    return TRUE;
  }
  if (id == kPresetListId && code == CBN_SELCHANGE) {
    ApplySelected();
    UpdateModified();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kSavePresetId: SaveAs(); UpdateModified(); return TRUE;
      case kDeletePresetId: DeleteSelected(); UpdateModified(); return TRUE;
      case kDefaultPresetId: SelectDefault(); UpdateModified(); return TRUE;
      case kInfoTokenId: EditTemplate(kInfoTemplateId); return TRUE;
      case kTilesTokenId: EditTemplate(kTilesTemplateId); return TRUE;
      default: break;
    }
  }
  const bool edited = code == EN_CHANGE && (id == kInfoTemplateId || id == kTilesTemplateId);
  const bool switched = code == BN_CLICKED && (id == kShowInfoId || id == kSeparatorId);
  if ((edited || switched) && ready) {
    UpdateDeleteButton();
    if (id == kShowInfoId) EnableInfoTemplate(IsPageChecked(this, kShowInfoId));
    UpdateModified();
    return TRUE;
  }
  if (code == BN_CLICKED && id == kShowFileNameId && ready) {
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CThumbnailPresetList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto attached = [&] {
    const LRESULT data = CComboBox::WindowProc(CB_GETITEMDATA, wParam, 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<std::wstring*>(data);
  };
  if (message == CB_SETITEMDATA || message == CB_DELETESTRING) keyNames.erase(attached());
  if (message == CB_SETITEMDATA && lParam) keyNames.insert(reinterpret_cast<std::wstring*>(lParam));
  if (message == WM_DESTROY) {
    for (std::wstring* name : keyNames) delete name;
    keyNames.clear();
  }
  return CComboBox::WindowProc(message, wParam, lParam);
}

// ---- Sizes and previews ----

int CSetupThumbnails2Page::SizeEntry(int width, int height) {
  const auto found = std::find_if(std::begin(kSizes), std::end(kSizes),
                                  [&](const Size& s) { return s.width == width && s.height == height; });
  return found == std::end(kSizes) ? kCustomSize : static_cast<int>(found - std::begin(kSizes));
}

BOOL CSetupThumbnails2Page::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  AttachPictureButton(tokenButton, this, kToolTipTokenId, kTemplateBitmap);
  if (const CKluCoordinator* options = GetCoordinator()) {
    committed.skin = options->GetThumbSkin();
    committed.width = options->GetThumbSizeX();
    committed.height = options->GetThumbSizeY();
    committed.exifPreviews = options->GetExifPreviews();
    committed.fileIcon = options->GetBrowseFileIconVisible();
    committed.folderPreviews = options->GetFolderPreviews();
    committed.depth = options->GetFolderPreviewsMaxRecursion();
    committed.videoPreviews = options->GetVideoPreviews();
    committed.dragPreview = options->GetShowPreviewInDragDrop();
    committed.prefetching = options->GetPrefetching(FALSE);
    committed.toolTip = options->GetToolTipString();
  }
  widthSlider.CreateFromPlaceholder(kWidthId, this, 48, 320, 1, static_cast<float>(committed.width), L"%.0f", ESF_EDIT);
  heightSlider.CreateFromPlaceholder(kHeightId, this, 48, 320, 1, static_cast<float>(committed.height), L"%.0f", ESF_EDIT);
  depthEdit.CreateFromPlaceholderInt(kDepthId, this, 1, 5, 1, L"%.0f", 0, FALSE);
  depthEdit.SetNotifyDelay(0);
  ToControls(committed);
  committed = FromControls();
  Enable();
  ready = true;
  return TRUE;
}

CSetupThumbnails2Page::Values CSetupThumbnails2Page::FromControls() {
  Values values;
  values.skin = PageComboIndex(this, kSkinId);
  values.width = static_cast<int>(widthSlider.GetValue() + 0.5f);
  values.height = static_cast<int>(heightSlider.GetValue() + 0.5f);
  values.exifPreviews = IsPageChecked(this, kExifPreviewsId);
  values.fileIcon = IsPageChecked(this, kFileIconId);
  values.folderPreviews = IsPageChecked(this, kFolderPreviewsId);
  values.depth = static_cast<int>(depthEdit.GetValue() + 0.5f);
  values.videoPreviews = IsPageChecked(this, kVideoPreviewsId);
  values.dragPreview = IsPageChecked(this, kDragPreviewId);
  values.prefetching = IsPageChecked(this, kPrefetchingId);
  values.toolTip = WindowTextOf(::GetDlgItem(m_hWnd, kToolTipId));
  return values;
}

void CSetupThumbnails2Page::ToControls(const Values& values) {
  const bool wasReady = ready;
  ready = false;
  SetPageComboIndex(this, kSkinId, std::clamp(values.skin, 0, 2));
  widthSlider.SetValue(static_cast<float>(values.width));
  heightSlider.SetValue(static_cast<float>(values.height));
  SetPageComboIndex(this, kSizeListId, SizeEntry(values.width, values.height));
  SetPageChecked(this, kExifPreviewsId, values.exifPreviews);
  SetPageChecked(this, kFileIconId, values.fileIcon);
  SetPageChecked(this, kFolderPreviewsId, values.folderPreviews);
  depthEdit.SetValue(static_cast<float>(values.depth));
  SetPageChecked(this, kVideoPreviewsId, values.videoPreviews);
  SetPageChecked(this, kDragPreviewId, values.dragPreview);
  SetPageChecked(this, kPrefetchingId, values.prefetching);
  ::SetDlgItemTextW(m_hWnd, kToolTipId, values.toolTip.c_str());
  ready = wasReady;
}

// The sliders serve only the custom size; the depth only folder previews.
void CSetupThumbnails2Page::Enable() {
  const BOOL custom = PageComboIndex(this, kSizeListId) == kCustomSize;
  EnableIfWindow(&widthSlider.GetHost(), custom);
  EnableIfWindow(&heightSlider.GetHost(), custom);
  EnableDlgItem(m_hWnd, kWidthCaptionId, custom);
  EnableDlgItem(m_hWnd, kHeightCaptionId, custom);
  const BOOL folders = IsPageChecked(this, kFolderPreviewsId);
  EnableIfWindow(&depthEdit, folders);
  EnableDlgItem(m_hWnd, kDepthCaptionId, folders);
}

void CSetupThumbnails2Page::UpdateModified() {
  Enable();
  SetModified(!(FromControls() == committed));
}

void CSetupThumbnails2Page::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  if (m_hWnd && options) {
    const Values shown = FromControls();
    const auto changed = [&](auto Values::*field) { return shown.*field != committed.*field; };
    if (changed(&Values::skin)) options->SetThumbSkin(shown.skin == 1 || shown.skin == 2 ? shown.skin : 0);
    if (changed(&Values::exifPreviews)) {
      options->SetExifPreviews(shown.exifPreviews);
      KimExifPreviewsEnable(shown.exifPreviews);
    }
    if (changed(&Values::fileIcon)) options->SetBrowseFileIconVisible(shown.fileIcon);
    if (changed(&Values::folderPreviews)) options->SetFolderPreviews(shown.folderPreviews);
    if (changed(&Values::videoPreviews)) options->SetVideoPreviews(shown.videoPreviews);
    if (changed(&Values::width) || changed(&Values::height)) options->SetThumbSize(shown.width, shown.height);
    if (changed(&Values::toolTip)) options->SetToolTipString(shown.toolTip.c_str());
    if (changed(&Values::dragPreview)) options->SetShowPreviewInDragDrop(shown.dragPreview);
    if (changed(&Values::prefetching)) options->SetPrefetching(shown.prefetching);
    if (changed(&Values::depth)) options->SetFolderPreviewsMaxRecursion(shown.depth);
    committed = shown;
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupThumbnails2Page::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    Values defaults;
    defaults.toolTip = kDefaultToolTipString;
    ToControls(defaults);
    UpdateModified();
    return TRUE;
  }
  if (id == kToolTipTokenId && code == BN_CLICKED) {
    if (EditThumbnailTemplate(this, kToolTipId)) UpdateModified();
    return TRUE;
  }
  if (!ready) return CPropertyPage::OnCommand(wParam, lParam);
  if (id == kSizeListId && code == CBN_SELCHANGE) {
    const int entry = PageComboIndex(this, kSizeListId);
    if (entry >= 0 && entry < kCustomSize) {
      ready = false;
      widthSlider.SetValue(static_cast<float>(kSizes[entry].width));
      heightSlider.SetValue(static_cast<float>(kSizes[entry].height));
      ready = true;
    }
    UpdateModified();
    return TRUE;
  }
  if ((id == kWidthId || id == kHeightId) && code == EN_CHANGE) {
    const Values shown = FromControls();
    SetPageComboIndex(this, kSizeListId, SizeEntry(shown.width, shown.height));
    UpdateModified();
    return TRUE;
  }
  const bool changed = code == BN_CLICKED || (id == kSkinId && code == CBN_SELCHANGE) ||
                       (code == EN_CHANGE && (id == kToolTipId || id == kDepthId));
  if (changed) {
    UpdateModified();
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
