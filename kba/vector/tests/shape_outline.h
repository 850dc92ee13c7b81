// SPDX-License-Identifier: GPL-3.0-or-later
// The outline a drawing object claims, read back from its curve record byte by byte (the packed
// block's line records, then all points, then all kinds), for the tests that hand it to cairo or
// shapely.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/orv_object.h"
#include "kba/styles.h"

namespace kelvo::test {

struct OutlineLine {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  bool closed = false;
};

inline std::vector<OutlineLine> OutlineOf(IOrvObject* object) {
  uint32_t size = 0;
  if (object->GetRecordSize(54, &size, 1) != S_OK) return {};
  std::vector<uint8_t> record(size);
  if (object->PackRecord(54, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 1) != S_OK) return {};
  const uint8_t* block = record.data() + 76;
  int32_t count = 0;
  std::memcpy(&count, block + 20, 4);
  std::vector<OutlineLine> lines(static_cast<size_t>(count));
  size_t total = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t n = 0;
    uint32_t flags = 0;
    std::memcpy(&n, block + 24 + 24 * i + 16, 4);
    std::memcpy(&flags, block + 24 + 24 * i + 20, 4);
    lines[i].points.resize(n);
    lines[i].kinds.resize(n);
    lines[i].closed = flags != 0;
    total += n;
  }
  const uint8_t* point = block + 24 + 24 * count;
  const uint8_t* kind = point + 8 * total;
  for (OutlineLine& line : lines) {
    std::memcpy(line.points.data(), point, 8 * line.points.size());
    std::memcpy(line.kinds.data(), kind, 4 * line.kinds.size());
    point += 8 * line.points.size();
    kind += 4 * line.kinds.size();
  }
  return lines;
}

// One text line per polyline: "closed x y kind x y kind ...".
inline std::string OutlineText(const std::vector<OutlineLine>& lines) {
  std::ostringstream text;
  for (const OutlineLine& line : lines) {
    text << (line.closed ? 1 : 0);
    for (size_t i = 0; i < line.points.size(); ++i) {
      text << ' ' << line.points[i].x << ' ' << line.points[i].y << ' ' << line.kinds[i];
    }
    text << ';';
  }
  return text.str();
}

}  // namespace kelvo::test
