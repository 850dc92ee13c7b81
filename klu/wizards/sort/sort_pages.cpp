// SPDX-License-Identifier: GPL-3.0-or-later
// The sort wizard's three pages.
#include <algorithm>
#include <cwctype>
#include <string>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/media_formats.h"
#include "kba/registry.h"
#include "klu/controls/drive_combo/location_items.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "klu/wizards/sort/sort_wizard.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/text.h"

namespace {

// Each page keeps its choices under a key of its own. The filter key also takes one value per
// format, under the format's name.
constexpr char kLocationKey[] = "Dialogs\\SortImages\\LocationFormat";
constexpr char kFilterKey[] = "Dialogs\\SortImages\\Filter";
constexpr char kFoldersKey[] = "Dialogs\\SortImages\\Folders";
constexpr wchar_t kTargetHistory[] = L"SortImagesSrcFolder";
constexpr wchar_t kCustomHistory[] = L"SortImagesCustomFormat";
constexpr wchar_t kDefaultCustom[] = L"{Y}/{M}/{Y}-{M}-{D}";
// The folder templates of the fixed structures.
constexpr const wchar_t* kTemplates[] = {L"{Y}-{M}-{D}", L"{Y}/{Y}-{M}-{D}", L"{Y}/{M}/{Y}-{M}-{D}"};
constexpr UINT kHeaderTitle = 100;
constexpr UINT kHeaderSubtitle = 31481;
constexpr UINT kNoSourceText = 31465;
constexpr UINT kBrowseTitle = 31464;
constexpr UINT kCaption = 31455;
constexpr int kMaximumKb = 999999;
constexpr UINT kBrowseBitmap = 4019, kTokensBitmap = 4045;
// The colour the buttons' pictures show the dialog through.
constexpr COLORREF kTransparent = RGB(192, 192, 192);
constexpr DWORD kCategoryMask = 0xFF;
// The bits for SetWizardButtonsEx, whose first argument gives the buttons to enable and whose
// second gives those the call concerns.
constexpr DWORD kBack = 1, kNext = 2, kFinish = 4;

// The cast is unchecked: it holds only for a page whose parent window is the sort wizard.
CSortWizard& SheetOf(CWnd* page) { return *static_cast<CSortWizard*>(page->GetParent()); }

// An empty text is blank too.
bool IsBlank(const CString& text) {
  const std::wstring value = text.GetString();
  return std::all_of(value.begin(), value.end(), [](wchar_t c) { return std::iswspace(c) != 0; });
}

// Enables all the given buttons. Pages that must grey one out do so afterwards, so this call has
// to come first.
void ShowButtons(CWnd* page, DWORD buttons) {
  CSortWizard& wizard = SheetOf(page);
  wizard.SetHeaderTextIds(kHeaderTitle, kHeaderSubtitle);
  wizard.SetWizardButtonsEx(buttons, buttons);
}

// 12 of 40 shows as "12 / 40".
void SetCountText(CWnd* page, int id, int part, int all) {
  wchar_t text[64] = {};
  SafeFormatW(text, 64, L"%i / %i", part, all);
  page->SetDlgItemText(id, text);
}

// The sheet owns the message box, not the page.
int Message(CWnd* page, UINT textId, UINT type) { return AppMessageBoxId(page->GetParent()->m_hWnd, textId, type, -1); }

}  // namespace

// ---- Location and structure ----

