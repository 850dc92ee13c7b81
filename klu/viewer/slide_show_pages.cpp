// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_pages.h"

#include <memory>

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/text_helpers.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/slide_show_effects.h"
#include "klu/viewer/slide_show_sheet.h"
#include "platform/gdi/dc.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/afx/afxfontdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Connects the controls of three settings pages with the one SlideShowSettings record that the
// parent sheet hands out. Reload copies the record into the controls, and a user's action arrives
// in OnCommand, or for the music list also in WindowProc, and ends in Store, which reads the
// controls back, marks the record as custom and writes it. Enable greys the controls that depend
// on a check box. Reload and Store both do nothing when the sheet has no record, and the pages
// keep no pending state of their own to apply later.
int ComboChoice(CWnd* page, int id) {
  return static_cast<int>(::SendDlgItemMessageW(page->m_hWnd, id, CB_GETCURSEL, 0, 0));
}
void SetComboChoice(CWnd* page, int id, int index) { ::SendDlgItemMessageW(page->m_hWnd, id, CB_SETCURSEL, index, 0); }

}  // namespace

// ---- Caption page ----

BOOL CSlideshowHeaderPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  // The buttons are subclassed before Reload, because ToControls sets the colours through these
  // objects.
  headerTokenButton.SubclassDlgItem(kHeaderTokenId, this);
  footerTokenButton.SubclassDlgItem(kFooterTokenId, this);
  headerBackgroundButton.SubclassDlgItem(kHeaderBackgroundId, this);
  footerBackgroundButton.SubclassDlgItem(kFooterBackgroundId, this);
  Reload();
  return TRUE;
}

void CSlideshowHeaderPage::Reload() {
  const SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  // Reload can be called on a page whose window does not exist; it then leaves everything alone,
  // and OnInitDialog loads the record once the window is there.
  if (!m_hWnd || !settings) return;
  headerVisible = settings->Header;
  headerTemplate = settings->szHeader;
  headerWindowAlign = settings->HeaderWndAlign;
  headerTextAlign = settings->HeaderTxtAlign;
  headerBackground = settings->HeaderBgColor;
  headerTextColor = settings->HeaderFgColor;
  headerFont = settings->HeaderFont;
  footerVisible = settings->Footer;
  footerTemplate = settings->szFooter;
  footerWindowAlign = settings->FooterWndAlign;
  footerTextAlign = settings->FooterTxtAlign;
  footerBackground = settings->FooterBgColor;
  footerTextColor = settings->FooterFgColor;
  footerFont = settings->FooterFont;
  // ToControls writes from the members just filled, and Enable reads headerVisible and
  // footerVisible from them too, so both come after the copying.
  ToControls();
  Enable();
}

// Filling the edits sends their change notices; they store only once the page is filled.
void CSlideshowHeaderPage::ToControls() {
  CheckPageButton(this, kHeaderVisibleId, headerVisible);
  CheckPageButton(this, kFooterVisibleId, footerVisible);
  SetComboChoice(this, kHeaderWindowAlignId, headerWindowAlign);
  SetComboChoice(this, kHeaderTextAlignId, headerTextAlign);
  SetComboChoice(this, kFooterWindowAlignId, footerWindowAlign);
  SetComboChoice(this, kFooterTextAlignId, footerTextAlign);
  headerBackgroundButton.SetColor(headerBackground);
  footerBackgroundButton.SetColor(footerBackground);
  // SetDlgItemTextW raises EN_CHANGE at once, which leads through OnCommand to Store. Without the
  // flag, setting the header's text would make Store read the footer edit while it still holds its
  // old text, and that would replace the footer template in the member and in the record.
  // CheckDlgButton and CB_SETCURSEL send no such notice.
  loading = TRUE;
  ::SetDlgItemTextW(m_hWnd, kHeaderTemplateId, headerTemplate.c_str());
  ::SetDlgItemTextW(m_hWnd, kFooterTemplateId, footerTemplate.c_str());
  loading = FALSE;
}

// Fonts and text colours are not read here: no control holds them, so their members change only in
// Reload and ChooseCaptionFont.
void CSlideshowHeaderPage::FromControls() {
  headerVisible = IsPageButtonChecked(this, kHeaderVisibleId);
  footerVisible = IsPageButtonChecked(this, kFooterVisibleId);
  headerWindowAlign = ComboChoice(this, kHeaderWindowAlignId);
  headerTextAlign = ComboChoice(this, kHeaderTextAlignId);
  footerWindowAlign = ComboChoice(this, kFooterWindowAlignId);
  footerTextAlign = ComboChoice(this, kFooterTextAlignId);
  headerBackground = headerBackgroundButton.GetColor();
  footerBackground = footerBackgroundButton.GetColor();
  headerTemplate = WindowTextOf(::GetDlgItem(m_hWnd, kHeaderTemplateId));
  footerTemplate = WindowTextOf(::GetDlgItem(m_hWnd, kFooterTemplateId));
}

