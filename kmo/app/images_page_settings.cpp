// SPDX-License-Identifier: GPL-3.0-or-later
// The images page's handling of its image settings sub-page: the selected pictures' common
// values shown, and each edit written into the selected pictures or the current slideshow.
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/dialogs/exif_replace/exif_replace_dialog.h"
#include "klu/utils/text_helpers.h"
#include "kmo/app/font_select_dialog.h"
#include "kmo/app/images_page.h"
#include "kmo/app/main_wizard.h"
#include "platform/com/unknown.h"
#include "platform/ui/user.h"

namespace {

// The information-field dialog's mode for a slideshow caption, with one line of text.
constexpr int kCaptionFieldsMode = 6, kSingleLine = 1, kNoFieldChosen = -1;
// A media item for a file of the shell path.
constexpr int32_t kFileItemFlags = 5;
// The sound mode in which the pictures' lengths follow the sounds.
constexpr int kPicturesFollowSounds = 2;

// The item of a chooser whose data is the value; -1 when none holds it.
int ItemOfData(CComboBox& chooser, int value) {
  // The first match wins when two items carry the same data. The stored item data is narrowed to
  // int before the comparison, so a negative value would still match.
  for (int item = 0, count = chooser.GetCount(); item < count; ++item) {
    if (static_cast<int>(chooser.GetItemData(item)) == value) return item;
  }
  return -1;
}

// A blank box stands for "no common value", so a picture length of 0 shows as a number and is not
// confused with a mixed selection.
void ShowSpinValue(CSpinEdit& spin, bool shown, double value) {
  if (shown) {
    spin.SetValue(static_cast<float>(value));
  } else {
    spin.SetWindowText(L"");
  }
}

}  // namespace

// This method does not set m_bUpdating itself, while the handlers that write back test it. The
// flag has to be set around the call, or emptying a box for a mixed selection could write that
// empty text into every selected picture.
void CKmoPImages::ShowImageSettings(const std::vector<SKmoImageFile*>& selected) {
  CKmoPImages_Image& sub = m_image;
  // The sub-page may not have a window yet; without one there are no controls to fill.
  if (!sub.m_hWnd) return;
  const BOOL any = !selected.empty();
  const SKmoImageFile* first = any ? selected.front() : nullptr;
  // Each flag starts FALSE for an empty selection, so the uses of `first` below, which is null
  // then, are never reached. Otherwise a flag stays true only while every picture equals the first
  // one: lengths 3, 3 and 5 leave `length` false, and its box is blank.
  bool transition = any, duration = any, length = any, fit = any, title = any, subtitle = any;
  for (const SKmoImageFile* image : selected) {
    transition = transition && image->eTransition == first->eTransition;
    duration = duration && image->dTransitionDuration == first->dTransitionDuration;
    length = length && image->dLength == first->dLength;
    fit = fit && image->eImageFitMode == first->eImageFitMode;
    title = title && image->cImageTitle == first->cImageTitle;
    subtitle = subtitle && image->cImageSubtitle == first->cImageSubtitle;
  }
  const SKmoSlideshow& slideshow = Current();
  ::EnableWindow(sub.length.m_hWnd, any && slideshow.eSoundMode != kPicturesFollowSounds);
  // A mixed selection keeps the duration box enabled, because at least one picture then has a
  // transition other than 0. With codes 0 and 4 the box is enabled; with 0 and 0 it is disabled,
  // and blanked further down.
  const BOOL withDuration = any && (!transition || first->eTransition != 0);
  ::EnableWindow(sub.transitionDuration.m_hWnd, withDuration);
  for (const UINT id : {CKmoPImages_Image::kTitle, CKmoPImages_Image::kTitleInsert, CKmoPImages_Image::kSubtitle,
                        CKmoPImages_Image::kSubtitleInsert}) {
    ::EnableWindow(::GetDlgItem(sub.m_hWnd, static_cast<int>(id)), any);
  }
  for (CWnd* chooser : {static_cast<CWnd*>(&sub.transition), static_cast<CWnd*>(&sub.fitMode)}) {
    // These two choosers are tested for a window of their own before each use, separately from the
    // sub-page.
    if (chooser->m_hWnd) ::EnableWindow(chooser->m_hWnd, any);
  }
  // An index of -1 clears the chooser, both for differing values and for a code that no item
  // holds.
  if (sub.transition.m_hWnd) sub.transition.SetCurSel(transition ? ItemOfData(sub.transition, first->eTransition) : -1);
  if (sub.fitMode.m_hWnd) sub.fitMode.SetCurSel(fit ? ItemOfData(sub.fitMode, first->eImageFitMode) : -1);
  // The value is read from `first` only when the durations agree, which also keeps the null
  // pointer of an empty selection from being used.
  ShowSpinValue(sub.transitionDuration, duration && withDuration, duration ? first->dTransitionDuration : 0);
  ShowSpinValue(sub.length, length, length ? first->dLength : 0);
  ::SetDlgItemTextW(sub.m_hWnd, CKmoPImages_Image::kTitle, title ? first->cImageTitle.c_str() : L"");
  ::SetDlgItemTextW(sub.m_hWnd, CKmoPImages_Image::kSubtitle, subtitle ? first->cImageSubtitle.c_str() : L"");
  sub.backgroundColour.SetColor(slideshow.clImageBGColor);
  ::EnableWindow(::GetDlgItem(sub.m_hWnd, CKmoPImages_Image::kMenuPicture), selected.size() == 1);
}

