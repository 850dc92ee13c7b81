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
  // The item is asked for anew on each call and held by the ComPtr, which releases it on return.
  // Without a coordinator sample stays null and is passed on as such.
  if (options) options->GetSampleMediaItem(sample.Put());
  return InsertTextAtCaret(page, kThumbnailTemplateKind, 0, editId, sample.Get(), nullptr);
}

struct Size {
  int width, height;
};
// The index in this array is also the entry's index in the size list, and kCustomSize (5) is the
// index just past its end. A size added or removed here has to be matched by kCustomSize and by
// the list's entries.
constexpr Size kSizes[] = {{120, 90}, {140, 105}, {160, 120}, {180, 135}, {200, 150}};

}  // namespace

// ---- Information texts ----

CSetupThumbnailsPage::Values CSetupThumbnailsPage::Defaults() {
  return Values{kDefaultInfoString, kDefaultTilesFormatString, TRUE, FALSE, TRUE};
}

// The order matters. The controls are filled while ready is still false, so their change notices
// are not taken for edits. The list is subclassed before the preset manager attaches to it, so
// that CThumbnailPresetList already sees the messages that give entries their key names.
BOOL CSetupThumbnailsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  if (const CKluCoordinator* options = GetCoordinator()) {
    // The fields are filled by position: info, tiles, separator, showInfo, showFileName. The last
    // three are all BOOL, so swapping two of them would still compile.
    committed = {options->GetInfoString(), options->GetTilesFormatString(), options->GetTilesShowFileNameSeparator(),
                 options->GetShowInfo(), options->GetShowFileName()};
  }
  ToControls(committed);
  presetList.SubclassDlgItem(kPresetListId, this);
  CPresetManager::Attach(this, &presetList, GetDlgItem(kDeletePresetId), kPresetKey, FALSE);
  ready = true;
  return TRUE;
}

// Reads the live state of the controls, so it needs the page's window. Its result is what gets
// compared with committed, saved to presets and stored on OK.
CSetupThumbnailsPage::Values CSetupThumbnailsPage::FromControls() const {
  return Values{WindowTextOf(::GetDlgItem(m_hWnd, kInfoTemplateId)), WindowTextOf(::GetDlgItem(m_hWnd, kTilesTemplateId)),
                IsPageChecked(const_cast<CSetupThumbnailsPage*>(this), kSeparatorId),
                IsPageChecked(const_cast<CSetupThumbnailsPage*>(this), kShowInfoId),
                IsPageChecked(const_cast<CSetupThumbnailsPage*>(this), kShowFileNameId)};
}

void CSetupThumbnailsPage::ToControls(const Values& values) {
  // Setting an edit's text can send EN_CHANGE at once, while half of the controls still show the
  // old values. Clearing ready keeps OnCommand from acting on that. The former value is put back
  // rather than true, because OnInitDialog calls this before the page is ready.
  const bool wasReady = ready;
  ready = false;
  ::SetDlgItemTextW(m_hWnd, kInfoTemplateId, values.info.c_str());
  ::SetDlgItemTextW(m_hWnd, kTilesTemplateId, values.tiles.c_str());
  SetPageChecked(this, kSeparatorId, values.separator);
  SetPageChecked(this, kShowInfoId, values.showInfo);
  SetPageChecked(this, kShowFileNameId, values.showFileName);
  // Setting a check box from code sends no click, so the template's controls have to be enabled or
  // disabled here as well as in OnCommand.
  EnableInfoTemplate(values.showInfo);
  ready = wasReady;
}

// Only the info template and its token button depend on the switch; the tile view's template stays
// editable either way.
void CSetupThumbnailsPage::EnableInfoTemplate(BOOL showInfo) {
  EnableDlgItem(m_hWnd, kInfoTemplateId, showInfo);
  EnableDlgItem(m_hWnd, kInfoTokenId, showInfo);
}