// Works from the members, not the check boxes, so a caller must refresh headerVisible and
// footerVisible first. The check boxes themselves are left out of both lists, or a hidden caption
// could not be turned on again.
void CSlideshowHeaderPage::Enable() {
  for (const int id : {kHeaderTemplateId, kHeaderTokenId, kHeaderWindowAlignId, kHeaderTextAlignId,
                       kHeaderBackgroundId, kHeaderFontId}) {
    EnableDlgItem(m_hWnd, id, headerVisible);
  }
  for (const int id : {kFooterTemplateId, kFooterTokenId, kFooterWindowAlignId, kFooterTextAlignId,
                       kFooterBackgroundId, kFooterFontId}) {
    EnableDlgItem(m_hWnd, id, footerVisible);
  }
}

void CSlideshowHeaderPage::Store() {
  SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (loading || !settings) return;
  // Comes after the loading test, so that half-filled controls never reach the members. It takes
  // in both captions at once, whichever control changed, and the whole set is then written.
  FromControls();
  CSlideshowSheet::MarkCustom(GetParent());
  settings->Header = headerVisible;
  settings->szHeader = headerTemplate;
  settings->HeaderWndAlign = static_cast<uint16_t>(headerWindowAlign);
  settings->HeaderTxtAlign = static_cast<uint16_t>(headerTextAlign);
  settings->HeaderBgColor = headerBackground;
  settings->HeaderFgColor = headerTextColor;
  settings->HeaderFont = headerFont;
  settings->Footer = footerVisible;
  settings->szFooter = footerTemplate;
  settings->FooterWndAlign = static_cast<uint16_t>(footerWindowAlign);
  settings->FooterTxtAlign = static_cast<uint16_t>(footerTextAlign);
  settings->FooterBgColor = footerBackground;
  settings->FooterFgColor = footerTextColor;
  settings->FooterFont = footerFont;
}

// A caption's font button: the font dialog opened on its font and text colour; OK replaces both
// and stores.
void CSlideshowHeaderPage::ChooseCaptionFont(LOGFONTW& font, COLORREF& color) {
  // The font and colour are references to one caption's members, so the Store at the end picks up
  // the new values from there. CF_EFFECTS is what gives the dialog its colour choice.
  CFontDialog dialog(&font, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
  dialog.m_cf.rgbColors = color;
  if (dialog.DoModal() != IDOK) return;
  dialog.GetCurrentFont(&font);
  color = dialog.GetColor();
  Store();
}

void CSlideshowHeaderPage::EditTemplate(int editId) {
  if (!sampleItem) return;
  FromControls();
  // Store reads the edit again, so text put into it reaches the record by the same way as typed
  // text.
  if (InsertTextAtCaret(this, 0, 0, editId, sampleItem.Get(), nullptr)) Store();
}

BOOL CSlideshowHeaderPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED && (id == kHeaderVisibleId || id == kFooterVisibleId)) {
    // Enable depends on these two members, and Store would refresh them only after it, so they are
    // read here first.
    headerVisible = IsPageButtonChecked(this, kHeaderVisibleId);
    footerVisible = IsPageButtonChecked(this, kFooterVisibleId);
    Enable();
    Store();
  } else if (code == BN_CLICKED && (id == kHeaderTokenId || id == kFooterTokenId)) {
    EditTemplate(id == kHeaderTokenId ? kHeaderTemplateId : kFooterTemplateId);
  } else if ((code == EN_CHANGE && (id == kHeaderTemplateId || id == kFooterTemplateId)) ||
             (code == BN_CLICKED && (id == kHeaderBackgroundId || id == kFooterBackgroundId)) ||
             (code == CBN_SELCHANGE && (id == kHeaderWindowAlignId || id == kHeaderTextAlignId ||
                                        id == kFooterWindowAlignId || id == kFooterTextAlignId))) {
    // EN_CHANGE comes with each edit of the text, so the record follows the typing and there is no
    // separate apply step.
    Store();
  } else if (code == BN_CLICKED && id == kHeaderFontId) {
    ChooseCaptionFont(headerFont, headerTextColor);
  } else if (code == BN_CLICKED && id == kFooterFontId) {
    ChooseCaptionFont(footerFont, footerTextColor);
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- Effects page ----

BOOL CSlideshowEffectsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  effectsList.SubclassDlgItem(kListId, this);
  // The list must have its rows before Reload ticks them by index. The page takes row i to be
  // Effect[i] throughout, so the names have to stand in the order of the record's array.
  for (const UINT name : kSlideShowEffectNames) effectsList.AddString(LoadText(name).c_str());
  Reload();
  return TRUE;
}

