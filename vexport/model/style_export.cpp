// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/style_export.h"

#include <cstring>
#include <vector>

#include "kba/style_transport.h"

namespace vexport {
namespace {

// Turns a drawing object's fill, pen and shadow styles into calls of the support library's packers
// and hands back the resulting id. The three style functions answer -1 for null and undrawn styles
// before any call; fills then branch by type to a helper. Whole percentages and degrees become
// fractions and radians on the way out. No state is kept between calls.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// The dash words of the four dashed pen kinds; a solid pen sends -1 and -1.
struct DashWords {
  uint32_t first, second;
};
// Any kind outside 1 to 4 gets the solid words: kind 0, but also an unknown 7. PenToTransport
// turns kNoLine away beforehand.
DashWords DashesOf(int32_t kind) {
  switch (kind) {
    case 1: return {0x80000003u, 0x10C80000u};
    case 2: return {0x80000007u, 0x18C80000u};
    case 3: return {0x8000030Fu, 0x38C80000u};
    case 4: return {0x8000318Fu, 0x44C80000u};
    default: return {0xFFFFFFFFu, 0xFFFFFFFFu};
  }
}

// Copies the bits, since reading a float through a uint32_t pointer is undefined; 0.5f gives
// 0x3F000000, where a cast would give 0.
uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

int32_t GradientToTransport(IUnknown* side, void* style_map, const CFillStyle* fill, uint32_t role) {
  std::vector<tagORVGRADIENTSTOP> stops;
  for (uint32_t i = 0; i < fill->GetColorStopCount(); ++i) {
    const ColorStop& stop = fill->GetColorStops()[i];
    stops.push_back({stop.color.Kind(), stop.color.Value(), stop.color.PaletteField(), stop.position / 100.0f});
  }
  int32_t type, centre_x, centre_y, angle, steps;
  fill->GetParams(&type, &centre_x, &centre_y, &angle, &steps);
  int32_t id = -1;
  // A centre of 50 goes out as 0.5 and an angle of 90 as about 1.571. The stop array lives only
  // until this function returns.
  styleTransportGradientFill(&id, side, style_map, 0, static_cast<uint32_t>(type), centre_x / 100.0f,
                             centre_y / 100.0f, static_cast<float>(angle * kRadiansPerDegree),
                             static_cast<uint32_t>(steps), static_cast<uint32_t>(stops.size()), stops.data(), role, 1);
  return id;
}

// The bitmap goes first; the fill refers to the id it was given. The record carries the
// store's image of the fill (the receiver reads it, the store keeps it); without one, none.
int32_t BitmapFillToTransport(IUnknown* side, void* style_map, const CFillStyle* fill, uint32_t role) {
  int32_t bitmap_id = -1;
  styleTransportBitmap(&bitmap_id, side, style_map, 0, reinterpret_cast<void*>(fill->GetBitmap()));
  int32_t id = -1;
  // If the bitmap got no id, bitmap_id is still -1 and goes out as 0xFFFFFFFF.
  styleTransportBitmapFill(&id, side, style_map, 0, fill->GetTiling() != 0 ? 1 : 0,
                           static_cast<uint32_t>(fill->GetTileWidth()), static_cast<uint32_t>(fill->GetTileHeight()),
                           static_cast<uint32_t>(bitmap_id), role, 1);
  return id;
}

}  // namespace

int32_t FillToTransport(IUnknown* side, void* style_map, const CFillStyle* fill, uint32_t role) {
  if (fill == nullptr) return -1;
  const int32_t type = fill->GetType();
  if (type == CFillStyle::kSolid) {
    int32_t id = -1;
    styleTransportSolidFill(&id, side, style_map, 0, fill->GetColor().GetRGB(1), role, 0);
    return id;
  }
  // The range test relies on the gradient types being numbered 2 to 7 without a gap.
  if (type >= CFillStyle::kLinear && type <= CFillStyle::kContour) return GradientToTransport(side, style_map, fill, role);
  if (type == CFillStyle::kBitmap) return BitmapFillToTransport(side, style_map, fill, role);
  return -1;
}

int32_t PenToTransport(IUnknown* side, void* style_map, const CPenStyle* pen) {
  if (pen == nullptr || pen->GetType() == CPenStyle::kNoLine) return -1;
  const DashWords dashes = DashesOf(pen->GetType());
  int32_t id = -1;
  // GetParamA is the width, GetParamC the start line end and GetParamB the other end, so C goes
  // before B.
  styleTransportPen(&id, side, style_map, 0, dashes.first, dashes.second, static_cast<uint32_t>(pen->GetParamA()),
                    pen->GetColor().GetRGB(1), 0, 0, 2, 0, 0, 1.0f,
                    static_cast<uint32_t>(ArrowEndTransportCode(pen->GetParamC())),
                    static_cast<uint32_t>(ArrowEndTransportCode(pen->GetParamB())), 0);
  return id;
}

// Codes above 100 need cases of their own: 1 and 101 share 22, but 3 gives 14 and 103 gives 10.
int32_t ArrowEndTransportCode(int32_t line_end) {
  switch (line_end) {
    case 1:
    case 101: return 22;
    case 2:
    case 102: return 18;
    case 3: return 14;
    case 4: return 15;
    case 5: return 16;
    case 103: return 10;
    case 104: return 11;
    case 105: return 12;
    default: return -1;
  }
}

// The 40-byte shadow record: size, flags (the kind's low four bits, 0x10 for offsets relative
// to the object), the two offsets, a zero word, then the colour (solid) or the tint (tinted).
int32_t ShadowToTransport(IUnknown* side, void* style_map, const CShadowStyle* shadow) {
  if (shadow == nullptr || shadow->GetShadowKind() == 0) return -1;
  // A stored kind of 0x12 counts as 2; 0x10 passes the zero test above but is turned away below.
  const uint32_t kind = static_cast<uint32_t>(shadow->GetShadowKind()) & 0xF;
  if (kind != 1 && kind != 2) return -1;
  uint32_t record[10] = {40, kind | (shadow->GetOffsetMode() != 0 ? 0x10u : 0u)};
  // Mode 0 sends the integers as they are; mode 1 sends float bits, so an offset of 25 becomes
  // those of 0.25.
  switch (shadow->GetOffsetMode()) {
    case 0:
      record[2] = static_cast<uint32_t>(shadow->GetXOffset());
      record[3] = static_cast<uint32_t>(shadow->GetYOffset());
      break;
    case 1:
      record[2] = FloatBits(shadow->GetXOffset() / 100.0f);
      record[3] = FloatBits(shadow->GetYOffset() / 100.0f);
      break;
    default:
      record[2] = record[3] = FloatBits(0.1f);
      break;
  }
  const CColor colour = shadow->GetColor();
  // Slot 5 has two meanings: the colour's kind for a solid shadow, the tint's float bits for a
  // tinted one, whose slots 6 and 7 stay 0.
  if (kind == 1) {
    record[5] = colour.Kind();
    record[6] = colour.Value();
    record[7] = colour.PaletteField();
  } else {
    record[5] = FloatBits(shadow->GetTint() / 100.0f);
  }
  int32_t id = -1;
  styleTransportShadow(&id, side, style_map, 0, record);
  return id;
}

}  // namespace vexport
