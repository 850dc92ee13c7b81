// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a sound's samples as a min-max curve, one column per slice of the samples.
#include <algorithm>
#include <climits>
#include <cstring>

#include "kbadlgs/voice/wave_file_text.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// Where a channel's curve lies: `Row(value)` maps a sample value to a row.
struct Lane {
  int top;     // row of the largest value
  int height;  // rows from the largest to the smallest value
  int low;     // smallest sample value
  int range;   // largest minus smallest sample value

  int Row(int value) const { return top + static_cast<int>(int64_t{range - (value - low)} * height / range); }
};

struct Extent {
  int min = INT_MAX;
  int max = INT_MIN;
  void Add(int value) {
    min = std::min(min, value);
    max = std::max(max, value);
  }
};

void DrawExtent(HDC dc, int x, const Lane& lane, const Extent& extent) {
  if (extent.min > extent.max) return;
  MoveToEx(dc, x, lane.Row(extent.max), nullptr);
  LineTo(dc, x, lane.Row(extent.min) + 1);
}

}  // namespace

void CWaveFileText::DrawWaveform(HDC dc, int width, int height) const {
  const WAVEFORMATEX& format = working_format_;
  const int bits = format.wBitsPerSample;
  const int channels = format.nChannels;
  if (!dc || !data_ || data_length_ <= 0 || width <= 4 || height <= 4) return;
  if (format.wFormatTag != WAVE_FORMAT_PCM || (bits != 8 && bits != 16) || (channels != 1 && channels != 2)) return;

  const int64_t count = bits == 16 ? data_length_ / 2 : data_length_;
  auto value = [&](int64_t i) -> int {
    if (bits == 8) return data_[i];
    int16_t sample;
    std::memcpy(&sample, data_.get() + 2 * i, sizeof sample);
    return sample;
  };
  const int inner = height - 4;
  const int low = bits == 16 ? -32768 : 0;
  const int range = bits == 16 ? 65536 : 255;
  Lane lanes[2];
  if (channels == 1) {
    lanes[0] = Lane{2, inner, low, range};
  } else if (bits == 16) {
    // Each half centred on its own line, full scale a quarter of the height either way.
    const int half_scale = inner / 4;
    lanes[0] = Lane{inner / 4 + 2 - half_scale, 2 * half_scale, low, range};
    lanes[1] = Lane{(3 * height - 12) / 4 + 2 - half_scale, 2 * half_scale, low, range};
  } else {
    lanes[0] = Lane{2, inner / 2, low, range};
    lanes[1] = Lane{inner / 2 + 2, inner / 2, low, range};
  }

  HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
  HGDIOBJ previous = SelectObject(dc, green);
  const int64_t per_column = std::max<int64_t>(1, count / (width - 4));
  for (int x = 3; x <= width - 3; ++x) {
    int64_t first = (x - 3) * per_column;
    if (channels == 2) first += first & 1;
    if (first >= count) break;
    const int64_t last = std::min(count, first + per_column);
    Extent extents[2];
    for (int64_t i = first; i < last; i += 2) {
      extents[0].Add(value(i));
      if (channels == 2 && i + 1 < count) extents[1].Add(value(i + 1));
    }
    for (int c = 0; c < channels; ++c) DrawExtent(dc, x, lanes[c], extents[c]);
  }
  SelectObject(dc, previous);
  DeleteObject(green);
  if (channels == 2) {
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 2, inner / 2 + 2, nullptr);
    LineTo(dc, width - 2, inner / 2 + 2);
    SelectObject(dc, pen);
  }
}
