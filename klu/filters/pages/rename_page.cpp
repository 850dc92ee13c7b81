// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/pages/rename_page.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/filters/filter_helpers.h"
#include "klu/filters/filter_queue.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/text_helpers.h"
#include "platform/com/unknown.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kBrowseBitmap = 4019, kTokenBitmap = 4045, kFolderTitle = 30582;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr wchar_t kFolderHistory[] = L"MassConvertFolder";
// The caller kind of the token dialog that offers the counter.
constexpr int kRenameTokenKind = 10;
// The metadata date of a file.
constexpr uint32_t kMetadataDateItem = 12;

// Gives the start folder of the folder history, with a slash at its end: HOME set to "/home/me"
// becomes "/home/me/". An unset or empty HOME gives "/".
std::wstring HomeFolder() {
  const char* home = std::getenv("HOME");
  std::wstring folder = home ? kp::Utf8ToWide(home) : L"/";
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

// The pointer starts as null, so a parameter the queue does not supply reads as an empty string.
// The text is copied into the result, and callers need not care how long the queue keeps its own.
std::wstring StringParam(CFilterQueue* queue, int position, const wchar_t* key) {
  const wchar_t* value = nullptr;
  queue->GetStringParam(position, key, &value, 0);
  return value ? value : L"";
}

// The caller passes the value it holds now, and that value comes back when the queue does not
// write one. An element without the key therefore leaves the page's field unchanged.
int IntParam(CFilterQueue* queue, int position, const wchar_t* key, int current) {
  queue->GetIntParam(position, key, &current, 0);
  return current;
}

// File times count in UTC, while the date tokens are to show local time, hence the step through a
// local FILETIME before the split into year, month and so on.
SYSTEMTIME LocalTimeOf(const FILETIME& time) {
  FILETIME local{};
  SYSTEMTIME date{};
  ::FileTimeToLocalFileTime(&time, &local);
  ::FileTimeToSystemTime(&local, &date);
  return date;
}

}  // namespace

CPathFilterPage::CPathFilterPage() : CFilterPage2(kTemplate) {}

CFilterPage2* CreatePathFilterPage() { return new CPathFilterPage; }

// What the controls tell while the page sets itself up is not the user's doing.
BOOL CPathFilterPage::OnInitDialog() {
  // While this is set, OnCommand passes notifications to the base class. Without it, filling the
  // combos and creating the spin edits could commit half-initialised values to the element.
  exchanging = TRUE;
  CFilterPage2::OnInitDialog();
  tokenButton.SubclassDlgItem(kTokenId, this);
  browseButton.SubclassDlgItem(kBrowseId, this);
  browseButton.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  tokenButton.SetBitmaps(kTokenBitmap, kBitmapMask, FALSE, FALSE);
  folderCombo.SubclassDlgItem(kFolderId, this);
  folderCombo.LoadHistory(kFolderHistory, HomeFolder().c_str());
  startEdit.CreateFromPlaceholderInt(kCounterStartId, this, 0, 99999999, 1, L"%.0f", 0, FALSE);
  stepEdit.CreateFromPlaceholderInt(kCounterStepId, this, -65535, 65535, 1, L"%.0f", 0, FALSE);
  digitsEdit.CreateFromPlaceholderInt(kDigitsId, this, 1, 64, 1, L"%.0f", 0, FALSE);
  // Both combos get the same setup; the address comparison picks the control id. The window has to
  // be attached before the edit can be subclassed or its length limited.
  for (CNameTemplateCombo* combo : {&nameCombo, &extensionCombo}) {
    combo->SubclassDlgItem(combo == &nameCombo ? kNameId : kExtensionId, this);
    combo->SubclassEdit();
    combo->LimitText(kTemplateTextLimit);
  }
  nameCombo.SetAllowAsterisk(TRUE);
  // Without a coordinator both reset flags keep the values they already have.
  if (const CKluCoordinator* options = GetCoordinator()) {
    resetBeforeRun = options->GetResetCounter();
    resetOnChange = options->GetResetCounterChange();
  }
  // Filling the lists empties the combos first, and that clears their edit text too. The exchange
  // that follows puts the templates into the edits, so the two calls must stay in this order.
  LoadHistories();
  UpdateData(FALSE);
  exchanging = FALSE;
  UpdateControls();
  return TRUE;
}

