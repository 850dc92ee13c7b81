// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_pair/pair_preview.h"

#include <algorithm>
#include <cmath>

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/kim_colour_effects.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_sharpen.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/anaglyph/anaglyph_composition.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "klu/wizards/image_pair/image_pair_overlay.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kClassName[] = L"KLU_PAIR_PREVIEW";
constexpr float kSmallestZoom = 0.1f;
constexpr int kLineFraction = 8;  // a line of the scroll bars moves an eighth of the view
constexpr float kWholeWithin = 0.01f;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr WORD kResampleMode = 3;

// std::lround takes halves away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. A plain
// cast would pull negative offsets towards zero.
int Rounded(double value) { return static_cast<int>(std::lround(value)); }

// Shared by the preview and the full-size pair, so both skip the same small turns. An angle equal
// to the threshold does not count: at a threshold of 0.1 both 0.1 and -0.1 leave the photo
// unturned.
bool TurnApplies(float angle, float threshold) { return angle > threshold || angle < -threshold; }

// A new 24-bit image of the picture toned sepia at the strength, or 0.
HIMAGE SepiaCopy(HIMAGE picture, int strength) {
  const HIMAGE toned = KIMCreateImage(KIMWidth(picture), KIMHeight(picture), 24);
  if (toned)
    Sepia(picture, toned, RECT{0, 0, KIMWidth(picture) - 1, KIMHeight(picture) - 1}, strength, nullptr, nullptr);
  return toned;
}

// The picture resized by the factor (deleted when replaced); 0 when that fails.
HIMAGE Resized(HIMAGE picture, double factor) {
  // The casts drop the fraction: 333 pixels at 0.5 make 166. The result can thus be a pixel
  // smaller than a rounded rectangle expects, which callers that cut it must allow for.
  const HIMAGE resized = KIMNewSizeImageEx(picture, static_cast<int>(KIMWidth(picture) * factor),
                                           static_cast<int>(KIMHeight(picture) * factor), kResampleMode, nullptr);
  KIMDeleteImage(picture);
  return resized;
}

// The picture cut to the rectangle (right and bottom exclusive; deleted when replaced), toned
// sepia when asked; 0 when a step fails.
HIMAGE CutAndTone(HIMAGE picture, const RECT& rect, bool sepia, int strength) {
  // The crop takes right and bottom as the last pixel inside, so a rectangle from 0 to 600 goes in
  // as 0 to 599 and still gives 600 pixels.
  const RECT inclusive{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
  HIMAGE cut = KIMCropImageEx(picture, &inclusive, 0);
  KIMDeleteImage(picture);
  if (!cut || !sepia) return cut;
  const HIMAGE toned = SepiaCopy(cut, strength);
  KIMDeleteImage(cut);
  return toned;
}

// Reads the photo from its file at full size; the caller owns the image and gets 0 when it cannot
// be loaded.
HIMAGE LoadPhoto(const PairImage& slot) {
  const HIMAGE loaded = KIMLoadImageW(nullptr, slot.path, nullptr, 0, 0);
  return loaded ? To24Bits(loaded) : 0;
}

}  // namespace

CCreatePair::CCreatePair() : CCompositePreview(kSmallestZoom, kLineFraction) { wholeWithin = kWholeWithin; }

// Only the turned and scaled image is deleted here. The two sources belong to the record and must
// outlive their use in this window.
CCreatePair::~CCreatePair() { KIMDeleteImageSafe(&secondTransformed); }

BOOL CCreatePair::Create(CWnd* ownerWindow, HWND placeholder) {
  return CreateOver(ownerWindow, placeholder, kClassName, 0);
}

// The offset is rounded in preview pixels before it is scaled up, and the scaled value loses its
// fraction: a dx of 10.6 becomes 11, and with a working copy 2.5 times the preview's width 27.
// Working copies are used only when both slots have one, so that the two sources are never of
// different kinds.
void CCreatePair::LoadAlignment(bool rebuild) {
  angle = data->angle;
  offsetX = Rounded(data->dx), offsetY = Rounded(data->dy);
  if (data->first.work && data->second.work) {
    firstSource = data->first.work, secondSource = data->second.work;
    const float f = static_cast<float>(KIMWidth(firstSource)) / static_cast<float>(data->first.previewWidth);
    offsetX = static_cast<int>(offsetX * f), offsetY = static_cast<int>(offsetY * f);
  } else {
    firstSource = data->first.preview, secondSource = data->second.preview;
  }
  if (rebuild) UpdateTransformedImage();
}

