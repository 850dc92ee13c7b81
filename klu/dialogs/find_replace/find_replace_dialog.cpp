// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/find_replace/find_replace_dialog.h"

#include <algorithm>
#include <climits>
#include <string>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/controls/medium_check_list.h"
#include "klu/dialogs/find_replace/find_replace_search.h"
#include "klu/dialogs/assign/assign_run.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/item_detail.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"
#include "platform/win/char_class.h"

namespace {

// Registry key for the options, the last find and replace texts and one tick per field;
// LoadSettings and SaveSettings have to use the same value names under it.
constexpr wchar_t kKey[] = L"Dialogs\\FindAndReplace";
constexpr UINT kNoFurtherText = 30559, kNotFoundText = 30560, kNoFieldText = 30561, kReplacedText = 30562;
constexpr UINT kCaptionText = 30563, kLeaveQuestionText = 30387, kWriteFailedText = 30564;
constexpr int kFileListWidth = 110;
// Character limit when the text box is read back; TextBoxText adds one place for the terminating
// null.
constexpr int kLongestTextBox = 32767;
constexpr int kLongestName = 511;

// The buffer starts zeroed, so a lookup that writes nothing gives an empty caption.
std::wstring FieldCaption(uint32_t id) {
  wchar_t caption[kLongestName + 1] = {};
  KimInfoGetIDAsStringW(id, caption, kLongestName + 1);
  return caption;
}

std::wstring FilePathOf(IKdaItem* item) {
  wchar_t path[1024] = {};
  if (item) item->GetFilePath(path, 1024);
  return path;
}

}  // namespace

// Two modes share this dialog. Automatic mode replaces directly in the current photo or, through a
// batch run, in the listed ones. Manual mode copies field values into entries_, edits them through
// the text box and writes them back in WriteEntries. current_ holds a counted reference, and
// currentEntry_ is the index in kFindReplaceFieldIds of the field shown in the text box, or -1
// when the box shows no field.
CDlgFindAndReplace::CDlgFindAndReplace(CWnd* parent) : CExtDialog(kTemplate, parent) { strRegistryKey = kKey; }

CDlgFindAndReplace::~CDlgFindAndReplace() { ReleaseCurrentItem(); }

// Belongs before the dialog is created, because OnInitDialog reads showFileList_, pending_ and
// current_. A null or empty array leaves the state untouched. pending_ copies the pointers without
// AddRef, so the caller's references must last until CreateFileList has handed them to the view. A
// single item turns the file list off.
void CDlgFindAndReplace::SetItems(tagKdaContext* context, IKdaItem** items, int count) {
  if (!items || count < 1) return;
  context_ = context;
  pending_.assign(items, items + count);
  SetCurrentItem(items[0]);
  if (count == 1) showFileList_ = 0;
}

// With a file list window this is the view's count, otherwise 1 or 0 depending on current_.
// AfterWrite releases current_ in the single-photo case so that this drops to 0.
int CDlgFindAndReplace::RemainingItems() const {
  if (showFileList_ && fileList_.m_hWnd) return const_cast<CMassFileWnd&>(fileList_).GetView().GetItemCount();
  return current_ ? 1 : 0;
}

// The order matters: the list and text box are created before SetResizeRules looks them up, and
// LoadSettings fills the members before UpdateData(FALSE) copies them to the controls.
BOOL CDlgFindAndReplace::OnInitDialog() {
  CExtDialog::OnInitDialog();
  fieldList_.SubclassDlgItem(kFieldListId, this);
  findCombo_.SubclassDlgItem(kFindId, this);
  replaceCombo_.SubclassDlgItem(kReplaceTextId, this);
  if (showFileList_) CreateFileList();
  CreateTextBox();
  if (!showFileList_) ::ShowWindow(::GetDlgItem(m_hWnd, kReplaceInAllFilesId), SW_HIDE);
  SetResizeRules();
  RestoreWindowPlacement();
  LoadSettings();
  UpdateData(FALSE);
  // SetItems chose the photo before there was a window, so SetCurrentItem runs again to fill the
  // title and clear the text box. Clearing current_ moves its reference to the local pointer;
  // SetCurrentItem takes a new one and the old one is then released, leaving a single reference.
  IKdaItem* first = current_;
  current_ = nullptr;
  SetCurrentItem(first);
  if (first) first->Release();
  UpdateControls();
  ::SetFocus(::GetDlgItem(m_hWnd, m_bManual ? kFindNextId : IDOK));
  // FALSE tells the dialog manager to keep the focus set just above instead of giving it to the
  // first control.
  return FALSE;
}

