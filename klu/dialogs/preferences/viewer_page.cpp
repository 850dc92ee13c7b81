// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/viewer_page.h"

#include "klu/viewer/slide_show_settings.h"
#include "klu/viewer/slide_show_sheet.h"
#include "platform/ui/button.h"

using namespace setup_controls;

namespace {

// Where the viewer keeps the last used slide-show settings, whose captions this page sets.
constexpr wchar_t kViewerShowKey[] = L"Dialogs\\Viewer\\LastUsed";

}  // namespace

void CSetupViewerPage::PrepareControls() {
  m_background.EnableToolTip(TRUE);
  // Ties m_background to the dialog's button. Show and FromControls set and read the colour
  // through this object, so it has to be attached before either runs.
  m_background.SubclassDlgItem(kBackgroundId, this);
}

ViewerValues CSetupViewerPage::FromRecord() {
  const CKluCoordinator& options = Options();
  // Filled by position in the order of ViewerValues, as in FromControls; the four switches share
  // one type, so a swap would still compile. Comparing with 0 turns any nonzero option into true.
  return {options.GetViewerBackgroundColor(), options.GetViewerLoop() != 0, options.GetViewerZoomByMouse() != 0,
          options.GetViewerRightMousePrev() != 0, options.GetViewerPlayAudio() != 0};
}

ViewerValues CSetupViewerPage::FromControls() {
  return {m_background.GetColor(), Checked(m_hWnd, kLoopId), Checked(m_hWnd, kZoomByMouseId),
          Checked(m_hWnd, kRightMousePrevId), Checked(m_hWnd, kPlayAudioId)};
}

void CSetupViewerPage::Show(const ViewerValues& values) {
  m_background.SetColor(values.background);
  Check(m_hWnd, kLoopId, values.loop);
  Check(m_hWnd, kZoomByMouseId, values.zoomByMouse);
  Check(m_hWnd, kRightMousePrevId, values.rightMousePrev);
  Check(m_hWnd, kPlayAudioId, values.playAudio);
}

// The slide show's captions go back to their defaults at once; the five options wait for OK.
void CSetupViewerPage::ShowDefaults() {
  CSetupValuesPage::ShowDefaults();
  SlideShowSettings defaults;
  // The third argument is TRUE here to get the default settings, while OnControl passes FALSE to
  // read the stored ones. Saving them right away means that Cancel on the page does not bring the
  // former captions back.
  LoadSlideShowSettings(kViewerShowKey, defaults, TRUE, FALSE);
  SaveSlideShowSettings(kViewerShowKey, defaults, TRUE);
  MarkTouched();
  Options().MarkViewerChanged();
}

// Each option is set only if it differs from the start; unticking just the loop box leads to a
// single call, SetViewerLoop(false).
void CSetupViewerPage::Store(const ViewerValues& now, const ViewerValues& start) {
  CKluCoordinator& options = Options();
  if (now.background != start.background) options.SetViewerBackgroundColor(now.background);
  if (now.loop != start.loop) options.SetViewerLoop(now.loop);
  if (now.zoomByMouse != start.zoomByMouse) options.SetViewerZoomByMouse(now.zoomByMouse);
  if (now.rightMousePrev != start.rightMousePrev) options.SetViewerRightMousePrev(now.rightMousePrev);
  if (now.playAudio != start.playAudio) options.SetViewerPlayAudio(now.playAudio);
}

void CSetupViewerPage::OnControl(UINT id, UINT code) {
  if (id != kCaptionsId || code != BN_CLICKED) return;
  SlideShowSettings settings;
  // The sheet works on this local copy, so leaving it without OK drops the edits and the stored
  // settings stay as they were.
  LoadSlideShowSettings(kViewerShowKey, settings, FALSE, FALSE);
  kp::ComPtr<IKdaItem> sample;
  Options().GetSampleMediaItem(sample.Put());
  CSlideshowSheet sheet(this, sample.Get(), &settings, FALSE, TRUE);
  if (sheet.DoModal() != IDOK) return;
  SaveSlideShowSettings(kViewerShowKey, settings, TRUE);
  // The captions are not part of ViewerValues, so Store cannot notice their change; both marks
  // have to be set by hand.
  MarkTouched();
  Options().MarkViewerChanged();
}
