// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_sheet.h"

#include <cmath>
#include <iterator>
#include <string>

#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/monitor.h"
#include "platform/ui/user.h"

namespace {


// The checked button of a radio group, -1 for none.
template <size_t N>
int RadioChoice(CWnd* page, const int (&ids)[N]) {
  // The result is a position in ids, not a control id: with kTypeIds and 22528 checked it is 1.
  for (size_t i = 0; i < N; ++i) {
    if (IsPageButtonChecked(page, ids[i])) return static_cast<int>(i);
  }
  return -1;
}
// Sets every button of the group, so the previous choice is cleared as well. A choice of -1
// matches no position and leaves the whole group unchecked.
template <size_t N>
void SetRadioChoice(CWnd* page, const int (&ids)[N], int choice) {
  for (size_t i = 0; i < N; ++i) CheckPageButton(page, ids[i], static_cast<int>(i) == choice);
}

template <size_t N>
bool IsOneOf(int id, const int (&ids)[N]) {
  for (const int each : ids) {
    if (each == id) return true;
  }
  return false;
}

// The radio button of each kind of show, by the record's Type: selected files (1), the folder
// (0), the folder with its sub-folders (2).
constexpr int kTypeOfChoice[] = {1, 0, 2};
// The inverse of kTypeOfChoice: Type 0 is found at position 1. A Type outside the table gives -1,
// which checks no button and makes Store leave the record's Type alone.
int ChoiceOfType(int type) {
  for (int i = 0; i < 3; ++i) {
    if (kTypeOfChoice[i] == type) return i;
  }
  return -1;
}

}  // namespace

// ---- General page ----

BOOL CSlideshowGeneralPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  monitorCombo.SubclassDlgItem(kMonitorId, this);
  intervalEdit.SubclassDlgItem(kIntervalId, this);
  backgroundButton.SubclassDlgItem(kBackgroundId, this);
  // A change notification raised while the field is being set up would reach Store, which must not
  // write the page's still unfilled members into the record. The flag makes Store return at once.
  loading = TRUE;
  intervalEdit.Setup(0.5f, 300.0f, 1.0f, 0, FALSE, FALSE, FALSE);
  intervalEdit.SetFormat(L"%2.1f s");
  loading = FALSE;
  // The list has to be complete before Reload selects an entry by index.
  FillMonitors();
  // Done before Reload, because FromControls relies on the combo's disabled state to keep the
  // stored monitor index.
  if (restrictContent) {
    for (const int id : kContentIds) EnableDlgItem(m_hWnd, id, FALSE);
  }
  Reload();
  return TRUE;
}

// With one monitor the combo keeps its entry for no monitor chosen and stays disabled; with
// more, every monitor follows in the order of the enumeration.
void CSlideshowGeneralPage::FillMonitors() {
  if (GetMonitorCount() <= 1) {
    monitorCombo.EnableWindow(FALSE);
    return;
  }
  // The callback is a lambda without captures, as a plain function pointer requires, so its state
  // travels through the LPARAM. A local is enough, since the enumeration ends before the call
  // returns.
  struct Fill {
    CComboBox* combo;
    int number;
  } fill{&monitorCombo, 0};
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        auto* fill = reinterpret_cast<Fill*>(data);
        // The primary monitor is counted too although its text shows no number: if it comes second
        // of three, the others are numbered 1 and 3.
        ++fill->number;
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is set beforehand.
        info.cbSize = sizeof info;
        ::GetMonitorInfoW(monitor, &info);
        CString text(LoadText(kPrimaryMonitorText).c_str());
        if (!(info.dwFlags & MONITORINFOF_PRIMARY)) text.Format(LoadText(kMonitorText).c_str(), fill->number);
        const int index = fill->combo->AddString(text);
        fill->combo->SetItemDataPtr(index, monitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&fill));
}