void CPathFilterPage::DoDataExchange(CDataExchange* pDX) {
  // The old value is restored at the end rather than FALSE, because an exchange can run inside
  // OnInitDialog, which needs the flag to stay set afterwards.
  const BOOL wasExchanging = exchanging;
  exchanging = TRUE;
  CFilterPage2::DoDataExchange(pDX);
  DDX_Check(pDX, kRenameId, rename);
  DDX_WString(pDX, kNameId, nameTemplate);
  DDX_WString(pDX, kExtensionId, extensionTemplate);
  // An exchange may run before the spin edits exist. They are then skipped, and the counter fields
  // keep their values.
  if (startEdit.m_hWnd) DDX_ExtSpinEditInt(pDX, startEdit, counterStart);
  if (stepEdit.m_hWnd) DDX_ExtSpinEditInt(pDX, stepEdit, counterStep);
  if (digitsEdit.m_hWnd) DDX_ExtSpinEditInt(pDX, digitsEdit, counterDigits);
  DDX_CBIndex(pDX, kCaseId, letterCase);
  // The exchange works on a copy so that the field only ever receives 0 or 1 here: no selection
  // (-1) and the first entry both give 0, and a later entry gives 1.
  int dateIndex = dateSource;
  DDX_CBIndex(pDX, kDateSourceId, dateIndex);
  dateSource = dateIndex > 0 ? 1 : 0;
  DDX_CBIndex(pDX, kOverwriteId, overwrite);
  DDX_Check(pDX, kWebNameId, webName);
  DDX_Radio(pDX, kSourceFolderId, folderChoice);
  exchanging = wasExchanging;
}

// The controls are read first, so the element receives what is on screen. The folder has no field
// of its own and is taken straight from the combo's text, just as LoadFromElement writes it
// straight back there.
void CPathFilterPage::SaveToElement(CFilterQueue* queue, int position) {
  UpdateData(TRUE);
  queue->SetStringParam(position, L"PPName", nameTemplate.c_str());
  queue->SetStringParam(position, L"PPExt", extensionTemplate.c_str());
  queue->SetStringParam(position, L"PPFolder", WindowTextOf(folderCombo.m_hWnd).c_str());
  const struct {
    const wchar_t* key;
    int value;
  } ints[] = {{L"PPFolderR", folderChoice},       {L"PPCounterStart", counterStart}, {L"PPCounterDigits", counterDigits},
              {L"PPCounterStep", counterStep},    {L"PPCase", letterCase},           {L"PPRename", rename},
              {L"PPLastChangeDate", dateSource}, {L"PPOverwrite", overwrite},       {L"PPFTPName", webName}};
  for (const auto& entry : ints) queue->SetIntParam(position, entry.key, entry.value);
}

// Keys missing from the element keep the current integers, but strings become empty. The fields
// must reach the controls before UpdateControls runs, since that starts by reading the controls
// and would otherwise overwrite the loaded values with the old ones.
void CPathFilterPage::LoadFromElement(CFilterQueue* queue, int position, int, int) {
  nameTemplate = StringParam(queue, position, L"PPName");
  extensionTemplate = StringParam(queue, position, L"PPExt");
  SetTextQuietly(folderCombo, StringParam(queue, position, L"PPFolder").c_str());
  folderChoice = IntParam(queue, position, L"PPFolderR", folderChoice);
  counterStart = IntParam(queue, position, L"PPCounterStart", counterStart);
  counterDigits = IntParam(queue, position, L"PPCounterDigits", counterDigits);
  counterStep = IntParam(queue, position, L"PPCounterStep", counterStep);
  letterCase = IntParam(queue, position, L"PPCase", letterCase);
  rename = IntParam(queue, position, L"PPRename", rename);
  dateSource = IntParam(queue, position, L"PPLastChangeDate", dateSource);
  overwrite = IntParam(queue, position, L"PPOverwrite", overwrite);
  webName = IntParam(queue, position, L"PPFTPName", webName);
  previewCounter = counterStart;
  UpdateData(FALSE);
  UpdateControls();
}

int CPathFilterPage::ValidateAndApply(CFilterQueue* queue, int position) {
  // The restart at 1 goes to the element as well as to the field, so the run and the page start
  // from the same number. UpdateData(FALSE) then shows it before UpdateControls reads the controls
  // back.
  if (resetBeforeRun) {
    counterStart = 1;
    queue->SetIntParam(position, L"PPCounterStart", 1);
  }
  previewCounter = counterStart;
  UpdateData(FALSE);
  UpdateControls();
  return 0;
}