// The file list takes a strip at the left; the dialog grows by its width and every control
// moves right by as much.
void CDlgFindAndReplace::CreateFileList() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The children are gathered before the file list is created, so the list itself is not shifted
  // out of the strip it is meant to fill.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left + kFileListWidth, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  for (const HWND child : children) MoveChildBy(m_hWnd, child, kFileListWidth, 0);
  fileList_.Create(this, RECT{0, 0, kFileListWidth, client.bottom}, TRUE);
  fileList_.GetView().SetOwnerWnd(this);
  // m_bManual has not been loaded from the registry at this point; LoadSettings passes the setting
  // on again.
  fileList_.GetView().SetAskBeforeChange(m_bManual);
  fileList_.GetView().SetItems(context_, pending_.data(), static_cast<int>(pending_.size()));
}

// The text box of manual mode takes the placeholder's place and id.
void CDlgFindAndReplace::CreateTextBox() {
  RECT place{};
  // Without the placeholder textBox_ keeps its value and no box is made, which is why later code
  // tests textBox_ before using it.
  if (!TakePlaceholder(m_hWnd, kTextBoxId, &place)) return;
  // ES_NOHIDESEL keeps a found occurrence highlighted while the focus is on a button such as Find
  // Next.
  textBox_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                                   ES_AUTOVSCROLL | ES_NOHIDESEL,
                               place.left, place.top, place.right - place.left, place.bottom - place.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kTextBoxId)), nullptr, nullptr);
  ::SendMessageW(textBox_, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), 0);
}