BOOL CSortFormatPg::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  CRect place;
  // The dialog's placeholder only lends its rectangle. It goes before the combo is created,
  // because both use the same id.
  if (CWnd* placeholder = GetDlgItem(kSourceId)) {
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
  }
  source.SetFileSystemOnly(TRUE);
  if (source.Create(this, place, kSourceId, kDriveComboEditable)) {
    source.SetFont(GetFont());
    const int standard = source.AddStandardEntries();
    kp::ComPtr<IKluPath> path;
    // The source already set in the wizard is selected when a path can be made of it; otherwise
    // the standard entry is.
    if (!wizard_.sourceFolder.empty() && SUCCEEDED(KluCreateShellPathFromPath(wizard_.sourceFolder.c_str(), path.Put()))) {
      source.SelectPath(path.Get());
    } else {
      source.SetCurSel(standard);
    }
  }
  target.SubclassDlgItem(kTargetId, this);
  // The default target is added only when no history was loaded.
  if (target.LoadHistory(kTargetHistory) == 0) target.AddToHistory(wizard_.defaultTarget.c_str(), TRUE);
  custom.SubclassDlgItem(kCustomId, this);
  custom.SubclassEdit(kPathMenuSorting);
  custom.LoadHistory(kCustomHistory, kDefaultCustom);
  custom.LimitText(kTemplateTextLimit);
  tokens.SubclassDlgItem(kTokensId, this);
  tokens.SetBitmaps(kTokensBitmap, kTransparent, TRUE, FALSE);
  tokens.SetCombo(&custom);
  browse.SubclassDlgItem(kBrowseId, this);
  browse.SetBitmaps(kBrowseBitmap, kTransparent, TRUE, FALSE);
  // The stored choice is kept within 0 to 3, where 3 is the user's own template. The radio
  // buttons' ids must follow one another, since the choice is added to the first id.
  const int choice = KbaLoadRegInt(kLocationKey, "SortImagesFormat", 0, 0, 3, 0);
  CheckRadioButton(kFirstChoiceId, kLastChoiceId, kFirstChoiceId + choice);
  return TRUE;
}

BOOL CSortFormatPg::OnSetActive() {
  const BOOL active = CExtPropertyPage::OnSetActive();
  ShowButtons(this, kNext);
  // Must follow ShowButtons, which enables Next even when the own template is blank. It also sets
  // the controls for the first time, as checking a radio button from code sends no click.
  UpdateControls();
  return active;
}

// With no button checked the first structure counts as chosen.
int CSortFormatPg::Choice() const {
  for (int id = kFirstChoiceId; id <= kLastChoiceId; ++id) {
    if (IsDlgButtonChecked(id) == BST_CHECKED) return id - kFirstChoiceId;
  }
  return 0;
}

void CSortFormatPg::UpdateControls() {
  const BOOL own = Choice() == 3;
  custom.EnableWindow(own);
  tokens.EnableWindow(own);
  // Next is greyed only while the own template is chosen and blank; the fixed structures always
  // allow it.
  SheetOf(this).SetWizardButtonsEx(own && IsBlank(ComboGetCurrentText(custom)) ? 0 : kNext, kNext);
}

std::wstring CSortFormatPg::ChosenTemplate() {
  const int choice = Choice();
  // The table holds three templates, so choice 3 must not index it and is read from the combo.
  if (choice < 3) return kTemplates[choice];
  return ComboGetCurrentText(custom).GetString();
}

std::wstring CSortFormatPg::SourceFolder() const {
  // Only a selection of exactly one location counts. Anything else gives an empty text, which
  // OnWizardNext refuses.
  if (source.GetSafeHwnd() == nullptr || source.GetSelectedPathDepth() != 1) return {};
  kp::ComPtr<IKluPath> location;
  source.GetSelectedPathPart(0, location.Put());
  kp::ComPtr<IKdaItem> item;
  // Attach takes over the reference that MakeLocationItem returns without adding one, so `item`
  // releases it.
  item.Attach(MakeLocationItem(location.Get()));
  return ItemFilePath(item.Get());
}

void CSortFormatPg::BrowseTarget() {
  wchar_t folder[MAX_PATH] = {};
  // The current text goes in as the starting folder, and the chosen folder comes back in the same
  // buffer. Cancelling leaves the text and the history alone.
  SafeWcsNCpy(folder, ComboGetCurrentText(target).GetString(), MAX_PATH);
  if (!BrowseForFolder(m_hWnd, kBrowseTitle, folder)) return;
  target.AddToHistory(folder, FALSE);
  target.SetWindowText(folder);
}