// A null path is kept as an empty string, which SourceDate, OnToken and ResolveFolder take to mean
// that there is no source file.
void CPathFilterPage::OnSourceImage(HIMAGE, HIMAGE, HIMAGE, const wchar_t* path) { sourcePath = path ? path : L""; }

// A leading asterisk selects the template form, whose counter is {COUNTER} or starts with
// {COUNTER#; other names use the short {C}. So "pic{C}" and "*pic{COUNTER}" have a counter, while
// "*pic{C}" and "pic{COUNTER}" do not.
bool CPathFilterPage::HasCounter(const std::wstring& nameTemplate) {
  if (nameTemplate.empty()) return false;
  if (nameTemplate[0] == L'*') {
    return nameTemplate.find(L"{COUNTER}") != std::wstring::npos ||
           nameTemplate.find(L"{COUNTER#") != std::wstring::npos;
  }
  return nameTemplate.find(L"{C}") != std::wstring::npos;
}

// Looks at the field and not at the control, so callers exchange data first to judge the text
// being typed.
BOOL CPathFilterPage::IsTemplateForm() const { return !nameTemplate.empty() && nameTemplate[0] == L'*'; }

// The placeholders hold the counter's spin edits: a disabled one disables its field.
void CPathFilterPage::EnableCounter(BOOL enable) {
  for (const int id : {kCounterStartId, kCounterStepId, kDigitsId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void CPathFilterPage::UpdateControls() {
  // The states below depend on the fields, so the controls are read first. Callers that have
  // changed a field must have written it to its control before this.
  UpdateData(TRUE);
  const auto enable = [this](int id, BOOL on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); };
  enable(kFolderId, folderChoice == 1);
  enable(kBrowseId, folderChoice == 1);
  for (const int id : {kNameId, kCaseId, kTokenId, kDateSourceId, kWebNameId}) enable(id, rename);
  // These follow the rename switch alone. EnableCounter below then narrows them to names that
  // contain a counter, so it has to come after this loop.
  for (CExtSpinEdit* edit : {&startEdit, &stepEdit, &digitsEdit}) {
    if (edit->m_hWnd) edit->Enable(rename);
  }
  // The extension stays locked while the shell hides file extensions, even when renaming is on.
  enable(kExtensionId, rename && !KdaHideFileExtensionInShell());
  extensionCombo.SetExtended(IsTemplateForm());
  EnableCounter(rename && HasCounter(nameTemplate));
  enable(kOverwriteId, TRUE);
}

// Every change reaches the element, and so the preview, at once.
void CPathFilterPage::OnFieldChange() {
  UpdateData(TRUE);
  extensionCombo.SetExtended(IsTemplateForm());
  CommitChange(1);
}

// The page's own change of a control's text, which its notifications do not report as the
// user's.
void CPathFilterPage::SetTextQuietly(CWnd& control, const wchar_t* text) {
  const BOOL wasExchanging = exchanging;
  exchanging = TRUE;
  control.SetWindowText(text);
  exchanging = wasExchanging;
}

// The selected list entry becomes the combo's text; whether one is selected.
BOOL CPathFilterPage::TakeSelectedEntry(CComboBox& combo) {
  const int index = combo.GetCurSel();
  if (index < 0) return FALSE;
  CString entry;
  combo.GetLBText(index, entry);
  SetTextQuietly(combo, entry);
  return TRUE;
}

void CPathFilterPage::OnNameChange(BOOL selected) {
  // The 1 must be in the edit before UpdateData(TRUE), which would otherwise read the old start
  // value back into the field. It is set quietly so that the edit's own change notice does not
  // commit a second time.
  if (resetOnChange) {
    counterStart = 1;
    if (startEdit.m_hWnd) SetTextQuietly(startEdit, L"1");
  }
  UpdateData(TRUE);
  // When a list entry has just been selected, the combo's edit still holds the previous text. The
  // entry is therefore copied into the edit, and the field, already read above, is refreshed from
  // it before the counter is judged.
  if (selected && TakeSelectedEntry(nameCombo)) nameTemplate = WindowTextOf(nameCombo.m_hWnd);
  EnableCounter(HasCounter(nameTemplate));
  OnFieldChange();
}

void CPathFilterPage::OnExtensionChange(BOOL selected) {
  if (selected) TakeSelectedEntry(extensionCombo);
  ShowHintId(&extensionCombo, kExtensionHint);
  OnFieldChange();
}

void CPathFilterPage::OnFolderSelected() {
  TakeSelectedEntry(folderCombo);
  OnFieldChange();
}

void CPathFilterPage::OnBrowse() {
  wchar_t folder[MAX_PATH] = {};
  ::GetWindowTextW(folderCombo.m_hWnd, folder, MAX_PATH);
  // Cancelling, or a result without a folder, changes neither the history nor the element.
  if (!BrowseForFolder(m_hWnd, kFolderTitle, folder) || !folder[0]) return;
  folderCombo.AddToHistory(folder, FALSE);
  OnFieldChange();
}

// The file's date the date tokens stand for: its last change, or its metadata date (its
// creation when that has no year); all zero without a source file.
SYSTEMTIME CPathFilterPage::SourceDate() const {
  SYSTEMTIME date{};
  // Returned all zero, so the year 0 marks a date that is not known.
  if (sourcePath.empty()) return date;
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  const BOOL known = ::GetFileAttributesExW(sourcePath.c_str(), GetFileExInfoStandard, &attributes);
  // With dateSource 1 only the last change counts; there is no fallback to another date when the
  // attributes cannot be read.
  if (dateSource) return known ? LocalTimeOf(attributes.ftLastWriteTime) : date;
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(GetAppMediaContext(), sourcePath.c_str(), 0));
  InfoItemDetails details{};
  details.id = kMetadataDateItem;
  // The detail is used only when it really holds a FILETIME, since the value is read as one. In
  // all other cases the year stays 0 and the creation time below steps in.
  if (item && SUCCEEDED(item->GetDetailValue(nullptr, &details)) && details.type == kInfoTypeFileTime) {
    ::FileTimeToSystemTime(&details.value.time, &date);
  }
  if (date.wYear == 0 && known) date = LocalTimeOf(attributes.ftCreationTime);
  return date;
}

// Builds the definitions that give the token dialog sample values for its tokens. The counter is
// padded in two steps, since the width is itself a value: 3 digits give the format "%03d", and
// counter 7 then becomes "007".
std::wstring CPathFilterPage::PreviewDefinitions(const std::wstring& extension, int counter, int digits,
                                                 const SYSTEMTIME& date) {
  wchar_t counterFormat[16] = {};
  std::swprintf(counterFormat, 16, L"%%0%dd", digits);
  // The digits edit allows up to 64 digits, which fit here with the terminator.
  wchar_t counterText[80] = {};
  std::swprintf(counterText, 80, counterFormat, counter);
  wchar_t definitions[512] = {};
  std::swprintf(definitions, 512,
                L"{_D#N:\"E\"#V:\"%ls\"}{_D#N:\"COUNTER\"#V:\"%ls\"}{_D#N:\"YEAR\"#V:\"%d\"}{_D#N:\"MONTH\"#V:\"%02d\"}"
                L"{_D#N:\"DAY\"#V:\"%02d\"}{_D#N:\"HOUR\"#V:\"%02d\"}{_D#N:\"MINUTE\"#V:\"%02d\"}"
                L"{_D#N:\"SECOND\"#V:\"%02d\"}",
                extension.c_str(), counterText, date.wYear, date.wMonth, date.wDay, date.wHour, date.wMinute,
                date.wSecond);
  return definitions;
}

// The token goes to the extension when its edit had the focus before the button, else to
// the name; the template form takes it from the token dialog, the short form from the menu.
void CPathFilterPage::OnToken() {
  // Clicking the button has already moved the focus to it, so the button is asked which window had
  // the focus before.
  const CWnd* previous = tokenButton.GetPreviousFocus();
  CNameTemplateCombo& target =
      previous && previous->m_hWnd == extensionCombo.GetEditWindow() ? extensionCombo : nameCombo;
  // rfind with start 0 can match only at the very beginning, so this tests whether the text starts
  // with an asterisk. It reads the control, as the field may lag behind the typing.
  if (WindowTextOf(nameCombo.m_hWnd).rfind(L"*", 0) == 0 || nameCombo.IsExtended()) {
    // Brings the digits and the date source up to date, both of which go into the sample values
    // below.
    UpdateData(TRUE);
    // A dot counts only when it lies behind the last slash: "/a/b.jpg" gives "jpg", while "/a.b/c"
    // gives no extension.
    const size_t dot = sourcePath.find_last_of(L'.');
    const size_t slash = sourcePath.find_last_of(L'/');
    const std::wstring extension =
        dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) ? sourcePath.substr(dot + 1) : L"";
    const std::wstring definitions = PreviewDefinitions(extension, previewCounter, counterDigits, SourceDate());
    kp::ComPtr<IKdaItem> item;
    if (!sourcePath.empty()) item.Attach(KdaCreateShellItem(GetAppMediaContext(), sourcePath.c_str(), 0));
    // Only an insertion that took place is committed; otherwise the element stays untouched.
    if (InsertTextAtCaret(this, kRenameTokenKind, 1, target.GetDlgCtrlID(), item.Get(), definitions.c_str())) {
      OnFieldChange();
    }
    return;
  }
  InsertMenuToken(target);
}

