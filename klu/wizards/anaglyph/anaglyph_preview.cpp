// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/anaglyph_preview.h"

#include <algorithm>
#include <cmath>

#include "kba/image_rotation.h"
#include "kba/kim_prepare.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Composes a stereo pair into an anaglyph twice over: quickly for the window, and at full size for
// the record. EstimateAlignment turns the matched points into a shift and an angle in preview
// pixels, LoadAlignment scales them to the pictures on show, RotateRightImage turns the right one
// and ComposePreview merges both, so the steps depend on that order. ComputeFinalAnaglyph starts
// again from the files and takes its alignment from the record, not from the window's own fields.
// The source pictures are borrowed from the record, while the turned picture belongs to the
// window.
constexpr wchar_t kClassName[] = L"KLU_ANAGLYPH_PREVIEW";
constexpr float kSmallestZoom = 0.1f;
constexpr int kLineFraction = 8;  // a line of the scroll bars moves an eighth of the view
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Both limits are exclusive: with a threshold of 0.2, angles of 0.3 and -0.3 turn the picture and
// 0.1 does not.
bool TurnApplies(float angle, float threshold) { return angle > threshold || angle < -threshold; }

// Halves away from zero.
int Rounded(float value) { return static_cast<int>(std::lround(value)); }

void Report(AnaglyphProgress progress, void* context, int position) {
  if (progress) progress(context, position);
}

}  // namespace

CCreateAnaglyph::CCreateAnaglyph() : CCompositePreview(kSmallestZoom, kLineFraction) {}

CCreateAnaglyph::~CCreateAnaglyph() { KIMDeleteImageSafe(&rightRotated); }

BOOL CCreateAnaglyph::Create(CWnd* ownerWindow, HWND placeholder) {
  return CreateOver(ownerWindow, placeholder, kClassName, 0);
}

// ---- Alignment and composition ----

BOOL CCreateAnaglyph::EstimateAlignment() {
  WaitCursor wait;
  matcher.SetImages(data->left.preview, data->right.preview, 1);
  float left[kAnaglyphPointCount][2], right[kAnaglyphPointCount][2];
  const int count = std::min(data->left.GetPoints(left), data->right.GetPoints(right));
  if (count < 2) {
    data->dx = data->dy = data->angle = 0;
    return FALSE;
  }
  matcher.SetPointPairs(&left[0][0], &right[0][0], count);
  double dx = 0, dy = 0, degrees = 0;
  matcher.EstimateShiftAndRotation(&dx, &dy, &degrees, data->angleThreshold, data->maxAngle);
  data->dx = static_cast<float>(dx);
  data->dy = static_cast<float>(dy);
  data->angle = static_cast<float>(degrees);
  return TRUE;
}

void CCreateAnaglyph::LoadAlignment(BOOL rebuild) {
  angle = data->angle;
  offsetX = Rounded(data->dx);
  offsetY = Rounded(data->dy);
  if (data->left.work && data->right.work) {
    leftSource = data->left.work;
    rightSource = data->right.work;
    // The shift is rounded in preview pixels before it is scaled: with a preview 400 wide and a
    // working copy 800 wide, a dx of 7.4 becomes 7 and then 14.
    const float scale = static_cast<float>(KIMWidth(leftSource)) / static_cast<float>(data->left.previewWidth);
    offsetX = static_cast<int>(offsetX * scale);
    offsetY = static_cast<int>(offsetY * scale);
  } else {
    leftSource = data->left.preview;
    rightSource = data->right.preview;
  }
  // Without a rebuild the picture turned earlier stays in use, so a changed angle or right picture
  // needs TRUE.
  if (rebuild) RotateRightImage();
}

void CCreateAnaglyph::RotateRightImage() {
  KIMDeleteImageSafe(&rightRotated);
  if (!rightSource) return;
  // An unturned picture is copied too, so that rightRotated is owned here in either case and
  // deleting it leaves the record's picture alone.
  rightRotated = TurnApplies(angle, data->angleThreshold) ? KIMRotateImageEx(rightSource, angle, kWhite, 0)
                                                          : KIMCreateImageFrom(rightSource, 0);
}

void CCreateAnaglyph::ComposePreview() {
  HIMAGE built = 0;
  if (leftSource && rightRotated) {
    built = ComposeAnaglyph(data->anaglyphType, leftSource, rightRotated, offsetX, offsetY, data->redChannelValue,
                            nullptr, nullptr);
  }
  if (built && data->cropToCommonArea) {
    const HIMAGE cropped = CropToCommonArea(built, KIMWidth(leftSource), KIMHeight(leftSource),
                                            KIMWidth(rightSource), KIMHeight(rightSource), offsetX, offsetY, angle);
    if (cropped) built = cropped;
  }
  KIMDeleteImageSafe(&composite);
  // A failed composition stores no picture and a size of zero, so nothing outdated stays on show.
  composite = built;
  compositeWidth = built ? KIMWidth(built) : 0;
  compositeHeight = built ? KIMHeight(built) : 0;
}

void CCreateAnaglyph::Refresh(BOOL rebuild) {
  LoadAlignment(rebuild);
  ComposePreview();
  Redisplay();
}

// The swap changes which view gets turned, so the alignment is estimated anew from the swapped
// points and the right picture is rebuilt.
void CCreateAnaglyph::SwapAndRealign() {
  data->SwapImages();
  EstimateAlignment();
  LoadAlignment(TRUE);
  ComposePreview();
  Redisplay();
}

BOOL CCreateAnaglyph::ComputeFinalAnaglyph(AnaglyphProgress progress, void* context) {
  WaitCursor wait;
  HIMAGE right = LoadFullImage(data->right);
  if (!right) return FALSE;
  Report(progress, context, 20);
  // The size is taken before the turn, because the crop receives the unturned size together with
  // the angle.
  const int rightWidth = KIMWidth(right), rightHeight = KIMHeight(right);
  if (TurnApplies(data->angle, data->angleThreshold)) {
    const HIMAGE turned = KIMRotateImageEx(right, data->angle, kWhite, 0);
    KIMDeleteImage(right);
    if (!turned) return FALSE;
    right = turned;
  }
  Report(progress, context, 40);
  const HIMAGE left = LoadFullImage(data->left);
  if (!left) {
    KIMDeleteImage(right);
    return FALSE;
  }
  Report(progress, context, 60);
  // Dividing by the factor gives full-size pixels: a side of 1600 previewed at 400 has factor
  // 0.25, so a dx of 7.5 becomes 30. The left view's factor serves both, as the right view is
  // loaded with it.
  const int x = static_cast<int>(data->dx / data->left.previewFactor);
  const int y = static_cast<int>(data->dy / data->left.previewFactor);
  HIMAGE anaglyph = ComposeAnaglyph(data->anaglyphType, left, right, x, y, data->redChannelValue, progress, context);
  if (anaglyph) KimTransferExtendedData(left, anaglyph, 0, 0, 0, 0, 0);
  const int leftWidth = KIMWidth(left), leftHeight = KIMHeight(left);
  KIMDeleteImage(left);
  KIMDeleteImage(right);
  if (!anaglyph) return FALSE;
  if (data->cropToCommonArea) {
    const HIMAGE cropped =
        CropToCommonArea(anaglyph, leftWidth, leftHeight, rightWidth, rightHeight, x, y, data->angle);
    if (cropped) anaglyph = cropped;
  }
  KIMDeleteImageSafe(&data->result);
  data->result = anaglyph;
  return TRUE;
}

// ---- Zoom and scrolling ----

void CCreateAnaglyph::FitToWindow() {
  FitWithin(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
}