void CDlgFindAndReplace::SetResizeRules() {
  const auto add = [this](int id, int left, int top, int right, int bottom) {
    // Controls that do not exist are passed over, so a rule may name an id that has no window.
    if (const HWND control = ::GetDlgItem(m_hWnd, id)) resizeStack.AddWindow(control, left, top, right, bottom);
  };
  add(kFieldListId, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  if (fileList_.m_hWnd) resizeStack.AddWindow(&fileList_, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  add(kTextBoxId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kFindId, kReplaceTextId, kFieldCaptionId}) add(id, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const int id : {kSelectAllId, kSelectNoneId}) add(id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (const int id : {kFindNextId, kReplaceId, kReplaceAllId, kReplaceInAllFilesId, static_cast<int>(IDOK),
                       static_cast<int>(IDCANCEL)}) {
    add(id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  }
}

void CDlgFindAndReplace::LoadSettings() {
  m_bWholeWord = KbaLoadRegBOOLW(kKey, L"WholeWord", 0, 0);
  m_bCaseSensitive = KbaLoadRegBOOLW(kKey, L"CaseSensitive", 0, 0);
  m_bManual = KbaLoadRegBOOLW(kKey, L"Manual", 0, 0);
  if (fileList_.m_hWnd) fileList_.GetView().SetAskBeforeChange(m_bManual);
  // The same steps serve both texts: the loaded string is copied into the member, a null counting
  // as empty, and then handed back with KbaFreeLoadedStringW.
  for (auto [value, text] : {std::pair{L"Find", &m_strFind}, std::pair{L"Replace", &m_strReplace}}) {
    wchar_t* stored = KbaLoadRegStringW(kKey, value, L"", 0);
    *text = stored ? stored : L"";
    KbaFreeLoadedStringW(stored);
  }
  findCombo_.LoadHistory(L"FindAndReplace\\Find", m_strFind.GetString());
  replaceCombo_.LoadHistory(L"FindAndReplace\\Replace", m_strReplace.GetString());
  for (int i = 0; i < kFindReplaceFieldCount; ++i) {
    const uint32_t id = kFindReplaceFieldIds[i];
    const int line = fieldList_.AddString(FieldCaption(id).c_str());
    // The field id travels as item data, so SaveSettings and DoDataExchange can go from a line to
    // its field without depending on the line number.
    fieldList_.SetItemData(line, id);
    // The value name is the id in decimal digits, so an id of 120 is stored as "120". The default
    // of 1 ticks a field that has no saved value yet.
    fieldList_.SetCheck(line, KbaLoadRegIntW(kKey, std::to_wstring(id).c_str(), 1, INT_MIN, INT_MAX, 0) ? 1 : 0);
  }
}

void CDlgFindAndReplace::SaveSettings() {
  for (int line = 0; line < fieldList_.GetCount(); ++line) {
    KbaSaveRegIntW(kKey, std::to_wstring(fieldList_.GetItemData(line)).c_str(), fieldList_.GetCheck(line), 0);
  }
  KbaSaveRegBOOLW(kKey, L"WholeWord", m_bWholeWord, 0);
  KbaSaveRegBOOLW(kKey, L"CaseSensitive", m_bCaseSensitive, 0);
  KbaSaveRegBOOLW(kKey, L"Manual", m_bManual, 0);
  KbaSaveRegStringW(kKey, L"Find", m_strFind.GetString(), 0);
  KbaSaveRegStringW(kKey, L"Replace", m_strReplace.GetString(), 0);
  findCombo_.SaveHistory();
  replaceCombo_.SaveHistory();
}

void CDlgFindAndReplace::DoDataExchange(CDataExchange* pDX) {
  CExtDialog::DoDataExchange(pDX);
  DDX_CBString(pDX, kFindId, m_strFind);
  DDX_CBString(pDX, kReplaceTextId, m_strReplace);
  DDX_Text(pDX, kFieldCaptionId, m_strFieldCaption);
  DDX_Check(pDX, kWholeWordId, m_bWholeWord);
  DDX_Check(pDX, kCaseSensitiveId, m_bCaseSensitive);
  DDX_Check(pDX, kManualId, m_bManual);
  // What follows derives the search state from the controls, so it is skipped when data goes the
  // other way. The handlers call UpdateData(TRUE) first because searchText_, replacementText_ and
  // chosenFields_ are refreshed here.
  if (!pDX->m_bSaveAndValidate) return;
  searchText_ = m_strFind.GetString();
  replacementText_ = m_strReplace.GetString();
  int chosen = 0;
  // Stops at 63 ids so that the closing zero still fits in a 64-element array. With 70 ticked
  // lines the first 63 are kept and the zero goes to index 63.
  for (int line = 0; line < fieldList_.GetCount() && chosen < 63; ++line) {
    if (fieldList_.GetCheck(line)) chosenFields_[chosen++] = static_cast<uint32_t>(fieldList_.GetItemData(line));
  }
  // The zero ends the list for IsChosen, and a zero at index 0 is how HasChosenFields recognizes
  // that nothing is ticked.
  chosenFields_[chosen] = 0;
}

// Works from searchText_ and m_bManual rather than from the controls, so UpdateData(TRUE) has to
// run first after a change. The stepwise buttons need manual mode and the all-files button needs
// automatic mode; each of them also needs a search text.
void CDlgFindAndReplace::UpdateControls() {
  const bool find = !searchText_.empty();
  const auto enable = [this](int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on ? TRUE : FALSE); };
  enable(kFieldCaptionId, m_bManual);
  enable(kTextBoxId, m_bManual);
  for (const int id : {kFindNextId, kReplaceId, kReplaceAllId}) enable(id, m_bManual && find);
  enable(kReplaceInAllFilesId, !m_bManual && find);
  enable(IDOK, find);
}

// The error box when no field is ticked; true when at least one is.
bool CDlgFindAndReplace::HasChosenFields() {
  if (chosenFields_[0]) return true;
  AppMessageBoxId(m_hWnd, kNoFieldText, MB_OK | MB_ICONERROR, static_cast<int>(kCaptionText));
  return false;
}

BOOL CDlgFindAndReplace::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kFindId && code == CBN_EDITUPDATE) {
    // CBN_EDITUPDATE arrives while the combo box is still handling the keystroke. Posting a
    // selection change puts the reading of the text off until that is finished and sends typing
    // and picking through one handler.
    PostMessage(WM_COMMAND, MAKEWPARAM(kFindId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, kFindId)));
    return TRUE;
  }
  if (id == kFindId && code == CBN_SELCHANGE) {
    OnFindTextChange();
    return TRUE;
  }
  if (id == kFieldListId && code == CLBN_CHKCHANGE) {
    OnFieldCheckChange();
    return TRUE;
  }
  // BN_CLICKED is 0, so notifications with another code go to the base class here, before the
  // switch looks at ids alone.
  if (code != BN_CLICKED) return CExtDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kManualId: OnManualClicked(); return TRUE;
    case kSelectAllId: OnCheckAllFields(1); return TRUE;
    case kSelectNoneId: OnCheckAllFields(0); return TRUE;
    case kFindNextId: OnFindNext(); return TRUE;
    case kReplaceId: OnReplace(); return TRUE;
    case kReplaceAllId: OnReplaceAll(); return TRUE;
    case kReplaceInAllFilesId: OnReplaceInAllFiles(); return TRUE;
    default: return CExtDialog::OnCommand(wParam, lParam);
  }
}