// Shows the token menu at the button and inserts the token of the chosen item into the given
// combo. The menu returns its choice directly instead of sending a command, so OnCommand does not
// see it; 0 means that nothing was chosen, and the token then stays empty.
void CPathFilterPage::InsertMenuToken(CNameTemplateCombo& target) {
  const HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kNameTemplateMenu));
  const HMENU tokens = menu ? ::GetSubMenu(menu, 0) : nullptr;
  if (tokens) {
    RECT button{};
    ::GetWindowRect(tokenButton.m_hWnd, &button);
    const UINT command =
        ExtTrackPopupMenu(tokens, TPM_RETURNCMD | TPM_NONOTIFY, button.right, button.top - 1, 0, m_hWnd, nullptr, TRUE);
    wchar_t text[128] = {};
    if (command) ::GetMenuStringW(tokens, command, text, 128, MF_BYCOMMAND);
    const std::wstring token = command ? NameTokenOfItem(text, command) : L"";
    if (!token.empty()) target.InsertToken(token.c_str());
  }
  // Destroying the loaded menu also destroys its submenu, so the submenu is not released
  // separately. The item text was copied before this.
  if (menu) ::DestroyMenu(menu);
  // Focusing a combo can select its whole text, and the next key would replace it. The caret or
  // selection is therefore restored after the focus has moved, also when no token was chosen.
  target.SetFocus();
  target.RestoreSelection();
  OnFieldChange();
}

