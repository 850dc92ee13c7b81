// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/sounds_page.h"

#include <memory>

#include "kba/media_events.h"
#include "kba/registry.h"
#include "kmo/app/main_wizard.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

namespace {

// Shows one title's sounds as list rows that point straight at the entries of the project's
// std::list. Commands and list notices change that list first; AfterEdit then recomputes the
// timing, reports the change to the wizard and matches the rows to the entries again. The row
// pointers stay valid because a std::list never moves its nodes, but a removed entry must be
// cleared from its row before anything reads it. While the updating counter is above zero, the
// page's handlers ignore the changes that it makes to its own controls.
constexpr UINT kTemplate = 3385, kTitleText = 31886, kSubtitleText = 31885;
constexpr int kRowHeight = 24;
constexpr int kTextInset = 4;
// Names the same four types as kFilter; a type added to one belongs in the other too, or dropping
// and browsing accept different files.
constexpr wchar_t kDropExtensions[] = L".wav;.mp3;.ogg;.wma;";
constexpr wchar_t kFilter[] = L"Sound files (*.wav;*.mp3;*.ogg;*.wma)|*.wav;*.mp3;*.ogg;*.wma||";
constexpr wchar_t kRegistryKey[] = L"PSounds";
constexpr wchar_t kLastOpenValue[] = L"LastOpenPath";
constexpr DWORD kNameBufferSize = 65535;
// The position in this array is the value stored in eSoundMode: 0 independent, 1 cut, 2 follow.
// Another order would change the meaning of stored modes.
constexpr UINT kModeButtons[] = {CKmoPSounds::kIndependentMode, CKmoPSounds::kCutMode, CKmoPSounds::kFollowMode};

// The folder of the last sound added through the dialog with its closing slash,
// or the user's documents folder when the stored path names no folder below the
// root.
std::wstring StartFolder() {
  wchar_t* stored = KbaLoadRegStringW(kRegistryKey, kLastOpenValue, L"", 0);
  const std::wstring last = stored ? stored : L"";
  KbaFreeLoadedStringW(stored);
  const size_t slash = last.rfind(L'/');
  // "/music/a.mp3" gives "/music/", while "/a.mp3" has its only slash at 0 and falls through to
  // the documents folder, as an empty value does.
  if (slash != std::wstring::npos && slash > 1) return last.substr(0, slash + 1);
  wchar_t documents[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
  return documents;
}

// The file name with its extension.
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'/') + 1); }

}  // namespace

CKmoSoundsList::CKmoSoundsList() {
  rowHeight = kRowHeight;
  EnableDrag(TRUE);
  SetMultiSelect(TRUE);
  EnableKeyboardFocus(TRUE);
}

void CKmoSoundsList::PaintItem(HDC dc, int index, BOOL selected, BOOL erase) {
  KdaCheckForPreviewEvents(0);
  const std::wstring text = RowText(index);
  // A row without an entry is left undrawn.
  if (text.empty()) return;
  DrawItem(dc, index, selected, erase);
  RECT rect = GetItemRect(index);
  ::InflateRect(&rect, -kTextInset, -kTextInset);
  DrawItemText(dc, text.c_str(), selected, TRUE, rect, FALSE);
}

std::wstring CKmoSoundsList::RowText(int index) const {
  if (index < 0 || index >= GetItemCount() || !sounds) return {};
  const auto* sound = static_cast<const SKmoSoundFile*>(GetItemData(index));
  if (!sound) return {};
  return FormatString(L"%s (%s/%s)", NameOf(sound->cSoundFileName).c_str(),
                      FormatLength(sound->dEffectiveLength).c_str(), FormatLength(sound->dSoundLength).c_str());
}

// Entries are told apart by address, so the same file added twice stays two separate sounds. For
// A, B, C, moving row 0 to row 2 takes A out and inserts it before C, giving B, A, C.
void CKmoSoundsList::Move(int from, int to) {
  if (from == to || !sounds || !GetItemData(from)) return;
  auto* moved = static_cast<SKmoSoundFile*>(GetItemData(from));
  // remove_if destroys the entry, so its contents are copied beforehand.
  const SKmoSoundFile copy = *moved;
  auto* before = static_cast<SKmoSoundFile*>(GetItemData(to));
  sounds->remove_if([moved](const SKmoSoundFile& entry) { return &entry == moved; });
  auto at = sounds->end();
  for (auto it = sounds->begin(); it != sounds->end(); ++it) {
    if (&*it == before) at = it;
  }
  // The inserted copy lives in a new node; the row must point to it, since its old pointer is now
  // dead.
  SetItemData(from, &*sounds->insert(at, copy));
}

void CKmoSoundsList::ClearSelection() {
  for (int i = 0; i < GetItemCount(); ++i) SetItemSelected(i, FALSE);
}

