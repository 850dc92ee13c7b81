// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the magic wand with small pictures of every depth, with and without a transparency
// image, masks of 1 or 8 bits or another size, points inside and outside, every method and
// unknown ones; the border softening and the half-size copy with pictures and rectangles of
// any kind. No call may touch memory outside an image.
#include <cstddef>
#include <cstdint>

#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/kim/image_object.h"
#include "kba/kim_magic_wand.h"
#include "kba/kim_transparency.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

// A transparency image of 1, 8 or 16 bits, mostly of the image's size, attached to it.
void AttachTransparency(Input& in, HIMAGE image) {
  constexpr int kDepths[] = {1, 8, 16};
  const bool fitting = in.Byte() & 3;
  const HIMAGE alpha = KIMCreateImage(fitting ? KIMWidth(image) : in.Between(1, 17),
                                      fitting ? KIMHeight(image) : in.Between(1, 17), kDepths[in.Byte() % 3]);
  if (BYTE* bits = KIMGetBits(alpha)) {
    for (DWORD i = 0; i < KIMSizeImage(alpha); ++i) bits[i] = static_cast<BYTE>(in.Byte() & 1 ? 0 : 255);
  }
  if (!KIMSetImageTransparentEx(image, alpha)) KIMDeleteImage(alpha);
}

void Wand(Input& in, HIMAGE image) {
  if (in.Byte() & 1) AttachTransparency(in, image);
  const bool fitting = in.Byte() & 3;
  const KimImageRef mask(KIMCreateImage(fitting ? KIMWidth(image) : in.Between(1, 17),
                                        fitting ? KIMHeight(image) : in.Between(1, 17), in.Byte() & 1 ? 8 : 1));
  const POINT point{in.Between(-3, 20), in.Between(-3, 20)};
  const DWORD value = in.Byte() & 1 ? 0xFFFFFF : static_cast<DWORD>(in.Byte());
  KimMagicWand(image, mask.Get(), value, point, in.Between(-5, 260), in.Byte() & 1, in.Byte() & 1,
               static_cast<wandCompareMethod>(in.Between(-1, 3)));
  const DWORD reference = static_cast<DWORD>(in.Byte() | in.Byte() << 8 | in.Byte() << 16);
  KimAntiAliasMagicWand(image, mask.Get(), reference, in.Between(-5, 260));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const KimImageRef image(Picture(in));
  Wand(in, image.Get());
  const KimImageRef source(Picture(in, 0, 40)), destination(Picture(in, source.Get()));
  KimDownsizeToRect(source.Get(), destination.Get(), in.Rect());
  return 0;
}
