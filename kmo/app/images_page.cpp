// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/images_page.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "kba/kim_formats.h"
#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "kmo/app/main_wizard.h"
#include "kmo/app/pan_zoom_motions.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// Keeps four things in step: the current slideshow's list of pictures, the rows that show it, the
// settings sub-pages and the preview. Buttons, keys and drops change the project's list first;
// AfterPicturesChanged then updates the timing, tells the wizard, rebuilds the rows and shows the
// selection. RefreshPreview follows directly or through a one-shot timer. Rows point straight at
// list entries, so SyncList has to run after entries are added, removed or moved. While
// m_bUpdating is set, notices caused by the page's own filling of controls are ignored.
constexpr UINT kImagesTemplate = 3380, kImagesTitle = 31853, kImagesSubtitle = 31852;
constexpr UINT kAllPicturesText = 31839, kEmptySlideshowText = 32086, kMessageCaption = 31843;
constexpr wchar_t kSettingsKey[] = L"PImages";
constexpr wchar_t kLastPathValue[] = L"LastOpenPath";
// Counted with the dot: ".jpeg" has five characters and joins the combined pattern, while a longer
// extension is offered only in its own filter entry.
constexpr size_t kLongestJoinedExtension = 5;
constexpr DWORD kFileNameRoom = 65535;

// The text is the full file name, which SyncList compares later. The data is a bare pointer to the
// entry, so the caller must pass the entry in the slideshow's list, never a copy.
ExtListItem* NewRow(SKmoImageFile& image) {
  ExtListItem* row = NewExtListItem(image.cImageFileName.c_str());
  row->file = new CString(image.cImageFileName.c_str());
  row->data = &image;
  return row;
}

}  // namespace

CKmoPImages::CKmoPImages()
    : CKmoWizardPage(kImagesTemplate, kImagesTitle, kImagesSubtitle, PSWIZB_BACK | PSWIZB_NEXT) {}

SKmoSlideshow& CKmoPImages::Current() {
  SKmoProject& project = wizard->Project();
  return project.slideshows[project.iCurrentSlideshow];
}