// The photo is turned first and resized second, and the old image is deleted only once the new one
// is settled. Without a second source, or when a step fails, secondTransformed ends up 0 and
// ComposePreview then makes no composite.
void CCreatePair::UpdateTransformedImage() {
  HIMAGE turned = 0;
  if (secondSource) {
    // Even an unturned photo gets an image of its own, because Resized and the destructor delete
    // what they hold, while secondSource is only borrowed.
    turned = TurnApplies(angle, data->angleThreshold) ? KIMRotateImageEx(secondSource, angle, kWhite, 0)
                                                      : KIMCreateImageFrom(secondSource, 0);
  }
  // The pair's scale relates the two previews, so the working copies' own factors are brought in.
  // With a scale of 1.1, a first factor of 2 and a second of 2.5, k is 1.1 * 2 / 2.5 = 0.88.
  const double k = static_cast<double>(data->scale) * data->first.WorkFactor() / data->second.WorkFactor();
  if (turned && k != 1.0) turned = Resized(turned, k);
  KIMDeleteImageSafe(&secondTransformed);
  secondTransformed = turned;
}

void CCreatePair::ComposePreview() {
  // Sepia goes into temporary images, never into the sources, so clearing a box or changing the
  // strength needs only a new composition and no new turn or resize.
  KimImageRef firstToned(data->sepiaFirst && firstSource ? SepiaCopy(firstSource, data->sepiaStrength) : 0);
  KimImageRef secondToned(data->sepiaSecond && secondTransformed ? SepiaCopy(secondTransformed, data->sepiaStrength)
                                                                 : 0);
  // A toned copy that could not be made falls back to the untoned picture, so the preview still
  // appears.
  const HIMAGE a = firstToned ? firstToned.Get() : firstSource;
  const HIMAGE b = secondToned ? secondToned.Get() : secondTransformed;
  HIMAGE mixed = a && b ? BlendImagePair(a, b, offsetX, offsetY, data->opacity, nullptr, nullptr) : 0;
  if (mixed && data->cropToCommonArea) {
    // The second size passed is that of the source before turn and scale, since both are handed
    // over separately. A result of 0 keeps the uncut composite.
    if (const HIMAGE cut = CropToCommonArea(mixed, KIMWidth(firstSource), KIMHeight(firstSource),
                                            KIMWidth(secondSource), KIMHeight(secondSource), offsetX, offsetY, angle)) {
      mixed = cut;
    }
  }
  KIMDeleteImageSafe(&composite);
  composite = mixed;
  compositeWidth = mixed ? KIMWidth(mixed) : 0;
  compositeHeight = mixed ? KIMHeight(mixed) : 0;
}

HIMAGE CCreatePair::CropToCommonArea(HIMAGE image, int firstWidth, int firstHeight, int secondWidth, int secondHeight,
                                     int x, int y, float turn) {
  const float workFactor = data->first.WorkFactor();
  const double scale = static_cast<double>(data->scale) * workFactor / data->second.WorkFactor();
  RECT area{};
  // The leading :: is needed: inside the class the plain name finds this method, which hides the
  // free function.
  const HIMAGE cut =
      ::CropToCommonArea(image, firstWidth, firstHeight, secondWidth, secondHeight, x, y, turn, scale, &area);
  // Dividing by the first slot's factor makes the area independent of the working copy's size: a
  // left edge of 75 at a factor of 2.5 is kept as 30. ComputeFinalPair counts on this unit.
  commonArea = RECT{Rounded(area.left / workFactor), Rounded(area.top / workFactor), Rounded(area.right / workFactor),
                    Rounded(area.bottom / workFactor)};
  return cut;
}

// The order matters: composing reads the offset, sources and turned image that LoadAlignment sets,
// and Redisplay needs the new composite. Pass true after a change of angle, scale or photos; a
// move, opacity or sepia change can reuse the turned image.
void CCreatePair::Refresh(bool rebuild) {
  LoadAlignment(rebuild);
  ComposePreview();
  Redisplay();
}