void CDlgFindAndReplace::OnFindTextChange() {
  UpdateData(TRUE);
  // The view's asking before a photo change follows the manual mode, the mode in which unsaved
  // entries can exist.
  if (fileList_.m_hWnd) fileList_.GetView().SetAskBeforeChange(m_bManual);
  UpdateControls();
}

void CDlgFindAndReplace::OnManualClicked() {
  OnFindTextChange();
  ::SetFocus(::GetDlgItem(m_hWnd, m_bManual ? kFindNextId : IDOK));
}

void CDlgFindAndReplace::OnCheckAllFields(int check) {
  CheckEveryEntry(fieldList_, check);
  UpdateData(TRUE);
  // Entries are brought in line only if some were already read; otherwise the first search or
  // Replace All builds them from the new ticks.
  if (m_bManual && (currentEntry_ >= 0 || !entries_.empty())) SyncEntries();
}

void CDlgFindAndReplace::OnFieldCheckChange() {
  UpdateData(TRUE);
  if (m_bManual && (currentEntry_ >= 0 || !entries_.empty())) SyncEntries();
}

LRESULT CDlgFindAndReplace::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBitmapViewMessage) return OnMassFileNotify(wParam, lParam);
  return CExtDialog::WindowProc(message, wParam, lParam);
}

// Answers the file list before and after it changes photos. For the question beforehand, -1 is
// returned on Cancel or a failed write and 0 otherwise.
LRESULT CDlgFindAndReplace::OnMassFileNotify(WPARAM code, LPARAM node) {
  if (code == kBitmapViewMayChange) {
    // Typing still in the box must reach its entry first, or AnyModified would miss it and the
    // question would not appear.
    StoreTextBox();
    if (!current_ || !AnyModified()) return 0;
    const std::wstring question = LoadTextFilled(kLeaveQuestionText, {FilePathOf(current_)});
    switch (AppMessageBox(m_hWnd, question.c_str(), MB_YESNOCANCEL, LoadText(kCaptionText).c_str())) {
      case IDYES:
        if (WriteEntries() >= 0) return 0;
        ShowItemError();
        return -1;
      // The edits are not cleared here; they go when SetCurrentItem takes the next photo.
      case IDNO: return 0;
      default: return -1;
    }
  }
  if (code == kBitmapViewMediaCurrent && node) {
    WaitCursor wait;
    SetCurrentItem(reinterpret_cast<CExtBitmapView::MediaItem*>(node)->item);
    fileList_.GetView().SendMessage(kBitmapViewMessage, kBitmapViewApplyDeferred, 0);
  }
  return 0;
}

void CDlgFindAndReplace::ReleaseCurrentItem() {
  if (current_) current_->Release();
  current_ = nullptr;
}

