// SPDX-License-Identifier: GPL-3.0-or-later
// The add-medium wizard's middle pages: the file formats, the folders, and the thumbnails and
// large previews stored with the medium.
#include <algorithm>
#include <cmath>
#include <string>

#include "kba/media_formats.h"
#include "kba/registry.h"
#include "klu/browser/archive/add_medium_sheet.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Each format keeps its check under this key in a value named after the format itself, beside
// "DisplayFiles", which holds the choice between every file and the checked formats.
constexpr char kFilterKey[] = "Dialogs\\AddMedium\\Filter";
constexpr char kFoldersKey[] = "Dialogs\\AddMedium\\Folders";
constexpr int kJpegFormat = 90;
constexpr UINT kCustomSizeText = 64506;

BOOL Checked(const CWnd* page, int id) { return page->IsDlgButtonChecked(id) == BST_CHECKED; }
void Check(CWnd* page, int id, BOOL on) { page->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(CWnd* page, int id, BOOL on) {
  // An id that the dialog does not have is passed over.
  if (CWnd* control = page->GetDlgItem(id)) control->EnableWindow(on);
}

}  // namespace

// ---- Filter page ----

BOOL CAddMediumFilterPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CRect place;
  if (CWnd* placeholder = GetDlgItem(kFormatsId)) {
    // The rectangle has to be read before the placeholder is destroyed. The list then takes over
    // both its place and its id, so kFormatsId means the list from here on.
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
  }
  m_formats.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_SORT |
                       LBS_NOTIFY,
                   place, this, kFormatsId);
  m_formats.SetFont(GetFont());
  const CKluCoordinator* coordinator = GetCoordinator();
  for (int index = 0; index < KdaFormatGetCount(); ++index) {
    DWORD kind = 0;
    const wchar_t* name = KdaFormatGetInfoW(index, &kind);
    // A format without a name ends the filling, even if the count has not been reached.
    if (name == nullptr) break;
    // The browser's own choice of the format, before the format list is built every format.
    const BOOL shown = coordinator == nullptr || coordinator->GetFormatEnabled(name) != 0;
    auto* entry = new SFormatEntry{name, kind};
    // The list is owner-drawn and has no LBS_HASSTRINGS, so it stores this pointer as the item's
    // data, and the other methods get the entry back with GetItemDataPtr. LBS_SORT may place the
    // entry anywhere, so the check below must go to the index returned here and not to the loop's
    // index.
    const int item = m_formats.AddString(reinterpret_cast<LPCWSTR>(entry));
    const std::string value = kp::WideToUtf8(name);
    // A stored check wins; the browser's choice is only the default for a format that has none
    // stored.
    m_formats.SetCheck(item, KbaLoadRegBOOL(kFilterKey, value.c_str(), shown, 0) ? 1 : 0);
  }
  const int browserChoice = coordinator != nullptr ? coordinator->GetDisplayAllFiles() : 0;
  // Without a stored value, only a browser choice of 1 preselects the checked formats; any other
  // value, or no coordinator, gives every file.
  const int display = KbaLoadRegInt(kFilterKey, "DisplayFiles", browserChoice == 1 ? 1 : 0, 0, 1, 0);
  Check(this, kEveryFileId, display == 0);
  Check(this, kCheckedFormatsId, display == 1);
  // These two come last because they read what was just set: the group boxes follow from the
  // list's checks, and the enabling from the two display choices.
  ShowGroups();
  EnableFormats();
  return TRUE;
}