// Compares all five values with the last committed ones instead of noting that something was
// touched. Typing a letter and deleting it again therefore clears the modified mark.
void CSetupThumbnailsPage::UpdateModified() { SetModified(!(FromControls() == committed)); }

// Each value falls back to the built-in default.
void CSetupThumbnailsPage::LoadSettings(CString key, BOOL useDefaults, BOOL /*isLastUsed*/) {
  // Fills only the preset member; the controls change when OnPresetApplied passes it to
  // ToControls. Starting from the defaults lets each load below use the field's present value as
  // its fallback, so a key that holds only strInfo still gives a complete set.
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
  // Takes what the controls show, not committed, so a preset can hold edits that were not yet
  // confirmed with OK. The value names must stay the same as those in LoadSettings, or a saved
  // value would come back as its default.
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
  // The page is compared again only after the dialog changed the text; after Cancel there is
  // nothing new to compare.
  if (EditThumbnailTemplate(this, editId)) UpdateModified();
}

// Only values that differ from committed reach the coordinator: if just the info switch was
// changed, SetShowInfo is the one setter called. Taking the shown values as committed afterwards
// means that a second OK without further edits sets nothing.
void CSetupThumbnailsPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  // Without a window there are no controls to read, and without a coordinator nowhere to store;
  // the page is then closed without storing.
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
  // Checked by id alone, before any notification code is looked at. Defaults change the controls
  // only; the stored options wait for OnOK.
  if (id == kPreferencesDefaultsCommand) {
    SelectDefault();
    ToControls(Defaults());
    UpdateModified();
    return TRUE;
  }
  // Choosing a preset is handled like an edit: the page counts as modified only if the preset's
  // values differ from the committed ones.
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
  // While ToControls fills the page, ready is false and these notices go on to the base class.
  if ((edited || switched) && ready) {
    UpdateDeleteButton();
    // Runs only for the info switch; the other controls in this branch leave the template's
    // enabled state alone.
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
  // Asks the base class directly, so the query does not pass through this override again. CB_ERR,
  // the answer for an index without an entry, becomes null, and erasing null from the set changes
  // nothing.
  const auto attached = [&] {
    const LRESULT data = CComboBox::WindowProc(CB_GETITEMDATA, wParam, 0);
    return data == CB_ERR ? nullptr : reinterpret_cast<std::wstring*>(data);
  };
  // Has to run before the base class handles the message: after a deletion the index would name
  // the next entry or none. The string is only forgotten here, not freed, so for a replaced or
  // deleted entry that is left to the caller.
  if (message == CB_SETITEMDATA || message == CB_DELETESTRING) keyNames.erase(attached());
  if (message == CB_SETITEMDATA && lParam) keyNames.insert(reinterpret_cast<std::wstring*>(lParam));
  if (message == WM_DESTROY) {
    // The strings are freed with delete, so every pointer set as item data must come from new and
    // must not be freed elsewhere while it is still attached.
    for (std::wstring* name : keyNames) delete name;
    keyNames.clear();
  }
  return CComboBox::WindowProc(message, wParam, lParam);
}

// ---- Sizes and previews ----

int CSetupThumbnails2Page::SizeEntry(int width, int height) {
  // Both sides have to match exactly: 160 by 120 gives entry 2, while 160 by 100 matches none and
  // gives kCustomSize, 5.
  const auto found = std::find_if(std::begin(kSizes), std::end(kSizes),
                                  [&](const Size& s) { return s.width == width && s.height == height; });
  return found == std::end(kSizes) ? kCustomSize : static_cast<int>(found - std::begin(kSizes));
}

