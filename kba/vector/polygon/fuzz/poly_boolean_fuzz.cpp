// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds pairs of poly-polylines made from arbitrary bytes (closed and open polylines, lines
// and cubics, coordinates over the 16-bit range) through MEGAPPLINE_Operator with each
// operation code: it must answer a well-formed poly-polyline or null, and leak nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kba/vector/geometry/poly_boolean.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t Coordinate() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
  bool Done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

// One polyline: a run of points, some starting cubics; closed unless its flag byte says open.
void ReadLine(Bytes& in, tagMEGAPLINE_RT& line) {
  const int count = 2 + in.Byte() % 40;
  line = tagMEGAPLINE_RT{new POINT[count + 1], new int32_t[count + 1], 0, 0};
  const bool closed = (in.Byte() & 7) != 0;
  int n = 0;
  while (n < count) {
    const bool cubic = n + 3 < count && (in.Byte() & 3) == 0;
    for (int k = 0; k < (cubic ? 3 : 1); ++k, ++n) {
      line.points[n] = POINT{in.Coordinate(), in.Coordinate()};
      line.kinds[n] = cubic ? kKindCubic + k : kKindLine;
    }
  }
  if (closed) line.points[n++] = line.points[0];
  line.kinds[n - 1] = kKindEnd;
  line.count = n;
  line.flags = closed ? 1 : 0;
}

tagMEGAPPLINE_RT* ReadOperand(Bytes& in) {
  const int lines = 1 + in.Byte() % 3;
  auto* mppl = new tagMEGAPPLINE_RT{new tagMEGAPLINE_RT[lines + 1](), lines};
  for (int i = 0; i < lines; ++i) ReadLine(in, mppl->lines[i]);
  return mppl;
}

void CheckWellFormed(const tagMEGAPPLINE_RT* r) {
  if (!r) return;
  if (r->count < 1) abort();
  for (int32_t i = 0; i < r->count; ++i) {
    const tagMEGAPLINE_RT& line = r->lines[i];
    if (line.count < 2 || line.kinds[line.count - 1] != kKindEnd) abort();
    for (int32_t k = 0; k + 1 < line.count; ++k)
      if (line.kinds[k] < kKindLine || line.kinds[k] > kKindCubicControl2) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  static const MPLOP_OP kOps[] = {MPLOP_INTERSECT, MPLOP_DIFFERENCE, MPLOP_UNION, static_cast<MPLOP_OP>(2)};
  const MPLOP_OP op = kOps[in.Byte() % 4];
  tagMEGAPPLINE_RT* a = ReadOperand(in);
  tagMEGAPPLINE_RT* b = ReadOperand(in);
  tagMEGAPPLINE_RT* inputs[2] = {a, b};
  MEGAPPLINE_Operator operation;
  tagMEGAPPLINE_RT* r = op == MPLOP_DIFFERENCE ? operation.CreateOutput(inputs, 1, inputs + 1, 1, op)
                                               : operation.CreateOutput(inputs, 2, nullptr, 0, op);
  CheckWellFormed(r);
  Delete(r);
  Delete(a);
  Delete(b);
  return 0;
}