// The edit goes into dImageUserLength, while the box is filled from dLength. The two are separate
// fields, so a change here must keep apart the length the user asked for and the one in effect.
void CKmoPImages::OnLengthChanged() { OnSpinChanged(m_image.length, &SKmoImageFile::dImageUserLength, kRefreshTimer); }

void CKmoPImages::OnTransitionDurationChanged() {
  OnSpinChanged(m_image.transitionDuration, &SKmoImageFile::dTransitionDuration, kPlayTimer);
}

// The member pointer selects the field, so both spins share one path: write the value, update the
// timing, then tell the wizard and redraw.
void CKmoPImages::OnSpinChanged(CSpinEdit& spin, double SKmoImageFile::*value, UINT timer) {
  // Leaving a box is not an edit. With lengths 3 and 5 selected the box is blank, and without this
  // test a mere loss of focus would give both pictures one length.
  if (m_bUpdating || spin.GetChangeReason() == SPIN_FOCUSOUT) return;
  const double shown = spin.GetValue();
  for (SKmoImageFile* image : SelectedImages()) image->*value = shown;
  SKmoProject& project = wizard->Project();
  // The timing is updated after the loop, once all selected pictures hold the new value, and for
  // the current slideshow only.
  project.UpdateTiming(project.iCurrentSlideshow, false);
  wizard->OnProjectChanged();
  RedrawWnd(&m_list);
  RestartPreview(timer);
}

void CKmoPImages::OnTitleChanged() { OnCaptionChanged(CKmoPImages_Image::kTitle, &SKmoImageFile::cImageTitle); }

void CKmoPImages::OnSubtitleChanged() { OnCaptionChanged(CKmoPImages_Image::kSubtitle, &SKmoImageFile::cImageSubtitle); }

// Titles and subtitles take no part in the timing, so UpdateTiming is not called here, unlike
// after a spin or transition edit.
void CKmoPImages::OnCaptionChanged(UINT edit, std::wstring SKmoImageFile::*caption) {
  if (m_bUpdating) return;
  const std::wstring text = WindowTextOf(::GetDlgItem(m_image.m_hWnd, static_cast<int>(edit)));
  for (SKmoImageFile* image : SelectedImages()) image->*caption = text;
  wizard->OnProjectChanged();
  RedrawWnd(&m_list);
  RestartPreview(kRefreshTimer);
}

void CKmoPImages::OnTransitionChanged() {
  if (m_bUpdating) return;
  const int item = m_image.transition.GetCurSel();
  if (item < 0 || m_image.transition.IsGroupHeader(item)) return;
  const int code = static_cast<int>(m_image.transition.GetItemData(item));
  for (SKmoImageFile* image : SelectedImages()) image->eTransition = code;
  SKmoProject& project = wizard->Project();
  project.UpdateTiming(project.iCurrentSlideshow, false);
  RedrawWnd(&m_list);
  wizard->OnProjectChanged();
  // The controls are filled again because the transition decides whether the duration box is
  // enabled: going from 0 to another code enables it and shows the common duration.
  ShowSelection(FALSE);
  RestartPreview(kPlayTimer);
}

