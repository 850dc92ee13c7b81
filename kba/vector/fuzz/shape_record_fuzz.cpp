// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a transport record to the drawing object its type names (rectangle,
// ellipse, star, curve, bitmap; the colour and style records and any other type to a
// rectangle), as a file, a plug-in or the clipboard would bring one, in a block of exactly its
// size. A record that loads is packed again, and what was packed must load into a new object
// that packs the same bytes; the object then answers its bounds and a hit test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/orv_object.h"
#include "kba/vector/fuzz/fuzz_document.h"
#include "kba/vector/fuzz/fuzz_record.h"
#include "kba/vector/objects/bitmap_object.h"
#include "platform/com/hresult.h"

namespace {

const CLSID& ClassOf(uint32_t type) {
  switch (RecordType(type)) {
    case 51: return CLSID_EllipseObj;
    case 52:
    case 53: return CLSID_StarObj;
    case 54:
    case 61: return CLSID_CurveObj;
    case 55: return CLSID_BitmapObj;
    default: return CLSID_RectObj;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::unique_ptr<uint8_t[]> bytes = RecordOfInput(data, size);
  if (!bytes) return 0;
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.get());
  const CLSID& clsid = ClassOf(record->type);
  IOrvObject* object = NewFuzzObject(clsid);
  if (FAILED(object->ApplyRecord(record))) {
    object->Release();
    return 0;
  }
  const std::vector<uint8_t> first = PackedAtOnePlace(object);
  if (!first.empty()) {
    std::vector<uint8_t> copy = first;
    IOrvObject* again = NewFuzzObject(clsid);
    if (FAILED(again->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(copy.data())))) std::abort();
    if (PackedAtOnePlace(again) != first) std::abort();
    again->Release();
  }
  RECT bounds{};
  for (uint32_t selector = 1; selector <= 3; ++selector) object->GetBounds(&bounds, selector);
  const POINT point{bounds.left + 1, bounds.top + 1};
  int code = 0;
  object->HitTest(&point, 10, 1, &code);
  object->Release();
  return 0;
}