void CDlgFindAndReplace::SetCurrentItem(IKdaItem* item) {
  // AddRef comes before the release so that passing the photo that is already current cannot drop
  // its last reference in between.
  if (item) item->AddRef();
  ReleaseCurrentItem();
  current_ = item;
  // Entries belong to the previous photo, so unsaved changes are lost here; callers that want to
  // keep them must write first.
  ClearEntries();
  if (!m_hWnd) return;
  std::wstring title = LoadText(kCaptionText);
  if (item) {
    wchar_t name[kLongestName + 1] = {};
    item->GetDisplayName(name, kLongestName + 1);
    title += std::wstring(L" - ") + name;
  }
  ::SetWindowTextW(m_hWnd, title.c_str());
  m_strFieldCaption.Empty();
  ::SetDlgItemTextW(m_hWnd, kFieldCaptionId, L"");
  if (textBox_) ::SetWindowTextW(textBox_, L"");
}

void CDlgFindAndReplace::ShowItemError() {
  wchar_t caption[256] = {};
  ::GetWindowTextW(m_hWnd, caption, 256);
  const std::wstring text = LoadTextFilled(kWriteFailedText, {FilePathOf(current_)});
  AppMessageBox(m_hWnd, text.c_str(), MB_OK | MB_ICONERROR, caption);
}

// After the current photo was written: it leaves the list and the next one becomes current;
// the dialog ends when none is left.
void CDlgFindAndReplace::AfterWrite() {
  // With a file list the dialog stays open while photos remain; a single photo ends it at once.
  // OnOK also comes here with result 0, so a photo in which nothing was changed leaves the list
  // too.
  if (showFileList_ && fileList_.m_hWnd) {
    fileList_.GetView().RemoveCurrentItem(FALSE);
    if (fileList_.GetView().GetItemCount() == 0) EndDialog(IDOK);
    return;
  }
  ReleaseCurrentItem();
  EndDialog(IDOK);
}

void CDlgFindAndReplace::OnOK() {
  UpdateData(TRUE);
  // Settings are saved before the checks, so they are kept even if no field is ticked or the write
  // fails.
  SaveSettings();
  if (!HasChosenFields()) return;
  int result = 0;
  if (m_bManual) {
    // Without this the last typing in the box would be missing from the entries that WriteEntries
    // goes through.
    StoreTextBox();
    result = WriteEntries();
  } else {
    result = ReplaceInItem(current_, chosenFields_, searchText_, replacementText_, m_bWholeWord, m_bCaseSensitive);
  }
  // A negative result leaves the photo current and the dialog open, so the user can try again.
  if (result < 0) {
    ShowItemError();
    return;
  }
  AfterWrite();
}

// Every listed photo goes through the batch run: written once, with the run's question on a
// photo that cannot be written. The written photos leave the list; the dialog ends when none
// is left, else the first remaining photo becomes current.
void CDlgFindAndReplace::OnReplaceInAllFiles() {
  UpdateData(TRUE);
  SaveSettings();
  if (!HasChosenFields() || !fileList_.m_hWnd) return;
  CExtBitmapView& view = fileList_.GetView();
  std::vector<IKdaItem*> listed;
  for (int i = 0; i < view.GetItemCount(); ++i) {
    if (CExtBitmapView::MediaItem* media = view.GetMediaItem(i)) listed.push_back(media->item);
  }
  // These references keep the photos valid through the run and while the view drops its entries;
  // they are released after the removal loop.
  for (IKdaItem* item : listed) item->AddRef();
  AssignRun run;
  run.owner = this;
  run.caption = LoadText(kCaptionText);
  std::vector<int> done;
  // The callback stages the changes for one photo and reports whether that succeeded; the writing
  // is left to the run.
  run.Run(listed.data(), static_cast<int>(listed.size()), done, [this](IKdaItem* item) {
    return StageReplacements(item, chosenFields_, searchText_, replacementText_, m_bWholeWord, m_bCaseSensitive) >= 0;
  });
  // Goes from the end so that a removal does not shift the positions still to be visited. With
  // photos 0 and 2 done out of three, 2 goes first and 0 is still at index 0; going forward,
  // removing 0 would move the last photo to index 1.
  for (int i = static_cast<int>(listed.size()) - 1; i >= 0; --i) {
    if (done[static_cast<size_t>(i)] && view.SelectItem(i, TRUE)) view.RemoveCurrentItem(TRUE);
  }
  for (IKdaItem* item : listed) item->Release();
  if (view.GetItemCount() == 0) {
    EndDialog(IDOK);
    return;
  }
  view.SelectItem(0, TRUE);
  if (CExtBitmapView::MediaItem* first = view.GetMediaItem(0)) SetCurrentItem(first->item);
}