void CKmoPImages::OnFitModeChanged() {
  if (m_bUpdating) return;
  const int item = m_image.fitMode.GetCurSel();
  if (item < 0) return;
  const SKmoProject& project = wizard->Project();
  for (SKmoImageFile* image : SelectedImages()) {
    // The mode is stored before the preset is applied, since the preset's rectangles depend on it
    // and on the project's frame size.
    image->eImageFitMode = static_cast<int>(m_image.fitMode.GetItemData(item));
    image->ApplyPanAndZoomPreset(project.iFrameWidth, project.iFrameHeight);
  }
  wizard->OnProjectChanged();
  RedrawWnd(&m_list);
  ShowSelection(FALSE);
  RestartPreview(kRefreshTimer);
}

void CKmoPImages::OnInsertTitleField() { OnInsertField(CKmoPImages_Image::kTitle, &CKmoPImages::OnTitleChanged); }

void CKmoPImages::OnInsertSubtitleField() {
  OnInsertField(CKmoPImages_Image::kSubtitle, &CKmoPImages::OnSubtitleChanged);
}

// The first selected picture supplies the sample file, through cInfoFileName. `changed` then runs
// the ordinary caption handler, so the text reaches the pictures the same way as typed text.
void CKmoPImages::OnInsertField(UINT edit, void (CKmoPImages::*changed)()) {
  const std::vector<SKmoImageFile*> selected = SelectedImages();
  if (selected.empty()) return;
  InsertInformationField(selected.front()->cInfoFileName, wizard->Project().previewContext,
                         ::GetDlgItem(m_image.m_hWnd, static_cast<int>(edit)));
  (this->*changed)();
}

// The path becomes a shell path, then a media item for the dialog. If either step fails the dialog
// does not open and the edit keeps its text.
void CKmoPImages::InsertInformationField(const std::wstring& path, tagKdaContext* context, HWND edit) {
  kp::ComPtr<IKluPath> shellPath;
  if (FAILED(KluCreateShellPathFromPath(path.c_str(), shellPath.Put())) || !shellPath) return;
  kp::ComPtr<IKdaItem> item;
  if (FAILED(shellPath->CreateItem(context, item.Put(), kFileItemFlags, nullptr)) || !item) return;
  // The dialog starts with the edit's whole text, and its result replaces the whole text rather
  // than being added at the caret.
  CExifReplaceDlg dialog(this, kCaptionFieldsMode, kSingleLine, WindowTextOf(edit).c_str(), item.Get(), kNoFieldChosen,
                         nullptr);
  if (dialog.DoModal() != IDOK) return;
  ::SetWindowTextW(edit, dialog.GetText().c_str());
  ::SetFocus(edit);
}

void CKmoPImages::OnBackgroundColor() {
  const COLORREF colour = m_image.backgroundColour.GetColor();
  Current().clImageBGColor = colour;
  // The pan-and-zoom editor keeps a colour of its own, so it has to be told as well as the
  // slideshow.
  m_panZoom.editor.SetBackgroundColor(colour);
  wizard->OnProjectChanged();
  RestartPreview(kRefreshTimer);
}

// The caption being edited goes first and the other second; the subtitle handler passes the same
// pair the other way round.
void CKmoPImages::OnTitleFont() { EditCaptionFonts(Current().titleParams, Current().subtitleParams); }

void CKmoPImages::OnSubtitleFont() { EditCaptionFonts(Current().subtitleParams, Current().titleParams); }

// The preview follows each change while the dialog is open.
void CKmoPImages::EditCaptionFonts(SKmoTextParams& first, SKmoTextParams& second) {
  CKmoFontSelectDlg dialog(this, &first, &second);
  // The dialog's notifications use WM_TIMER with the refresh timer's id, so this window handles
  // them just like its own timer running out.
  dialog.SetNotify(m_hWnd, WM_TIMER, kRefreshTimer, 0);
  if (dialog.DoModal() == IDOK) wizard->OnProjectChanged();
  // The preview is refreshed after a cancel too, because it may still show a look that was tried
  // in the dialog.
  RestartPreview(kRefreshTimer);
}

void CKmoPImages::OnUseAsMenuPicture() {
  const std::vector<SKmoImageFile*> selected = SelectedImages();
  // The same condition enables the button in ShowImageSettings; the test here also covers a call
  // that arrives by another way.
  if (selected.size() != 1) return;
  Current().cMenuImageFileName = selected.front()->cImageFileName;
  wizard->OnProjectChanged();
}
