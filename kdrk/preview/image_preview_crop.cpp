// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's crop side: the shown result (the photo turned and, outside crop mode, cut),
// crop mode, following the settings' angle and crop, the ratio lock and its combo box.
#include <cstdio>

#include "kdrk/preview/crop_params.h"
#include "kdrk/preview/image_preview.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

// The combo's first entry: no fixed ratio.
constexpr UINT kFreeRatioText = 31217;
// A change restarts the timer (see OnParamChanged), so a burst of changes ends in one rebuild, 10
// ms after the last of them.
constexpr UINT kParamChangeDelayMs = 10;

// Compares exactly, with no tolerance: the least difference makes the shown result stale and gets
// it rebuilt.
bool SameCrop(const CropReport& report, const CropRect& crop) {
  return report.left == crop.left && report.top == crop.top && report.right == crop.right && report.bottom == crop.bottom;
}

// 32 characters are enough for any two ints: at most 11 each, the colon and the terminator make
// 24.
std::wstring RatioText(int long_side, int short_side) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%d:%d", long_side, short_side);
  return text;
}

}  // namespace

// Resetting the report together with the image keeps the angle and crop of a deleted result from
// being taken for the current one.
void CImagePreview::ReleaseResult() {
  if (result_) KIMDeleteImage(result_);
  result_ = 0;
  result_report_ = CropReport{};
}

void CImagePreview::ReleaseReduced() {
  if (reduced_) KIMDeleteImage(reduced_);
  reduced_ = 0;
}

void CImagePreview::BuildResult(bool crop, bool fast) {
  ReleaseResult();
  result_ = RenderCropResult(source_, reduced_, crop_state, crop, fast, &result_report_);
}

// The reduced copy must exist before BuildResult, which hands it to the renderer. Entering crop
// mode goes back to the fitted zoom and renders the whole turned photo; leaving it frees the copy
// and cuts the result again.
void CImagePreview::SetCropMode(BOOL on) {
  crop_mode_ = on;
  if (on) {
    ReleaseResult();
    ReleaseReduced();
    reduced_ = MakeReducedSource(source_);
    SetZoom(0, nullptr);
    BuildResult(false, false);
    return;
  }
  ReleaseReduced();
  BuildResult(true, false);
  Repaint(TRUE);
}

// With `restart` false a pending timer runs on, so steady calls still get a result at intervals;
// with true each call pushes the result back until the calls stop.
void CImagePreview::StartResultTimer(UINT ms, bool restart) {
  if (!m_hWnd || (result_timer_ && !restart)) return;
  if (result_timer_) KillTimer(result_timer_);
  result_timer_ = SetTimer(kResultTimer, ms, nullptr);
}

// The result is kept while it shows the angle and crop of now (or the whole turned photo in
// crop mode), unless it is a quick one of a drag that has ended.
void CImagePreview::OnResultTimer() {
  // A window timer repeats until killed. Killing it here makes it fire once, and the zero lets
  // StartResultTimer arm it again.
  if (result_timer_) KillTimer(result_timer_);
  result_timer_ = 0;
  const bool dragging = rotating_ || editing_crop_;
  const bool current = result_ && result_report_.angle == crop_state.angle &&
                       (SameCrop(result_report_, crop_state.crop) || (!result_report_.cropped && crop_mode_));
  if (!current || (!dragging && result_report_.fast)) BuildResult(!crop_mode_, dragging);
  Repaint(!editing_crop_);
}

void CImagePreview::OnParamChanged(UINT id) {
  if (FollowCropParamChange(crop_state, params, id)) StartResultTimer(kParamChangeDelayMs, true);
}

void CImagePreview::ReloadCrop() {
  if (params) LoadCropFromParams(crop_state, params);
}

// Without `apply` the ratio is just recorded: no repaint and no crop written to the settings.
void CImagePreview::SetAspectRatio(int long_side, int short_side, BOOL apply) {
  crop_state.SetAspectRatio(long_side, short_side, apply != FALSE);
  if (!apply) return;
  Repaint(FALSE);
  if (crop_state.aspect_lock && params) params->SetBlock(kParamCropRect, &crop_state.crop, 1);
}

void CImagePreview::GetAspectRatio(int* long_side, int* short_side) const {
  if (long_side) *long_side = crop_state.aspect_long;
  if (short_side) *short_side = crop_state.aspect_short;
}

// The pointer is kept for SyncAspectCombo, not owned, so pass null before the combo goes away.
// Filling selects no entry; SyncAspectCombo does that.
void CImagePreview::SetAspectCombo(CWnd* combo) {
  aspect_combo_ = combo;
  if (!combo || !combo->m_hWnd) return;
  ::SendMessageW(combo->m_hWnd, CB_RESETCONTENT, 0, 0);
  wchar_t free_text[128] = L"";
  ::LoadStringW(AfxGetResourceHandle(), kFreeRatioText, free_text, 128);
  ::SendMessageW(combo->m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(free_text));
  for (const AspectRatio& ratio : kAspectRatios) {
    const std::wstring text = RatioText(ratio.long_side, ratio.short_side);
    ::SendMessageW(combo->m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void CImagePreview::SyncAspectCombo() {
  if (!aspect_combo_ || !aspect_combo_->m_hWnd) return;
  LRESULT item = 0;
  if (crop_state.aspect_lock) {
    const std::wstring text = RatioText(crop_state.aspect_long, crop_state.aspect_short);
    // The lookup is by text, so both sides must be formatted by RatioText. A locked ratio that is
    // not in the list falls back to entry 0, the free one.
    item = ::SendMessageW(aspect_combo_->m_hWnd, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (item == CB_ERR) item = 0;
  }
  ::SendMessageW(aspect_combo_->m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

// The qualified call is needed: the bare name would find this method itself. When the function
// refuses the code, the settings stay untouched.
void CImagePreview::RotateCropQuarter(int code) {
  if (!kdrk::RotateCropQuarter(crop_state.crop, code)) return;
  if (params) params->SetBlock(kParamCropRect, &crop_state.crop, 0);
}

}  // namespace kdrk
