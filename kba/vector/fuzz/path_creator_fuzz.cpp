// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a packed poly-polyline through the checked entry (quadratics made
// cubic), replays every line into a path creator as pen moves, and requires the creator's
// poly-polyline to be the input again: the same points, kinds and flags, line by line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/vector/fuzz/checked_block.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/render/path_creator.h"

namespace {

void Replay(const tagMEGAPLINE_RT& line, IOrvPathCreator* creator) {
  const POINT* p = line.points;
  creator->MoveTo(p[0].x, p[0].y);
  for (int32_t i = 0; i + 1 < line.count;) {
    if (line.kinds[i] == kKindCubic) {
      creator->BezierTo(p[i + 1].x, p[i + 1].y, p[i + 2].x, p[i + 2].y, p[i + 3].x, p[i + 3].y);
      i += 3;
    } else {
      creator->LineTo(p[i + 1].x, p[i + 1].y);
      i += 1;
    }
  }
  creator->CloseFigure(static_cast<int>(line.flags));
}

bool SameLine(const tagMEGAPLINE_RT& a, const tagMEGAPLINE_RT& b) {
  return a.count == b.count && a.flags == b.flags &&
         std::memcmp(a.points, b.points, sizeof(POINT) * static_cast<size_t>(a.count)) == 0 &&
         std::memcmp(a.kinds, b.kinds, sizeof(int32_t) * static_cast<size_t>(a.count)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint64_t> words = CheckedBlock(data, size);
  if (words.empty()) return 0;
  auto* block = reinterpret_cast<uint8_t*>(words.data());
  uint8_t* cubic = mpplMegaPackReconvert(block);
  if (!cubic) return 0;
  const tagMEGAPPLINE_RT input = mpplMegaPackRecord(cubic);

  IOrvPathCreator* creator = nullptr;
  if (FAILED(CreatePathCreator(&creator))) std::abort();
  std::vector<const tagMEGAPLINE_RT*> replayed;
  for (int32_t i = 0; i < input.count; ++i) {
    if (input.lines[i].count == 0) continue;
    Replay(input.lines[i], creator);
    replayed.push_back(&input.lines[i]);
  }
  tagMEGAPPLINE_RT* made = nullptr;
  const HRESULT detached = creator->Detach(&made, 1);
  if (replayed.empty() != (detached == S_FALSE)) std::abort();
  if (made) {
    if (made->count != static_cast<int32_t>(replayed.size())) std::abort();
    for (size_t i = 0; i < replayed.size(); ++i) {
      if (!SameLine(made->lines[i], *replayed[i])) std::abort();
    }
    mtFreeMegaline(made);
  }
  creator->Release();
  delete[] cubic;
  return 0;
}