void CPathFilterPage::LoadHistories() {
  const auto load = [](std::array<std::wstring, kHistoryLength>& history, const wchar_t* countValue,
                       const wchar_t* entryFormat, const CString& key) {
    // The count runs as an index into an array of kHistoryLength entries, so that length goes
    // along as the limit.
    const int count = KbaLoadRegIntW(key, countValue, 0, 0, kHistoryLength, 0);
    for (int i = 0; i < count; ++i) {
      wchar_t name[32] = {};
      std::swprintf(name, 32, entryFormat, i);
      wchar_t* stored = KbaLoadRegStringW(key, name, L"", 0);
      // The stored string is copied before it is freed. A null one becomes an empty entry, which
      // FillHistory leaves out.
      history[i] = stored ? stored : L"";
      KbaFreeLoadedStringW(stored);
    }
  };
  load(nameHistory, L"PPNTCount", L"PPNT%d", GetKey());
  load(extensionHistory, L"PPETCount", L"PPET%d", GetKey());
  FillHistory(nameCombo, nameHistory, nameTemplate);
  FillHistory(extensionCombo, extensionHistory, extensionTemplate);
}

// The newest entry ends on top; a variant of the current template that differs only in letter
// case is left out.
void CPathFilterPage::FillHistory(CNameTemplateCombo& combo, const std::array<std::wstring, kHistoryLength>& history,
                                  const std::wstring& current) {
  combo.ResetContent();
  for (const std::wstring& entry : history) {
    if (entry.empty()) continue;
    if (entry != current && ::lstrcmpiW(entry.c_str(), current.c_str()) == 0) continue;
    combo.InsertString(0, entry.c_str());
  }
}