// Carries the record into the members, from there into the controls, and back into the members.
// Does nothing while the page has no window or stands outside the settings dialog.
void CSlideshowGeneralPage::Reload() {
  const SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (!m_hWnd || !settings) return;
  typeChoice = ChoiceOfType(settings->Type);
  // A position in kAdvanceIds: 0 is by hand, 1 is by interval.
  advanceChoice = settings->ManualMode11 ? 0 : 1;
  // The boxes say what is shown while the record says what is skipped, so each is negated here and
  // again in Store.
  showBitmaps = !settings->SkipBitmap;
  showVectors = !settings->SkipVector;
  showVideo = !settings->SkipVideo;
  showAudio = !settings->SkipAudio;
  monitorIndex = settings->Monitor;
  backgroundColor = settings->BgColor;
  interval = static_cast<float>(settings->Interval11) / 1000.0f;
  // Filling the controls one by one could trigger Store halfway, which would read controls not yet
  // filled and overwrite the record with their old contents.
  loading = TRUE;
  ToControls();
  // Reading back makes the members agree with what the controls really hold, should one have
  // adjusted its value.
  FromControls();
  loading = FALSE;
  EnableInterval();
}

void CSlideshowGeneralPage::ToControls() {
  SetRadioChoice(this, kTypeIds, typeChoice);
  SetRadioChoice(this, kAdvanceIds, advanceChoice);
  CheckPageButton(this, kShowBitmapsId, showBitmaps);
  CheckPageButton(this, kShowVectorsId, showVectors);
  CheckPageButton(this, kShowVideoId, showVideo);
  CheckPageButton(this, kShowAudioId, showAudio);
  // An index past the end of the list clears the selection; GetCurSel then gives -1 and
  // FromControls keeps the stored index.
  monitorCombo.SetCurSel(monitorIndex);
  backgroundButton.SetColor(backgroundColor);
  intervalEdit.SetValue(interval);
}

void CSlideshowGeneralPage::FromControls() {
  typeChoice = RadioChoice(this, kTypeIds);
  advanceChoice = RadioChoice(this, kAdvanceIds);
  showBitmaps = IsPageButtonChecked(this, kShowBitmapsId);
  showVectors = IsPageButtonChecked(this, kShowVectorsId);
  showVideo = IsPageButtonChecked(this, kShowVideoId);
  showAudio = IsPageButtonChecked(this, kShowAudioId);
  // Only an enabled combo can have been changed; a disabled one (one monitor, or a running
  // show) keeps the stored index, which it may not even list.
  if (monitorCombo.IsWindowEnabled() && monitorCombo.GetCurSel() >= 0) monitorIndex = monitorCombo.GetCurSel();
  backgroundColor = backgroundButton.GetColor();
  interval = intervalEdit.GetValue();
}

// Only advancing by hand disables the field; with no choice (-1) it stays enabled.
void CSlideshowGeneralPage::EnableInterval() { intervalEdit.EnableWindow(advanceChoice != 0); }

// Takes the state of the whole page rather than the one control that changed, so any notification
// can call it.
void CSlideshowGeneralPage::Store() {
  SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (loading || !settings) return;
  FromControls();
  CSlideshowSheet::MarkCustom(GetParent());
  // With no button checked the choice is -1, which would index before the table; the record keeps
  // its Type.
  if (typeChoice >= 0) settings->Type = kTypeOfChoice[typeChoice];
  settings->ManualMode11 = advanceChoice == 0;
  // The cast truncates, so half a millisecond is added to round: a product of 2299.9998 gives 2300
  // instead of 2299.
  settings->Interval11 = static_cast<int>(interval * 1000.0f + 0.5f);
  settings->SkipBitmap = !showBitmaps;
  settings->SkipVector = !showVectors;
  // One box governs both fields. Reload looks at SkipVideo only, and SkipAGifFlic follows it from
  // the first change stored.
  settings->SkipVideo = settings->SkipAGifFlic = !showVideo;
  settings->SkipAudio = !showAudio;
  settings->Monitor = monitorIndex;
  settings->BgColor = backgroundColor;
}

BOOL CSlideshowGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED && IsOneOf(id, kAdvanceIds)) {
    // EnableInterval works from the member, so the new choice is read before Store refreshes the
    // rest.
    advanceChoice = RadioChoice(this, kAdvanceIds);
    EnableInterval();
    Store();
  } else if ((code == BN_CLICKED && (IsOneOf(id, kTypeIds) || id == kShowBitmapsId || id == kShowVectorsId ||
                                     id == kShowVideoId || id == kShowAudioId || id == kBackgroundId)) ||
             (code == CBN_SELCHANGE && id == kMonitorId) || (code == EN_CHANGE && id == kIntervalId)) {
    Store();
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- Options page ----

namespace {

// The record's field behind each check box of the options page, in the page's order.
BOOL* OptionFields(SlideShowSettings& s, int index) {
  // Must stay in step with kCheckIds, entry for entry. Position 0 is null because the cursor box
  // stands for a delay, not a switch; callers treat it separately and start at 1. The pointers
  // lead into the record passed in.
  BOOL* const fields[] = {nullptr,         &s.ShowHistogram,     &s.Loop,         &s.RandomOrder,
                          &s.PlayImageAudio, &s.ShowPreviewPane, &s.RightButton,  &s.NoScreenSaver,
                          &s.MouseZoom,    &s.DoNotShowMediaBar, &s.InformationInputPanel};
  return fields[index];
}

}  // namespace

BOOL CSlideshowOptionsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  Reload();
  return TRUE;
}

