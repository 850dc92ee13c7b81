// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/info_input/info_input_panel.h"

#include <vector>

#include "kba/kim_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/text_helpers.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

// Metadata ids of the four values the panel edits. Each is read by LoadValues and written by
// CommitChanges with the same id.
constexpr uint32_t kTitleItem = 4;
constexpr uint32_t kDescriptionItem = 6;
constexpr uint32_t kRatingItem = 91;
constexpr uint32_t kLabelItem = 107;
// The item is made without loading its metadata until a value is asked.
constexpr int32_t kCreationFlags = static_cast<int32_t>(KDA_ITEM_NO_LOAD);
// One bit for each value, so a single int carries any combination: a changed title and rating give
// 1 + 4 = 5.
constexpr int kTitleChanged = 1, kDescriptionChanged = 2, kRatingChanged = 4, kLabelChanged = 8;
constexpr UINT kRevertText = 30764;
constexpr UINT kChangedOutsideText = 30765;
constexpr UINT kRemovedText = 30766;
constexpr UINT kWriteFailedText = 30767;

// The text value of the item; FALSE when it cannot be read (no value reads as empty).
bool ReadText(IKdaItem* item, uint32_t id, std::wstring& text) {
  // Read in two calls: the first, without a buffer, reports type and size, the second fetches the
  // characters.
  InfoItemDetails details{};
  details.id = id;
  if (FAILED(item->GetDetailValue(nullptr, &details))) return false;
  text.clear();
  // A missing value, or one of another type, is a success with empty text; only a failed call
  // makes the whole load fail.
  if (details.size == 0 || details.type != kInfoTypeText) return true;
  // The size is in bytes, and one spare character is added. With two-byte characters, 10 bytes
  // give a buffer of 6 characters, and the size passed on becomes 12.
  std::vector<wchar_t> buffer(details.size / sizeof(wchar_t) + 1, L'\0');
  details.size = static_cast<uint32_t>(buffer.size() * sizeof(wchar_t));
  if (FAILED(item->GetDetailValue(buffer.data(), &details))) return false;
  // The spare last character is forced to zero, so the assignment below ends inside the buffer
  // even if the value came without a terminator.
  buffer.back() = L'\0';
  text = buffer.data();
  return true;
}

bool ReadInteger(IKdaItem* item, uint32_t id, int& value) {
  InfoItemDetails details{};
  details.id = id;
  // A success code other than S_OK, or a value of another type, reads as 0, so a photo without a
  // rating loads normally.
  const HRESULT hr = item->GetDetailValue(nullptr, &details);
  if (FAILED(hr)) return false;
  value = hr == S_OK && details.type == kInfoTypeInteger ? details.value.integer : 0;
  return true;
}

// The size counts bytes with the terminator, so "abc" is passed as four characters and an empty
// text as one. The value is only set on the item; the file is written by the item's CommitChanges.
bool WriteText(IKdaItem* item, uint32_t id, const std::wstring& text) {
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeText;
  details.size = static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t));
  return SUCCEEDED(item->SetDetailValue(text.c_str(), &details));
}

// The number travels inside the details record, hence the null buffer.
bool WriteInteger(IKdaItem* item, uint32_t id, int value) {
  InfoItemDetails details{};
  details.id = id;
  details.type = kInfoTypeInteger;
  details.size = sizeof(int32_t);
  details.value.integer = value;
  return SUCCEEDED(item->SetDetailValue(nullptr, &details));
}

// Whether the metadata table lets the value be written at all.
bool WritableValue(uint32_t id) {
  // An id the table does not know counts as not writable.
  int flags = 0;
  return GetInfoFormatSpecification(id, nullptr, nullptr, &flags, nullptr) && !(flags & kInfoSpecReadOnly);
}

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

CInformationInputPanel::CInformationInputPanel() : CDialog(kTemplate) {}

