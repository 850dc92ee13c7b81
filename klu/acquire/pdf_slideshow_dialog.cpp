// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf_slideshow_dialog.h"

#include <cmath>

#include "kba/registry.h"
#include "klu/acquire/pdf_slideshow_effects.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "platform/win/format.h"

namespace {

// Lets the user arrange the show in list_ while pages_, music_, musicPath_ and effectTime_ hold
// the state that is stored and handed to the caller. ShowPagesInList copies pages_ into the list
// and TakePagesFromList copies them back. Edits arrive through OnCommand and change only the list
// rows, and list notifications arrive through WindowProc and OnListNotify. For presets,
// LoadSettings fills the members, OnPresetApplied shows them and SaveSettings first collects what
// the controls hold. OnOK checks the music file before it takes over the pages and stores them.
constexpr int kDefaultEffect = 1;
constexpr float kDefaultDuration = 3.0f;
constexpr int kDefaultEffectTime = 1;
constexpr int kLongestTime = 999;
constexpr wchar_t kTimeFormat[] = L"%3.0f s";
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
// The shared icons of the preset buttons: delete, save as, defaults.
constexpr int kDeleteIcon = 36, kSaveIcon = 17, kDefaultsIcon = 34;
constexpr size_t kPathLength = 1024;

// Index 2 under "Dialogs\PDFSlideshow" gives "Dialogs\PDFSlideshow\Items\2". The items lie below
// the settings key, so deleting that key recursively removes them too.
CString ItemsKey(const CString& key, int index) {
  return CString(kp::FormatW(L"%s\\Items\\%i", key.GetString(), index).c_str());
}

// Copies the text so that the loaded buffer can be released here; a null result becomes an empty
// string.
std::wstring LoadString(const wchar_t* key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key, name, L"", 0);
  std::wstring value = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return value;
}

// Tests by really opening the file. The sharing flags let this succeed while another program has
// the file open, if that program shares reading. An empty path fails, so music switched on without
// a file is refused in OnOK.
bool Readable(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

}  // namespace

CPDFSlideshowDlg::CPDFSlideshowDlg(CWnd* parent, const std::vector<std::wstring>& paths)
    : CExtDialog(kTemplate, parent) {
  strRegistryKey = kSettingsKey;
  // The zeros are placeholders: LoadSettings gives each page its effect and duration.
  for (const std::wstring& path : paths) pages_.push_back(Page{path, 0, 0.0f});
}

CPDFSlideshowDlg::~CPDFSlideshowDlg() = default;

BOOL CPDFSlideshowDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  presets_.SubclassDlgItem(kPresetsId, this);
  deletePreset_.SubclassDlgItem(kDeletePresetId, this);
  savePreset_.SubclassDlgItem(kSavePresetId, this);
  defaults_.SubclassDlgItem(kDefaultsId, this);
  // The combo box and the delete button are subclassed before their addresses are handed over
  // here.
  CPresetManager::Attach(this, &presets_, &deletePreset_, kSettingsKey, TRUE);
  deletePreset_.SetStockIcon(kDeleteIcon, FALSE);
  savePreset_.SetStockIcon(kSaveIcon, FALSE);
  defaults_.SetStockIcon(kDefaultsIcon, FALSE);
  MakeControls();
  AnchorControls();
  RestoreWindowPlacement();
  // Has to follow MakeControls, because it writes into the list rows and the spin edits created
  // there.
  OnPresetApplied();
  if (!pages_.empty()) list_.SetCurSel(0, TRUE, TRUE);
  list_.SetFocus();
  // FALSE keeps the focus on the list; with TRUE the dialog manager would move it to the default
  // control.
  return FALSE;
}

