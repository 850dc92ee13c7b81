// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/align_set_points.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "klu/controls/dialogs/resize_stack.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/align/alignment_geometry.h"
#include "klu/wizards/align/mask_operations.h"
#include "klu/wizards/panorama/alignment_names.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/listbox.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// Lets the user check and correct the alignment of each photo against photo 0. Entering the page
// probes the set and runs the full pass if needed; picking a list row makes a photo current, and
// m_viewMode decides whether the preview or the two point editors show it. In manual mode the
// edited pairs lead to a cached image and transform that belong to the page until Apply stores
// them in the set or Cancel drops them. Leaving forward computes the common crop and stores the
// align and crop switches in the set.
constexpr UINT kLeftPlaceholder = 20105, kRightPlaceholder = 20106, kPreviewPlaceholder = 20111;
constexpr UINT kReferencePlaceholder = 22861;
constexpr UINT kProbeText = 30035, kPassText = 30040, kNoPointsText = 30039;
constexpr UINT kAllFailedText = 32103, kFailedTitle = 32104, kSomeFailedText = 32105, kSomeFailedTitle = 32106;
constexpr UINT kAlignedText = 32107, kAlignedTitle = 32108, kNotNeededText = 32109, kNotNeededTitle = 32110;
constexpr UINT kPhotoFailedText = 32111;
// Values 0 to 2 also index kViewButtons in UpdateControls, so both must keep the same order.
constexpr int kModeReference = 0, kModeAligned = 1, kModeOverlay = 2, kModeEditors = 3;
constexpr int kOverlayAlpha = 128;
// The partner search of a point placed by hand: block sizes, value and angle limit of the matcher.
constexpr int kPartnerBlock = 40, kPartnerRadius = 40, kRefineRadius = 2, kRefineTemplate = 20;
constexpr double kPartnerAngleLimit = 20.0;
constexpr int kFromCurrent = 1, kFromReference = 2;
// Shown in manual mode and hidden otherwise by UpdateControls.
constexpr UINT kToolButtons[] = {CAlignSetPoints::kApplyId, CAlignSetPoints::kCancelManualId,
                                 CAlignSetPoints::kFindPointsId, CAlignSetPoints::kDeletePointId,
                                 CAlignSetPoints::kDeleteAllId};
constexpr UINT kViewButtons[] = {CAlignSetPoints::kViewReferenceId, CAlignSetPoints::kViewAlignedId,
                                 CAlignSetPoints::kViewOverlayId};

// The controls under the preview, which keep their distance from the page's bottom edge.
constexpr UINT kBottomRow[] = {CAlignSetPoints::kZoomInId, CAlignSetPoints::kZoomOutId, CAlignSetPoints::kFitId,
                               CAlignSetPoints::kActualSizeId, CAlignSetPoints::kViewReferenceId,
                               CAlignSetPoints::kViewAlignedId, CAlignSetPoints::kViewOverlayId,
                               CAlignSetPoints::kViewEditorsId, CAlignSetPoints::kApplyId,
                               CAlignSetPoints::kCancelManualId, CAlignSetPoints::kFindPointsId,
                               CAlignSetPoints::kDeletePointId, CAlignSetPoints::kDeleteAllId,
                               CAlignSetPoints::kAutoAlignId};

void Enable(HWND page, UINT id, bool on) { ::EnableWindow(::GetDlgItem(page, id), on ? TRUE : FALSE); }
void Show(HWND page, UINT id, bool on) { ::ShowWindow(::GetDlgItem(page, id), on ? SW_SHOW : SW_HIDE); }
void Press(HWND page, UINT id, bool on) { ::SendDlgItemMessageW(page, id, BM_SETCHECK, on ? BST_CHECKED : 0, 0); }

std::wstring FileName(const wchar_t* path) {
  std::wstring name = path;
  const size_t slash = name.find_last_of(L'/');
  return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

}  // namespace

// ---- The two editors ----

