// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the turns, perspective warps and corrections, transparent stretching and the batch
// steps (resize by rule, canvas, mask rectangles, borders, picture and text overlays, rename
// templates) with small pictures of every depth and angles, corners, rectangles, modes and
// template texts taken from the input. No call may touch memory outside an image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/imageops/ipl/perspective.h"
#include "kba/imageops/ipl/quad_geometry.h"
#include "kba/imageops/ipl/rotation.h"
#include "kba/imageops/kim/batch_rename.h"
#include "kba/imageops/kim/batch_resize.h"
#include "kba/imageops/kim/border_step.h"
#include "kba/imageops/kim/image_rotation.h"
#include "kba/imageops/kim/picture_overlays.h"
#include "kba/imageops/kim/transparent_stretch.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

// Coordinates from -12 to 30 lie inside and well outside pictures of 1 to 17 pixels.
POINT Point(Input& in) { return POINT{in.Between(-12, 30), in.Between(-12, 30)}; }

void Turns(Input& in, HIMAGE a, HIMAGE b) {
  // Besides quarter turns the list has the same turns with whole circles added, such as 450 = 360
  // + 90 and -720, and angles one degree from a full or zero turn.
  const int angles[] = {0, 90, -90, 180, 270, 450, -720, 1, -1, 45, 359, -359};
  const int angle = in.Byte() & 1 ? angles[in.Byte() % 12] : in.Between(-400, 400);
  KIMDeleteImage(KIMRotateImage(a, angle, in.Byte() & 1, nullptr));
  // 1e-9 and 90.5 are close to angles that need no resampling without being equal to them, so a
  // test for exact equality takes the other branch.
  const double exact[] = {0.0, 90.0, -180.0, 7.0, 90.5, -33.3, 1e-9, 359.99};
  // Multiplying by 0x10101 repeats the byte in three channels: 0x12 becomes the grey 0x121212.
  KIMDeleteImage(KIMRotateImageEx(a, exact[in.Byte() % 8], static_cast<COLORREF>(in.Byte() * 0x10101), in.Byte() & 1));
  // The angle is set on a picture made from a, so a itself goes to the later steps without one.
  const KimImageRef shown(KIMCreateImageFrom(a, 0));
  KIMSetImageRotateAngle(shown.Get(), angle);
  // The mask is requested before the turned picture and again after it, so both orders of asking
  // are run.
  KIMGetImageRotateImageMask(shown.Get(), angle);
  KIMGetImageRotateImage(shown.Get());
  KIMGetImageRotateImageMask(shown.Get(), angle);
  const KimImageRef mask(KIMGetImageTransparentImage(shown.Get()));
  // The byte adds a fraction below one degree: 64 adds 0.25. The four rotations below share this
  // angle, and the first three share the interpolation, while each draws its own shifts.
  const double degrees = in.Between(-400, 400) + in.Byte() / 256.0;
  const int interpolation = in.Between(-1, 20);
  IPLRotate(a, b, degrees, in.Between(-20, 20), in.Between(-20, 20), interpolation);
  IPLRotateAlpha(a, b, degrees, in.Between(-20, 20), in.Between(-20, 20), interpolation);
  IPLRotateCenter(a, b, degrees, in.Between(-20, 20), in.Between(-20, 20), interpolation);
  KIMDeleteImage(IPLShiftAndRotateCrop(a, in.Between(-20, 20), in.Between(-20, 20), degrees / 57.0));
}

void Perspective(Input& in, HIMAGE a, HIMAGE b) {
  // The four points are independent, so the shape may be crossed, flat, reduced to a point or
  // listed in either direction. The same corners go to the warp, the correction and the rectangle
  // search.
  const POINT corners[4] = {Point(in), Point(in), Point(in), Point(in)};
  // Either absent or exactly as large as b; unlike the other pictures, it is not filled from the
  // input.
  const KimImageRef clip(in.Byte() & 1 ? KIMCreateImage(KIMWidth(b), KIMHeight(b), 1) : 0);
  IPLWarpPerspectiveQ(a, b, clip.Get(), corners, in.Between(-1, 20));
  KIMDeleteImage(IPLCorrectPerspective(a, corners, in.Byte() & 1, static_cast<COLORREF>(in.Byte() * 0x10101)));
  double quad[8];
  // Eight separate coordinates with fractions, in contrast to the whole-number corners above.
  for (double& v : quad) v = in.Between(-12, 30) + in.Byte() / 256.0;
  KIMDeleteImage(IPLCropImageAfterPerspective(a, quad));
  int32_t rect[4];
  // Width and height may be 0. The four numbers written to rect are not read.
  KimLargestRectInQuad(rect, in.Between(-5, 5), in.Between(-5, 5), in.Between(0, 30), in.Between(0, 30), corners);
}

void Stretch(Input& in, HIMAGE a, HIMAGE b, HIMAGE c) {
  const RECT r = in.Rect();
  // Drawn without a model, so a mask can differ from both pictures in size and depth.
  const KimImageRef mask(in.Byte() & 1 ? Picture(in) : 0);
  KimStretchBltTransparent(b, r, a, in.Byte() & 1, in.Byte() & 1 ? c : 0, mask.Get(), in.Between(-1, 5),
                           in.Byte() & 1);
}