// Puts the combo's text into its list, moves a selected entry to the top and stores the list from
// the bottom up. Entries beyond kHistoryLength are not stored, and these are the ones at the lower
// end.
void CPathFilterPage::SaveHistory(CNameTemplateCombo& combo, const wchar_t* countValue, const wchar_t* entryFormat) {
  const std::wstring text = WindowTextOf(combo.m_hWnd);
  // The search ignores letter case, so a text that differs from an entry only in case is not
  // added.
  if (combo.FindStringExact(-1, text.c_str()) == CB_ERR) combo.InsertString(0, text.c_str());
  const int count = std::min(combo.GetCount(), kHistoryLength);
  KbaSaveRegIntW(GetKey(), countValue, count, 0);
  const int selected = combo.GetCurSel();
  // An entry at 0 is already on top, and a negative index means that none is selected. The move
  // deletes one entry and inserts one, so the count taken above still holds; the selection is lost
  // with the deletion and is set anew.
  if (selected > 0) {
    CString entry;
    combo.GetLBText(selected, entry);
    combo.DeleteString(selected);
    combo.InsertString(0, entry);
    combo.SetCurSel(0);
  }
  // With the list A, B, C the entries 0, 1 and 2 are stored as C, B, A. Loading inserts each of
  // them at the top and so arrives at A, B, C again.
  for (int i = 0; i < count; ++i) {
    CString entry;
    combo.GetLBText(count - 1 - i, entry);
    wchar_t name[32] = {};
    std::swprintf(name, 32, entryFormat, i);
    KbaSaveRegStringW(GetKey(), name, entry, 0);
  }
}

// Turns the typed folder into a path for the check in CanRun. Backslashes become slashes, and a
// relative folder is joined to the source file's folder: "out\web" with "/data/in/a.jpg" gives
// "/data/in/out/web". Without a source the base is "/". An empty or absolute folder returns before
// SimplifyPath.
std::wstring CPathFilterPage::ResolveFolder(const std::wstring& folder, const std::wstring& source) {
  std::wstring text = folder;
  for (wchar_t& c : text) {
    if (c == L'\\') c = L'/';
  }
  if (text.empty() || text[0] == L'/') return text;
  const size_t slash = source.find_last_of(L'/');
  std::wstring resolved = (slash == std::wstring::npos ? std::wstring(L"/") : source.substr(0, slash + 1)) + text;
  SimplifyPath(resolved, 1);
  return resolved;
}

int CPathFilterPage::CanRun() {
  UpdateData(TRUE);
  // The histories are stored before the folder is checked, so the templates typed are remembered
  // even when the run is then refused.
  SaveHistory(nameCombo, L"PPNTCount", L"PPNT%d");
  SaveHistory(extensionCombo, L"PPETCount", L"PPET%d");
  folderCombo.SaveHistory();
  // Only a folder chosen by the user needs the check; with the source folder selected the run may
  // start at once.
  if (folderChoice != 1) return 1;
  const std::wstring folder = ResolveFolder(WindowTextOf(folderCombo.m_hWnd), sourcePath);
  return CheckFileWritable(folder.c_str(), m_hWnd);
}

BOOL CPathFilterPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Notifications caused by the page's own exchanges and quiet text changes end here, so they are
  // not committed as edits by the user.
  if (exchanging) return CFilterPage2::OnCommand(wParam, lParam);
  // Notification codes are unique only within one kind of control, so the branches test the id
  // along with the code. These three buttons change which controls are available, hence
  // UpdateControls before the commit.
  if (code == BN_CLICKED && (id == kSourceFolderId || id == kOtherFolderId || id == kRenameId)) {
    UpdateControls();
    OnFieldChange();
  } else if (code == BN_CLICKED && id == kBrowseId) {
    OnBrowse();
  } else if (code == BN_CLICKED && id == kTokenId) {
    OnToken();
  } else if (id == kNameId && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
    OnNameChange(code == CBN_SELCHANGE);
  } else if (id == kExtensionId && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
    OnExtensionChange(code == CBN_SELCHANGE);
  } else if (id == kExtensionId && code == CBN_KILLFOCUS) {
    // Takes away the hint that OnExtensionChange showed while the extension was being edited.
    HideHint();
  } else if (code == EN_CHANGE && (id == kCounterStartId || id == kCounterStepId || id == kDigitsId)) {
    OnFieldChange();
  } else if (id == kFolderId && code == CBN_EDITCHANGE) {
    OnFieldChange();
  } else if (id == kFolderId && code == CBN_SELCHANGE) {
    OnFolderSelected();
  } else if (code == CBN_SELCHANGE && (id == kCaseId || id == kDateSourceId || id == kOverwriteId)) {
    OnFieldChange();
  } else if (code == BN_CLICKED && id == kWebNameId) {
    OnFieldChange();
  } else {
    return CFilterPage2::OnCommand(wParam, lParam);
  }
  return TRUE;
}