int CSlideshowEffectsPage::ScreenDepth() {
  if (screenDepth) return screenDepth;
  // The depth is read anew on each call and not kept in screenDepth, so a changed display mode is
  // noticed the next time Enable runs.
  const HDC dc = ::GetDC(m_hWnd);
  const int depth = ::GetDeviceCaps(dc, BITSPIXEL);
  ::ReleaseDC(m_hWnd, dc);
  return depth;
}

void CSlideshowEffectsPage::Reload() {
  const SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (!m_hWnd || !settings) return;
  useEffects = settings->UseEffects;
  for (int i = 0; i < kSlideShowEffectCount; ++i) effectsList.SetCheck(i, settings->Effect[i] ? 1 : 0);
  // Must be set before Enable, which reads useEffects back from this check box.
  CheckPageButton(this, kUseEffectsId, useEffects);
  Enable();
}

void CSlideshowEffectsPage::Enable() {
  useEffects = IsPageButtonChecked(this, kUseEffectsId);
  EnableDlgItem(m_hWnd, kAllOnId, useEffects);
  EnableDlgItem(m_hWnd, kAllOffId, useEffects);
  effectsList.EnableWindow(useEffects);
  SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  const int depth = ScreenDepth();
  for (int i = 0; i < kSlideShowEffectCount; ++i) {
    const bool runs = SlideShowEffectRunsAt(i, depth);
    // An effect that cannot run at this depth is greyed, unticked and also cleared in the record,
    // so even a plain Reload may change Effect[i]. Rows that can run keep their tick.
    effectsList.Enable(i, runs);
    if (runs) continue;
    effectsList.SetCheck(i, 0);
    if (settings) settings->Effect[i] = FALSE;
  }
}

void CSlideshowEffectsPage::Store() {
  SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (!settings) return;
  useEffects = IsPageButtonChecked(this, kUseEffectsId);
  CSlideshowSheet::MarkCustom(GetParent());
  settings->UseEffects = useEffects;
  // Only a check state of exactly 1 counts as on.
  for (int i = 0; i < kSlideShowEffectCount; ++i) settings->Effect[i] = effectsList.GetCheck(i) == 1;
}

BOOL CSlideshowEffectsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kAllOnId && code == BN_CLICKED) {
    // Ticks every row, including those that cannot run at this depth; the Enable that follows
    // unticks them again before Store reads the list. Turning all off needs no such pass.
    for (int i = 0; i < kSlideShowEffectCount; ++i) effectsList.SetCheck(i, 1);
    Enable();
    Store();
  } else if (id == kAllOffId && code == BN_CLICKED) {
    for (int i = 0; i < kSlideShowEffectCount; ++i) effectsList.SetCheck(i, 0);
    Store();
  } else if ((id == kUseEffectsId && code == BN_CLICKED) || (id == kExtCheckListClickId && lParam == 0)) {
    Enable();
    Store();
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- Music page ----

std::wstring MusicPathFromSelection(std::wstring path) {
  // The length test comes first so that the indexes up to 3 exist. "C:\\\\a.mp3" as a C++ literal
  // has backslashes at 2 and 3; the one at 3 goes, leaving "C:\\a.mp3". A network path has no
  // colon at 1 and stays as it is.
  if (path.size() > 3 && path[1] == L':' && path[2] == L'\\' && path[3] == L'\\') path.erase(3, 1);
  return path;
}

BOOL CSlideshowMusicPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  addButton.SubclassDlgItem(kAddId, this);
  removeButton.SubclassDlgItem(kRemoveId, this);
  removeAllButton.SubclassDlgItem(kRemoveAllId, this);
  musicList.EnableDrag(TRUE);
  musicList.SetMultiSelect(TRUE);
  musicList.EnableKeyboardFocus(TRUE);
  musicList.CreateFromPlaceholder(this, kListId, TRUE);
  Reload();
  return TRUE;
}