CKmoPSounds::CKmoPSounds() : CKmoWizardPage(kTemplate, kTitleText, kSubtitleText, PSWIZB_BACK | PSWIZB_NEXT) {}

BOOL CKmoPSounds::OnInitDialog() {
  CKmoWizardPage::OnInitDialog();
  m_list.SetMultiSelect(TRUE);
  m_list.EnableFileDrop(TRUE, -1, TRUE, kDropExtensions);
  m_list.CreateFromPlaceholder(this, kListPlaceholder, TRUE);
  m_titles.SubclassDlgItem(kTitleSelector, this);
  // Extra width goes to the selector and the list, and extra height to the list alone; the buttons
  // keep their size and follow their corner.
  m_resizeStack.AddDlgItem(m_hWnd, kTitleSelector, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kListPlaceholder, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const UINT id : {kAddButton, kRemoveButton}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  for (const UINT id : {kGroupCaption, kIndependentMode, kCutMode, kFollowMode, kFitButton}) {
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  return TRUE;
}

// The project is read again on each activation, so changes made on other pages show up. The list
// comes before the controls, whose enabled state depends on its rows.
BOOL CKmoPSounds::OnSetActive() {
  FillTitleSelector();
  RefreshList();
  RefreshControls();
  return CKmoWizardPage::OnSetActive();
}

// Relies on iCurrentSlideshow being a valid index; it is not checked here.
SKmoSlideshow& CKmoPSounds::Title() {
  SKmoProject& project = wizard->Project();
  return project.slideshows[project.iCurrentSlideshow];
}

void CKmoPSounds::FillTitleSelector() {
  if (!wizard || !m_titles.m_hWnd) return;
  const SKmoProject& project = wizard->Project();
  ++updating;
  m_titles.ResetContent();
  for (int i = 0; i < project.iSlideshowCount; ++i) m_titles.AddString(project.slideshows[i].cName.c_str());
  m_titles.SetCurSel(project.iCurrentSlideshow);
  --updating;
}

// Existing rows are reused in order, and rows are added only when the entries outnumber them. With
// five rows and three entries left, rows 0 to 2 take the entries and rows 3 and 4 are emptied and
// deleted.
void CKmoPSounds::RefreshList() {
  if (!wizard || !m_list.m_hWnd) return;
  std::list<SKmoSoundFile>& sounds = Title().sounds;
  m_list.sounds = &sounds;
  int row = 0;
  for (SKmoSoundFile& sound : sounds) {
    if (row < m_list.GetItemCount()) {
      m_list.SetItemData(row, &sound);
    } else {
      ExtListItem* item = NewExtListItem(sound.cSoundFileName.c_str());
      item->data = &sound;
      m_list.AddItem(item, FALSE, TRUE);
    }
    ++row;
  }
  for (int i = row; i < m_list.GetItemCount(); ++i) m_list.SetItemData(i, nullptr);
  // Runs backwards because deleting a row shifts those after it, which have already been visited.
  for (int i = m_list.GetItemCount() - 1; i >= 0; --i) {
    if (!m_list.GetItemData(i)) m_list.DeleteItem(i, FALSE, TRUE, TRUE);
  }
  RedrawWnd(&m_list);
}

void CKmoPSounds::RefreshControls() {
  if (!wizard || !m_hWnd) return;
  // A counter rather than a flag, so nested refreshes do not lift the block too early.
  ++updating;
  const int mode = Title().eSoundMode;
  for (int i = 0; i < 3; ++i) CheckDlgButton(kModeButtons[i], mode == i ? BST_CHECKED : BST_UNCHECKED);
  const BOOL any = m_list.GetItemCount() > 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveButton), m_list.GetSelectedCount() > 0);
  for (const UINT id : {kIndependentMode, kCutMode, kFollowMode, kFitButton})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), any);
  --updating;
}

BOOL CKmoPSounds::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == CBN_SELCHANGE && id == kTitleSelector) {
    if (!updating) OnTitleChanged();
    return TRUE;
  }
  if (code != BN_CLICKED) return CKmoWizardPage::OnCommand(wParam, lParam);
  switch (id) {
    case kAddButton:
      OnAdd();
      return TRUE;
    case kRemoveButton:
      OnRemove();
      return TRUE;
    case kIndependentMode:
    case kCutMode:
    case kFollowMode:
      if (!updating) OnSoundMode();
      return TRUE;
    case kFitButton:
      OnFit();
      return TRUE;
    default:
      return CKmoWizardPage::OnCommand(wParam, lParam);
  }
}

void CKmoPSounds::OnTitleChanged() {
  SKmoProject& project = wizard->Project();
  const int chosen = m_titles.GetCurSel();
  // GetCurSel gives a negative value when nothing is chosen.
  if (chosen < 0 || chosen >= project.iSlideshowCount) return;
  project.iCurrentSlideshow = chosen;
  // RefreshList reuses rows, so old selection marks could otherwise pass to the new title's
  // sounds.
  m_list.ClearSelection();
  FillTitleSelector();
  RefreshList();
  RefreshControls();
  wizard->UpdateStatusText();
}