void CSetupThumbnails2Page::PrepareControls() {
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  AttachPictureButton(tokenButton, this, kToolTipTokenId, kTemplateBitmap);
  // The struct's own initial values, 160 by 120, are enough for the sliders; Defaults() adds only
  // the tool tip text.
  const Thumbnails2Values defaults;
  widthSlider.CreateFromPlaceholder(kWidthId, this, kMinimumSize, kMaximumSize, 1, static_cast<float>(defaults.width),
                                    L"%.0f", ESF_EDIT);
  heightSlider.CreateFromPlaceholder(kHeightId, this, kMinimumSize, kMaximumSize, 1,
                                     static_cast<float>(defaults.height), L"%.0f", ESF_EDIT);
  depthEdit.CreateFromPlaceholderInt(kDepthId, this, 1, kMaximumDepth, 1, L"%.0f", 0, FALSE);
  depthEdit.SetNotifyDelay(0);
}

Thumbnails2Values CSetupThumbnails2Page::FromRecord() {
  const CKluCoordinator* options = GetCoordinator();
  if (options == nullptr) return Defaults();
  Thumbnails2Values values;
  // A stored width of 500 becomes 320 and a depth of 0 becomes 1. The controls could not show the
  // raw numbers, and reading them back would then look like a change by the user.
  values.skin = std::clamp(options->GetThumbSkin(), 0, 2);
  values.width = std::clamp(options->GetThumbSizeX(), kMinimumSize, kMaximumSize);
  values.height = std::clamp(options->GetThumbSizeY(), kMinimumSize, kMaximumSize);
  values.exifPreviews = options->GetExifPreviews();
  values.fileIcon = options->GetBrowseFileIconVisible();
  values.folderPreviews = options->GetFolderPreviews();
  values.depth = std::clamp(options->GetFolderPreviewsMaxRecursion(), 1, kMaximumDepth);
  values.videoPreviews = options->GetVideoPreviews();
  values.dragPreview = options->GetShowPreviewInDragDrop();
  values.prefetching = options->GetPrefetching(FALSE);
  values.toolTip = options->GetToolTipString();
  return values;
}