void CSlideshowMusicPage::Reload() {
  const SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (!m_hWnd || !settings) return;
  playMusic = settings->PlayMusic;
  musicList.DeleteAllItems();
  if (const wchar_t* path = settings->MusicFiles.get()) {
    // The files lie one after another, each ended by a null, with an empty string closing the
    // list. For "a.mp3" the step is 5 + 1 = 6 characters, on to the next path or to the closing
    // null. A null pointer means no files and leaves the list empty.
    for (; *path; path += std::wcslen(path) + 1) {
      musicList.AddItem(NewExtListItem(path), FALSE, FALSE);
      // The file is attached to the last row, so this relies on AddItem having appended the item.
      musicList.SetItemFile(musicList.GetItemCount() - 1, path);
    }
    musicList.RecalcLayout();
    if (musicList.GetItemCount() > 0) musicList.SetCurSel(0, FALSE, TRUE);
  }
  CheckPageButton(this, kPlayMusicId, playMusic);
  Enable();
}

void CSlideshowMusicPage::Enable() {
  playMusic = IsPageButtonChecked(this, kPlayMusicId);
  addButton.EnableWindow(playMusic);
  musicList.EnableWindow(playMusic);
  // Removing needs a current item and removing all needs at least one item, so this has to run
  // again after each change of the list or its current item.
  removeButton.EnableWindow(playMusic && musicList.GetCurSel() >= 0);
  removeAllButton.EnableWindow(playMusic && musicList.GetItemCount() > 0);
  RedrawWnd(&musicList);
}

void CSlideshowMusicPage::Store() {
  SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (!settings) return;
  // Enable also rereads playMusic from the check box, so it must run before the value is written
  // below.
  Enable();
  CSlideshowSheet::MarkCustom(GetParent());
  settings->PlayMusic = playMusic;
  // The record takes ownership of the new list and frees the one it held; a pointer kept from the
  // old MusicFiles is invalid after this.
  settings->MusicFiles.reset(musicList.GetItemFileList());
}

void CSlideshowMusicPage::AddFiles(const std::vector<std::wstring>& paths) {
  for (const std::wstring& chosen : paths) {
    const std::wstring path = MusicPathFromSelection(chosen);
    musicList.AddItem(NewExtListItem(path.c_str()), TRUE, TRUE);
    musicList.SetItemFile(musicList.GetItemCount() - 1, path.c_str());
  }
  RedrawWnd(&musicList);
  Store();
}

void CSlideshowMusicPage::ChooseFiles() {
  const std::wstring filter = LoadText(kFilterText);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_ENABLESIZING, filter.c_str(),
                     this);
  constexpr DWORD kResultSize = 102400;
  // A multiple selection returns all its names in this one buffer, hence the size. make_unique
  // zeroes it, so the dialog opens with an empty file name. nMaxFile counts characters, not bytes.
  auto result = std::make_unique<wchar_t[]>(kResultSize);
  dialog.m_ofn.lpstrFile = result.get();
  dialog.m_ofn.nMaxFile = kResultSize;
  if (dialog.DoModal() != IDOK) return;
  std::vector<std::wstring> paths;
  // The paths are copied out while the result buffer is still alive, and the list is changed only
  // once all have been gathered.
  for (POSITION at = dialog.GetStartPosition(); at != nullptr;) {
    paths.emplace_back(dialog.GetNextPathName(at).GetString());
  }
  AddFiles(paths);
}

BOOL CSlideshowMusicPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == kAddId) ChooseFiles();
    if (id == kRemoveId) {
      musicList.DeleteSelectedItems(TRUE, TRUE);
      // Store follows the deletion, since it saves what is left in the list; its Enable also greys
      // the remove buttons if nothing remains to remove.
      Store();
    }
    if (id == kRemoveAllId) {
      musicList.DeleteAllItems();
      Store();
    }
    if (id == kPlayMusicId) Store();
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// The list reports the end of a drag that moved its items; a new current item changes what
// can be removed.
LRESULT CSlideshowMusicPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A reordered list changes the record, so it is stored. A new current item affects only the
  // buttons, so Enable suffices and the record is not marked custom; it needs the page's window,
  // hence the m_hWnd test.
  if (message == WM_EXTLIST_NOTIFY && HIWORD(wParam) == kExtListEndUpdate) Store();
  if (message == WM_EXTLIST_NOTIFY && HIWORD(wParam) == kExtListCurrentChanged && m_hWnd) Enable();
  return CPropertyPage::WindowProc(message, wParam, lParam);
}