// The slots change places before the alignment is computed, because it describes the second photo
// relative to the first. The rebuild is needed since another photo now has to be turned and
// scaled.
void CCreatePair::SwapAndRealign() {
  data->SwapImages();
  data->ComputeAlignment();
  Refresh(true);
}

bool CCreatePair::ComputeFinalPair() {
  const WaitCursor wait;
  // Earlier results go first, so that a failure below cannot leave an old pair looking like the
  // new one.
  data->FreeResults();
  const float pF = data->first.previewFactor, pS = data->second.previewFactor;
  const int dx = Rounded(data->dx), dy = Rounded(data->dy);
  const RECT& area = commonArea;
  // The second photo is finished before the first is loaded: its rounded size decides the width
  // and height of both cuts, and only one full-size source is held at a time.
  HIMAGE second = LoadPhoto(data->second);
  if (second && TurnApplies(data->angle, data->angleThreshold)) {
    const HIMAGE turned = KIMRotateImageEx(second, data->angle, kWhite, 0);
    KIMDeleteImage(second);
    second = turned;
  }
  // A scale strictly inside the tolerance counts as 1: with a tolerance of 0.02, 1.01 is ignored
  // and 1.05 is applied.
  const bool scaled = data->scale <= 1 - data->scaleTolerance || data->scale >= 1 + data->scaleTolerance;
  // From the second file's pixels to its preview (times pS), to the first preview (times the
  // scale), to the first file's pixels (divided by pF). With 1.1, 0.5 and 0.4 the factor is 1.375.
  const double f = static_cast<double>(scaled ? data->scale : 1.0f) * pS / pF;
  if (second) second = Resized(second, f);
  if (!second) return false;
  KimAIPSharpen(second, 1.0, 1, 0.0, nullptr, nullptr);
  // The area counts from the corner of the canvas, where a positive offset has pushed the second
  // photo inwards; taking it off gives the photo's own coordinates. With area.left 30, dx 30 and
  // pF 0.5 the cut starts at 0. Dividing by pF is right for this photo too, as it now has the
  // first one's scale.
  const RECT secondArea{Rounded((area.left - std::max(dx, 0)) / pF), Rounded((area.top - std::max(dy, 0)) / pF),
                        Rounded((area.right - std::max(dx, 0)) / pF), Rounded((area.bottom - std::max(dy, 0)) / pF)};
  // The size the scaled copy holds: its rounding can leave it a pixel short of the area, and the
  // first photo's cut takes the same size so that the pair comes out equal.
  const int width = std::min(secondArea.right, KIMWidth(second)) - secondArea.left;
  const int height = std::min(secondArea.bottom, KIMHeight(second)) - secondArea.top;
  const RECT secondRect{secondArea.left, secondArea.top, secondArea.left + width, secondArea.top + height};
  // CutAndTone deletes the image it is given whether or not it succeeds, so second must not be
  // used after this call.
  data->resultSecond = CutAndTone(second, secondRect, data->sepiaSecond != 0, data->sepiaStrength);
  if (!data->resultSecond) return false;
  const HIMAGE first = LoadPhoto(data->first);
  if (!first) return false;
  // A negative offset moves the first photo inwards instead, so it is added here: with area.left
  // 12 and dx -12 the cut starts at 0. A positive offset leaves the first photo at the canvas
  // corner and changes nothing.
  const int left = Rounded((area.left + std::min(dx, 0)) / pF), top = Rounded((area.top + std::min(dy, 0)) / pF);
  const RECT firstRect{left, top, left + width, top + height};
  data->resultFirst = CutAndTone(first, firstRect, data->sepiaFirst != 0, data->sepiaStrength);
  return data->resultFirst != 0;
}

LRESULT CCreatePair::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sent, not posted, so the owner has dealt with the click before the base class sees it. The
  // position in lParam stays relative to this window, not to the owner.
  if (msg == WM_MBUTTONDOWN && owner) ::SendMessageW(owner->m_hWnd, WM_MBUTTONDOWN, wParam, lParam);
  return CCompositePreview::WindowProc(msg, wParam, lParam);
}