BOOL CAddMediumFilterPage::OnSetActive() {
  m_sheet.PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

bool CAddMediumFilterPage::TakesCheckedFormats() const { return Checked(this, kCheckedFormatsId) != FALSE; }

// Groups count from 1 and are compared with the kind that KdaFormatGetInfoW reported for the
// format. Formats of other kinds keep their checks.
void CAddMediumFilterPage::CheckGroup(int group, BOOL check) {
  for (int item = 0; item < m_formats.GetCount(); ++item) {
    const auto* entry = static_cast<const SFormatEntry*>(m_formats.GetItemDataPtr(item));
    if (entry != nullptr && static_cast<int>(entry->kind) == group) m_formats.SetCheck(item, check ? 1 : 0);
  }
  m_formats.Invalidate();
}

// A group's box is checked only if the group has at least one format and all of its formats are
// checked. With three formats of kind 2 and two of them checked, the second box is cleared; a
// group with no formats is cleared too, which is what "any" is for.
void CAddMediumFilterPage::ShowGroups() {
  for (int group = 1; group <= 4; ++group) {
    bool any = false, all = true;
    for (int item = 0; item < m_formats.GetCount(); ++item) {
      const auto* entry = static_cast<const SFormatEntry*>(m_formats.GetItemDataPtr(item));
      if (entry == nullptr || static_cast<int>(entry->kind) != group) continue;
      any = true;
      all = all && m_formats.GetCheck(item) == 1;
    }
    Check(this, kGroupIds[group - 1], any && all);
  }
}

// Choosing every file greys the list and the group boxes but leaves their checks alone, so they
// are still there when the user switches back.
void CAddMediumFilterPage::EnableFormats() {
  const BOOL on = TakesCheckedFormats();
  m_formats.EnableWindow(on);
  for (const int id : kGroupIds) Enable(this, id, on);
}

BOOL CAddMediumFilterPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Unchecking a single format by hand must also clear its group's box, so the boxes are worked
  // out anew after a click in the list.
  if (id == kFormatsListClickId) {
    ShowGroups();
    return TRUE;
  }
  if (id == kEveryFileId || id == kCheckedFormatsId) {
    EnableFormats();
  } else if (const int* group = std::find(std::begin(kGroupIds), std::end(kGroupIds), id);
             group != std::end(kGroupIds) && HIWORD(wParam) == BN_CLICKED) {
    // The position in kGroupIds gives the group: the third id has index 2 and so means group 3.
    // ShowGroups uses the same offset the other way round.
    CheckGroup(static_cast<int>(group - kGroupIds) + 1, Checked(this, id));
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// Saves the page's choices, builds the filter from the checked formats and has the sheet recount
// the medium with it. The wizard moves on only if the recount succeeds.
LRESULT CAddMediumFilterPage::OnWizardNext() {
  const BOOL checkedOnly = TakesCheckedFormats();
  // A null filter stands for every file, so one is created only for the checked formats.
  KdaExtFilter* filter = checkedOnly ? KdaFormatCreateExtFilter() : nullptr;
  for (int item = 0; item < m_formats.GetCount(); ++item) {
    const auto* entry = static_cast<const SFormatEntry*>(m_formats.GetItemDataPtr(item));
    if (entry == nullptr) continue;
    const BOOL checked = m_formats.GetCheck(item) == 1;
    // The checks are saved for every entry, also while every file is chosen, so the selection is
    // not lost by a run that does not use it.
    KbaSaveRegBOOL(kFilterKey, kp::WideToUtf8(static_cast<const wchar_t*>(entry->text)).c_str(), checked, 0);
    if (filter != nullptr && checked) {
      // Adding an extension may hand back a different filter, which then replaces the pointer. On
      // null the filter held so far is kept and the loop goes on with it.
      if (KdaExtFilter* longer = KdaFormatAddExtensionW(filter, entry->text)) filter = longer;
    }
  }
  KbaSaveRegInt(kFilterKey, "DisplayFiles", checkedOnly ? 1 : 0, 0);
  const HRESULT result = m_sheet.SetExtFilter(filter);
  // The sheet keeps a duplicate of its own, so this filter is finished with here. Deleting it
  // before the checks below covers their early returns as well.
  KdaFormatDeleteExtFilter(filter);
  // The medium left the drive, or another came in, since the drive page read it.
  if (result == KDA_E_ARCHIVE_NO_MEDIUM || result == KDA_E_ARCHIVE_OTHER_MEDIUM) {
    const UINT text = result == KDA_E_ARCHIVE_NO_MEDIUM ? add_medium_text::kNoMedium : add_medium_text::kOtherMedium;
    AddMediumMessage(this, text, MB_OK | MB_ICONWARNING);
    // An answer of -1 keeps the wizard on this page, so the user can put the medium back and press
    // Next again.
    return -1;
  }
  // The two medium codes must be sorted out before this test, which would show them only as a
  // number.
  if (FAILED(result)) {
    TellAddMediumCode(this, add_medium_text::kAddFailedFormat, result);
    return -1;
  }
  return CPropertyPage::OnWizardNext();
}

// ---- Folders page ----

BOOL CAddMediumFoldersPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_tree.SubclassDlgItem(kTreeId, this);
  const BOOL addEmpty = KbaLoadRegBOOL(kFoldersKey, "AddEmpty", TRUE, 0);
  const BOOL recursive = KbaLoadRegBOOL(kFoldersKey, "Recursive", TRUE, 0);
  Check(this, kAddEmptyId, addEmpty);
  Check(this, kRecursiveId, recursive);
  // The box and the tree's switch are opposites: with empty folders added, the tree is not limited
  // to files.
  m_tree.SetFilesOnly(!addEmpty);
  m_tree.SetRecursive(recursive);
  return TRUE;
}

BOOL CAddMediumFoldersPage::OnSetActive() {
  const BOOL shown = CPropertyPage::OnSetActive();
  // The sheet rebuilds its folder records each time the filter page's Next recounts the medium,
  // and the old records are freed then. The tree therefore gets the current ones at every showing,
  // not just once in OnInitDialog.
  m_tree.SetData(m_sheet.Folders().Data(), Checked(this, kAddEmptyId));
  if (HTREEITEM top = m_tree.GetRootItem()) m_tree.Expand(top, TVE_EXPAND);
  ShowCounts();
  return shown;
}

void CAddMediumFoldersPage::ShowCounts() {
  int files = 0, checkedFiles = 0, folders = 0, takenFolders = 0;
  m_tree.GetCounts(&files, &checkedFiles, &folders, &takenFolders);
  CString text;
  text.Format(L"%i / %i", checkedFiles, files);
  SetDlgItemText(kFileCountId, text);
  text.Format(L"%i / %i", takenFolders, folders);
  SetDlgItemText(kFolderCountId, text);
}

LRESULT CAddMediumFoldersPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_FOLDERTREE_CHANGED) {
    ShowCounts();
    return 0;
  }
  // Both buttons are answered here, ahead of the base class. The counts are refreshed directly, so
  // they do not depend on the tree sending WM_FOLDERTREE_CHANGED for a change made by the program.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
      (LOWORD(wParam) == kCheckAllId || LOWORD(wParam) == kUncheckAllId)) {
    if (LOWORD(wParam) == kCheckAllId) {
      m_tree.CheckAll();
    } else {
      m_tree.UncheckAll();
    }
    ShowCounts();
    return 0;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

LRESULT CAddMediumFoldersPage::OnWizardNext() {
  // Only the two switches go to the registry. The folder records stay with the sheet, which writes
  // them back to the medium when it is added.
  KbaSaveRegBOOL(kFoldersKey, "AddEmpty", Checked(this, kAddEmptyId), 0);
  KbaSaveRegBOOL(kFoldersKey, "Recursive", Checked(this, kRecursiveId), 0);
  return CPropertyPage::OnWizardNext();
}

// ---- Thumbnail and preview pages ----

namespace {

// The preset counts in the two kKind records below are written by hand and must match the lengths
// of these tables. Each preset must also fit its page's range: for the previews, 320 x 200 touches
// the lower bound of 200 and 1024 x 768 the upper bound of 1024.
constexpr SIZE kThumbnailPresets[] = {{120, 90}, {140, 105}, {160, 120}, {180, 135}, {200, 150}};
constexpr SIZE kPreviewPresets[] = {{320, 200}, {640, 480}, {800, 600}, {1024, 768}};

}  // namespace

const AddMediumImageKind CAddMediumThumbnailPage::kKind = {
    3009, "Dialogs\\AddMedium\\Thumbnail", 20051, 20052, 20053, 20054, 20055, 20057, 20056, 20058,
    kThumbnailPresets, 5, 48, 250, 100, TRUE};
const AddMediumImageKind CAddMediumPreviewPage::kKind = {
    3007, "Dialogs\\AddMedium\\Preview", 20037, 20038, 20039, 20040, 20041, 20043, 20042, 20044,
    kPreviewPresets, 4, 200, 1024, 75, FALSE};

// Thumbnails start from the browser's own size and compression, or from 160 x 120 at quality 75 if
// there is no coordinator. OnInitDialog uses these only where the registry holds no value.
tagKdaArchivePreviewSpec CAddMediumThumbnailPage::Defaults() const {
  const CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator == nullptr) return {160, 120, kJpegFormat, 75};
  return {coordinator->GetThumbSizeX(), coordinator->GetThumbSizeY(), kJpegFormat, coordinator->GetCacheCompression()};
}