void CAlignSetPointsControl::AddPartner(int x, int y, AlignContext* context) {
  const int pairs = std::min(left.pointCount, right.pointCount) - 1;  // the complete ones before the new point
  context->pointCount = std::max(pairs, 0);
  std::memcpy(context->referencePoints, left.points, sizeof(float) * 2 * context->pointCount);
  std::memcpy(context->currentPoints, right.points, sizeof(float) * 2 * context->pointCount);
  double sx = 0, sy = 0, theta = 0, scale = 1;
  // Without earlier pairs the transform stays zero and the search starts at the clicked position
  // itself.
  if (context->pointCount > 0) context->EstimateFromPairs(&sx, &sy, &theta, &scale);
  matcher.SetParameters(kPartnerBlock, kPartnerBlock, 0, kPartnerAngleLimit);
  matcher.SetImages(left.preview, right.preview, 1);
  const float point[2] = {static_cast<float>(x), static_cast<float>(y)};
  float partner[2] = {point[0], point[1]};
  if (left.pointCount > right.pointCount) {
    // A failed search falls back to the clicked coordinates, so the other side still gets a point
    // that the user can drag into place.
    if (!FindPartner(&matcher, point, partner, kFromReference, kPartnerRadius, sx, sy, theta))
      partner[0] = point[0], partner[1] = point[1];
    right.AddPoint(partner[0], partner[1]);
  } else {
    if (FindPartner(&matcher, point, partner, kFromCurrent, kPartnerRadius, sx, sy, theta) && left.work && right.work) {
      // Ratio between the larger work image and the preview. With heights 1200 and 300 it is 4:
      // point (50, 20) becomes (200, 80), and a refined (203, 78) goes back as (50.75, 19.5).
      const double up = static_cast<double>(KIMHeight(left.work)) / KIMHeight(left.preview);
      matcher.SetImages(left.work, right.work, 1);
      const float medium[2] = {static_cast<float>(point[0] * up), static_cast<float>(point[1] * up)};
      float refined[2] = {static_cast<float>(partner[0] * up), static_cast<float>(partner[1] * up)};
      // If refining fails, the coarse partner found on the previews stays.
      if (RefinePoint(&matcher, kRefineRadius, kRefineTemplate, kFromCurrent, medium, refined))
        partner[0] = static_cast<float>(refined[0] / up), partner[1] = static_cast<float>(refined[1] / up);
    } else {
      partner[0] = point[0], partner[1] = point[1];
    }
    left.AddPoint(partner[0], partner[1]);
  }
  // Selects the new pair in both editors, now that each side has its point.
  left.SelectPoint(left.pointCount - 1);
  right.SelectPoint(right.pointCount - 1);
}

// ---- The page ----

CAlignSetPoints::CAlignSetPoints() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(30032, 30033); }

// The cached image is the page's own until ApplyManual hands it to the set and clears the member.
CAlignSetPoints::~CAlignSetPoints() { KIMDeleteImage(m_cacheImage); }

