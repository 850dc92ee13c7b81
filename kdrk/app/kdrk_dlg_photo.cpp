// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's open photo and its previews: opening the film strip's current photo
// (its converted DNG, its engine, its stored settings), the preview requests coarse then fine,
// the worker's turn and the results, the settings stored in the photo two seconds after the
// last change, and the next photo converted in advance.
#include <algorithm>
#include <filesystem>

#include "kba/registry.h"
#include "kdrk/app/host_link.h"
#include "kdrk/app/kdrk_dlg.h"
#include "kdrk/develop/dng_conversion.h"
#include "kdrk/develop/engine_thread.h"
#include "kdrk/develop/photo_settings.h"
#include "kdrk/panels/base_panel_group.h"
#include "kdrk/panels/exposure_panels.h"
#include "kdrk/settings/temp_files.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/cursor.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"
#include "platform/win/process.h"

namespace kdrk {

namespace {

// Runs one open photo at a time through an engine slot, with params_ as the settings and history_
// as their steps. A change is recorded as a step, arms the save timer and asks for a preview; the
// engine's turn message sends the request, and a coarse result leads to one of quality 1, the
// finest used here. abort_ is shared with the progress callback and stops a running develop, so it
// must be FALSE again before a new request. Saving writes to open_path_, so it has to come before
// that path changes.
constexpr UINT_PTR kFullQualityTimer = 656, kSaveTimer = 657, kPrefetchTimer = 658, kHistogramTimer = 659;
constexpr UINT kFullQualityMs = 200, kSaveMs = 2000, kPrefetchMs = 1500, kHistogramMs = 200;
constexpr UINT kCannotOpenText = 30212, kConverterCaption = 31749;
constexpr wchar_t kRawKey[] = L"Preferences\\RAW";
// Parameters that only change the output, the whole record, or the geometry.
constexpr UINT kTransform = 25, kWholeRecord = 40, kWholeRecordToo = 51;
constexpr UINT kRotate = 45, kCrop = 50, kGroupTransform = 59, kStraighten = 77;
constexpr UINT kSliderHoldsBack = 4106;

// Changes to these ids are still recorded in the history, but they start no preview develop.
bool IsOutputOnly(UINT id) { return id == 16 || id == 34 || id == 36 || id == 83; }
bool IsGeometry(UINT id) { return id == kRotate || id == kCrop || id == kGroupTransform || id == kStraighten; }

}  // namespace

void CKdrkDlg::MakePreview() {
  RECT place{};
  if (TakePlaceholder(m_hWnd, kPreview, &place)) preview_.Create(this, place, kPreview);
}

void CKdrkDlg::MakeSidePanel() {
  RECT place{};
  if (!TakePlaceholder(m_hWnd, kPanels, &place) || !side_panel_.Create(this, place, kPanels)) return;
  const struct {
    UINT tip;
    int icon, filter;
  } tabs[] = {{31326, 13, 0}, {31329, 175, 1}, {31328, 171, 2}, {31330, 99, 3}, {31327, 224, -1}};
  for (const auto& tab : tabs) side_panel_.Tabs().AddTab(LoadText(tab.tip).c_str(), tab.icon, tab.filter);
  side_panel_.Panels().CreatePanels(&params_);
  // The stored tab is selected last, once the tabs and the panels it filters exist.
  side_panel_.Tabs().SelectTab(tab_);
}

// Stops the preview develop and closes the open photo's slot, with the wait cursor.
void CKdrkDlg::CloseSlot() {
  pending_ = false;
  // abort_ stays TRUE on return; OpenCurrentPhoto and ClosePhoto set it back to FALSE themselves
  // once the slot is closed.
  abort_ = TRUE;
  if (open_slot_ != -1) architect_.CloseEngine(open_slot_);
  open_slot_ = -1;
}

void CKdrkDlg::KillTimers() {
  for (const UINT_PTR timer : {kFullQualityTimer, kSaveTimer, kPrefetchTimer, kHistogramTimer}) KillTimer(timer);
}

void CKdrkDlg::SetTitle() {
  const std::wstring title = open_path_.empty() ? base_title_ : base_title_ + L" - " + open_path_;
  ::SetWindowTextW(m_hWnd, title.c_str());
  if (host_) TellHostTitle(host_, m_hWnd, title);
}

void CKdrkDlg::SetProgress(int done, int total) {
  if (total <= 0) return;
  // Adding 0.5 before the cast rounds to the nearest percent: 2 of 3 gives 66.67 + 0.5, cut to 67.
  // A count beyond the total is held at 100, and the test above keeps a zero total out of the
  // division.
  const int value = std::min(100, static_cast<int>(done * (100.0 / total) + 0.5));
  int low = 0, high = 0;
  preview_.GetProgressRange(&low, &high);
  if (low != 0 || high != 100) preview_.SetProgressRange(0, 100);
  if (preview_.GetProgressPos() != value) preview_.SetProgressPos(value);
}

// The engine calls this while it develops. The answer -1 is how a set abort_ reaches the running
// develop. Progress is posted instead of shown here, so the control is touched when the window
// handles its messages.
int CKdrkDlg::PreviewProgress(int done, int total, void* self_pointer) {
  auto* self = static_cast<CKdrkDlg*>(self_pointer);
  if (!self->m_hWnd) return 0;
  if (self->abort_.load()) return -1;
  ::PostMessageW(self->m_hWnd, WM_DEVELOP_PREVIEW_PROGRESS, static_cast<WPARAM>(done), total);
  return 0;
}

void CKdrkDlg::OpenCurrentPhoto() {
  const int current = strip_.GetCurSel();
  if (current < 0 || current >= PhotoCount()) return;
  const std::wstring path = strip_.GetItemText(current);
  if (kp::EqualsNoCase(path, open_path_)) return;
  KillTimers();
  const bool was_open = !open_path_.empty();
  // The old photo's settings are stored while open_path_, params_ and history_ still belong to it;
  // after the lines below they would go into the new photo.
  SaveSettingsToPhoto();
  params_.SavePreferences();
  {
    const WaitCursor wait;
    CloseSlot();
    preview_.SetImage(0, TRUE);
    histogram_.SetImage(0, 0, nullptr);
    metadata_.SetImage(0, nullptr);
    preview_.SetProgressPos(0);
    preview_.ZoomToFit();
    open_path_ = path;
    SetTitle();
    // A converted DNG already known is used again. Otherwise one is made and remembered if that
    // succeeds, and if it fails the engine is still asked to open the photo with whatever name dng
    // holds.
    std::wstring dng = architect_.GetConvertedFile(path.c_str(), TRUE);
    if (dng.empty()) {
      wchar_t* converter = KbaLoadRegStringW(kRawKey, L"DNGConverter", nullptr, 0);
      const BOOL linear = KbaLoadRegBOOLW(kRawKey, L"UseDNGDemosaic", FALSE, 0);
      if (ConvertToDng(path.c_str(), dng, converter, linear) && !dng.empty()) {
        architect_.RememberConvertedFile(path.c_str(), dng.c_str());
      }
      KbaFreeLoadedStringW(converter);
    }
    open_slot_ = architect_.OpenEngine(path.c_str(), dng.c_str(), 0, THREAD_PRIORITY_BELOW_NORMAL);
    InitPhotoState(open_slot_);
    previews_ = PreviewState{};
    // CloseSlot left this TRUE, and PreviewProgress would answer the first preview with -1.
    abort_ = FALSE;
    architect_.ApplyParams(params_, open_slot_);
    const float whole[4] = {};
    architect_.RequestPreview(open_slot_, PreviewProgress, this,
                              QualityFor(PreviewSituation::kJustOpened, preview_.GetEffectiveZoom()), whole);
    previews_.requested_quality = 4;
    quality_at_last_result_ = 0;
    // The next photo is converted in advance just when another photo was open before this one. The
    // delay lets quick stepping through the strip pass: each opening calls KillTimers, so a photo
    // left within 1500 ms starts no conversion of its neighbour.
    if (prefetch_ && was_open && current + 1 < PhotoCount()) {
      prefetch_path_ = strip_.GetItemText(current + 1);
      SetTimer(kPrefetchTimer, kPrefetchMs, nullptr);
    }
  }
  // The message waits until the block above has ended, and with it the wait cursor.
  if (open_slot_ == -1) {
    ::MessageBoxW(m_hWnd, LoadText(kCannotOpenText).c_str(), LoadText(kConverterCaption).c_str(), MB_OK | MB_ICONWARNING);
  }
}

// Builds the state from the bottom up: defaults, then preferences, then the initial step, then the
// photo's own history and stored settings. With slot -1 it stops after the initial step, which is
// the state shown with no photo open.
void CKdrkDlg::InitPhotoState(int slot) {
  side_panel_.Panels().SetSliderDelay(
      static_cast<UINT>(KbaLoadRegIntW(L"Preferences\\General", L"FilterPreviewTimer", 300, 10, 1000, 0)));
  params_.LoadDefaults(kAllGroups);
  history_.Truncate(0);
  ClearPresetSelection();
  params_.LoadPreferences();
  params_.SetInt(kTransform, 0, 0);
  architect_.UpdateParamAvailability(params_, slot);
  params_.ApplyOutputPreferences();
  history_.AddStep(kStepInitial, params_, nullptr);
  if (slot != -1) {
    const std::wstring source = architect_.GetSourcePath(slot);
    const std::vector<BYTE> package = ReadHistoryPackage(source.c_str());
    history_.LoadFromPhotoData(package.data(), package.size());
    if (params_.LoadFromPhoto(source.c_str())) {
      params_.ApplyOutputPreferences();
      // Stored settings become a step of their own unless the history already ends with them. A
      // history of 3 steps whose last one matches stays at 3; if they differ, a fourth is added.
      if (history_.GetCount() < 2 || !SameAsLastStep(source)) history_.AddStep(kStepStoredSettings, params_, nullptr);
    }
  }
  preview_.SetProgressPos(0);
  HistoryChanged();
  side_panel_.Panels().Reload(0);
  preview_.ReloadCrop();
  UpdateButtons();
}

// Whether the settings equal those of the history's last step, output choices aside.
bool CKdrkDlg::SameAsLastStep(const std::wstring& source) {
  // The step is loaded into a scratch record, so params_ keeps what was just read from the photo.
  CParamLib last;
  last.LoadDefaults(kAllGroups);
  history_.LoadStep(history_.GetCount() - 1, last);
  last.CopyOutputPreferences(&params_);
  last.ApplyOutputPreferences();
  last.SetString(kParamSrcPath, source.c_str(), 0);
  return params_.IsEqual(last, 0) != FALSE;
}

void CKdrkDlg::ClosePhoto() {
  KillTimers();
  SaveSettingsToPhoto();
  params_.SavePreferences();
  {
    const WaitCursor wait;
    CloseSlot();
    abort_ = FALSE;
    quality_at_last_result_ = 0;
    previews_ = PreviewState{};
    preview_.ZoomToFit();
    open_path_.clear();
    preview_.SetProgressPos(0);
  }
  // This runs after open_path_ is empty, because HistoryChanged arms the save timer again. With a
  // path still set, that save would write the defaults over the closed photo's settings.
  InitPhotoState(-1);
  SetTitle();
}

// The settings go through a temporary file into the photo, together with the history when it can
// be packed. Without a temporary file nothing is stored.
void CKdrkDlg::SaveSettingsToPhoto() {
  // Windows timers repeat until killed, so this makes the timed save happen once; a direct call
  // also cancels one that is still waiting.
  KillTimer(kSaveTimer);
  if (open_path_.empty()) return;
  const std::wstring file = MakeTempFile(L"kdv", L".xml");
  if (file.empty()) return;
  std::vector<BYTE> history;
  if (params_.SaveToFile(file.c_str(), kAllGroups)) {
    const bool has_history = history_.SaveToBlob(history);
    StoreSettingsInPhoto(open_path_.c_str(), file.c_str(), has_history ? history.data() : nullptr,
                         has_history ? static_cast<int>(history.size()) : 0);
  }
  std::error_code ignored;
  std::filesystem::remove(kp::WideToUtf8(file), ignored);
  strip_.ResetSettingsMark(open_path_.c_str());
}

void CKdrkDlg::ResetToDefaults() {
  if (open_slot_ == -1) return;
  params_.LoadDefaults(kAllGroups);
  params_.ApplyOutputPreferences();
  params_.SetInt(kTransform, 0, 0);
  // The reset is a step like others, so the earlier settings can be reached again from the history
  // list.
  history_.AddStep(kStepReplaced, params_, nullptr);
  side_panel_.Panels().Reload(1);
  preview_.ReloadCrop();
  HistoryChanged();
  RedevelopForZoom();
  preview_.SetProgressPos(0);
}

// The caller has already put the new settings into params_. The output preferences are applied
// before the step is added, so the step holds them too. With no open slot no step is added, and
// ScheduleDevelop returns early.
void CKdrkDlg::SettingsReplaced() {
  params_.ApplyOutputPreferences();
  if (open_slot_ != -1) history_.AddStep(kStepReplaced, params_, nullptr);
  side_panel_.Panels().Reload(1);
  preview_.ReloadCrop();
  HistoryChanged();
  RedevelopForZoom();
}

void CKdrkDlg::HistoryChanged() {
  refilling_history_ = TRUE;
  history_list_.Fill(history_);
  refilling_history_ = FALSE;
  // The newest step becomes the current row, so a notice for that same row is turned away by
  // OnHistoryRow.
  history_row_ = history_.GetCount() - 1;
  // Setting a running timer again restarts it: changes at 0, 500 and 1500 ms give one save, at
  // about 3500 ms.
  SetTimer(kSaveTimer, kSaveMs, nullptr);
}

void CKdrkDlg::OnHistoryRow(int row) {
  if (open_slot_ == -1 || row < 0 || row >= history_.GetCount() || row == history_row_) return;
  // The finished preview of the step left is kept for going back to it.
  const int left = history_row_;
  // Just a quality 1 image is worth keeping. A step that has one keeps it, except the last step,
  // whose kept preview is replaced by the current image.
  if (left >= 0 && previews_.shown_quality == 1 && preview_.GetSourceImage() &&
      (!history_.HasStepPreview(left) || left == history_.GetCount() - 1)) {
    history_.SaveStepPreview(left, preview_.GetSourceImage());
  }
  history_row_ = row;
  if (!history_.LoadStep(row, params_)) return;
  params_.ApplyOutputPreferences();
  params_.ClearWhiteBalancePoint();
  architect_.UpdateParamAvailability(params_, open_slot_);
  side_panel_.Panels().Reload(1);
  preview_.ReloadCrop();
  SetTimer(kSaveTimer, kSaveMs, nullptr);
  if (const HIMAGE cached = history_.LoadStepPreview(row, m_hWnd, nullptr, nullptr)) {
    // The develop for the step left is stopped, since the kept image is already a finished one and
    // needs no new request.
    CancelPreviewDevelop();
    preview_.SetImage(cached, TRUE);
    previews_.shown_quality = 1;
    UpdateHistogram(cached);
    return;
  }
  RedevelopForZoom();
}

// Fills region with the part to develop and notes the same part in requested_rect, which becomes
// shown_rect when the result arrives. In full-quality mode the region is the whole photo, 0 to 1
// both ways, and the noted rectangle is empty.
void CKdrkDlg::RequestRegion(float region[4]) {
  RECT visible{};
  int width = 0, height = 0;
  preview_.GetVisibleSourceRect(&visible, &width, &height);
  NormalisedRegion(visible, width, height, region);
  previews_.requested_rect = visible;
  if (full_quality_) {
    previews_.requested_rect = RECT{};
    region[0] = region[1] = 0;
    region[2] = region[3] = 1;
  }
}

// Normally this just notes the wish, aborts the running develop and pings the engine;
// OnDevelopTurn then sends the request. If the ping is refused, or immediate is set, it waits for
// the engine and sends the request itself.
void CKdrkDlg::ScheduleDevelop(int quality, BOOL immediate) {
  KillTimer(kFullQualityTimer);
  KillTimer(kHistogramTimer);
  if (open_slot_ == -1) {
    pending_ = false;
    previews_.requested_rect = RECT{};
    return;
  }
  if (full_quality_) quality = 1;
  if (!immediate) {
    pending_quality_ = quality;
    // Further changes before the turn replace the quality and nothing more. Three quick changes
    // thus end in one request, with the last quality and the settings as they are at the turn.
    if (pending_) return;
    pending_ = true;
    abort_ = TRUE;
    if (architect_.PingEngine(open_slot_)) return;
  }
  pending_ = false;
  abort_ = TRUE;
  // abort_ is TRUE during the wait so that the running develop ends early, and FALSE before the
  // new request so that this one is not stopped as well. The settings are applied after the wait,
  // when the engine is no longer working with the old ones.
  architect_.WaitForEngine(open_slot_);
  abort_ = FALSE;
  architect_.ApplyParams(params_, open_slot_);
  float region[4];
  RequestRegion(region);
  previews_.requested_quality = quality;
  architect_.RequestPreview(open_slot_, PreviewProgress, this, quality, region);
}

void CKdrkDlg::RedevelopForZoom() {
  quality_at_last_result_ = 0;
  // At a zoom of 0.65 or more the fine quality 1 is asked for at once, below that the coarse 4: a
  // zoom of 0.5 gives 4, a zoom of 1.0 gives 1.
  ScheduleDevelop(preview_.GetEffectiveZoom() >= 0.65 ? 1 : 4, FALSE);
}

void CKdrkDlg::CancelPreviewDevelop() {
  KillTimer(kHistogramTimer);
  KillTimer(kFullQualityTimer);
  pending_ = false;
  previews_.requested_rect = RECT{};
  if (open_slot_ == -1) return;
  // abort_ is left TRUE here. The turn that answers the ping clears it and, with nothing pending,
  // sets the progress bar back to 0.
  abort_ = TRUE;
  architect_.PingEngine(open_slot_);
}

void CKdrkDlg::OnDevelopTurn() {
  abort_ = FALSE;
  if (!pending_) {
    preview_.SetProgressPos(0);
    return;
  }
  // The settings and the visible region are read now, not when the develop was scheduled, so
  // changes made in between are included.
  architect_.ApplyParams(params_, open_slot_);
  float region[4];
  RequestRegion(region);
  const int quality = full_quality_ ? 1 : pending_quality_;
  previews_.requested_quality = quality;
  architect_.RequestPreview(open_slot_, PreviewProgress, this, quality, region);
  pending_ = false;
}

// Takes over the finished image and what it covers, shows it, and decides whether a finer one
// follows. When no image can be taken, the view stays as it was and just the progress bar is
// reset.
void CKdrkDlg::OnPreviewReady(int quality, int index) {
  quality_at_last_result_ = previews_.requested_quality;
  const HIMAGE image = architect_.TakePreview(index);
  if (image) {
    KillTimer(kFullQualityTimer);
    KillTimer(kHistogramTimer);
    architect_.FetchWhiteBalance(params_, open_slot_);
    side_panel_.Panels().OnParamChanged(kAllParams);
    previews_.shown_quality = quality;
    previews_.shown_rect = previews_.requested_rect;
    auto* info = static_cast<tagPreviewInfo*>(KimGetImageUserData(image));
    if (info && info->size == sizeof(tagPreviewInfo)) {
      // The region the develop reports takes the place of the requested one. The image size is
      // multiplied by the scale to get source pixels: 1000 pixels at scale 4 stand for 4000. An
      // empty region is noted as an empty rectangle.
      const CropRect region{info->left, info->top, info->right, info->bottom};
      previews_.shown_rect = region.right > region.left && region.bottom > region.top
                                 ? CropRectToPixels(region, KIMWidth(image) * static_cast<int>(info->scale),
                                                    KIMHeight(image) * static_cast<int>(info->scale))
                                 : RECT{};
    }
    // The block is owned here. The image's pointer to it is cleared before the delete, so the
    // image shown next does not carry a dangling one.
    KimSetImageUserData(image, nullptr);
    delete info;
    preview_.SetProgressPos(0);
    preview_.SetImage(image, TRUE);
    side_panel_.Panels().OnImageDeveloped(image);
    UpdateHistogram(image);
    metadata_.SetImage(image, open_path_.c_str());
    if (previews_.shown_quality > 1) {
      RECT visible{};
      int width = 0, height = 0;
      preview_.GetVisibleSourceRect(&visible, &width, &height);
      // A share under 50 starts the fine develop right away. From 50 up it waits 200 ms, and a new
      // change in that time kills the timer in ScheduleDevelop, so the fine develop is not begun
      // for settings already out of date.
      if (CoveredShare(visible, width, height) < 50) {
        ScheduleDevelop(1, FALSE);
      } else {
        SetTimer(kFullQualityTimer, kFullQualityMs, nullptr);
      }
    }
  }
  preview_.SetProgressPos(0);
}

// In crop mode the histogram counts the turned photo the preview shows, within the crop.
void CKdrkDlg::UpdateHistogram(HIMAGE developed) {
  const BOOL crop_mode = preview_.IsCropMode();
  ShowCroppedHistogram(histogram_, crop_mode ? preview_.GetShownImage() : developed, &params_, crop_mode);
}

void CKdrkDlg::OnViewSettled() {
  RECT visible{};
  preview_.GetVisibleSourceRect(&visible, nullptr, nullptr);
  const int quality = QualityWhenSettled(previews_, preview_.GetEffectiveZoom(), visible);
  // Zero means that no new develop is needed for this view.
  if (quality) ScheduleDevelop(quality, FALSE);
}

void CKdrkDlg::OnParamChanged(UINT id, const ParamChange* change) {
  // The window is disabled during a foreground develop, so changes arriving then are dropped and
  // the settings stay as they were handed over.
  if (!::IsWindowEnabled(m_hWnd)) return;
  // Ids with this bit are actions and preferences, not settings of the photo, and they add no
  // history step. kSliderHoldsBack is one: 4106 is 4096 + 10.
  if (id & 0x1000) {
    if ((id == kActionPicker || id == kActionColourPicker) && change) {
      OnPickerState(id, change->kind == kChangeInt && change->value != 0);
    } else if (id == kSliderHoldsBack && change) {
      // Here the value is the id of the parameter the slider is holding back. A develop with the
      // old value would be wasted, so it is cancelled; geometry just puts off the histogram, and
      // output choices disturb nothing.
      if (IsGeometry(change->value)) {
        KillTimer(kHistogramTimer);
      } else if (!IsOutputOnly(change->value)) {
        CancelPreviewDevelop();
      }
    }
    params_.ApplyOutputPreferences();
    if (id == kPrefColourSpace) RedevelopForZoom();
    return;
  }
  ClearPresetSelection();
  if (open_slot_ == -1) return;
  // A change made at an earlier row drops the steps after it.
  const int row = history_list_.GetCurSel();
  // With 6 steps and row 2 current, the new step goes in at 3. With row 5 current, or no row, it
  // is added at the end.
  if (row >= 0 && row < history_.GetCount() - 1) {
    history_.InsertStep(static_cast<int>(id), params_, row + 1, change);
  } else {
    history_.AddStep(static_cast<int>(id), params_, change);
  }
  HistoryChanged();
  // The preview control handles geometry itself, so no develop is requested for it. The histogram
  // follows 200 ms after the last such change.
  if (IsGeometry(id)) {
    preview_.OnParamChanged(id == kCrop ? kCrop : kRotate);
    SetTimer(kHistogramTimer, kHistogramMs, nullptr);
  }
  if (IsOutputOnly(id) || IsGeometry(id)) return;
  if (id == kWholeRecord || id == kWholeRecordToo) {
    architect_.UpdateParamAvailability(params_, open_slot_);
    architect_.ResetOrientation(open_slot_);
    RedevelopForZoom();
    return;
  }
  quality_at_last_result_ = 0;
  const int quality = id == kTransform ? 4 : QualityFor(PreviewSituation::kParamChanged, preview_.GetEffectiveZoom());
  ScheduleDevelop(quality, FALSE);
}

void CKdrkDlg::OnPickerState(UINT picker, BOOL on) {
  if (!on) {
    active_picker_ = 0;
    return;
  }
  const UINT other = picker == kActionPicker ? kActionColourPicker : kActionPicker;
  if (active_picker_ == other) side_panel_.Panels().OnToolState(other, 0);
  // Set after the other picker is switched off, because an off notice coming back through this
  // method would clear it.
  active_picker_ = picker;
}

void CKdrkDlg::OnPick(int x, int y) {
  if (active_picker_ != kActionPicker) return;
  params_.SetInt(kParamPickX, x, 0);
  params_.SetInt(kParamPickY, y, 0);
  // The point is stored before the mode that uses it. SetInt alone changes just the record, so
  // OnParamChanged is called below to add the step and start the develop, once for all three
  // values.
  params_.SetInt(kParamWhiteBalance, kWbPicked, 0);
  side_panel_.Panels().OnParamChanged(kParamWhiteBalance);
  const ParamChange change{kParamWhiteBalance, kChangeInt, static_cast<UINT>(kWbPicked)};
  OnParamChanged(kParamWhiteBalance, &change);
}

// The messages and timers of the open photo; FALSE for any other message.
BOOL CKdrkDlg::OnPhotoMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DEVELOP_TURN: OnDevelopTurn(); return TRUE;
    case WM_DEVELOP_PREVIEW_READY: OnPreviewReady(static_cast<int>(wParam), static_cast<int>(lParam)); return TRUE;
    case WM_DEVELOP_QUEUE_PROGRESS: OnQueueProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return TRUE;
    case WM_DEVELOP_PREVIEW_PROGRESS: SetProgress(static_cast<int>(wParam), static_cast<int>(lParam)); return TRUE;
    case WM_KDRK_VIEW_SETTLED: OnViewSettled(); return TRUE;
    case WM_KDRK_PICK: OnPick(static_cast<int>(wParam), static_cast<int>(lParam)); return TRUE;
    case kParamChangedMessage: OnParamChanged(static_cast<UINT>(wParam), reinterpret_cast<const ParamChange*>(lParam)); return TRUE;
    case WM_TIMER:
      // Each of these timers must be stopped when it fires, or it would repeat. ScheduleDevelop
      // and SaveSettingsToPhoto kill their own; the other two are killed here.
      switch (wParam) {
        case kFullQualityTimer:
          // A change a slider still holds back goes in before the full-quality develop.
          side_panel_.Panels().FlushPendingChanges();
          ScheduleDevelop(1, FALSE);
          return TRUE;
        case kSaveTimer: SaveSettingsToPhoto(); return TRUE;
        case kPrefetchTimer:
          KillTimer(kPrefetchTimer);
          if (!prefetch_path_.empty()) architect_.PrefetchConversion(prefetch_path_.c_str());
          prefetch_path_.clear();
          return TRUE;
        case kHistogramTimer:
          KillTimer(kHistogramTimer);
          ShowCroppedHistogram(histogram_, preview_.GetShownImage(), preview_.IsCropMode() ? &params_ : nullptr, TRUE);
          return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

}  // namespace kdrk