BOOL CKmoPImages::OnInitDialog() {
  CKmoWizardPage::OnInitDialog();
  m_bUpdating = TRUE;
  // Set before the sheet is created, because the sub-pages report to the images page through these
  // pointers.
  m_image.imagesPage = this;
  m_panZoom.imagesPage = this;
  CreateSettingsSheet();
  m_chooser.SubclassDlgItem(kSlideshowChooser, this);
  // Thumbnails come from the application's media context.
  if (tagKdaContext* media = wizard ? wizard->Project().appContext : nullptr) m_list.EnableMediaNotifications(media, TRUE);
  m_list.EnableFileDrop(TRUE, -1, TRUE, nullptr);
  m_list.CreateFromPlaceholder(this, kPictureList, TRUE);
  CreateInPlaceholder(m_preview, m_hWnd, kPreview, L"");
  // ShowSelection returns at once while this flag is set, so it is cleared just before the first
  // call, when the controls exist.
  m_bNotInitialised = FALSE;
  ShowSelection(TRUE);
  // The anchors are given for the top left and then the bottom right corner. The chooser widens,
  // the list grows both ways, the preview grows in height at the right edge, and the buttons keep
  // their size.
  m_resizeStack.AddDlgItem(m_hWnd, kSlideshowChooser, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kPictureList, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const UINT id : {kPreviewButton, kSettingsSheet}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  m_resizeStack.AddDlgItem(m_hWnd, kPreview, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const UINT id : {kAddButton, kRemoveButton, kMoveButton}) m_resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  m_bUpdating = FALSE;
  return TRUE;
}

// The sheet takes the place and the id of its placeholder; both sub-pages are made at once by
// activating each in turn, and the first one stays in front.
void CKmoPImages::CreateSettingsSheet() {
  RECT rect{};
  TakePlaceholder(m_hWnd, kSettingsSheet, rect);
  m_sheet.AddPage(&m_image);
  m_sheet.AddPage(&m_panZoom);
  // On failure the sub-pages have no windows; ShowPanZoom and RefreshPreview test the handles for
  // this case.
  if (!m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT)) return;
  ::SetWindowLongPtrW(m_sheet.m_hWnd, GWLP_ID, kSettingsSheet);
  for (const int page : {0, 1, 0}) m_sheet.SetActivePage(page);
  ::SetWindowPos(m_sheet.m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs each time the page comes to the front, as the project may have changed elsewhere. SyncList
// must precede ShowSelection, which reads the pictures through the rows.
BOOL CKmoPImages::OnSetActive() {
  for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemSelected(i, FALSE);
  PrepareEmptyPreview();
  FillSlideshowChooser();
  SyncList();
  ShowSelection(TRUE);
  return CKmoWizardPage::OnSetActive();
}

// Stops at the first slideshow without pictures, makes it the current one and returns -1, which
// keeps the wizard on this page. If the second and third of three are empty, the second is
// reported first.
LRESULT CKmoPImages::OnWizardNext() {
  SKmoProject& project = wizard->Project();
  for (int i = 0; i < project.iSlideshowCount; ++i) {
    if (!project.slideshows[i].images.empty()) continue;
    AppMessageBox(m_hWnd, FormatString(KmoLoadText(kEmptySlideshowText).c_str(), project.slideshows[i].cName.c_str()).c_str(),
                  MB_OK, KmoLoadText(kMessageCaption).c_str());
    project.iCurrentSlideshow = i;
    FillSlideshowChooser();
    SyncList();
    ShowSelection(TRUE);
    return -1;
  }
  return CKmoWizardPage::OnWizardNext();
}

BOOL CKmoPImages::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kAddButton && HIWORD(wParam) == BN_CLICKED) {
    OnAddPictures();
    return TRUE;
  }
  if (id == kRemoveButton && HIWORD(wParam) == BN_CLICKED) {
    OnRemovePictures();
    return TRUE;
  }
  if (id == kMoveButton && HIWORD(wParam) == BN_CLICKED) {
    OnMovePictures();
    return TRUE;
  }
  if (id == kPreviewButton && HIWORD(wParam) == BN_CLICKED) {
    RefreshPreview(TRUE, TRUE, TRUE);
    return TRUE;
  }
  if (id == kSlideshowChooser && HIWORD(wParam) == CBN_SELCHANGE) {
    OnSlideshowChanged();
    return TRUE;
  }
  return CKmoWizardPage::OnCommand(wParam, lParam);
}

LRESULT CKmoPImages::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Both timers fire once: they are stopped before the refresh, and the id only decides whether
  // the preview also plays.
  if (message == WM_TIMER && (wParam == kRefreshTimer || wParam == kPlayTimer)) {
    ::KillTimer(m_hWnd, kRefreshTimer);
    ::KillTimer(m_hWnd, kPlayTimer);
    RefreshPreview(TRUE, wParam == kPlayTimer, FALSE);
    return 0;
  }
  if (message == WM_EXTLIST_NOTIFY && LOWORD(wParam) == kPictureList) {
    // A notice without a code in the high word counts as a change of the current row.
    return OnListNotify(wParam > 0xFFFF ? HIWORD(wParam) : static_cast<int>(kExtListCurrentChanged), lParam);
  }
  return CKmoWizardPage::WindowProc(message, wParam, lParam);
}