void Batch(Input& in, HIMAGE a, HIMAGE b, HIMAGE c) {
  // Zero is a possible width and height. Both resize calls below are given the same pair, mode,
  // interpolation and alignment.
  uint32_t w = static_cast<uint32_t>(in.Between(0, 30)), h = static_cast<uint32_t>(in.Between(0, 30));
  const uint32_t mode = static_cast<uint32_t>(in.Between(0, 13)), interpolation = static_cast<uint32_t>(in.Between(0, 18));
  const uint32_t alignment = static_cast<uint32_t>(in.Byte());
  KimConvertResize(a, in.Byte() & 1 ? b : 0, w, h, mode, interpolation, alignment, in.Byte() & 1);
  KimConvertResizeTransparent(a, c, w, h, mode, interpolation, alignment, in.Byte() & 1);
  KIMDeleteImage(KimConvertResizeCanvas(a, in.Between(-1, 30), in.Between(-1, 30), static_cast<uint32_t>(in.Byte()),
                                        static_cast<uint32_t>(in.Between(0, 10))));
  KimFillRectMask(b, in.Rect(), in.Byte() & 1);
  // The braces read the edges left to right. total may be inverted or lie partly outside a, while
  // outer and inner stay within 0 to 3.
  const RECT total = in.Rect(), outer{in.Between(0, 3), in.Between(0, 3), in.Between(0, 3), in.Between(0, 3)},
             inner{in.Between(0, 3), in.Between(0, 3), in.Between(0, 3), in.Between(0, 3)};
  KIMDeleteImage(KimConvertAddBorder(a, total, outer, inner, 0x123456, 0xABCDEF, 0x777777, in.Between(-1, 3)));
  // c can be passed in two places at once, or in neither, as the two choices are drawn separately.
  KimConvertAddOverlayImage(b, in.Byte() & 1 ? c : 0, a, in.Byte() & 1, in.Byte() & 1 ? c : 0, in.Between(-20, 20),
                            in.Between(-20, 20), static_cast<uint32_t>(in.Between(0, 13)),
                            static_cast<uint32_t>(in.Between(0, 4)), in.Byte() & 1, in.Byte() & 1,
                            static_cast<uint32_t>(in.Between(0, 9)), static_cast<uint32_t>(in.Between(0, 23)));
}

void Text(Input& in, HIMAGE base) {
  // An input that has run out yields 0 and so does reach the text calls. When this returns early,
  // the bytes left over go to Rename.
  if ((in.Byte() & 7) != 0) return;  // fonts are slow: one input in eight
  // Zeroing the structure also supplies the end of the face name, since the loop below copies the
  // letters without their terminator.
  LOGFONTW font{};
  // Always negative, -1 to -12, which in a LOGFONT asks for a character height instead of a cell
  // height.
  font.lfHeight = -in.Between(1, 12);
  font.lfUnderline = static_cast<BYTE>(in.Byte() & 1);
  const wchar_t face[] = L"Arial";
  for (int i = 0; face[i]; ++i) font.lfFaceName[i] = face[i];
  std::wstring text;
  // Up to eight characters, possibly none. The range starts at 9, so tabs, line breaks and other
  // control characters occur among the printable ones.
  for (int i = in.Between(0, 8); i > 0; --i) text += static_cast<wchar_t>(in.Between(9, 0x7E));
  KimConvertAddOverlayText(base, 0, text.c_str(), &font, in.Between(-10, 110), in.Between(-9, 9), in.Between(-9, 9),
                           static_cast<uint32_t>(in.Between(0, 12)), static_cast<uint32_t>(in.Between(0, 3)),
                           0xFF00FF, in.Byte() & 1, in.Byte() & 1, in.Byte() & 1, 0x00FF00, in.Between(0, 2),
                           static_cast<float>(in.Between(0, 30)) / 10.0f, nullptr, nullptr);
  KimGetTextHeight(text.c_str(), &font, static_cast<float>(in.Between(0, 30)) / 10.0f, in.Between(-1, 40),
                   in.Between(-1, 40));
}

// Templates made of the language's own characters mostly.
std::wstring Template(Input& in) {
  const wchar_t alphabet[] = L"{}NnEeCDMmHSYRATX+-0123456789*./_ \"\\a";
  std::wstring text;
  // The - 1 leaves out the literal's terminator, so no null character can cut the template short.
  for (int i = in.Between(0, 24); i > 0; --i) text += alphabet[in.Byte() % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
  return text;
}

void Rename(Input& in) {
  const std::wstring name = Template(in), extension = Template(in);
  // The result is an array the caller owns, hence delete[]. Slashes, quotes and unclosed braces
  // can all occur in both templates.
  delete[] KimConvertRenameW(L"/fuzz/IMG_0001.JPG", name.c_str(), extension.c_str(), in.Between(-5, 100000),
                             in.Between(-5, 40), in.Byte() & 1, L"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const KimImageRef a(Picture(in)), b(Picture(in, a.Get())), c(Picture(in, a.Get()));
  if (in.Byte() & 1) {
    KimImageRef transparency(Picture(in, c.Get()));
    // On success a takes over the picture, so the reference must let go of it or it would be
    // released twice. On failure the reference keeps it. This is why it is not const.
    if (KIMSetImageTransparentEx(a.Get(), transparency.Get())) transparency.Detach();
  }
  // b is a destination in several steps, so the later ones, including the text overlay, work on
  // what the earlier ones drew.
  Turns(in, a.Get(), b.Get());
  Perspective(in, a.Get(), b.Get());
  Stretch(in, a.Get(), b.Get(), c.Get());
  Batch(in, a.Get(), b.Get(), c.Get());
  Text(in, b.Get());
  Rename(in);
  return 0;
}