// ---- Manual mode ----

bool CDlgFindAndReplace::IsChosen(int fieldIndex) const {
  const uint32_t id = kFindReplaceFieldIds[fieldIndex];
  for (const uint32_t* chosen = chosenFields_; *chosen; ++chosen) {
    if (*chosen == id) return true;
  }
  return false;
}

// The pointer refers into entries_, so it must not be kept across an insertion, an erasure or
// ClearEntries.
FindReplaceEntry* CDlgFindAndReplace::EntryOf(int fieldIndex) {
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [fieldIndex](const FindReplaceEntry& e) { return e.fieldIndex == fieldIndex; });
  return entry == entries_.end() ? nullptr : &*entry;
}

// Reads one field of the current photo into a new entry and returns false for an absent, empty or
// non-text value. It does not look for an existing entry: BuildEntries clears first and
// SyncEntries checks EntryOf, which keeps one entry per field.
bool CDlgFindAndReplace::ReadFieldEntry(int fieldIndex) {
  const auto detail = ReadItemDetail(current_, kFindReplaceFieldIds[fieldIndex], DetailBuffers::kTextsAndLists);
  if (!detail || detail->buffer.empty()) return false;
  const auto* value = reinterpret_cast<const wchar_t*>(detail->buffer.data());
  if (!value[0]) return false;
  FindReplaceEntry entry{fieldIndex, detail->details.type, value};
  if (detail->details.type == kInfoTypeTextList) {
    // The first call, without a buffer, asks for the length; the second fills the string. The
    // minimum of 1 keeps the buffer from being empty.
    const int length = KimInfoGetWcharsAsWchar(value, nullptr, 0, L"; ");
    std::wstring joined(static_cast<size_t>(std::max(length, 1)), L'\0');
    KimInfoGetWcharsAsWchar(value, joined.data(), static_cast<int>(joined.size()), L"; ");
    // Cuts the string at its first null. A trailing null left inside would make the text differ
    // from what the box returns, and StoreTextBox would mark an untouched field as modified.
    joined.resize(std::wcslen(joined.c_str()));
    entry.text = joined;
  } else if (detail->details.type != kInfoTypeText) {
    return false;
  }
  // Inserting before the first higher index keeps entries_ in field order: with entries 1 and 4,
  // field 2 goes between them.
  const auto at = std::find_if(entries_.begin(), entries_.end(),
                               [fieldIndex](const FindReplaceEntry& e) { return e.fieldIndex > fieldIndex; });
  entries_.insert(at, std::move(entry));
  return true;
}

void CDlgFindAndReplace::BuildEntries() {
  ClearEntries();
  for (int i = 0; i < kFindReplaceFieldCount; ++i) {
    if (IsChosen(i)) ReadFieldEntry(i);
  }
}

void CDlgFindAndReplace::ClearEntries() {
  entries_.clear();
  currentEntry_ = -1;
}

std::wstring CDlgFindAndReplace::TextBoxText() const {
  if (!textBox_) return {};
  std::wstring text(kLongestTextBox + 1, L'\0');
  // GetWindowTextW returns the number of characters copied without the null, so the resize leaves
  // just the text.
  text.resize(static_cast<size_t>(::GetWindowTextW(textBox_, text.data(), kLongestTextBox + 1)));
  return text;
}

// Takes the box's text into the entry it shows. A message in the box is ignored because
// currentEntry_ is then -1, and an unchanged text does not set modified, so merely looking at a
// field causes no write.
void CDlgFindAndReplace::StoreTextBox() {
  FindReplaceEntry* entry = currentEntry_ >= 0 ? EntryOf(currentEntry_) : nullptr;
  if (!entry) return;
  const std::wstring text = TextBoxText();
  if (text == entry->text) return;
  entry->text = text;
  entry->modified = 1;
}