LRESULT CKmoPImages::OnListNotify(int code, LPARAM lParam) {
  switch (code) {
    case kExtListCurrentChanged:
      // Selection changes made by the page itself must not start another round of ShowSelection.
      if (!m_bUpdating) {
        ShowSelection(TRUE);
        RefreshPreview(TRUE, FALSE, FALSE);
      }
      return 1;
    case kExtListFileDropped:
      if (const auto* path = reinterpret_cast<const wchar_t*>(lParam); path && *path) AddPicture(path);
      return 1;
    case kExtListInsertKey:
      // The keys follow the state of the buttons, so Delete does nothing while the remove button
      // is disabled for want of a selection.
      if (::IsWindowEnabled(::GetDlgItem(m_hWnd, kAddButton))) OnAddPictures();
      return 1;
    case kExtListDeleteKey:
      if (::IsWindowEnabled(::GetDlgItem(m_hWnd, kRemoveButton))) OnRemovePictures();
      return 1;
    case kExtListQueryMoveItem: {
      // The cast keeps the sign: a high word of 0xFFFF becomes -1, which MoveImage takes as the
      // end of the list, and not row 65535.
      const int before = static_cast<short>(HIWORD(lParam));
      m_list.MoveImage(LOWORD(lParam), before);
      return 0;
    }
    case kExtListCanStartDrag:
      return 0;
    case kExtListBeginUpdate:
      // AddPicture selects what it adds, so clearing here leaves just the files dropped before the
      // end notice selected.
      for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemSelected(i, FALSE);
      return 1;
    case kExtListEndUpdate:
      // AddPicture leaves timing and display alone; they are brought up to date once for the whole
      // batch.
      AfterPicturesChanged();
      return 1;
    default:
      return 1;
  }
}

// The order matters: timing is recomputed before the wizard hears of the change, and the rows get
// their new pointers before ShowSelection follows them.
void CKmoPImages::AfterPicturesChanged() {
  SKmoProject& project = wizard->Project();
  project.UpdateTiming(project.iCurrentSlideshow, false);
  wizard->OnProjectChanged();
  SyncList();
  ShowSelection(TRUE);
  wizard->UpdateStatusText();
}

// Builds pairs of description and pattern separated by bars, closed by a double bar. Formats with
// the extensions ".jpg" and ".png" give the combined pattern "*.jpg;*.png" first and then one pair
// for each. An index that cannot be read is skipped.
std::wstring CKmoPImages::ImportFilter() {
  std::wstring all, each;
  for (int index = 0, count = KIMCountImportFormats(); index < count; ++index) {
    KimFormatEnumRecord format{};
    if (!KIMEnumerateImportFormatsW(index, &format)) continue;
    const std::wstring extension = format.extension;
    each += std::wstring(format.name) + L"|*" + extension + L"|";
    if (extension.size() <= kLongestJoinedExtension) all += (all.empty() ? L"*" : L";*") + extension;
  }
  return KmoLoadText(kAllPicturesText) + L"|" + all + L"|" + each + L"|";
}

void CKmoPImages::OnAddPictures() {
  wchar_t* stored = KbaLoadRegStringW(kSettingsKey, kLastPathValue, L"", 0);
  const std::wstring folder = KmoStartFolder(stored ? stored : L"");
  // Freed only after the folder has been made into a string of its own.
  KbaFreeLoadedStringW(stored);
  const std::wstring filter = ImportFilter();
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY,
                     filter.c_str(), this);
  // One buffer receives the names of all chosen files, and GetNextPathName reads from it, so it
  // must live until the loop below ends. make_unique zeroes it; the dialog would take leftover
  // characters as a proposed file name.
  auto names = std::make_unique<wchar_t[]>(kFileNameRoom);
  dialog.m_ofn.lpstrFile = names.get();
  dialog.m_ofn.nMaxFile = kFileNameRoom;
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return;
  // Done only after OK, so that cancelling keeps the selection.
  for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemSelected(i, FALSE);
  const WaitCursor wait;
  std::wstring last;
  for (POSITION at = dialog.GetStartPosition(); at != nullptr;) {
    last = dialog.GetNextPathName(at).GetString();
    AddPicture(last);
  }
  // The stored value is the path of the last file; KmoStartFolder works out the folder when the
  // dialog is next opened.
  if (!last.empty()) KbaSaveRegStringW(kSettingsKey, kLastPathValue, last.c_str(), 0);
  AfterPicturesChanged();
  RefreshPreview(TRUE, FALSE, FALSE);
}