Thumbnails2Values CSetupThumbnails2Page::FromControls() {
  Thumbnails2Values values;
  values.skin = PageComboIndex(this, kSkinId);
  // Adding 0.5 before the cut rounds to the nearest whole number: 159.6 gives 160, where a plain
  // cast would give 159. This works because the ranges hold no negative values.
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

void CSetupThumbnails2Page::Show(const Thumbnails2Values& values) {
  SetPageComboIndex(this, kSkinId, std::clamp(values.skin, 0, 2));
  ShowSize(values.width, values.height);
  // The list entry is derived from the size and never stored: 200 by 150 selects entry 4, and 150
  // by 150 the custom entry.
  SetPageComboIndex(this, kSizeListId, SizeEntry(values.width, values.height));
  SetPageChecked(this, kExifPreviewsId, values.exifPreviews);
  SetPageChecked(this, kFileIconId, values.fileIcon);
  SetPageChecked(this, kFolderPreviewsId, values.folderPreviews);
  depthEdit.SetValue(static_cast<float>(values.depth));
  SetPageChecked(this, kVideoPreviewsId, values.videoPreviews);
  SetPageChecked(this, kDragPreviewId, values.dragPreview);
  SetPageChecked(this, kPrefetchingId, values.prefetching);
  ::SetDlgItemTextW(m_hWnd, kToolTipId, values.toolTip.c_str());
  // Has to come last, since it reads the size list and the folder preview box set above.
  Enable();
}

Thumbnails2Values CSetupThumbnails2Page::Defaults() {
  Thumbnails2Values defaults;
  // The tool tip is the one field whose default is not already in the struct, where it starts
  // empty.
  defaults.toolTip = kDefaultToolTipString;
  return defaults;
}

// The sliders' own notices are not taken as the user's changes.
void CSetupThumbnails2Page::ShowSize(int width, int height) {
  // The two sliders change one after the other. Going from 160 by 120 to 200 by 150 passes through
  // 200 by 120, which is no listed size and would move the list to the custom entry if the notice
  // were acted on. The former flag is restored, so a call made during loading does not end the
  // loading state early.
  const bool loading = m_bLoading;
  m_bLoading = true;
  widthSlider.SetValue(static_cast<float>(width));
  heightSlider.SetValue(static_cast<float>(height));
  m_bLoading = loading;
}

// The sliders serve only the custom size; the depth only folder previews.
void CSetupThumbnails2Page::Enable() {
  // Works out everything from the present controls and keeps no state, so it can be called after
  // any change.
  const BOOL custom = PageComboIndex(this, kSizeListId) == kCustomSize;
  EnableIfWindow(&widthSlider.GetHost(), custom);
  EnableIfWindow(&heightSlider.GetHost(), custom);
  EnableDlgItem(m_hWnd, kWidthCaptionId, custom);
  EnableDlgItem(m_hWnd, kHeightCaptionId, custom);
  const BOOL folders = IsPageChecked(this, kFolderPreviewsId);
  EnableIfWindow(&depthEdit, folders);
  EnableDlgItem(m_hWnd, kDepthCaptionId, folders);
}

void CSetupThumbnails2Page::Store(const Thumbnails2Values& now, const Thumbnails2Values& start) {
  CKluCoordinator* options = GetCoordinator();
  if (options == nullptr) return;
  // Takes a pointer to a member of any type, so one helper compares the numbers, the switches and
  // the text.
  const auto changed = [&](auto Thumbnails2Values::*field) { return now.*field != start.*field; };
  // Anything but 1 or 2 is stored as 0, including the negative index of a list without a
  // selection.
  if (changed(&Thumbnails2Values::skin)) options->SetThumbSkin(now.skin == 1 || now.skin == 2 ? now.skin : 0);
  if (changed(&Thumbnails2Values::exifPreviews)) {
    options->SetExifPreviews(now.exifPreviews);
    // The imaging side has its own switch, which is set together with the record so that both hold
    // the same value.
    KimExifPreviewsEnable(now.exifPreviews);
  }
  if (changed(&Thumbnails2Values::fileIcon)) options->SetBrowseFileIconVisible(now.fileIcon);
  if (changed(&Thumbnails2Values::folderPreviews)) options->SetFolderPreviews(now.folderPreviews);
  if (changed(&Thumbnails2Values::videoPreviews)) options->SetVideoPreviews(now.videoPreviews);
  // The size is stored as a pair: if only the width goes from 160 to 200, the call passes 200 and
  // the unchanged 120.
  if (changed(&Thumbnails2Values::width) || changed(&Thumbnails2Values::height)) {
    options->SetThumbSize(now.width, now.height);
  }
  if (changed(&Thumbnails2Values::toolTip)) options->SetToolTipString(now.toolTip.c_str());
  if (changed(&Thumbnails2Values::dragPreview)) options->SetShowPreviewInDragDrop(now.dragPreview);
  if (changed(&Thumbnails2Values::prefetching)) options->SetPrefetching(now.prefetching);
  if (changed(&Thumbnails2Values::depth)) options->SetFolderPreviewsMaxRecursion(now.depth);
}

void CSetupThumbnails2Page::OnControl(UINT id, UINT code) {
  if (id == kToolTipTokenId && code == BN_CLICKED) {
    EditThumbnailTemplate(this, kToolTipId);
  } else if (id == kSizeListId && code == CBN_SELCHANGE) {
    const int entry = PageComboIndex(this, kSizeListId);
    // The custom entry keeps the size the sliders already have. The check also guards the array,
    // as index 5 lies past its five sizes and a missing selection is negative.
    if (entry >= 0 && entry < kCustomSize) ShowSize(kSizes[entry].width, kSizes[entry].height);
  } else if ((id == kWidthId || id == kHeightId) && code == EN_CHANGE) {
    // The other direction: a slider change selects the matching entry, so 140 by 105 moves the
    // list to entry 1.
    const Thumbnails2Values shown = FromControls();
    SetPageComboIndex(this, kSizeListId, SizeEntry(shown.width, shown.height));
  }
  Enable();
}