void CPDFSlideshowDlg::MakeControls() {
  list_.EnableFileDrop(TRUE, 1, TRUE, nullptr);
  list_.CreateFromPlaceholder(this, kListId, TRUE);
  // Rows are added in the order of pages_, since ShowPagesInList matches row and page by index
  // alone.
  std::vector<std::wstring> paths;
  for (const Page& page : pages_) paths.push_back(page.path);
  list_.AddFiles(paths);
  browse_.SubclassDlgItem(kBrowseMusicId, this);
  browse_.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  durationEdit_.CreateFromPlaceholder(kDurationId, this, 0, kLongestTime, 1, kTimeFormat, 0, FALSE);
  transitionEdit_.CreateFromPlaceholder(kEffectTimeId, this, 0, kLongestTime, 1, kTimeFormat, 0, FALSE);
  for (CExtSpinEdit* spin : {&durationEdit_, &transitionEdit_}) spin->SetNotifyDelay(0);
  const HWND effects = ::GetDlgItem(m_hWnd, kEffectId);
  // The combo index is used directly as Page::effect, so the entries have to stay in the order of
  // the effect table.
  for (int i = 0; i < kPdfSlideshowEffectCount; ++i) {
    wchar_t name[128] = {};
    GetPDFSlideshowEffect(i, name, 128);
    ::SendMessageW(effects, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
}

// The list takes up all growth in height. The preset row therefore stays at the top, and
// everything below the list moves with the bottom edge.
void CPDFSlideshowDlg::AnchorControls() {
  resizeStack.AddDlgItem(m_hWnd, kListId, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, kPresetsId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const int id : {kDeletePresetId, kSavePresetId, kDefaultsId})
    resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  // Walks the remaining children, labels included, so a control added to the template below the
  // list needs no entry here. One placed above the list does, or it would move with the bottom
  // edge.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (id == kListId || id == kPresetsId || id == kDeletePresetId || id == kSavePresetId || id == kDefaultsId)
      continue;
    if (id == kMusicPathId) {
      resizeStack.AddWindow(child, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
    } else if (id == IDOK || id == IDCANCEL || id == kBrowseMusicId) {
      resizeStack.AddWindow(child, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
    } else {
      resizeStack.AddWindow(child, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
    }
  }
}

// Sets the defaults first, so they remain wherever nothing is stored. With five pages and a stored
// count of 3, pages 0 to 2 get stored values and pages 3 and 4 keep effect 1 and 3 seconds. Paths
// are not part of the settings; values are matched to photos by position.
void CPDFSlideshowDlg::LoadSettings(CString key, BOOL useDefaults, BOOL /*isLastUsed*/) {
  for (Page& page : pages_) {
    page.effect = kDefaultEffect;
    page.duration = kDefaultDuration;
  }
  music_ = FALSE;
  musicPath_.clear();
  effectTime_ = kDefaultEffectTime;
  if (useDefaults) return;
  const wchar_t* const k = key.GetString();
  const int count = KbaLoadRegIntW(k, L"count", 0, 0, 0, 0);
  // The second limit covers a preset made for a longer show: with a count of 8 and three pages,
  // only items 0 to 2 are read.
  for (int i = 0; i < count && i < static_cast<int>(pages_.size()); ++i) {
    const CString item = ItemsKey(key, i);
    pages_[i].effect = KbaLoadRegIntW(item.GetString(), L"Effect", kDefaultEffect, 0, 0, 0);
    pages_[i].duration = KbaLoadRegFloatW(item.GetString(), L"Duration", kDefaultDuration, 0, 0, 0);
  }
  music_ = KbaLoadRegBOOLW(k, L"Music", FALSE, 0);
  musicPath_ = LoadString(k, L"MusicPath");
  effectTime_ = KbaLoadRegIntW(k, L"EffectTime", kDefaultEffectTime, 0, 0, 0);
}

void CPDFSlideshowDlg::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  // Without a window the members are stored as they stand; with one, the controls hold the newer
  // values.
  if (m_hWnd) {
    TakePagesFromList();
    ReadMusicControls();
  }
  const wchar_t* const k = key.GetString();
  // Must come before the writing. It clears items of a longer show stored earlier: going from
  // eight pages to three drops Items\3 to Items\7.
  KbaDeleteRegKeyRecursiveW(k, 0);
  KbaSaveRegIntW(k, L"count", static_cast<int>(pages_.size()), 0);
  for (size_t i = 0; i < pages_.size(); ++i) {
    const CString item = ItemsKey(key, static_cast<int>(i));
    KbaSaveRegIntW(item.GetString(), L"Effect", pages_[i].effect, 0);
    KbaSaveRegFloatW(item.GetString(), L"Duration", pages_[i].duration, 0);
  }
  KbaSaveRegBOOLW(k, L"Music", music_, 0);
  KbaSaveRegStringW(k, L"MusicPath", musicPath_.c_str(), 0);
  KbaSaveRegIntW(k, L"EffectTime", effectTime_, 0);
}

// The order matters: ShowSelectedPage reads its values back from the list, so the rows are filled
// first, and EnableMusicControls reads the check box, so that is set before it.
void CPDFSlideshowDlg::OnPresetApplied() {
  if (!m_hWnd) return;
  ShowPagesInList();
  ::CheckDlgButton(m_hWnd, kMusicId, music_ ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemTextW(m_hWnd, kMusicPathId, musicPath_.c_str());
  transitionEdit_.SetValue(static_cast<float>(effectTime_));
  EnableMusicControls();
  ShowSelectedPage();
}

void CPDFSlideshowDlg::ShowPagesInList() {
  // Stops at the shorter of the two, so a differing row count does no harm.
  for (size_t i = 0; i < pages_.size() && static_cast<int>(i) < list_.GetItemCount(); ++i)
    list_.SetItemSettings(static_cast<int>(i), pages_[i].effect, pages_[i].duration);
  list_.Invalidate();
}

// Rebuilds pages_ entirely from the rows, paths included, so the order and number of pages become
// those of the list. The list must already be filled, or the pages are lost.
void CPDFSlideshowDlg::TakePagesFromList() {
  pages_.clear();
  for (int i = 0; i < list_.GetItemCount(); ++i) {
    Page page;
    list_.GetItemInfo(i, &page.effect, &page.duration, nullptr);
    page.path = list_.GetItemText(i);
    pages_.push_back(page);
  }
}

void CPDFSlideshowDlg::ShowSelectedPage() {
  int selected = -1;
  if (list_.IsMultiSelect()) {
    // With no row or several rows selected there is no single value to show, and the fields keep
    // what they had.
    if (list_.GetSelectedCount() != 1) return;
    for (int i = 0; i < list_.GetItemCount() && selected < 0; ++i)
      if (list_.IsItemSelected(i)) selected = i;
  } else {
    selected = list_.GetCurSel();
  }
  if (selected < 0) return;
  int effect = 0;
  float duration = 0.0f;
  list_.GetItemInfo(selected, &effect, &duration, nullptr);
  ::SendDlgItemMessageW(m_hWnd, kEffectId, CB_SETCURSEL, static_cast<WPARAM>(effect), 0);
  // The field keeps whole seconds, as its format shows them.
  durationEdit_.SetValue(duration);
}

// Goes by the check box and not by music_, which lags behind until ReadMusicControls runs.
void CPDFSlideshowDlg::EnableMusicControls() {
  const BOOL on = ::IsDlgButtonChecked(m_hWnd, kMusicId) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(m_hWnd, kMusicPathId), on);
  ::EnableWindow(browse_.m_hWnd, on);
}

void CPDFSlideshowDlg::ReadMusicControls() {
  music_ = ::IsDlgButtonChecked(m_hWnd, kMusicId) == BST_CHECKED;
  wchar_t path[kPathLength] = {};
  ::GetDlgItemTextW(m_hWnd, kMusicPathId, path, static_cast<int>(kPathLength));
  musicPath_ = path;
  // Rounds to whole seconds: 2.6 becomes 3.
  effectTime_ = static_cast<int>(std::lround(transitionEdit_.GetValue()));
}

// Changes only the text field; musicPath_ follows in ReadMusicControls. Cancelling the file dialog
// leaves the field alone.
void CPDFSlideshowDlg::BrowseMusic() {
  wchar_t path[kPathLength] = {};
  ::GetDlgItemTextW(m_hWnd, kMusicPathId, path, static_cast<int>(kPathLength));
  const std::wstring filter = LoadText(kMusicFilter);
  CFileDialog dialog(TRUE, nullptr, path, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING,
                     filter.c_str(), this);
  if (dialog.DoModal() == IDOK) ::SetDlgItemTextW(m_hWnd, kMusicPathId, dialog.GetPathName().GetString());
}

// Gives -1 (CB_ERR) when nothing is selected, which the callers check before using it as an effect
// index.
int CPDFSlideshowDlg::ChosenEffect() const {
  return static_cast<int>(::SendDlgItemMessageW(m_hWnd, kEffectId, CB_GETCURSEL, 0, 0));
}

void CPDFSlideshowDlg::OnListNotify(WPARAM wParam, LPARAM lParam) {
  // Below 0x10000 the high word, which carries the notification code, is 0.
  if (wParam < 0x10000) {
    ShowSelectedPage();
  } else if (HIWORD(wParam) == kExtListFileDropped && lParam != 0) {
    const int effect = ChosenEffect();
    list_.AddFiles({reinterpret_cast<const wchar_t*>(lParam)});
    // The dropped file is expected in the last row and takes the effect and duration now shown in
    // the fields, with effect 0 if none is chosen.
    list_.SetItemSettings(list_.GetItemCount() - 1, effect < 0 ? 0 : effect, durationEdit_.GetValue());
    TakePagesFromList();
  }
}

// Effect and duration changes go to the list only; pages_ catches up when TakePagesFromList runs.
BOOL CPDFSlideshowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPresetsId && code == CBN_SELCHANGE) {
    ApplySelected();
  } else if (id == kEffectId && code == CBN_SELCHANGE) {
    if (ChosenEffect() >= 0) list_.SetTransition(ChosenEffect());
  } else if (id == kDurationId && code == EN_CHANGE) {
    list_.SetDuration(durationEdit_.GetValue());
  } else if (id == kApplyToAllId && code == BN_CLICKED) {
    if (ChosenEffect() >= 0) list_.SetAll(ChosenEffect(), durationEdit_.GetValue(), TRUE);
  } else if (id == kMusicId && code == BN_CLICKED) {
    EnableMusicControls();
  } else if (id == kBrowseMusicId && code == BN_CLICKED) {
    BrowseMusic();
  } else if (id == kSavePresetId && code == BN_CLICKED) {
    SaveAs();
  } else if (id == kDeletePresetId && code == BN_CLICKED) {
    DeleteSelected();
  } else if (id == kDefaultsId && code == BN_CLICKED) {
    SelectDefault();
  } else {
    return CExtDialog::OnCommand(wParam, lParam);
  }
  return TRUE;
}

LRESULT CPDFSlideshowDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXTLIST_NOTIFY && LOWORD(wParam) == kListId) {
    OnListNotify(wParam, lParam);
    return 0;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}

void CPDFSlideshowDlg::OnOK() {
  ReadMusicControls();
  // The path matters only while music is on. Returning here keeps the dialog open with nothing
  // stored.
  if (music_ && !Readable(musicPath_)) {
    AppMessageBoxId(m_hWnd, kMusicMissingText, MB_OK | MB_ICONWARNING, -1);
    return;
  }
  TakePagesFromList();
  SaveLastUsed();
  FreeItemData();
  CExtDialog::OnOK();
}

// pages_ is not rolled back: a dropped file or a saved preset has already updated it. Callers
// should use the pages only after OK.
void CPDFSlideshowDlg::OnCancel() {
  FreeItemData();
  CExtDialog::OnCancel();
}