void CKmoPSounds::OnSoundMode() {
  for (int i = 0; i < 3; ++i) {
    if (IsDlgButtonChecked(kModeButtons[i]) != BST_CHECKED) continue;
    Title().eSoundMode = i;
    break;
  }
  AfterEdit();
}

// The fit changes stored lengths and may change the mode, so closing asks to
// save it like every other edit of the page.
void CKmoPSounds::OnFit() {
  SKmoProject& project = wizard->Project();
  // True asks for the fit itself; AfterEdit passes false. That is why this method repeats the
  // other steps instead of calling it.
  project.UpdateTiming(project.iCurrentSlideshow, true);
  wizard->OnProjectChanged();
  RefreshList();
  RefreshControls();
}

void CKmoPSounds::OnRemove() {
  std::list<SKmoSoundFile>& sounds = Title().sounds;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    if (!m_list.IsItemSelected(i)) continue;
    const auto* entry = static_cast<const SKmoSoundFile*>(m_list.GetItemData(i));
    sounds.remove_if([entry](const SKmoSoundFile& sound) { return &sound == entry; });
    // The entry is gone, so the row drops its pointer at once; RowText treats null as an empty row
    // until RefreshList rearranges the rows.
    m_list.SetItemData(i, nullptr);
  }
  AfterEdit();
}

void CKmoPSounds::OnAdd() {
  const std::wstring folder = StartFolder();
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     kFilter, this);
  // Room for the paths of a large multiple selection. make_unique zeroes it, so the dialog starts
  // with no file name, and it must live until the loop below has read the names.
  auto names = std::make_unique<wchar_t[]>(kNameBufferSize);
  dialog.m_ofn.lpstrFile = names.get();
  dialog.m_ofn.nMaxFile = kNameBufferSize;
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return;
  m_list.ClearSelection();
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  std::wstring last;
  for (POSITION at = dialog.GetStartPosition(); at != nullptr;) {
    last = dialog.GetNextPathName(at).GetString();
    AddSound(last);
  }
  // The full path of the last file is stored; StartFolder cuts it down to the folder next time.
  if (!last.empty()) KbaSaveRegStringW(kRegistryKey, kLastOpenValue, last.c_str(), 0);
  AfterEdit();
}

// Appends the entry and a matching selected row, but leaves the timing alone. OnAdd calls
// AfterEdit once after its loop, and dropped files get it from kExtListEndUpdate, so a batch is
// computed once.
void CKmoPSounds::AddSound(const std::wstring& path) {
  SKmoProject& project = wizard->Project();
  SKmoSoundFile& sound = project.AddSoundFile(project.iCurrentSlideshow, path);
  ExtListItem* item = NewExtListItem(path.c_str());
  item->data = &sound;
  m_list.AddItem(item, FALSE, TRUE);
  m_list.SetItemSelected(m_list.GetItemCount() - 1, TRUE);
}

void CKmoPSounds::AfterEdit() {
  SKmoProject& project = wizard->Project();
  // Timing comes before the refresh because the rows show the computed lengths.
  project.UpdateTiming(project.iCurrentSlideshow, false);
  wizard->OnProjectChanged();
  RefreshList();
  RefreshControls();
}

LRESULT CKmoPSounds::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The handlers reach the project through the wizard, so without one the notice goes to the base
  // class.
  if (message == WM_EXTLIST_NOTIFY && wizard) return OnListNotify(HIWORD(wParam), lParam);
  return CKmoWizardPage::WindowProc(message, wParam, lParam);
}

LRESULT CKmoPSounds::OnListNotify(int code, LPARAM lParam) {
  switch (code) {
    case kExtListCurrentChanged:
      if (!updating) RefreshControls();
      return 1;
    case kExtListFileDropped:
      if (const auto* path = reinterpret_cast<const wchar_t*>(lParam); path && *path) AddSound(path);
      return 1;
    case kExtListInsertKey:
      // The keys obey the buttons' state: Delete does nothing while Remove is disabled for want of
      // a selection.
      if (::IsWindowEnabled(::GetDlgItem(m_hWnd, kAddButton))) OnAdd();
      return 1;
    case kExtListDeleteKey:
      if (::IsWindowEnabled(::GetDlgItem(m_hWnd, kRemoveButton))) OnRemove();
      return 1;
    case kExtListCanStartDrag:
      return 0;
    case kExtListQueryMoveItem:
      // The low word is the row being moved and the high word its target.
      m_list.Move(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case kExtListBeginUpdate:
      // Clears old marks first, so that afterwards only the rows added by this batch are selected.
      m_list.ClearSelection();
      return 1;
    case kExtListEndUpdate:
      AfterEdit();
      return 1;
    default:
      return 1;
  }
}
