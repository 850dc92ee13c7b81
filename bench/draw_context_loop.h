// SPDX-License-Identifier: GPL-3.0-or-later
// The timed loop of a benchmark that draws through a draw context: a memory device context over
// a 32-bit DIB section of the given size, a mapper of `units_per_pixel` document units to a
// pixel and a window device; each round makes a context on the document and hands it to `draw`.
#pragma once

#include <benchmark/benchmark.h>

#include "kba/vector/model/mapper.h"
#include "kba/vector/render/draw_context.h"
#include "tests/support/dib_canvas.h"

template <typename Draw>
void DrawThroughContexts(benchmark::State& state, IUnknown* document, int width, int height, int units_per_pixel,
                         Draw draw) {
  DibCanvas canvas(width, height);
  auto* mapper = new COrvMapper;
  mapper->AddRef();
  mapper->Apply(1.0 / units_per_pixel, POINT{0, 0}, POINT{0, 0}, 0);
  const tagDEVICETYPE window{0x401, 1, 5, 0x20004};
  for (auto _ : state) {
    IOrvDrawContext* context = nullptr;
    KvdCreateDrawContext(&context, 0, canvas.dc(), mapper, document, nullptr, &window, 0, 0, 0, nullptr);
    draw(context);
    context->Release();
  }
  mapper->Release();
}