// A click on the browse button ends here. Changes of the structure or of the own template update
// the controls and still go on to the base class.
BOOL CSortFormatPg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kBrowseId && HIWORD(wParam) == BN_CLICKED) {
    BrowseTarget();
    return TRUE;
  }
  if ((id >= kFirstChoiceId && id <= kLastChoiceId && HIWORD(wParam) == BN_CLICKED) ||
      (id == kCustomId && (HIWORD(wParam) == CBN_EDITCHANGE || HIWORD(wParam) == CBN_SELCHANGE))) {
    UpdateControls();
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSortFormatPg::OnWizardNext() {
  const std::wstring targetText = ComboGetCurrentText(target).GetString();
  const std::wstring folderTemplate = ChosenTemplate();
  // The histories and the choice are saved before the checks, so a refused entry is remembered as
  // well.
  target.SaveHistory();
  custom.SaveHistory();
  KbaSaveRegInt(kLocationKey, "SortImagesFormat", Choice(), 0);
  const std::wstring folder = SourceFolder();
  if (folder.empty()) {
    Message(this, kNoSourceText, MB_OK | MB_ICONWARNING);
    source.SetFocus();
    // -1 keeps the wizard on this page.
    return -1;
  }
  // A template that would name folders outside the target is refused as a folder that
  // cannot be made.
  if (!IsContainedFolderTemplate(folderTemplate)) {
    AppMessageBox(GetParent()->m_hWnd, SortFolderFailedText(folderTemplate).c_str(), MB_OK | MB_ICONWARNING,
                  LoadText(kCaption).c_str());
    custom.SetFocus();
    return -1;
  }
  // The wizard's fields are set together, only after both checks have passed. The target is passed
  // on as typed.
  wizard_.sourceFolder = folder;
  wizard_.targetFolder = targetText;
  wizard_.folderTemplate = folderTemplate;
  return CExtPropertyPage::OnWizardNext();
}

// ---- File types ----

const SFormatEntry* CSortFilterPg::EntryAt(int item) const {
  // The list stores the pointer given to AddString as the item's data. The callers test for null.
  return static_cast<const SFormatEntry*>(formats.GetItemDataPtr(item));
}

BOOL CSortFilterPg::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  CRect place;
  if (CWnd* placeholder = GetDlgItem(kListId)) {
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
  }
  // Owner-drawn without LBS_HASSTRINGS, so AddString keeps the entry's pointer instead of copying
  // a text.
  formats.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_OWNERDRAWFIXED | LBS_NOTIFY, place,
                 this, kListId);
  formats.SetFont(GetFont());
  // True until Next has been pressed once on this page, which stores FALSE.
  const BOOL defaults = KbaLoadRegBOOL(kFilterKey, "SetDefaultsOnInit", TRUE, 0);
  const CKluCoordinator* coordinator = GetCoordinator();
  // The browser's format list, or the whole table before that list is built.
  const int listed = coordinator != nullptr ? coordinator->GetFormatCount() : 0;
  const int count = listed > 0 ? listed : KdaFormatGetCount();
  for (int index = 0; index < count; ++index) {
    DWORD kind = 0;
    const wchar_t* name = KdaFormatGetInfoW(index, &kind);
    if (name == nullptr) break;
    const BOOL shown = coordinator == nullptr || coordinator->GetFormatEnabled(name) != 0;
    // The kind's low byte is its category; the bits above tell where the format came from.
    const DWORD category = kind & kCategoryMask;
    // At first only the raster formats are checked. Later each format takes its stored state, and
    // one with none stored follows the browser's setting.
    const BOOL checked =
        defaults ? category == KDA_FORMAT_RASTER : KbaLoadRegBOOL(kFilterKey, kp::WideToUtf8(name).c_str(), shown, 0);
    const int item = formats.AddString(reinterpret_cast<LPCWSTR>(new SFormatEntry{name, category}));
    formats.SetCheck(item, checked ? 1 : 0);
  }
  formats.SaveCheckStates();
  // Needs the filled list, since the kind boxes are worked out from its items.
  ShowKinds();
  const BOOL limited = KbaLoadRegBOOL(kFilterKey, "IsSizeLimited", TRUE, 0);
  CheckDlgButton(kLimitId, limited ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(kSizeId, KbaLoadRegInt(kFilterKey, "SpecifySize", 100, 1, kMaximumKb, 0), FALSE);
  GetDlgItem(kSizeId)->EnableWindow(limited);
  wizard_.sizeLimited = limited;
  // A kilobyte is 1000 bytes here: the default of 100 gives 100000. The cast comes first, so the
  // product is worked out in 64 bits.
  wizard_.minimumSize = static_cast<ULONGLONG>(MinimumKb()) * 1000;
  return TRUE;
}