// Appends a selected row that points at the new entry. Timing, wizard and settings are not
// touched, so a batch of calls has to end with AfterPicturesChanged.
void CKmoPImages::AddPicture(const std::wstring& path) {
  SKmoProject& project = wizard->Project();
  SKmoImageFile& image = project.AddImageFile(project.iCurrentSlideshow, path, project.iFrameWidth, project.iFrameHeight);
  m_list.AddItem(NewRow(image), FALSE, FALSE);
  m_list.SetItemSelected(m_list.GetItemCount() - 1, TRUE);
}

void CKmoPImages::OnRemovePictures() {
  std::list<SKmoImageFile>& images = Current().images;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    if (!m_list.IsItemSelected(i)) continue;
    const SKmoImageFile* image = m_list.GetImageFile(i);
    // Compared by address, so another entry of the same file survives.
    images.remove_if([image](const SKmoImageFile& entry) { return &entry == image; });
    // The entry is gone, so the row must not keep its address. The row itself stays until
    // SyncList, which keeps the indexes of this loop steady.
    m_list.SetItemData(i, nullptr);
  }
  AfterPicturesChanged();
  RefreshPreview(TRUE, FALSE, FALSE);
}

void CKmoPImages::OnMovePictures() {
  const SKmoProject& project = wizard->Project();
  const HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  // The command id is the slideshow's index plus one, because 0 means that nothing was chosen.
  // With the second of three current, the menu holds the ids 1 and 3.
  for (int i = 0; i < project.iSlideshowCount; ++i) {
    if (i == project.iCurrentSlideshow) continue;
    ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(i) + 1, project.slideshows[i].cName.c_str());
  }
  RECT button{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, kMoveButton), &button);
  const UINT chosen =
      ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, button.left, button.bottom, 0, m_hWnd, nullptr, TRUE);
  ::DestroyMenu(menu);
  if (chosen > 0 && chosen <= static_cast<UINT>(project.iSlideshowCount)) MovePictures(static_cast<int>(chosen) - 1);
}

// The entries themselves move, in the rows' order, so that every setting goes with them.
void CKmoPImages::MovePictures(int slideshow) {
  SKmoProject& project = wizard->Project();
  // Moving into the current slideshow would merely shuffle its own pictures, so it is refused.
  if (slideshow == project.iCurrentSlideshow) return;
  std::list<SKmoImageFile>& images = Current().images;
  std::list<SKmoImageFile>& target = project.slideshows[slideshow].images;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    if (!m_list.IsItemSelected(i)) continue;
    const SKmoImageFile* image = m_list.GetImageFile(i);
    const auto node =
        std::find_if(images.begin(), images.end(), [image](const SKmoImageFile& entry) { return &entry == image; });
    // Also skips a row without data, whose null pointer matches no entry.
    if (node == images.end()) continue;
    // splice relinks the node without copying it, so pointers to the entry stay valid, though it
    // now belongs to the other list.
    target.splice(target.end(), images, node);
  }
  // Both lists have changed: the target's timing is updated here, the current slideshow's in
  // AfterPicturesChanged.
  project.UpdateTiming(slideshow, false);
  AfterPicturesChanged();
  RefreshPreview(TRUE, FALSE, FALSE);
}

void CKmoPImages::OnSlideshowChanged() {
  SKmoProject& project = wizard->Project();
  const int chosen = m_chooser.GetCurSel();
  // With no selection the chooser returns -1, and the current slideshow stays.
  if (chosen >= 0 && chosen < project.iSlideshowCount) project.iCurrentSlideshow = chosen;
  // SyncList reuses rows whose file name matches, and their selection would otherwise carry over
  // to the new slideshow.
  for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetItemSelected(i, FALSE);
  PrepareEmptyPreview();
  FillSlideshowChooser();
  SyncList();
  ShowSelection(TRUE);
  wizard->UpdateStatusText();
}