// The switch is passed on even when it is off, so going back and turning the thumbnails off
// replaces an earlier choice in the sheet.
void CAddMediumThumbnailPage::Commit() { m_sheet.SetThumbnails(Generates(), Settings()); }

tagKdaArchivePreviewSpec CAddMediumPreviewPage::Defaults() const { return {640, 480, kJpegFormat, 70}; }

void CAddMediumPreviewPage::Commit() { m_sheet.SetPreviews(Generates(), Settings()); }

BOOL CAddMediumImagePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Defaults, Commit and m_kind are what the thumbnail and preview pages differ in; everything
  // else here serves both.
  const tagKdaArchivePreviewSpec defaults = Defaults();
  const char* key = m_kind.key;
  // Stored values are held to the page's ranges.
  const int width = KbaLoadRegInt(key, "width", defaults.maxWidth, m_kind.minimum, m_kind.maximum, 0);
  const int height = KbaLoadRegInt(key, "height", defaults.maxHeight, m_kind.minimum, m_kind.maximum, 0);
  const int quality = KbaLoadRegInt(key, "quality", defaults.quality, 1, m_kind.maximumQuality, 0);
  m_width.CreateFromPlaceholder(m_kind.widthId, this, static_cast<float>(m_kind.minimum),
                                static_cast<float>(m_kind.maximum), 1, static_cast<float>(width), L"%3.0f", ESF_EDIT);
  m_height.CreateFromPlaceholder(m_kind.heightId, this, static_cast<float>(m_kind.minimum),
                                 static_cast<float>(m_kind.maximum), 1, static_cast<float>(height), L"%3.0f", ESF_EDIT);
  m_quality.SubclassDlgItem(m_kind.qualityId, this);
  m_quality.Setup(1, 100, 1, 0, FALSE, FALSE, FALSE);
  m_quality.SetFormat(L"%3.0f");
  m_quality.SetValue(static_cast<float>(quality));
  Check(this, m_kind.generateId, KbaLoadRegBOOL(key, "generate", m_kind.generateByDefault, 0));
  Check(this, m_kind.jpegId, KbaLoadRegBOOL(key, "jpeg", TRUE, 0));
  m_sizes.SubclassDlgItem(m_kind.sizesId, this);
  for (int preset = 0; preset < m_kind.presetCount; ++preset) {
    CString text;
    text.Format(L"%i x %i", static_cast<int>(m_kind.presets[preset].cx), static_cast<int>(m_kind.presets[preset].cy));
    m_sizes.AddString(text);
  }
  // The custom entry has to come after the presets, because its index is then m_kind.presetCount.
  // PresetOf and EnableControls rely on that, so the list must keep the order of adding.
  m_sizes.AddString(CString(MAKEINTRESOURCEW(kCustomSizeText)));
  m_sizes.SetCurSel(PresetOf(width, height));
  // This reads the boxes and the selected size, so it has to wait until all of them are filled.
  EnableControls();
  return TRUE;
}