BOOL CAlignSetPoints::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_align.m_pImageSet = m_pImageSet;
  m_align.m_pWizard = m_pSheet;
  const HWND left = ::GetDlgItem(m_hWnd, kLeftPlaceholder), right = ::GetDlgItem(m_hWnd, kRightPlaceholder);
  const HWND preview = ::GetDlgItem(m_hWnd, kPreviewPlaceholder);
  // The placeholders only mark positions; the real controls are created in their place.
  for (HWND place : {left, right, preview}) ::ShowWindow(place, SW_HIDE);
  m_points.Create(this, left, right);
  // Keeps the editors within the kMaxImagePairs arrays that pairs are copied through.
  m_points.left.maxPoints = m_points.right.maxPoints = kMaxImagePairs;
  m_reference.CreateFromPlaceholder(this, ::GetDlgItem(m_hWnd, kReferencePlaceholder));
  ::ShowWindow(::GetDlgItem(m_hWnd, kReferencePlaceholder), SW_HIDE);
  m_preview.CreateFromPlaceholder(this, preview);
  m_resizeStack.AddWindow(&m_preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  // The two editors meet at the centre and share the area that the preview fills alone.
  m_resizeStack.AddWindow(&m_points.left, RS_LEFT, RS_TOP, RS_CENTER, RS_BOTTOM);
  m_resizeStack.AddWindow(&m_points.right, RS_CENTER, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kListId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddWindow(&m_reference, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  for (UINT id : kBottomRow) m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  for (UINT id : {kManualId, kCropId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  ::ShowWindow(m_points.left.m_hWnd, SW_HIDE);
  ::ShowWindow(m_points.right.m_hWnd, SW_HIDE);
  // Photo 0 is the reference, so the first photo that can be current is 1.
  m_current = 1;
  UpdateControls();
  return TRUE;
}

// The reference is left out of the list and shown in its own small window, so row 0 is photo 1;
// OnCommand adds the 1 back.
void CAlignSetPoints::FillList() {
  const HWND list = ::GetDlgItem(m_hWnd, kListId);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (int i = 1; i < m_pImageSet->GetCount(); ++i)
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FileName(m_pImageSet->Path(i)).c_str()));
  HIMAGE small = 0;
  if (m_pImageSet->GetCount() > 0) m_pImageSet->GetWorkingImages(0, &small, nullptr, nullptr);
  m_reference.SetImage(small);
}

void CAlignSetPoints::SetButtons() {
  // A failed photo blocks Next only while automatic alignment is on; with it off the photos are
  // used unaligned and the failure does not matter.
  const bool blocked = m_autoAlign && m_pImageSet->GetFailureState() != 0;
  m_pSheet->SetWizardButtons(blocked ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
}

// Painted at once through UpdateWindow, because callers may start a long pass right afterwards and
// no paint message would be handled until it ends.
void CAlignSetPoints::ShowMessage(UINT body, UINT title) {
  m_preview.SetMessage(body, title);
  m_preview.m_displayState = kPreviewShowMessage;
  ::InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_preview.m_hWnd);
}

BOOL CAlignSetPoints::OnSetActive() {
  CExtPropertyPage::OnSetActive();
  const WaitCursor wait;
  ReadChecks();
  m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  FillList();
  // Cropped images exist when the user comes back after leaving the page forward; the aligned ones
  // are then rebuilt rather than searched for again.
  if (m_pImageSet->croppedImagesMade) {
    m_pImageSet->RebuildAlignedImages();
    m_preview.m_displayState = kPreviewShowImage;
  } else {
    ShowMessage(kProbeText, 0);
    // The probe runs without progress and stops at the first photo that needs moving. The full
    // pass below reuses the images it has already stored.
    const int needed = m_align.AutoAlignAll(true, false, false);
    if (needed || m_pImageSet->GetFailureState() != 0) {
      ShowMessage(kPassText, 0);
      m_align.AutoAlignAll(false, true, true);
      // Setting a check by message sends no click, so the members and the boxes have to be set
      // together.
      m_autoAlign = m_crop = 1;
      Press(m_hWnd, kAutoAlignId, true);
      Press(m_hWnd, kCropId, true);
      UpdateControls();
      const int state = m_pImageSet->GetFailureState();
      // Here 3 means that every photo failed and 1 that some did; the remaining case reports
      // success.
      if (state == 3) ShowMessage(kAllFailedText, kFailedTitle);
      else if (state == 1) ShowMessage(kSomeFailedText, kSomeFailedTitle);
      else ShowMessage(kAlignedText, kAlignedTitle);
      // Takes back the Next button enabled above if a photo failed.
      SetButtons();
    } else {
      ShowMessage(kNotNeededText, kNotNeededTitle);
    }
  }
  // These stay off until a photo is picked from the list; SetCurrentPhoto switches them on.
  for (UINT id : kViewButtons) Enable(m_hWnd, id, false);
  Enable(m_hWnd, kViewEditorsId, false);
  Enable(m_hWnd, kManualId, false);
  ShowCurrent();
  return TRUE;
}

void CAlignSetPoints::ReadChecks() {
  m_autoAlign = ::IsDlgButtonChecked(m_hWnd, kAutoAlignId) == BST_CHECKED ? 1 : 0;
  m_crop = ::IsDlgButtonChecked(m_hWnd, kCropId) == BST_CHECKED ? 1 : 0;
}

void CAlignSetPoints::UpdateControls() {
  for (int mode = 0; mode < 3; ++mode) Press(m_hWnd, kViewButtons[mode], m_viewMode == mode);
  Enable(m_hWnd, kManualId, m_autoAlign != 0);
  Enable(m_hWnd, kCropId, m_autoAlign != 0);
  // The common area results from moving the photos, so cropping is switched off together with
  // alignment.
  if (!m_autoAlign) {
    m_crop = 0;
    Press(m_hWnd, kCropId, false);
  }
  Enable(m_hWnd, kViewEditorsId, m_manual != 0);
  Press(m_hWnd, kViewEditorsId, m_manual && m_viewMode == kModeEditors);
  for (UINT id : kToolButtons) Show(m_hWnd, id, m_manual != 0);
  // Editors and preview occupy the same area, so one hides when the other shows.
  const bool editors = m_viewMode == kModeEditors;
  ::ShowWindow(m_points.left.m_hWnd, editors ? SW_SHOW : SW_HIDE);
  ::ShowWindow(m_points.right.m_hWnd, editors ? SW_SHOW : SW_HIDE);
  ::ShowWindow(m_preview.m_hWnd, editors ? SW_HIDE : SW_SHOW);
}

// May answer 0: in manual mode while no pairs have been aligned yet, or when the stored alignment
// failed.
HIMAGE CAlignSetPoints::ChosenImage() const {
  if (!m_autoAlign) {
    HIMAGE full = 0;
    m_pImageSet->GetWorkingImages(m_current, nullptr, nullptr, &full);
    return full;
  }
  return m_manual ? m_cacheImage : m_pImageSet->GetAlignedImage(m_current);
}

void CAlignSetPoints::ShowCurrent() {
  // The set may have become shorter since m_current was chosen, as the selection page can remove
  // records.
  if (m_current >= m_pImageSet->GetCount()) return;
  if (m_viewMode == kModeEditors) {
    // A filled cache means the editors already hold points being worked on; loading the stored
    // pairs would overwrite them.
    if (m_cacheCount > 0) return;
    HIMAGE small = 0, medium = 0;
    float reference[kMaxImagePairs][2], current[kMaxImagePairs][2];
    const int count = m_pImageSet->GetPairs(m_current, reference, current);
    // The left editor holds the reference and the right one the current photo, the order in which
    // pairs are stored and compared throughout the page.
    m_pImageSet->GetWorkingImages(0, &small, &medium, nullptr);
    m_points.left.SetImages(small, medium);
    m_points.left.SetPoints(reference, count);
    m_pImageSet->GetWorkingImages(m_current, &small, &medium, nullptr);
    m_points.right.SetImages(small, medium);
    m_points.right.SetPoints(current, count);
    m_points.FitToWindow();
    return;
  }
  HIMAGE referenceFull = 0;
  m_pImageSet->GetWorkingImages(0, nullptr, nullptr, &referenceFull);
  if (m_viewMode == kModeReference) {
    m_preview.SetImage(referenceFull, FALSE);
    m_preview.ZoomToFit();
    return;
  }
  const HIMAGE chosen = ChosenImage();
  // Nothing to show leaves the preview as it is, so a failure message stays visible.
  if (!chosen) return;
  if (m_viewMode == kModeAligned) {
    m_preview.SetImage(chosen, FALSE);
    m_preview.ZoomToFit();
    return;
  }
  // Blends into a fresh copy because the reference image belongs to the set and must not change.
  const HIMAGE overlay = KIMCreateImageFrom(referenceFull, 0);
  // Photos of another size are not blended, and the plain reference is shown instead.
  if (overlay && KIMWidth(overlay) == KIMWidth(chosen) && KIMHeight(overlay) == KIMHeight(chosen))
    BlendImagesByMask(overlay, chosen, 0, kOverlayAlpha, false);
  m_preview.SetImage(overlay, TRUE);
  m_preview.ZoomToFit();
  if (!m_pImageSet->IsFailed(m_current)) ::UpdateWindow(m_preview.m_hWnd);
}

// Setting the count to 0 matters as much as deleting the image: it lets ShowCurrent fill the
// editors from the stored pairs again.
void CAlignSetPoints::DropCache() {
  KIMDeleteImage(m_cacheImage);
  m_cacheImage = 0;
  m_cacheCount = 0;
}

bool CAlignSetPoints::ComputeManualAlignment() {
  // Pairs are formed by position, so an unmatched last point is ignored: 5 points left and 4 right
  // give 4 pairs.
  const int n = std::min(m_points.left.pointCount, m_points.right.pointCount);
  if (n < 2) return false;
  // An unchanged set of pairs reuses the cached image; one moved point or another count makes the
  // alignment run again.
  const bool same = m_cacheImage && m_cacheCount == n &&
                    std::memcmp(m_cacheReference, m_points.left.points, sizeof(float) * 2 * n) == 0 &&
                    std::memcmp(m_cacheCurrent, m_points.right.points, sizeof(float) * 2 * n) == 0;
  if (same) return true;
  AlignContext context;
  context.SetReference(*m_pImageSet, 0);
  context.SetCurrent(*m_pImageSet, m_current);
  context.pointCount = n;
  std::memcpy(context.referencePoints, m_points.left.points, sizeof(float) * 2 * n);
  std::memcpy(context.currentPoints, m_points.right.points, sizeof(float) * 2 * n);
  const HIMAGE aligned = context.AlignFromPairs();
  context.Detach();
  // The old cache survives a failure, since it is replaced only once a new image exists.
  if (!aligned) return false;
  KIMDeleteImage(m_cacheImage);
  m_cacheImage = aligned;
  m_cacheCount = n;
  // The pairs are kept beside the image so that the next call can compare and ApplyManual can
  // store exactly those the image was made from.
  std::memcpy(m_cacheReference, m_points.left.points, sizeof(float) * 2 * n);
  std::memcpy(m_cacheCurrent, m_points.right.points, sizeof(float) * 2 * n);
  context.GetResult(&m_cacheSx, &m_cacheSy, &m_cacheTheta);
  return true;
}

// Manual mode ends before redrawing, so ChosenImage takes the image from the set and not from the
// cache. Results to keep must be stored before this is called.
void CAlignSetPoints::EndManual() {
  m_viewMode = kModeOverlay;
  m_manual = 0;
  UpdateControls();
  ShowCurrent();
}

void CAlignSetPoints::ApplyManual() {
  if (ComputeManualAlignment()) {
    // Hands the image to the set. The member is cleared below without deleting it, otherwise
    // DropCache or the destructor would free an image the set still uses.
    m_pImageSet->SetAlignedImage(m_current, m_cacheImage, true);
    m_pImageSet->SetPairs(m_current, m_cacheReference, m_cacheCurrent, m_cacheCount);
    m_pImageSet->SetTransform(m_current, m_cacheSx, m_cacheSy, m_cacheTheta);
    m_pImageSet->SetFailed(m_current, false);
    m_cacheImage = 0;
    m_cacheCount = 0;
  } else {
    const int n = std::min(m_points.left.pointCount, m_points.right.pointCount);
    m_pImageSet->SetFailed(m_current, true);
    // The placed points are kept even though they could not be aligned, so the user finds them
    // again on reopening the editors.
    m_pImageSet->SetPairs(m_current, m_points.left.points, m_points.right.points, n);
    m_pImageSet->SetAlignedImage(m_current, 0, true);
    m_pImageSet->SetFailed(m_current, true);
    // A zero transform replaces the earlier one, which no longer has an aligned image to go with
    // it.
    m_pImageSet->SetTransform(m_current, 0, 0, 0);
    DropCache();
    ShowMessage(kPhotoFailedText, kFailedTitle);
  }
  EndManual();
  // After a failure the display state is left alone so that the message set above remains.
  if (!m_pImageSet->IsFailed(m_current)) m_preview.m_displayState = kPreviewShowImage;
  // The photo's failed flag may have changed either way, and with it whether Next is allowed.
  SetButtons();
}

void CAlignSetPoints::FindPoints() {
  float reference[kMaxImagePairs][2], current[kMaxImagePairs][2];
  const int count = m_align.FindPairsForImage(m_current, reference, current);
  if (count == 0) {
    AppMessageBoxId(m_hWnd, kNoPointsText, MB_ICONERROR, -1);
  } else {
    // The cached image was made from the pairs that are about to be replaced.
    DropCache();
    m_points.left.SetPoints(reference, count);
    m_points.right.SetPoints(current, count);
    if (m_viewMode == kModeOverlay) ComputeManualAlignment();
    m_preview.m_displayState = kPreviewShowImage;
    ::InvalidateRect(m_points.left.m_hWnd, nullptr, TRUE);
    ::InvalidateRect(m_points.right.m_hWnd, nullptr, TRUE);
  }
  SetButtons();
}

void CAlignSetPoints::SetCurrentPhoto(int index) {
  if (m_manual) {
    // Points not yet applied are given up. This happens while m_current still names the old photo,
    // because EndManual redraws it.
    DropCache();
    EndManual();
  }
  m_current = index;
  if (m_pImageSet->IsFailed(m_current))
    ShowMessage(kPhotoFailedText, kFailedTitle);
  else
    m_preview.m_displayState = kPreviewShowImage;
  for (UINT id : kViewButtons) Enable(m_hWnd, id, true);
  UpdateControls();
  ShowCurrent();
}

void CAlignSetPoints::ClickedAutoAlign() {
  ReadChecks();
  // The full pass runs once; later ticks find alignmentComputed set and show the stored results.
  // Reuse spares the photos the probe has already aligned.
  if (m_autoAlign && !m_pImageSet->alignmentComputed) {
    ShowMessage(kPassText, 0);
    m_align.AutoAlignAll(false, true, true);
  }
  if (m_autoAlign) {
    // Switching alignment on proposes cropping too; the user can untick it afterwards.
    m_crop = 1;
    Press(m_hWnd, kCropId, true);
  }
  UpdateControls();
  ShowCurrent();
  SetButtons();
}

void CAlignSetPoints::Zoom(UINT command) {
  const bool editors = m_viewMode == kModeEditors;
  if (command == kZoomInId) editors ? m_points.ZoomIn() : m_preview.ZoomIn();
  if (command == kZoomOutId) editors ? m_points.ZoomOut() : m_preview.ZoomOut();
  if (command == kFitId) editors ? m_points.FitToWindow() : m_preview.ZoomToFit();
  // Actual size acts on the preview alone, so it changes nothing visible while the editors are
  // shown.
  if (command == kActualSizeId) m_preview.ZoomActualSize();
}

BOOL CAlignSetPoints::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == kListId && HIWORD(wParam) == LBN_SELCHANGE) {
    const LRESULT selected = ::SendDlgItemMessageW(m_hWnd, kListId, LB_GETCURSEL, 0, 0);
    // Without a selection the list answers a negative value, which is ignored.
    if (selected >= 0) SetCurrentPhoto(static_cast<int>(selected) + 1);
    return TRUE;
  }
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  // View changes leave the switch by break and share the refresh at its end; the other commands
  // return after doing their own.
  switch (id) {
    case kAutoAlignId: ClickedAutoAlign(); return TRUE;
    // Only the choice is recorded; cropping takes effect when the page is left forward.
    case kCropId: ReadChecks(); return TRUE;
    case kViewReferenceId:
    case kViewAlignedId:
      m_viewMode = id == kViewReferenceId ? kModeReference : kModeAligned;
      break;
    case kViewOverlayId:
      // The editors stay as they are when their pairs cannot be aligned: showing the photo
      // again would put its stored points back over the ones being placed.
      if (m_viewMode == kModeEditors && !ComputeManualAlignment()) return TRUE;
      m_viewMode = kModeOverlay;
      break;
    case kViewEditorsId:
      if (m_manual) m_viewMode = kModeEditors;
      break;
    case kManualId:
      m_viewMode = kModeEditors;
      m_manual = 1;
      UpdateControls();
      ShowCurrent();
      // Next is off while points are being placed, so unfinished work cannot be passed over.
      m_pSheet->SetWizardButtons(PSWIZB_BACK);
      ::SetFocus(m_hWnd);
      return TRUE;
    case kZoomInId:
    case kZoomOutId:
    case kFitId:
    case kActualSizeId: Zoom(id); return TRUE;
    case kDeletePointId: m_points.DeleteSelected(); return TRUE;
    case kDeleteAllId: m_points.ClearPoints(); return TRUE;
    case kFindPointsId: FindPoints(); return TRUE;
    case kApplyId: ApplyManual(); return TRUE;
    case kCancelManualId:
      // Emptied first, so that reopening the editors loads the stored pairs and not the abandoned
      // ones.
      DropCache();
      EndManual();
      m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
      return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
  UpdateControls();
  ShowCurrent();
  return TRUE;
}

BOOL CAlignSetPoints::PreTranslateMessage(MSG* msg) {
  // Caught before normal dispatch because the focus may be on any control of the page; outside
  // manual mode the key keeps its usual meaning.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_DELETE && m_manual) {
    m_points.DeleteSelected();
    return TRUE;
  }
  return CExtPropertyPage::PreTranslateMessage(msg);
}