void CKmoPImages::FillSlideshowChooser() {
  const SKmoProject& project = wizard->Project();
  // The earlier value is put back at the end, so a caller that has already set the flag keeps it
  // set.
  const BOOL updating = m_bUpdating;
  m_bUpdating = TRUE;
  m_chooser.ResetContent();
  for (int i = 0; i < project.iSlideshowCount; ++i) m_chooser.AddString(project.slideshows[i].cName.c_str());
  m_chooser.SetCurSel(project.iCurrentSlideshow);
  m_bUpdating = updating;
}

// Makes row i show entry i of the current slideshow. Rows A B C against entries A C: A stays, B is
// replaced by a new row for C, and the old C, now surplus, is deleted.
void CKmoPImages::SyncList() {
  std::list<SKmoImageFile>& images = Current().images;
  m_list.Bind(&images);
  int row = 0;
  for (SKmoImageFile& image : images) {
    const ExtListItem* item = m_list.GetItem(row);
    if (item && image.cImageFileName == item->text) {
      // Even a matching row gets its pointer renewed, as the same file may now stand for a
      // different entry.
      m_list.SetItemData(row, &image);
    } else {
      // A row that shows another file is made anew, which drops its thumbnail and a pending
      // load of it.
      if (item) m_list.DeleteItem(row, FALSE, FALSE, FALSE);
      m_list.InsertItem(NewRow(image), row);
    }
    ++row;
  }
  // Deleted from the end, so the indexes still to be visited do not shift.
  for (int i = m_list.GetItemCount() - 1; i >= row; --i) m_list.DeleteItem(i, FALSE, FALSE, FALSE);
  // If no row is current, the first selected one becomes so, since RefreshPreview takes its
  // picture from the current row.
  if (m_list.GetCurSel() < 0) {
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
      if (!m_list.IsItemSelected(i)) continue;
      m_list.SetCurrent(i, FALSE, FALSE, FALSE);
      break;
    }
  }
  m_list.RecalcLayout();
  RedrawWnd(&m_list);
}

// The pointers come in row order, so front() is the topmost selected picture. They must not be
// kept once entries are removed.
std::vector<SKmoImageFile*> CKmoPImages::SelectedImages() {
  std::vector<SKmoImageFile*> selected;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    if (!m_list.IsItemSelected(i)) continue;
    if (SKmoImageFile* image = m_list.GetImageFile(i)) selected.push_back(image);
  }
  return selected;
}

void CKmoPImages::ShowSelection(BOOL reload) {
  if (m_bNotInitialised) return;
  // Filling the controls can send the same notices as a user's edit; with the flag set, the
  // pan-and-zoom handlers return without storing anything.
  m_bUpdating = TRUE;
  const std::vector<SKmoImageFile*> selected = SelectedImages();
  const BOOL any = !selected.empty();
  for (const UINT id : {kRemoveButton, kPreviewButton}) ::EnableWindow(::GetDlgItem(m_hWnd, id), any);
  ::EnableWindow(::GetDlgItem(m_hWnd, kMoveButton), any && wizard->Project().iSlideshowCount > 1);
  ShowImageSettings(selected);
  ShowPanZoom(selected, reload);
  m_bUpdating = FALSE;
}