BOOL CSortFilterPg::OnSetActive() {
  const BOOL active = CExtPropertyPage::OnSetActive();
  ShowButtons(this, kBack | kNext);
  return active;
}

int CSortFilterPg::MinimumKb() {
  BOOL read = FALSE;
  const UINT value = GetDlgItemInt(kSizeId, &read, FALSE);
  // The value is cut to the maximum before the cast, so 3000000000 becomes 999999 and not a
  // negative number. Both 0 and an unreadable text give 1.
  return std::clamp(read ? static_cast<int>(std::min<UINT>(value, kMaximumKb)) : 1, 1, kMaximumKb);
}

// Changes the items of this kind only and redraws the list once at the end.
void CSortFilterPg::CheckAllOfKind(DWORD kind, BOOL check) {
  for (int item = 0; item < formats.GetCount(); ++item) {
    if (const SFormatEntry* entry = EntryAt(item); entry != nullptr && entry->kind == kind) {
      formats.SetCheck(item, check ? 1 : 0);
    }
  }
  formats.Invalidate();
}

// A kind without any entry in the list counts as fully checked.
BOOL CSortFilterPg::AreAllOfKindChecked(DWORD kind) const {
  for (int item = 0; item < formats.GetCount(); ++item) {
    const SFormatEntry* entry = EntryAt(item);
    if (entry != nullptr && entry->kind == kind && formats.GetCheck(item) != 1) return FALSE;
  }
  return TRUE;
}

void CSortFilterPg::ShowKinds() {
  // Kinds 1 to 4 belong to the boxes at index 0 to 3; OnCommand makes the same step backwards.
  for (DWORD kind = 1; kind <= 4; ++kind) {
    CheckDlgButton(kKindIds[kind - 1], AreAllOfKindChecked(kind) ? BST_CHECKED : BST_UNCHECKED);
  }
}

BOOL CSortFilterPg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // A click in the list works back on the kind boxes, while a click on a kind box below works on
  // the list.
  if (id == kFormatsListClickId) {
    ShowKinds();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED) {
    const int* box = std::find(std::begin(kKindIds), std::end(kKindIds), id);
    if (box != std::end(kKindIds)) {
      // The third box has index 2 and so stands for kind 3.
      CheckAllOfKind(static_cast<DWORD>(box - kKindIds) + 1, IsDlgButtonChecked(id) == BST_CHECKED);
      return TRUE;
    }
    // Only the field's state changes here; the limit itself is read when Next is pressed.
    if (id == kLimitId) GetDlgItem(kSizeId)->EnableWindow(IsDlgButtonChecked(kLimitId) == BST_CHECKED);
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSortFilterPg::OnWizardNext() {
  // From now on the page opens with the stored states instead of the defaults.
  KbaSaveRegBOOL(kFilterKey, "SetDefaultsOnInit", FALSE, 0);
  const int minimum = MinimumKb();
  wizard_.sizeLimited = IsDlgButtonChecked(kLimitId) == BST_CHECKED;
  wizard_.minimumSize = static_cast<ULONGLONG>(minimum) * 1000;
  KbaSaveRegInt(kFilterKey, "SpecifySize", minimum, 0);
  KbaSaveRegBOOL(kFilterKey, "IsSizeLimited", wizard_.sizeLimited, 0);
  KdaExtFilter* filter = KdaFormatCreateExtFilter();
  for (int item = 0; item < formats.GetCount(); ++item) {
    const SFormatEntry* entry = EntryAt(item);
    if (entry == nullptr) continue;
    const BOOL checked = formats.GetCheck(item) == 1;
    // Saved before the test below, so unchecked formats are stored too, even when no filter could
    // be created.
    KbaSaveRegBOOL(kFilterKey, kp::WideToUtf8(entry->text.GetString()).c_str(), checked, 0);
    if (!checked || filter == nullptr) continue;
    // Adding an extension may return another filter, which then replaces the old one. On null the
    // filter built so far is kept.
    if (KdaExtFilter* longer = KdaFormatAddExtensionW(filter, entry->text)) filter = longer;
  }
  // The filter has to live through the recount and is deleted right after it, before the result
  // decides where to go.
  const HRESULT result = wizard_.ApplyFilterWithProgress(filter);
  KdaFormatDeleteExtFilter(filter);
  // Only cancelling keeps this page open; a count that finds no folder still goes on.
  if (result == E_ABORT) return -1;
  return CExtPropertyPage::OnWizardNext();
}

LRESULT CSortFilterPg::OnWizardBack() {
  // The tree was built for the source of the page before, where another one may now be chosen.
  wizard_.FreeTree();
  return CExtPropertyPage::OnWizardBack();
}

// ---- Folders ----

BOOL CSortFoldersTreePg::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  tree.SubclassDlgItem(kTreeId, this);
  const BOOL recursive = KbaLoadRegBOOL(kFoldersKey, "Recursive", TRUE, 0);
  CheckDlgButton(kRecursiveId, recursive ? BST_CHECKED : BST_UNCHECKED);
  // Checking the box from code sends no click, so the tree has to be told separately.
  tree.SetRecursive(recursive);
  return TRUE;
}