void CSlideshowOptionsPage::Reload() {
  SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (!m_hWnd || !settings) return;
  // The first box hides the pointer after the usual delay; any stored delay counts as on.
  checks[0] = settings->CursorDelay != 0;
  for (size_t i = 1; i < std::size(kCheckIds); ++i) checks[i] = *OptionFields(*settings, static_cast<int>(i));
  for (size_t i = 0; i < std::size(kCheckIds); ++i) CheckPageButton(this, kCheckIds[i], checks[i]);
}

void CSlideshowOptionsPage::Store() {
  SlideShowSettings* settings = CSlideshowSheet::GetSettings(GetParent());
  if (!settings) return;
  CSlideshowSheet::MarkCustom(GetParent());
  for (size_t i = 0; i < std::size(kCheckIds); ++i) checks[i] = IsPageButtonChecked(this, kCheckIds[i]);
  // The box knows only on and off: a stored delay of 2500 shows as checked and becomes 1000 at the
  // next change on this page.
  settings->CursorDelay = checks[0] ? 1000 : 0;
  for (size_t i = 1; i < std::size(kCheckIds); ++i) *OptionFields(*settings, static_cast<int>(i)) = checks[i];
}

BOOL CSlideshowOptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Store reads all the boxes, so it does not matter here which one was clicked.
  if (HIWORD(wParam) == BN_CLICKED && IsOneOf(LOWORD(wParam), kCheckIds)) Store();
  return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- The dialog ----

CSlideshowSheet::CSlideshowSheet(CWnd* parent, IKdaItem* sampleItem, SlideShowSettings* settings,
                                 BOOL restrictContent, BOOL captionsOnly)
    : CDialog(kTemplate, parent), settings(settings), restrictContent(restrictContent), captionsOnly(captionsOnly),
      key(captionsOnly ? kViewerKey : kSlideShowKey) {
  headerPage.SetSampleItem(sampleItem);
}

// Fills the caller's record in place, captions included. The pages still show the old values until
// OnPresetApplied reloads them.
void CSlideshowSheet::LoadSettings(CString presetKey, BOOL useDefaults, BOOL) {
  LoadSlideShowSettings(presetKey.GetString(), *settings, useDefaults, FALSE);
}

void CSlideshowSheet::SaveSettings(CString presetKey, BOOL) {
  // The last argument is FALSE in both forms of the dialog, so a preset saved from the captions
  // form also holds the complete record.
  SaveSlideShowSettings(presetKey.GetString(), *settings, FALSE);
}

void CSlideshowSheet::OnPresetApplied() {
  // In this form the other pages were never added to the sheet and have no controls to refresh.
  if (captionsOnly) {
    headerPage.Reload();
    return;
  }
  generalPage.Reload();
  optionsPage.Reload();
  headerPage.Reload();
  effectsPage.Reload();
  musicPage.Reload();
}

// A page knows only its parent, the property sheet, whose own parent window is the dialog. The
// permanent handle map gives the existing object or null, and the cast turns a sheet hosted by
// some other window into null as well.
CSlideshowSheet* CSlideshowSheet::FromSheetWindow(CWnd* sheetWindow) {
  if (!sheetWindow || !sheetWindow->m_hWnd) return nullptr;
  return dynamic_cast<CSlideshowSheet*>(CWnd::FromHandlePermanent(::GetParent(sheetWindow->m_hWnd)));
}

// Pages ask for the record at each use instead of keeping a pointer, and have to cope with null.
SlideShowSettings* CSlideshowSheet::GetSettings(CWnd* sheetWindow) {
  CSlideshowSheet* dialog = FromSheetWindow(sheetWindow);
  return dialog ? dialog->settings : nullptr;
}