void CKmoPImages::ShowPanZoom(const std::vector<SKmoImageFile*>& selected, BOOL reload) {
  if (!m_panZoom.m_hWnd) return;
  const BOOL any = !selected.empty();
  for (CWnd* control : std::initializer_list<CWnd*>{&m_panZoom.motionChooser, &m_panZoom.beginSize, &m_panZoom.endSize,
                                                    &m_panZoom.editor}) {
    if (control->m_hWnd) ::EnableWindow(control->m_hWnd, any);
  }
  // -1 leaves the chooser blank: nothing is selected, the modes differ, such as 2, 2 and 5, or the
  // chooser has no entry for the shared mode.
  int shown = -1;
  if (any) {
    const int mode = selected.front()->ePanAndZoomMode;
    const bool same = std::all_of(selected.begin(), selected.end(),
                                  [mode](const SKmoImageFile* image) { return image->ePanAndZoomMode == mode; });
    for (int item = 0, count = m_panZoom.motionChooser.GetCount(); same && item < count; ++item) {
      if (static_cast<int>(m_panZoom.motionChooser.GetItemData(item)) == mode) shown = item;
    }
  }
  m_panZoom.motionChooser.SetCurSel(shown);
  // The editor shows a picture only when exactly one is selected. After an edit reload is FALSE,
  // as the picture is the same and only its motion has changed.
  const SKmoImageFile* single = selected.size() == 1 ? selected.front() : nullptr;
  m_panZoom.editor.SetImage(wizard->Project(), single, single ? reload : TRUE);
}

LRESULT CKmoPImages::OnCustomPanZoom() {
  if (m_bUpdating) return 1;
  StoreCustomPanZoom(m_panZoom.editor, SelectedImages());
  AfterPanZoomEdit();
  return 1;
}

void CKmoPImages::OnPanZoomModeChanged() {
  if (m_bUpdating) return;
  const int item = m_panZoom.motionChooser.GetCurSel();
  if (item < 0) return;
  const SKmoProject& project = wizard->Project();
  ApplyPanZoomMode(static_cast<int>(m_panZoom.motionChooser.GetItemData(item)), SelectedImages(), project.iFrameWidth,
                   project.iFrameHeight);
  AfterPanZoomEdit();
}

// Shared end of both kinds of pan-and-zoom edit. Playback is put off by the timer, so that quick
// successive edits lead to one preview.
void CKmoPImages::AfterPanZoomEdit() {
  RedrawWnd(&m_list);
  wizard->OnProjectChanged();
  ShowSelection(FALSE);
  RestartPreview(kPlayTimer);
}

void CKmoPImages::PrepareEmptyPreview() {
  if (m_preview.m_hWnd) m_preview.Prepare(wizard->Project(), nullptr, nullptr, nullptr, FALSE, FALSE);
}

void CKmoPImages::RefreshPreview(BOOL refresh, BOOL play, BOOL force) {
  CPropertyPage* active = m_sheet.m_hWnd ? m_sheet.GetActivePage() : nullptr;
  // A switch of sub-page changes what the preview has to show, so it overrides a refresh of FALSE.
  if (active != m_lastSubPage) {
    m_lastSubPage = active;
    refresh = TRUE;
  }
  // Forgetting the sub-page makes the next call refresh in any case, which ends the combined view
  // of the preview button.
  if (force) m_lastSubPage = nullptr;
  if (!m_preview.m_hWnd || !refresh) return;
  const int current = m_list.GetCurSel();
  const SKmoImageFile* image = m_list.GetSelectedCount() == 1 ? m_list.GetImageFile(current) : nullptr;
  if (!image) {
    PrepareEmptyPreview();
    return;
  }
  // The image settings show the transition into the picture, the motion is judged on the whole
  // picture without it; the preview button shows both.
  const BOOL withPrevious = force || active != &m_panZoom, whole = force || active != &m_image;
  // The neighbours supply the surroundings of the picture; before the first and after the last row
  // GetImageFile gives null.
  m_preview.Prepare(wizard->Project(), m_list.GetImageFile(current - 1), image, m_list.GetImageFile(current + 1),
                    withPrevious, whole);
  if (play) m_preview.Play();
}

// At most one of the two timers is pending. Each call stops playback and starts the delay anew,
// and the latest request decides whether the preview will play.
void CKmoPImages::RestartPreview(UINT timer) {
  m_preview.StopPreview();
  ::KillTimer(m_hWnd, kRefreshTimer);
  ::KillTimer(m_hWnd, kPlayTimer);
  ::SetTimer(m_hWnd, timer, kRestartDelay, nullptr);
}
