// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the focus-point layouts: the first eight bytes give the document's
// width and height (16 bits each), the orientations and the RAW flag; the rest is cut into the
// three records at lengths the next three bytes give (times four). No record may be read past
// its end, and no layout gives more points than a record can name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "klu/editor/focus_points.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  SFocusPointRecords records;
  records.width = data[0] | data[1] << 8;
  records.height = data[2] | data[3] << 8;
  if (data[4] != 0xFF) records.exifOrientation = data[4] % 10;
  if (data[5] != 0xFF) records.cameraOrientation = data[5] % 10;
  records.raw = (data[6] & 1) != 0;
  const RECT image{data[7], data[7], data[7] + 1 + records.width % 2000, data[7] + 1 + records.height % 2000};
  size_t at = 11;
  std::vector<BYTE>* parts[] = {&records.newer, &records.older, &records.fixed45};
  for (size_t part = 0; part < 3; ++part) {
    const size_t length = std::min<size_t>(size - at, static_cast<size_t>(data[8 + part]) * 4);
    parts[part]->assign(data + at, data + at + length);
    at += length;
  }
  const std::vector<SFocusPointRect> rects = LayoutFocusPoints(records, image);
  // The newer record's points each take at least eight bytes, the older has at most 16, the
  // fixed layout 45.
  if (rects.size() > std::max<size_t>({records.newer.size() / 8, 16, 45})) std::abort();
  return 0;
}