void CSlideshowSheet::MarkCustom(CWnd* sheetWindow) {
  // The preset store clears the combo's choice and disables the delete button.
  if (CSlideshowSheet* dialog = FromSheetWindow(sheetWindow)) dialog->UpdateDeleteButton();
}

BOOL CSlideshowSheet::OnInitDialog() {
  CDialog::OnInitDialog();
  presetCombo.SubclassDlgItem(kPresetComboId, this);
  deleteButton.SubclassDlgItem(kDeleteId, this);
  saveButton.SubclassDlgItem(kSaveId, this);
  defaultsButton.SubclassDlgItem(kDefaultsId, this);
  // The preset code is handed the combo and the delete button, so both are bound to their controls
  // first.
  CPresetManager::Attach(this, &presetCombo, &deleteButton, key.GetString(), TRUE);
  saveButton.SetStockIcon(kSaveIcon, TRUE);
  deleteButton.SetStockIcon(kDeleteIcon, TRUE);
  defaultsButton.SetStockIcon(kDefaultsIcon, TRUE);

  // Has to precede the creation of the page's window, since the page reads the flag in its
  // OnInitDialog.
  generalPage.restrictContent = restrictContent;
  sheet.EnableStackedTabs(FALSE);
  if (captionsOnly) {
    AddPageEx(&sheet, &headerPage);
    SetWindowText(LoadText(kCaptionsTitle).c_str());
  } else {
    // This order is also the meaning of the stored active page number: 2 is the music page. Moving
    // a page changes which one a remembered number opens. The casts give the list a single element
    // type.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(&generalPage), static_cast<CPropertyPage*>(&optionsPage),
                                static_cast<CPropertyPage*>(&musicPage), static_cast<CPropertyPage*>(&headerPage),
                                static_cast<CPropertyPage*>(&effectsPage)}) {
      AddPageEx(&sheet, page);
    }
  }
  CreatePropertySheetEx(&sheet, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
  // Each page makes its window and fills its controls once.
  for (int i = 0; i < sheet.GetPageCount(); ++i) sheet.SetActivePage(i);
  const int active = KbaLoadRegIntW(key.GetString(), kActivePageValue, 0, 0, 0x7fff, 0);
  // A remembered number beyond the pages present falls back to the first page.
  sheet.SetActivePage(active < sheet.GetPageCount() ? active : 0);

  RECT place{};
  // The template marks the sheet's place with a control. Its rectangle comes in screen
  // coordinates, but a child window is positioned in its parent's client coordinates, hence the
  // mapping.
  if (const HWND placeholder = ::GetDlgItem(m_hWnd, kPlaceholderId)) {
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(sheet.m_hWnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

void CSlideshowSheet::OnOK() {
  // The captions form ends without recording last used settings; its changes are already in the
  // caller's record.
  if (!captionsOnly) SaveLastUsed();
  // Freed before the dialog ends, while the combo still has the entries that hold the key names.
  FreeItemData();
  EndDialog(IDOK);
}

// The combo's entries are gone by the time the dialog hears it is destroyed: their key names
// are freed while they still stand.
void CSlideshowSheet::OnCancel() {
  FreeItemData();
  CDialog::OnCancel();
}

BOOL CSlideshowSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPresetComboId && code == CBN_SELCHANGE) {
    // Loads the chosen preset into the record. Returning TRUE marks the notification as handled,
    // so the base class does not see it.
    ApplySelected();
    return TRUE;
  }
  if (code == BN_CLICKED && (id == kSaveId || id == kDeleteId || id == kDefaultsId)) {
    // Deleting and the defaults apply what takes the preset's place, which reloads the pages.
    if (id == kSaveId) SaveAs();
    if (id == kDeleteId) DeleteSelected();
    if (id == kDefaultsId) SelectDefault();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CSlideshowSheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Reached after OK as well as Cancel. The parent gets this message before its children are
  // destroyed, so the sheet can still tell its active page.
  if (message == WM_DESTROY) {
    // The sheet has no window if the dialog goes away before OnInitDialog has made it; the
    // remembered page is then kept.
    if (sheet.m_hWnd) KbaSaveRegIntW(key.GetString(), kActivePageValue, sheet.GetActiveIndex(), 0);
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