BOOL CSortFoldersTreePg::OnSetActive() {
  const BOOL active = CExtPropertyPage::OnSetActive();
  ShowButtons(this, kBack | kFinish);
  // Set on every visit, because the filter page may have recounted or rebuilt the tree.
  // UpdateCounts reads from the control and so comes after it.
  tree.SetData(&wizard_.tree);
  UpdateCounts();
  return active;
}

void CSortFoldersTreePg::UpdateCounts() {
  int all = 0, checked = 0, folders = 0, included = 0;
  tree.GetCounts(&all, &checked, &folders, &included);
  SetCountText(this, kFilesId, checked, all);
  SetCountText(this, kFoldersId, included, folders);
  // Finish needs at least one checked file; Back stays enabled.
  SheetOf(this).SetWizardButtonsEx(kBack | (checked > 0 ? kFinish : 0), kBack | kFinish);
}

BOOL CSortFoldersTreePg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kCheckAllId:
        tree.CheckAll();
        return TRUE;
      case kUncheckAllId:
        tree.UncheckAll();
        return TRUE;
      case kRecursiveId:
        tree.SetRecursive(IsDlgButtonChecked(kRecursiveId) == BST_CHECKED);
        return TRUE;
      default:
        break;
    }
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CSortFoldersTreePg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Besides the page's activation, this message is what refreshes the counts and the Finish
  // button.
  if (message == WM_FOLDERTREE_CHANGED) {
    UpdateCounts();
    return 0;
  }
  return CExtPropertyPage::WindowProc(message, wParam, lParam);
}

LRESULT CSortFoldersTreePg::OnWizardBack() {
  // The control was given the wizard's tree by address, so its items go before the filter page can
  // recount or free that tree.
  tree.DeleteAllItems();
  return CExtPropertyPage::OnWizardBack();
}

BOOL CSortFoldersTreePg::OnWizardFinish() {
  tagKdaContext* context = GetAppMediaContext();
  // The call with 0 before the sort is paired with one with 1 after it, so no return may come
  // between them. Without a context both are left out.
  if (context != nullptr) KdaContextFolderRescan(context, 0);
  const HRESULT result = wizard_.SortFiles();
  if (context != nullptr) {
    KdaCheckForEvents(0);
    KdaContextFolderRescan(context, 1);
  }
  const std::wstring folder = wizard_.targetFolder;
  // Set whatever the result was, even after a cancel, as long as the target folder exists.
  if (DirectoryExists(folder.c_str(), FALSE)) wizard_.sortedTarget = folder;
  // Pairs a result of the sort with its message. The 1 stands for a sort that handled no file; a
  // result not in the table shows no message.
  struct Outcome {
    HRESULT status;
    UINT text;
    UINT icon;
  };
  constexpr Outcome kOutcomes[] = {
      {S_OK, 31461, MB_ICONINFORMATION}, {1, 31459, MB_ICONWARNING}, {E_FAIL, 31457, MB_ICONWARNING},
      {E_ABORT, 31458, MB_ICONWARNING}};
  for (const Outcome& outcome : kOutcomes) {
    if (outcome.status == result) Message(this, outcome.text, MB_OK | outcome.icon);
  }
  // Stored only on Finish: going back or cancelling leaves the old setting.
  KbaSaveRegBOOL(kFoldersKey, "Recursive", IsDlgButtonChecked(kRecursiveId) == BST_CHECKED, 0);
  return CExtPropertyPage::OnWizardFinish();
}