BOOL CAddMediumImagePage::OnSetActive() {
  m_sheet.PostWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

// Gives the list index for a size, with both sides having to match. On the thumbnail page 160 x
// 120 gives 2, while 160 x 100 matches nothing and gives 5, the custom entry.
int CAddMediumImagePage::PresetOf(int width, int height) const {
  for (int preset = 0; preset < m_kind.presetCount; ++preset) {
    if (m_kind.presets[preset].cx == width && m_kind.presets[preset].cy == height) return preset;
  }
  return m_kind.presetCount;
}

BOOL CAddMediumImagePage::Generates() const { return Checked(this, m_kind.generateId); }

int CAddMediumImagePage::Quality() const {
  // GetValue is not const, hence the cast. The value is rounded, not cut off, so 74.6 becomes 75,
  // and the result stays within 1 to 100.
  return std::clamp(static_cast<int>(std::lround(const_cast<CSpinEdit&>(m_quality).GetValue())), 1, 100);
}

// The size comes from the two size boxes in every case, not from the list of presets. Without JPEG
// the format is 0, and the quality is passed along all the same.
tagKdaArchivePreviewSpec CAddMediumImagePage::Settings() const {
  return {static_cast<int32_t>(m_width.GetValue()), static_cast<int32_t>(m_height.GetValue()),
          Checked(this, m_kind.jpegId) ? kJpegFormat : 0, Quality()};
}

// The controls depend on each other in steps: without generation all of them are greyed except the
// generate box itself, the size boxes also need the custom entry, and the quality also needs JPEG.
// With nothing selected in the list, GetCurSel gives -1, which does not count as custom.
void CAddMediumImagePage::EnableControls() {
  const BOOL generate = Generates();
  const BOOL custom = m_sizes.GetCurSel() == m_kind.presetCount;
  Enable(this, m_kind.sizesId, generate);
  Enable(this, m_kind.jpegId, generate);
  for (const int id : {m_kind.widthLabelId, m_kind.heightLabelId}) Enable(this, id, generate && custom);
  EnableIfWindow(&m_width, generate && custom);
  EnableIfWindow(&m_height, generate && custom);
  Enable(this, m_kind.qualityId, generate && Checked(this, m_kind.jpegId));
}

BOOL CAddMediumImagePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == m_kind.sizesId && HIWORD(wParam) == CBN_SELCHANGE) {
    const int preset = m_sizes.GetCurSel();
    // A preset is copied into the size boxes even though they are greyed, since Settings reads
    // only those. The custom entry changes nothing, so the user goes on from the size last shown.
    if (preset >= 0 && preset < m_kind.presetCount) {
      m_width.SetValue(static_cast<float>(m_kind.presets[preset].cx));
      m_height.SetValue(static_cast<float>(m_kind.presets[preset].cy));
    }
    EnableControls();
  } else if (id == m_kind.generateId || id == m_kind.jpegId) {
    EnableControls();
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// The settings are stored even when generation is off, so they are there the next time it is
// turned on. Only Next comes through here: going back neither saves nor changes what the sheet
// holds.
LRESULT CAddMediumImagePage::OnWizardNext() {
  const tagKdaArchivePreviewSpec settings = Settings();
  KbaSaveRegInt(m_kind.key, "width", settings.maxWidth, 0);
  KbaSaveRegInt(m_kind.key, "height", settings.maxHeight, 0);
  KbaSaveRegInt(m_kind.key, "quality", settings.quality, 0);
  KbaSaveRegBOOL(m_kind.key, "generate", Generates(), 0);
  KbaSaveRegBOOL(m_kind.key, "jpeg", Checked(this, m_kind.jpegId), 0);
  Commit();
  return CPropertyPage::OnWizardNext();
}
