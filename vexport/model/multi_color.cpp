// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/multi_color.h"

#include <algorithm>

#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"

namespace vexport {
namespace {

BYTE Mixed(BYTE lower, BYTE upper, float x) { return static_cast<BYTE>(static_cast<int32_t>(lower + (upper - lower) * x)); }

}  // namespace

COLORREF CMultiColorData::GetColorAt(int32_t position, int32_t reversed) const {
  if (stops_.empty()) return 0;
  if (reversed != 0) position = 100 - position;
  if (position <= 0) return stops_.front().color.GetRGB(1);
  if (position >= 100) return stops_.back().color.GetRGB(1);
  const ColorStop* lower = nullptr;
  const ColorStop* upper = nullptr;
  for (const ColorStop& stop : stops_) {
    if (stop.position == 101) break;
    if (stop.position == static_cast<uint32_t>(position)) return stop.color.GetRGB(1);
    if (stop.position < static_cast<uint32_t>(position)) {
      lower = &stop;
    } else if (upper == nullptr) {
      upper = &stop;
    }
  }
  // With a neighbour on one side only, its colour holds.
  if (lower == nullptr || upper == nullptr) return (lower != nullptr ? lower : upper != nullptr ? upper : &stops_.back())->color.GetRGB(1);
  const float x = static_cast<float>(position - static_cast<int32_t>(lower->position)) /
                  static_cast<float>(upper->position - lower->position);
  const COLORREF from = lower->color.GetRGB(1), to = upper->color.GetRGB(1);
  return RGB(Mixed(GetRValue(from), GetRValue(to), x), Mixed(GetGValue(from), GetGValue(to), x),
             Mixed(GetBValue(from), GetBValue(to), x));
}

void CMultiColorData::Reverse() {
  std::reverse(stops_.begin(), stops_.end());
  for (ColorStop& stop : stops_) stop.position = 100 - stop.position;
}

int32_t CMultiColorData::Save(CStream* stream, SaveContext* context) {
  stream->WriteInt(static_cast<int32_t>(stops_.size()));
  for (ColorStop& stop : stops_) {
    if (const int32_t error = StreamSaveObject(stream, &stop.color, 0, context->value); error < 0) return error;
    stream->WriteInt(static_cast<int32_t>(stop.position));
  }
  return 0;
}

int32_t CMultiColorData::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  stops_.clear();
  int32_t count = -1;
  stream->ReadInt(count);
  if (count < 0) return kErrLoadFailed;
  for (int32_t i = 0; i < count; ++i) {
    CObjBase* object = nullptr;
    const int32_t result = StreamLoadObject(stream, &object, Parent());
    const bool colour = object != nullptr && object->GetType() == kTypeColor;
    int32_t position = 0;
    if (colour) {
      stream->ReadInt(position);
      stops_.push_back({*static_cast<CColor*>(object), static_cast<uint32_t>(position)});
      stops_.back().color.SetParent(Parent());
    }
    if (object != nullptr) object->Release();
    if (!colour) return result < 0 ? result : kErrLoadFailed;
  }
  return 0;
}

}  // namespace vexport