// The box is stored before its content is replaced, or edits to the previous field would be lost.
// An index of -1, or a field without an entry, leaves the box empty and no field current.
void CDlgFindAndReplace::ShowEntry(int fieldIndex) {
  StoreTextBox();
  const FindReplaceEntry* entry = fieldIndex >= 0 ? EntryOf(fieldIndex) : nullptr;
  currentEntry_ = entry ? fieldIndex : -1;
  m_strFieldCaption = entry ? FieldCaption(kFindReplaceFieldIds[fieldIndex]).c_str() : L"";
  ::SetDlgItemTextW(m_hWnd, kFieldCaptionId, m_strFieldCaption.GetString());
  if (textBox_) ::SetWindowTextW(textBox_, entry ? entry->text.c_str() : L"");
}

void CDlgFindAndReplace::ShowTextBoxMessage(const std::wstring& text) {
  // With no field current, StoreTextBox cannot mistake the message for field text. Nothing is
  // stored here, so callers run StoreTextBox beforehand. The next Find Next starts again at the
  // first field.
  currentEntry_ = -1;
  m_strFieldCaption.Empty();
  ::SetDlgItemTextW(m_hWnd, kFieldCaptionId, L"");
  if (textBox_) ::SetWindowTextW(textBox_, text.c_str());
}