LRESULT CAlignSetPoints::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kSetPointsSelected: m_points.OnPointSelected(static_cast<int>(wParam)); return 0;
    // Sent after an editor has taken a new point, with its coordinates in the parameters.
    // AddPartner tells the side by the point counts and uses the context to estimate the
    // transform.
    case kSetPointsAdded: {
      AlignContext context;
      context.SetReference(*m_pImageSet, 0);
      context.SetCurrent(*m_pImageSet, m_current);
      m_points.AddPartner(static_cast<int>(wParam), static_cast<int>(lParam), &context);
      context.Detach();
      return 0;
    }
    case kSetPointsScrolledY:
    case kSetPointsScrolledX: {
      // The message names the editor that scrolled, and the opposite one follows it so both show
      // the same region.
      CSetPointsImage& other =
          reinterpret_cast<CSetPointsImage*>(lParam) == &m_points.left ? m_points.right : m_points.left;
      if (message == kSetPointsScrolledY)
        other.ScrollToY(static_cast<int>(wParam));
      else
        other.ScrollToX(static_cast<int>(wParam));
      return 0;
    }
    default: return CExtPropertyPage::WindowProc(message, wParam, lParam);
  }
}

LRESULT CAlignSetPoints::OnWizardNext() {
  ReadChecks();
  // Manual alignment changes transforms without touching the crop, so it is recomputed here,
  // before MakeCroppedImages can use it.
  m_align.UpdateCommonCrop();
  // These two switches are what SaveAlignedImages later goes by.
  m_pImageSet->alignmentEnabled = m_autoAlign != 0;
  m_pImageSet->cropEnabled = m_crop != 0;
  // Sheets based on CAlignFamilySheet start with cropOnLeave off, in which case cropping waits
  // until the files are saved.
  if (m_pImageSet->cropOnLeave && m_autoAlign && m_crop) m_pImageSet->MakeCroppedImages();
  return CExtPropertyPage::OnWizardNext();
}

LRESULT CAlignSetPoints::OnWizardBack() {
  // Both windows let go of their images, since the selection page may remove the records these
  // came from.
  m_preview.SetImage(0, FALSE);
  m_reference.SetImage(0);
  return CExtPropertyPage::OnWizardBack();
}