// The brush is made on demand while painting and belongs to the panel.
CInformationInputPanel::~CInformationInputPanel() {
  if (dialogBrush_) ::DeleteObject(dialogBrush_);
}

BOOL CInformationInputPanel::CreatePanel(CWnd* parent) { return CDialog::Create(kTemplate, parent); }

BOOL CInformationInputPanel::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetWindowLongPtrW(m_hWnd, GWLP_ID, kPanelId);
  RECT own{};
  ::GetWindowRect(m_hWnd, &own);
  // Taken before any resizing, so it is the height the template gives.
  idealHeight_ = own.bottom - own.top;
  // Rating and label come into being only here, after the base class has run its first data
  // exchange; DoDataExchange therefore tests their handles before using them.
  rating_.CreateFromPlaceholder(this, kRatingId, 0, TRUE, FALSE);
  label_.CreateFromPlaceholder(this, kLabelId, L"", TRUE);
  MakeThemedControls();
  SetWatchAttributes(TRUE);
  SetTimer(kWatchTimer, kWatchPeriodMs, nullptr);
  const HWND self = m_hWnd;
  for (int id : {kTitleCaptionId, kDescriptionCaptionId}) {
    // Added after the placeholders have been replaced, so these ids already lead to the final
    // windows. The captions stay at the top left, the title stretches in width, the description in
    // both directions, and the remaining controls keep to the right edge.
    resize_.AddDlgItem(self, id, RS_LEFT, RS_TOP, RS_LEFT, RS_TOP);
  }
  for (int id : {kTitleId, kDividerId}) resize_.AddDlgItem(self, id, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  resize_.AddDlgItem(self, kDescriptionId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (int id : {kRatingCaptionId, kRatingId, kLabelCaptionId, kLabelId, kNextId, kPrevId}) {
    resize_.AddDlgItem(self, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  readOnly_ = 0;
  ::SendDlgItemMessageW(self, kTitleId, EM_SETREADONLY, FALSE, 0);
  ::SendDlgItemMessageW(self, kDescriptionId, EM_SETREADONLY, FALSE, 0);
  // Nothing can be edited until SetFile has loaded a file.
  EnableAll(false);
  // FALSE keeps the dialog from taking the keyboard focus when it is created.
  return FALSE;
}

// Replaces the template's plain controls by themed ones that keep their ids, so lookups by id work
// as before.
void CInformationInputPanel::MakeThemedControls() {
  const struct {
    CThemeButton* button;
    int id;
  } buttons[] = {{&prevButton_, kPrevId}, {&nextButton_, kNextId}};
  for (const auto& b : buttons) {
    const HWND placeholder = ::GetDlgItem(m_hWnd, b.id);
    if (!placeholder) continue;
    RECT place{};
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    // The caption and the place must be read before the placeholder is destroyed.
    const CString caption(WindowTextOf(placeholder).c_str());
    ::DestroyWindow(placeholder);
    b.button->useScheme = 1;
    b.button->Create(this, caption, place, b.id, TRUE);
  }
  const int captionIds[] = {kTitleCaptionId, kDescriptionCaptionId, kRatingCaptionId, kLabelCaptionId};
  for (int i = 0; i < 4; ++i) captions_[i].CreateFromPlaceholder(this, captionIds[i], TRUE);
  titleEdit_.useScheme = descriptionEdit_.useScheme = 1;
  titleEdit_.SubclassDlgItem(kTitleId, this);
  descriptionEdit_.SubclassDlgItem(kDescriptionId, this);
  InstallThemeScrollBars(descriptionEdit_.m_hWnd, 0);
  divider_.SubclassDlgItem(kDividerId, this);
}

// Moves values between the controls and edited_; loaded_ is never touched here, so the two can be
// compared for unsaved edits. The label control is copied by hand in both directions.
void CInformationInputPanel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_WString(pDX, kTitleId, edited_.title);
  DDX_WString(pDX, kDescriptionId, edited_.description);
  if (rating_.m_hWnd) DDX_ExtRatingCtrl(pDX, rating_, edited_.rating);
  if (!label_.m_hWnd) return;
  if (pDX->m_bSaveAndValidate) {
    edited_.label = label_.GetValue().GetString();
  } else {
    label_.SetValue(edited_.label.c_str(), TRUE);
  }
}

// Makes a new item on each call, so a load or a write never meets values left pending on an
// earlier one. The result is null without a location or when creation fails, and callers have to
// test it.
kp::ComPtr<IKdaItem> CInformationInputPanel::CreateItem() const {
  kp::ComPtr<IKdaItem> item;
  if (!location_ || FAILED(location_->CreateItem(GetAppMediaContext(), item.Put(), kCreationFlags, nullptr))) {
    return {};
  }
  return item;
}

// ClearFile comes first because it writes pending edits to the old file, which needs the old
// location. A file that cannot be loaded leaves the panel empty and disabled.
void CInformationInputPanel::SetFile(IKluPath* location) {
  ClearFile(0);
  if (location) {
    location_ = kp::ComPtr<IKluPath>(location);
    if (LoadValues()) {
      kp::ComPtr<IKdaItem> item = CreateItem();
      // Only an item with a file path can be watched; one without still shows its values.
      wchar_t path[MAX_PATH] = {};
      if (item && SUCCEEDED(item->GetFilePath(path, MAX_PATH)) && path[0]) Watch(path);
    } else {
      Empty();
    }
  } else {
    Empty();
  }
  RefreshControls();
}

// Commits before the location is dropped, since the write goes through it. SetFile passes 0
// because it sets the controls' state itself right after; 1 is for a file that has gone with
// nothing to follow.
void CInformationInputPanel::ClearFile(int disable) {
  if (!location_) return;
  CommitChanges();
  Clear();
  location_ = nullptr;
  loaded_ = Values{};
  edited_ = Values{};
  // Lifts the read-only state a failed write or an outside change may have left, so the next file
  // starts editable.
  readOnly_ = 0;
  if (m_hWnd) {
    ::SendDlgItemMessageW(m_hWnd, kTitleId, EM_SETREADONLY, FALSE, 0);
    ::SendDlgItemMessageW(m_hWnd, kDescriptionId, EM_SETREADONLY, FALSE, 0);
  }
  if (disable && m_hWnd) {
    EnableAll(false);
    RefreshControls();
  }
}

// Collects the four values in a local record first, so a read that fails midway leaves loaded_ and
// edited_ as they were. busy_ keeps commits and file checks out meanwhile.
bool CInformationInputPanel::LoadValues() {
  busy_ = 1;
  bool loaded = false;
  kp::ComPtr<IKdaItem> item = CreateItem();
  uint32_t flags = 0;
  Values values;
  if (item && SUCCEEDED(item->TestFlags(KDA_ITEM_METADATA_READABLE | KDA_ITEM_METADATA_WRITABLE, &flags)) &&
      (flags & KDA_ITEM_METADATA_READABLE) && ReadText(item.Get(), kTitleItem, values.title) &&
      ReadText(item.Get(), kDescriptionItem, values.description) &&
      ReadInteger(item.Get(), kRatingItem, values.rating) && ReadText(item.Get(), kLabelItem, values.label)) {
    // Equal copies mean that nothing is unsaved; from now on typing changes only edited_.
    loaded_ = values;
    edited_ = values;
    // A file whose metadata cannot be written shows its values with every control disabled.
    const bool writable = (flags & KDA_ITEM_METADATA_WRITABLE) != 0;
    // A control is enabled only if both the file and the field allow writing. The 0 stands for no
    // caption: those of title and description are not greyed.
    EnableValue(kTitleId, 0, writable && WritableValue(kTitleItem));
    EnableValue(kDescriptionId, 0, writable && WritableValue(kDescriptionItem));
    EnableValue(kRatingId, kRatingCaptionId, writable && WritableValue(kRatingItem));
    EnableValue(kLabelId, kLabelCaptionId, writable && WritableValue(kLabelItem));
    loaded = true;
  }
  busy_ = 0;
  return loaded;
}

// Fetches the controls' contents into edited_ before comparing, so text still being typed counts.
// Without a window the stored values are compared as they are.
int CInformationInputPanel::GetChangedFields() {
  if (m_hWnd) UpdateData(TRUE);
  int changed = 0;
  if (edited_.title != loaded_.title) changed |= kTitleChanged;
  if (edited_.description != loaded_.description) changed |= kDescriptionChanged;
  if (edited_.rating != loaded_.rating) changed |= kRatingChanged;
  if (edited_.label != loaded_.label) changed |= kLabelChanged;
  return changed;
}

// Writes only the changed values. Returns 1 when they are written or there was nothing to write,
// and 0 when the panel is read-only or busy or the write failed.
int CInformationInputPanel::CommitChanges() {
  // After a failure the typed texts stay in the fields, and this test stops each loss of focus
  // from trying to write them again. busy_ does the same while a message box of the panel takes
  // the focus.
  if (readOnly_ || busy_) return 0;
  if (!location_) return 1;
  const int changed = GetChangedFields();
  if (changed == 0) return 1;
  kp::ComPtr<IKdaItem> item = CreateItem();
  // The chain stops at the first value refused. Nothing reaches the file before the item's
  // CommitChanges, so if the title is accepted and the rating refused, DiscardChanges below drops
  // the title too.
  bool set = static_cast<bool>(item);
  if (set && (changed & kTitleChanged)) set = WriteText(item.Get(), kTitleItem, edited_.title);
  if (set && (changed & kDescriptionChanged)) set = WriteText(item.Get(), kDescriptionItem, edited_.description);
  if (set && (changed & kRatingChanged)) set = WriteInteger(item.Get(), kRatingItem, edited_.rating);
  if (set && (changed & kLabelChanged)) set = WriteText(item.Get(), kLabelItem, edited_.label);
  if (set && SUCCEEDED(item->CommitChanges())) {
    // Brought up to date before the owner is told, so anything it does in reply finds no unsaved
    // edits.
    loaded_ = edited_;
    Notify(kWrittenCode);
    // The panel's own write is no change from outside.
    Refresh();
    return 1;
  }
  if (item) item->DiscardChanges();
  // The typed texts stay to be copied; rating and label show what the file holds.
  edited_.rating = loaded_.rating;
  edited_.label = loaded_.label;
  RefreshControls();
  AskBusy(kWriteFailedText, MB_OK | MB_ICONSTOP);
  SetReadOnly();
  Refresh();
  return 0;
}

// Unlike ClearFile this drops the edits without trying to write them.
void CInformationInputPanel::Empty() {
  location_ = nullptr;
  loaded_ = Values{};
  edited_ = Values{};
  EnableAll(false);
}

// The text fields become read-only rather than disabled, so their text can still be selected and
// copied. Rating and label are simply disabled.
void CInformationInputPanel::SetReadOnly() {
  readOnly_ = 1;
  Clear();
  if (!m_hWnd) return;
  ::SendDlgItemMessageW(m_hWnd, kTitleId, EM_SETREADONLY, TRUE, 0);
  ::SendDlgItemMessageW(m_hWnd, kDescriptionId, EM_SETREADONLY, TRUE, 0);
  EnableValue(kRatingId, kRatingCaptionId, false);
  EnableValue(kLabelId, kLabelCaptionId, false);
}

void CInformationInputPanel::EnableValue(int controlId, int captionId, bool enabled) {
  if (!m_hWnd) return;
  if (const HWND control = ::GetDlgItem(m_hWnd, controlId)) ::EnableWindow(control, enabled);
  if (captionId == 0) return;
  if (const HWND caption = ::GetDlgItem(m_hWnd, captionId)) ::EnableWindow(caption, enabled);
}

void CInformationInputPanel::EnableAll(bool enabled) {
  EnableValue(kTitleId, 0, enabled);
  EnableValue(kDescriptionId, 0, enabled);
  EnableValue(kRatingId, kRatingCaptionId, enabled);
  EnableValue(kLabelId, kLabelCaptionId, enabled);
}

// A message box runs its own message loop, so timer ticks and focus changes reach the panel while
// it is open; busy_ makes CheckFile and CommitChanges return at once.
int CInformationInputPanel::AskBusy(UINT textId, UINT type) {
  busy_ = 1;
  // The field being typed in keeps the keyboard after the question.
  const HWND focus = ::GetFocus();
  const int answer = AppMessageBoxId(m_hWnd, textId, type, 0);
  // The window may have gone during the question, hence the test. The focus goes back while busy_
  // is still set, so the change commits nothing.
  if (focus && ::IsWindow(focus) && ::IsChild(m_hWnd, focus)) ::SetFocus(focus);
  busy_ = 0;
  return answer;
}

// Returns 1 when the caller may go on: nothing was unsaved, or the user gave the edits up. 0
// leaves everything as typed.
int CInformationInputPanel::ConfirmRevert() {
  if (!HasUnsavedEdits()) return 1;
  if (AskBusy(kRevertText, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return 0;
  // Read again from the file rather than copied from loaded_, so changes made there in the
  // meantime show as well.
  if (!LoadValues()) Empty();
  RefreshControls();
  return 1;
}

// Without unsaved edits the new values are loaded with no question. Any answer but Yes keeps the
// typed texts, read-only so that they cannot overwrite the changed file.
void CInformationInputPanel::OnFileChanged() {
  if (!location_) return;
  if (HasUnsavedEdits() && AskBusy(kChangedOutsideText, MB_YESNO | MB_ICONSTOP) != IDYES) {
    SetReadOnly();
    return;
  }
  if (!LoadValues()) Empty();
  RefreshControls();
}

// With nothing unsaved the commit inside ClearFile has nothing to write. Otherwise the texts stay
// on show to be copied.
void CInformationInputPanel::OnFileRemoved() {
  if (!HasUnsavedEdits()) {
    ClearFile(1);
    return;
  }
  AskBusy(kRemovedText, MB_OK | MB_ICONSTOP);
  SetReadOnly();
}

void CInformationInputPanel::CheckFile() {
  // While a question of the panel is open the change waits for the next tick.
  if (inTimer_ || busy_) return;
  // A check may end in a question, whose message loop delivers further ticks; the flag keeps them
  // from starting a second check inside the first.
  inTimer_ = 1;
  Check();
  inTimer_ = 0;
}

// The base class is not called, so Escape gives the keyboard back to the parent instead of closing
// the panel. If the user keeps the edits, the focus stays.
void CInformationInputPanel::OnCancel() {
  if (ConfirmRevert() && GetParent()) GetParent()->SetFocus();
}

// Sent, not posted, so the owner has finished its reaction when this returns.
void CInformationInputPanel::Notify(UINT code) {
  const HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  NMHDR header{m_hWnd, kPanelId, code};
  ::SendMessageW(parent, WM_NOTIFY, kPanelId, reinterpret_cast<LPARAM>(&header));
}

// The description keeps the focus if it has it and is still enabled, so captions can be typed
// photo after photo. Otherwise the title gets it, or the control that was used when the title is
// disabled.
void CInformationInputPanel::FocusAfterStep(int usedId) {
  const HWND focus = ::GetFocus();
  const HWND description = ::GetDlgItem(m_hWnd, kDescriptionId);
  if (focus == description && ::IsWindowEnabled(description)) return;
  const HWND title = ::GetDlgItem(m_hWnd, kTitleId);
  const HWND target = title && ::IsWindowEnabled(title) ? title : ::GetDlgItem(m_hWnd, usedId);
  if (target) ::SetFocus(target);
}

void CInformationInputPanel::Step(UINT code, int usedId) {
  // The edit being typed in is written before the owner moves on.
  CommitChanges();
  Notify(code);
  // Comes last because the owner may have set another file during the notification, which changes
  // what is enabled.
  FocusAfterStep(usedId);
}

// Takes these keys before the dialog's own keyboard handling, which would use Enter and Escape for
// its default buttons.
BOOL CInformationInputPanel::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && m_hWnd && ::IsChild(m_hWnd, pMsg->hwnd)) {
    const bool control = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
    const HWND title = ::GetDlgItem(m_hWnd, kTitleId), description = ::GetDlgItem(m_hWnd, kDescriptionId);
    const bool inEdit = pMsg->hwnd == title || pMsg->hwnd == description;
    if (pMsg->wParam == 'A' && control && inEdit) {
      ::SendMessageW(pMsg->hwnd, EM_SETSEL, 0, -1);
      return TRUE;
    }
    // Enter steps to the next file and Shift+Enter to the previous one, in the description too.
    // With Ctrl or Alt the key is passed on.
    if (pMsg->wParam == VK_RETURN && !control && !alt) {
      Step(shift ? kPrevCode : kNextCode, ::GetDlgCtrlID(pMsg->hwnd));
      return TRUE;
    }
    if (pMsg->wParam == VK_TAB && control && !shift && !alt) {
      if (GetParent()) GetParent()->SetFocus();
      return TRUE;
    }
    if (pMsg->wParam == VK_ESCAPE) {
      OnCancel();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CInformationInputPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Leaving either text field writes it; CommitChanges returns early when nothing was changed.
      if (HIWORD(wParam) == EN_KILLFOCUS && (id == kTitleId || id == kDescriptionId)) {
        CommitChanges();
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && (id == kNextId || id == kPrevId)) {
        Step(id == kNextId ? kNextCode : kPrevCode, id);
        return 0;
      }
      break;
    }
    case WM_EXT_RATINGPICKED:
    case WM_EXT_COLORLABEL:
      CommitChanges();
      return 0;
    case WM_TIMER:
      if (wParam == kWatchTimer) {
        CheckFile();
        return 0;
      }
      break;
    case WM_SIZE: {
      // The base class handles the new size first, then the controls are moved to fit it.
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      resize_.Resize(this);
      Invalidate(TRUE);
      return result;
    }
    case WM_CTLCOLORDLG:
      // Made at the first request and reused; a scheme change deletes it, so the next request
      // picks up the new colour.
      if (!dialogBrush_) dialogBrush_ = ::CreateSolidBrush(theThemeManager.GetSysColor(COLOR_BTNFACE, -1));
      ::SetTextColor(reinterpret_cast<HDC>(wParam), theThemeManager.GetSysColor(COLOR_BTNTEXT, -1));
      ::SetBkColor(reinterpret_cast<HDC>(wParam), theThemeManager.GetSysColor(COLOR_BTNFACE, -1));
      return reinterpret_cast<LRESULT>(dialogBrush_);
    case WM_KLU_SCHEMECHANGED:
      if (dialogBrush_) ::DeleteObject(dialogBrush_);
      dialogBrush_ = nullptr;
      Invalidate(TRUE);
      return 1;
    case WM_KLU_OPTIONSCHANGED:
      if (const CKluCoordinator* coordinator = GetCoordinator(); coordinator && (coordinator->ChangeMask & OC_LABELS)) {
        label_.ReloadLabels();
      }
      break;
    case WM_DESTROY:
      KillTimer(kWatchTimer);
      // WM_DESTROY arrives while the child controls still exist, so the last edit can still be
      // read from them and written.
      ClearFile(0);
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