// Selects the next occurrence in the text box from its selection on; an occurrence that is the
// selection itself is passed over.
bool CDlgFindAndReplace::FindInTextBox() {
  if (currentEntry_ < 0 || searchText_.empty() || !textBox_) return false;
  const std::wstring text = TextBoxText();
  // Takes at most one extra round to step off the present match. In "cat cat" with the first "cat"
  // selected as 0 to 3, the search from 0 finds the same range, the caret moves to 3, and the
  // second round selects 4 to 7.
  for (;;) {
    DWORD start = 0, end = 0;
    ::SendMessageW(textBox_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int at = FindNextInText(text, searchText_, start, m_bWholeWord, m_bCaseSensitive);
    if (at < 0) {
      ::SendMessageW(textBox_, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
      return false;
    }
    const auto matchEnd = static_cast<DWORD>(at + static_cast<int>(searchText_.size()));
    if (static_cast<DWORD>(at) == start && matchEnd == end) {
      ::SendMessageW(textBox_, EM_SETSEL, end, static_cast<LPARAM>(end));
      continue;
    }
    ::SendMessageW(textBox_, EM_SETSEL, static_cast<WPARAM>(at), static_cast<LPARAM>(matchEnd));
    ::SendMessageW(textBox_, EM_SCROLLCARET, 0, 0);
    return true;
  }
}

bool CDlgFindAndReplace::SearchEntriesFrom() {
  // Starts after the field on show; with currentEntry_ at -1 that is index 0. Fields without an
  // entry or without a match are skipped, and there is no wrap to the beginning.
  for (int i = currentEntry_ + 1; i < kFindReplaceFieldCount; ++i) {
    const FindReplaceEntry* entry = EntryOf(i);
    if (!entry || FindFirstInText(entry->text, searchText_, m_bWholeWord, m_bCaseSensitive) < 0) continue;
    ShowEntry(i);
    ::SendMessageW(textBox_, EM_SETSEL, 0, 0);
    FindInTextBox();
    return true;
  }
  return false;
}

void CDlgFindAndReplace::OnFindNext() {
  UpdateData(TRUE);
  if (!HasChosenFields() || searchText_.empty()) return;
  const bool fromStart = currentEntry_ < 0;
  bool found = false;
  if (fromStart) {
    // Existing entries are kept, since rebuilding them would throw away changes that are not yet
    // written.
    if (entries_.empty()) BuildEntries();
    found = SearchEntriesFrom();
  } else {
    // The rest of the current field comes first, and later fields are tried when it has no further
    // match.
    found = FindInTextBox() || SearchEntriesFrom();
  }
  if (found) return;
  StoreTextBox();
  // A search that began with no field on show reports that the text was not found; one that
  // continued from a field reports that there is nothing further.
  ShowTextBoxMessage(LoadText(fromStart ? kNotFoundText : kNoFurtherText));
}

void CDlgFindAndReplace::OnReplace() {
  UpdateData(TRUE);
  if (!HasChosenFields() || searchText_.empty()) return;
  if (currentEntry_ >= 0 && textBox_) {
    DWORD start = 0, end = 0;
    ::SendMessageW(textBox_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = TextBoxText();
    // Replaces only when an occurrence begins exactly at the selection's start. Without a
    // selection the click just moves on to the next occurrence.
    const bool atSelection = start < end && end <= text.size() &&
                             FindFirstInText(std::wstring_view(text).substr(start), searchText_, m_bWholeWord,
                                             m_bCaseSensitive) == 0;
    // The check above sees the text from the selection on, so it cannot tell what stands before
    // it. With whole words on and "cat" selected in "bobcat", the substring matches at 0, but the
    // "b" before it shows that this is not a whole word.
    const bool wordBefore = start > 0 && IsCharAlphaNumericW(text[start - 1]);
    if (atSelection && !(m_bWholeWord && wordBefore)) {
      const std::wstring replaced = text.substr(0, start) + replacementText_ + text.substr(end);
      ::SetWindowTextW(textBox_, replaced.c_str());
      // The caret goes behind the inserted text so that the following search does not find the
      // replacement itself. Replacing "a" by "aa" at position 0 continues at 2.
      const auto caret = static_cast<WPARAM>(start + replacementText_.size());
      ::SendMessageW(textBox_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    }
  }
  OnFindNext();
}

void CDlgFindAndReplace::OnReplaceAll() {
  UpdateData(TRUE);
  if (!HasChosenFields()) return;
  // The replacement works on the entries, not on the box, so the box's edits have to be stored
  // first.
  StoreTextBox();
  if (currentEntry_ < 0 && entries_.empty()) BuildEntries();
  int total = 0;
  for (auto& entry : entries_) {
    int count = 0;
    // An entry without a result stays as it is and is not marked modified, so it causes no write.
    auto result = ReplaceAllInText(entry.text, searchText_, replacementText_, m_bWholeWord, m_bCaseSensitive, &count);
    if (!result) continue;
    entry.text = std::move(*result);
    entry.modified = 1;
    total += count;
  }
  ShowTextBoxMessage(LoadTextFilled(kReplacedText, {std::to_wstring(total)}));
}

// Brings the entries in line with the ticks without rereading fields that already have one, so
// their edits survive.
void CDlgFindAndReplace::SyncEntries() {
  // Stores the box before the erasure below; otherwise a field just edited and then unticked would
  // not yet count as modified and would be dropped.
  if (currentEntry_ >= 0) ShowEntry(-1);
  // Changed entries stay even if their field is no longer ticked, so WriteEntries still writes
  // them.
  std::erase_if(entries_, [this](const FindReplaceEntry& e) { return !IsChosen(e.fieldIndex) && !e.modified; });
  for (int i = 0; i < kFindReplaceFieldCount; ++i) {
    if (IsChosen(i) && !EntryOf(i)) ReadFieldEntry(i);
  }
}

bool CDlgFindAndReplace::AnyModified() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const FindReplaceEntry& e) { return e.modified != 0; });
}

// Stores every changed entry and writes the photo: 1 written, 0 nothing changed, -1 when a
// store or the write failed (the pending changes are discarded and the entries kept).
int CDlgFindAndReplace::WriteEntries() {
  if (!current_) return 0;
  if (!AnyModified()) {
    ClearEntries();
    return 0;
  }
  bool stored = true;
  for (const auto& entry : entries_) {
    if (!entry.modified) continue;
    const uint32_t id = kFindReplaceFieldIds[entry.fieldIndex];
    // The store call stands to the left of && so that it runs even after an earlier entry failed;
    // with stored first, the remaining entries would be skipped. Lists are split back from the
    // joined text that ReadFieldEntry made.
    stored = (entry.valueType == kInfoTypeTextList ? StoreFieldList(current_, id, SplitListEntry(entry.text))
                                                    : StoreFieldText(current_, id, entry.text)) &&
             stored;
  }
  if (!stored || FAILED(current_->CommitChanges())) {
    // Drops the values already stored in the item, so a later commit does not write half of this
    // attempt. The entries keep their modified marks for another try.
    current_->DiscardChanges();
    return -1;
  }
  ClearEntries();
  return 1;
}
