// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/document_blender.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/blend_kernels.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/channel_conversion.h"
#include "kba/tie/color.h"
#include "kba/tie/geometry.h"
#include "kba/tie/lookup_tables.h"
#include "kba/runtime/benchmark_table.h"

struct CTIEDocumentBlender::STaskData_Blender {
  int oneOff;
  int premultiplied;
  void (*kernel)(const STIEBlendTileJob& job);
  int count;
  STIEBlendSublayer sublayers[2 * kSublayers];
  ITIEAlpha* selection;
  POINT selectionPosition;
  ITIETiled* image;
  ITIETiled* alpha;
  ITIETiled* mask;
  int width;
  int height;
  CTIEDocumentBlenderVersionInfo* memory;
  TIEImageBufferType colourType;
  TIEImageBufferType alphaType;
  int colourRow;
  int alphaRow;
  std::atomic<int> recomposed;
  std::atomic<int> maskTiles;
  std::atomic<bool> failed;  // a tile could not be written
};

namespace {

using Task = CTIEDocumentBlender::STaskData_Blender;
using ThreadScratch = CTIEDocumentBlender::SThreadData_Blender;
using TileData = CTIEDocumentBlender::STileData_Blender;

// Scratch rows are sized for float work, the wider of the two.
constexpr int kColourRowMax = 64 * 4 * 4;
constexpr int kAlphaRowMax = 64 * 4;

void FreeScratch(ThreadScratch* scratch) {
  TIEAlignedFreeAll({&scratch->pSelection, &scratch->pLayer, &scratch->pLayerAlpha, &scratch->pOutput,
                     &scratch->pOutputAlpha, &scratch->pWork, &scratch->pCoefficients});
}

// The thread's scratch tiles, allocated at first use; false without memory.
bool EnsureScratch(ThreadScratch* scratch) {
  if (scratch->pSelection) return true;
  if (!TIEAlignedAllocAll({{&scratch->pSelection, kAlphaRowMax * 64}, {&scratch->pLayer, kColourRowMax * 64},
                           {&scratch->pLayerAlpha, kAlphaRowMax * 64}, {&scratch->pOutput, kColourRowMax * 64},
                           {&scratch->pOutputAlpha, kAlphaRowMax * 64}, {&scratch->pWork, kColourRowMax * 64},
                           {&scratch->pCoefficients, kAlphaRowMax}})) {
    return false;
  }
  scratch->bLayerAlphaFull = scratch->bSelectionFull = false;
  return true;
}

void Clear(const STIETileView* view, int width, int height, TIEImageBufferType type) {
  if (view) BufferOp_SetC(STIEColor(0.0f, 0.0f), view->pData, view->nStride, width, height, type);
}

struct SublayerFacts {
  bool first;
  bool last;
  bool active;
  RECT rect;  // the tile in the sublayer's coordinates
  int coverage;
};

void BlendTile(Task* task, ThreadScratch* scratch, const TileData& tile) {
  if (!EnsureScratch(scratch)) {  // the tile stays as it was
    task->failed = true;
    return;
  }
  const int left = kTIETileSide * tile.x, top = kTIETileSide * tile.y;
  const int width = std::min(kTIETileSide, task->width - left), height = std::min(kTIETileSide, task->height - top);
  const RECT rect{left, top, left + width - 1, top + height - 1};
  SublayerFacts facts[CTIEDocumentBlender::kSublayers]{};
  for (int k = 0; k < task->count; ++k) {
    facts[k].rect = TIERectRelativeTo(rect, POINT{task->sublayers[k].x, task->sublayers[k].y});
  }
  int raw = 0, effective = 1;
  if (task->selection) {
    raw = effective =
        task->selection->GetAlphaCoverage(TIERectRelativeTo(rect, task->selectionPosition));
  }
  // Which sublayers show here, from the top; an opaque normal one hides those below.
  bool hidden = false;
  for (int k = task->count - 1; k >= 0; --k) {
    const STIEBlendSublayer& s = task->sublayers[k];
    SublayerFacts& f = facts[k];
    if (!s.bEnabled || hidden || !(s.fOpacity > 0.0f) || (s.bClipped && effective == 0)) continue;
    if (s.pImage->ClassifyRect(f.rect) == TIERect_Outside) continue;
    f.coverage = s.pAlpha ? s.pAlpha->GetAlphaCoverage(f.rect) : TIEAlphaCoverage_Full;
    if (f.coverage == TIEAlphaCoverage_None) continue;
    f.active = true;
    if (f.coverage == TIEAlphaCoverage_Full && s.eBlendMode == TIEBlend_Normal && s.fOpacity >= 1.0f &&
        (!s.bClipped || effective == 1)) {
      hidden = true;
    }
  }
  int needs = 1, previous_effective = 0, previous_raw = 0;
  if (task->memory) task->memory->GetTileState(tile.x, tile.y, &needs, &previous_effective, &previous_raw);
  const bool selection_changed = needs && (effective == 2 || effective != previous_effective);
  const bool mask_changed = needs && (raw == 2 || raw != previous_raw);
  bool recompose = false;
  bool clipped_active = false;
  for (int k = 0; k < task->count; ++k) {
    const STIEBlendSublayer& s = task->sublayers[k];
    const SublayerFacts& f = facts[k];
    clipped_active = clipped_active || (f.active && s.bClipped);
    if (recompose) continue;
    int invalid = 0, was_active = 0, alpha_invalid = 0, previous_coverage = 0;
    uint32_t previous_mode = s.eBlendMode;
    float previous_opacity = s.fOpacity;
    if (s.bBase && (f.coverage == 1 || s.bPremultiplied == task->premultiplied)) {
      // The blended image already holds the base sublayer.
      was_active = f.coverage != 0;
      previous_mode = TIEBlend_Normal;
      previous_opacity = 1.0f;
      previous_coverage = f.coverage;
    } else if (task->memory) {
      task->memory->GetSublayerTileState(k, tile.x, tile.y, &invalid, &was_active, &previous_mode, &previous_opacity);
      task->memory->GetSublayerAlphaTileState(k, tile.x, tile.y, &alpha_invalid, &previous_coverage);
    }
    if (f.active) {
      recompose = invalid || !was_active || previous_mode != s.eBlendMode || !(previous_opacity == s.fOpacity) ||
                  (s.bClipped && selection_changed) || f.coverage != previous_coverage ||
                  (alpha_invalid && f.coverage == 2);
    } else {
      recompose = was_active != 0;
    }
  }
  const bool write_mask = mask_changed && task->mask;
  if (!recompose && !write_mask) return;
  const bool selection_needed = (selection_changed && effective == 2) || (write_mask && raw == 2) ||
                                (recompose && clipped_active && effective != 1);
  int lowest = -1, highest = -1;
  for (int k = 0; k < task->count; ++k) {
    if (!facts[k].active) continue;
    if (lowest < 0) lowest = k;
    highest = k;
  }
  if (lowest >= 0) {
    facts[lowest].first = true;
    facts[highest].last = true;
  }
  STIETileView selection;
  if (selection_needed) {
    if (task->selection) {
      TIEPrepareTileView(task->selection, TIERectRelativeTo(rect, task->selectionPosition),
                  task->alphaType, scratch->pSelection, task->alphaRow, selection);
      scratch->bSelectionFull = false;
    } else {
      selection.pData = scratch->pSelection;
      selection.nStride = task->alphaRow;
      if (!scratch->bSelectionFull) {
        BufferOp_SetC(STIEColor(1.0f, 1.0f), selection.pData, selection.nStride, 64, 64, task->alphaType);
      }
      scratch->bSelectionFull = true;
    }
  }
  if (recompose) {
    ++task->recomposed;
    STIETileView output, output_alpha;
    bool written = TIEPrepareOutputView(task->image, tile.x, tile.y, task->colourType, scratch->pOutput,
                                        task->colourRow, output);
    if (task->alpha) {
      written = TIEPrepareOutputView(task->alpha, tile.x, tile.y, task->alphaType, scratch->pOutputAlpha,
                                     task->alphaRow, output_alpha) && written;
    }
    if (!written) task->failed = true;
    const STIETileView* alpha_view = task->alpha ? &output_alpha : nullptr;
    for (int k = 0; k < task->count; ++k) {
      const STIEBlendSublayer& s = task->sublayers[k];
      const SublayerFacts& f = facts[k];
      if (!f.active) continue;
      STIETileView layer, layer_alpha;
      TIEPrepareTileView(s.pImage, f.rect, task->colourType, scratch->pLayer, task->colourRow, layer);
      if (s.pAlpha) {
        TIEPrepareTileView(s.pAlpha, f.rect, task->alphaType, scratch->pLayerAlpha, task->alphaRow, layer_alpha);
        scratch->bLayerAlphaFull = false;
      } else {
        layer_alpha.pData = scratch->pLayerAlpha;
        layer_alpha.nStride = task->alphaRow;
        if (!scratch->bLayerAlphaFull) {
          BufferOp_SetC(STIEColor(1.0f, 1.0f), layer_alpha.pData, layer_alpha.nStride, 64, 64, task->alphaType);
        }
        scratch->bLayerAlphaFull = true;
      }
      // The lowest sublayer over nothing, fully covered and unclipped here, is its own pixels
      // at its opacity: copied, not composed. Below full opacity only a straight output holds
      // them unchanged, and only the normal mode keeps an opaque one's pixels as they are.
      const bool lowest_whole = f.first && f.coverage == 1 && (!s.bClipped || effective == 1);
      const bool straight_copy = lowest_whole && (s.fOpacity < 1.0f ? !task->premultiplied
                                                                    : s.eBlendMode == TIEBlend_Normal);
      if (straight_copy) {
        BufferOp_Copy(layer.pData, layer.nStride, output.pData, output.nStride, width, height, task->colourType);
        if (alpha_view) {
          BufferOp_SetC(STIEColor(s.fOpacity, 1.0f), output_alpha.pData, output_alpha.nStride, width, height,
                        task->alphaType);
        }
      } else {
        if (f.first) {
          Clear(&output, width, height, task->colourType);
          Clear(alpha_view, width, height, task->alphaType);
        }
        const STIEBlendTileJob job{task->colourType, task->alphaType, task->colourRow, task->alphaRow, &selection,
                                   &layer, &layer_alpha, &output, alpha_view, scratch->pWork, scratch->pCoefficients,
                                   width, height, task->premultiplied, f.first, f.last, s.bPremultiplied, s.bClipped,
                                   s.eBlendMode, s.fOpacity, f.coverage, effective};
        task->kernel(job);
      }
      TIEReleaseTileView(layer);
      TIEReleaseTileView(layer_alpha);
    }
    if (lowest < 0) {
      Clear(&output, width, height, task->colourType);
      Clear(alpha_view, width, height, task->alphaType);
    }
    TIEFinishOutputView(output, rect, task->colourType);
    if (alpha_view) TIEFinishOutputView(output_alpha, rect, task->alphaType);
  }
  if (write_mask) {
    ++task->maskTiles;
    if (raw == 2) {
      STIETileView mask_view = selection;
      mask_view.bLocked = false;
      mask_view.pOwner = task->mask;
      TIEFinishOutputView(mask_view, rect, task->alphaType);
    } else {
      task->mask->AssignTileStorage(tile.x, tile.y, raw == 1 ? TIEStorage_Full : TIEStorage_Zero);
    }
  }
  TIEReleaseTileView(selection);
  if (task->memory) {
    task->memory->SetTileState(tile.x, tile.y, 1, effective, raw);
    for (int k = 0; k < task->count; ++k) {
      const STIEBlendSublayer& s = task->sublayers[k];
      task->memory->SetSublayerTileState(k, tile.x, tile.y, 1, facts[k].active, s.eBlendMode, s.fOpacity);
      task->memory->SetSublayerAlphaTileState(k, tile.x, tile.y, 1, facts[k].coverage);
    }
  }
}

// ---- Tile kernels ----

uint8_t Mul(uint8_t a, uint8_t b) { return TIELookupTables.MulTable[a][b]; }
float Mul(float a, float b) { return a * b; }
// x / a: 255·x / a rounded and capped in bytes; 0 where a is 0 (float: 0 or less).
uint8_t Quot(uint8_t a, uint8_t x) { return TIELookupTables.QuotientTable[a][x]; }
float Quot(float a, float x) { return a > 0.0f ? x / a : 0.0f; }

struct Bytes8 {
  using T = uint8_t;
  static constexpr int kPixel = 3;
  static constexpr T kOne = 255;
  static T Opacity(float opacity) { return TIEFloatTo8(opacity); }
  static void Blend(ETIEImageBlendMode mode, T* out, const T* base, const T* layer) {
    TIEBlendPixel8u(mode, out, base, layer);
  }
};

struct Floats32 {
  using T = float;
  static constexpr int kPixel = 4;
  static constexpr T kOne = 1.0f;
  static T Opacity(float opacity) { return opacity; }
  static void Blend(ETIEImageBlendMode mode, T* out, const T* base, const T* layer) {
    TIEBlendPixel32f(mode, out, base, layer);
  }
};

template <typename T>
T* ViewRow(const STIETileView* view, int y) {
  return view ? reinterpret_cast<T*>(view->pData + static_cast<ptrdiff_t>(y) * view->nStride) : nullptr;
}

template <typename P>
void Compose(const STIEBlendTileJob& job) {
  using T = typename P::T;
  constexpr T kOne = P::kOne;
  constexpr int C = P::kPixel;
  const bool normal = job.eBlendMode == TIEBlend_Normal;
  const bool use_alpha = !(job.bLayerPremultiplied && normal) && job.nLayerCoverage != 1;
  const bool use_selection = job.bClipped && job.nSelectionCoverage != 1;
  const bool use_opacity = job.fOpacity < 1.0f;
  const T o = P::Opacity(job.fOpacity);
  auto* a = reinterpret_cast<T*>(job.pCoefficients);
  auto* straight_layer = reinterpret_cast<T*>(job.pWork);
  auto* straight_base = reinterpret_cast<T*>(job.pWork + job.nColourRow);
  auto* blended = reinterpret_cast<T*>(job.pWork + 2 * job.nColourRow);
  for (int y = 0; y < job.nHeight; ++y) {
    const T* layer = ViewRow<T>(job.pLayer, y);
    const T* layer_alpha = ViewRow<T>(job.pLayerAlpha, y);
    const T* selection = ViewRow<T>(job.pSelection, y);
    T* out = ViewRow<T>(job.pOutput, y);
    T* out_alpha = ViewRow<T>(job.pOutputAlpha, y);
    for (int x = 0; x < job.nWidth; ++x) {
      if (use_alpha && use_selection) a[x] = use_opacity ? Mul(layer_alpha[x], Mul(o, selection[x]))
                                                         : Mul(layer_alpha[x], selection[x]);
      else if (use_alpha) a[x] = use_opacity ? Mul(o, layer_alpha[x]) : layer_alpha[x];
      else if (use_selection) a[x] = use_opacity ? Mul(o, selection[x]) : selection[x];
      else a[x] = use_opacity ? o : kOne;
    }
    if (!normal) {
      const T* l = layer;
      if (job.bLayerPremultiplied && job.nLayerCoverage != 1) {
        for (int x = 0; x < job.nWidth; ++x) {
          for (int c = 0; c < 3; ++c) straight_layer[x * C + c] = Quot(layer_alpha[x], layer[x * C + c]);
        }
        l = straight_layer;
      }
      const T* b = out;
      if (out_alpha && !job.bFirst) {
        for (int x = 0; x < job.nWidth; ++x) {
          for (int c = 0; c < 3; ++c) straight_base[x * C + c] = Quot(out_alpha[x], out[x * C + c]);
        }
        b = straight_base;
      }
      for (int x = 0; x < job.nWidth; ++x) P::Blend(job.eBlendMode, blended + x * C, b + x * C, l + x * C);
      for (int x = 0; x < job.nWidth; ++x) {
        const T k = out_alpha ? Mul(a[x], out_alpha[x]) : a[x];
        for (int c = 0; c < 3; ++c) {
          const int i = x * C + c;
          out[i] = static_cast<T>(Mul(static_cast<T>(kOne - a[x]), out[i]) + Mul(k, blended[i]) +
                                  Mul(static_cast<T>(a[x] - k), l[i]));
        }
        if (out_alpha) out_alpha[x] = static_cast<T>(a[x] + Mul(static_cast<T>(kOne - a[x]), out_alpha[x]));
      }
    } else if (!job.bLayerPremultiplied || job.nLayerCoverage == 1) {
      for (int x = 0; x < job.nWidth; ++x) {
        for (int c = 0; c < 3; ++c) {
          const int i = x * C + c;
          out[i] = static_cast<T>(Mul(a[x], layer[i]) + Mul(static_cast<T>(kOne - a[x]), out[i]));
        }
        if (out_alpha) out_alpha[x] = static_cast<T>(Mul(static_cast<T>(kOne - a[x]), out_alpha[x]) + a[x]);
      }
    } else {
      for (int x = 0; x < job.nWidth; ++x) {
        const T k = Mul(a[x], layer_alpha[x]);
        for (int c = 0; c < 3; ++c) {
          const int i = x * C + c;
          out[i] = static_cast<T>(Mul(a[x], layer[i]) + Mul(static_cast<T>(kOne - k), out[i]));
        }
        if (out_alpha) out_alpha[x] = static_cast<T>(k + Mul(static_cast<T>(kOne - k), out_alpha[x]));
      }
    }
    if (out_alpha && !job.bPremultipliedOutput && job.bLast) {
      for (int x = 0; x < job.nWidth; ++x) {
        for (int c = 0; c < 3; ++c) out[x * C + c] = Quot(out_alpha[x], out[x * C + c]);
      }
    }
  }
}

}  // namespace

void TIEComposeTile8u(const STIEBlendTileJob& job) { Compose<Bytes8>(job); }
void TIEComposeTile32f(const STIEBlendTileJob& job) { Compose<Floats32>(job); }

CTIEDocumentBlender::CTIEDocumentBlender(ITIETiled* image, ITIETiled* alpha, ITIETiled* mask, int oneOff)
    : CTIEReferenceable(nullptr, 0), one_off_(oneOff), image_(image), alpha_(alpha), mask_(mask) {
  for (ITIETiled* object : {image_, alpha_, mask_}) {
    if (object) object->AddRef();
  }
  if (!one_off_ && image_) {
    memory_ = new (std::nothrow) CTIEDocumentBlenderVersionInfo(image_->GetWidth(), image_->GetHeight());
  }
  Pool::Callbacks callbacks;
  callbacks.InitThreadData = [](SThreadData_Blender* scratch) { *scratch = SThreadData_Blender{}; };
  callbacks.ProcessTile = BlendTile;
  callbacks.FreeThreadData = FreeScratch;
  pool_ = new (std::nothrow) Pool(-1, "TIEBlend", callbacks);
}

CTIEDocumentBlender::~CTIEDocumentBlender() {
  if (pool_) pool_->Release();
  for (ITIEReferenceable* object : std::initializer_list<ITIEReferenceable*>{image_, alpha_, mask_, memory_}) {
    if (object) object->Release();
  }
}

HRESULT CTIEDocumentBlender::Blend(const RECT& rect, ITIEBlendableLayer* const* layers, int layerCount,
                                   const POINT* selectionPosition, ITIEAlpha* selection, int baseLayer,
                                   ITIEDocumentEvents* document) {
  const KbaBenchmarkScope timing(L"CTIEDocumentBlender::Blend");
  last_recomposed_ = last_mask_tiles_ = 0;
  if (!image_ || !pool_) return one_off_ ? E_OUTOFMEMORY : S_OK;
  auto task = std::make_unique<STaskData_Blender>();
  task->oneOff = one_off_;
  task->premultiplied = one_off_ ? 0 : 1;
  task->selection = selection && !selection->IsFakingFullyOpaque() ? selection : nullptr;
  if (selectionPosition) task->selectionPosition = *selectionPosition;
  task->count = kSublayers;
  for (int i = 0; i < std::min(layerCount, kSublayers / 2); ++i) {
    ITIEBlendableLayer* layer = layers ? layers[i] : nullptr;
    int shown = 0;
    if (layer) layer->PrepareForBlend(task->selectionPosition, task->selection, &shown);
    for (int j = 0; j < 2; ++j) {
      STIEBlendSublayer& record = task->sublayers[2 * i + j];
      if (!layer || FAILED(layer->GetSublayer(j, &record))) {
        if (record.pImage) record.pImage->Release();
        if (record.pAlpha) record.pAlpha->Release();
        record = STIEBlendSublayer{};
      }
      if (record.bEnabled && !record.pImage) record.bEnabled = 0;
      if (record.bEnabled) record.bBase = i == baseLayer && j == 0;
    }
  }
  task->image = image_;
  task->alpha = alpha_;
  task->mask = mask_;
  task->width = image_->GetWidth();
  task->height = image_->GetHeight();
  const bool wide = TIEBytesPerChannel(image_->GetBufferType()) > 1;
  task->colourType = wide ? TIEImageBufferType_RGBAF : TIEImageBufferType_BGR8;
  task->alphaType = wide ? TIEImageBufferType_GrayF : TIEImageBufferType_Gray8;
  task->colourRow = TIEBytesPerPixel(task->colourType) * kTIETileSide;
  task->alphaRow = TIEBytesPerPixel(task->alphaType) * kTIETileSide;
  task->kernel = wide ? TIEComposeTile32f : TIEComposeTile8u;
  task->memory = memory_;
  RECT tiles;
  if (TIETilesUnder(rect, task->width, task->height, &tiles)) {
    if (memory_) {
      memory_->SetSublayerCount(kSublayers);
      memory_->UpdateSelection(task->selection, task->selectionPosition, rect);
      for (int k = 0; k < kSublayers; ++k) {
        const STIEBlendSublayer& s = task->sublayers[k];
        memory_->UpdateSublayer(k, s.bEnabled ? s.pImage : nullptr, s.bEnabled ? s.pAlpha : nullptr,
                                POINT{s.x, s.y}, rect);
      }
    }
    pool_->RunTiles(task.get(), tiles, [](LONG x, LONG y) { return STileData_Blender{x, y}; });
  }
  for (STIEBlendSublayer& s : task->sublayers) {
    if (s.pImage) s.pImage->Release();
    if (s.pAlpha) s.pAlpha->Release();
  }
  last_recomposed_ = task->recomposed;
  last_mask_tiles_ = task->maskTiles;
  if (document && (last_recomposed_ > 0 || last_mask_tiles_ > 0)) {
    RECT done = rect;
    document->RaiseCallback(TIECallback_BlendDone, &done);
  }
  // A display pass shows what it could; a one-off pass (commit, flatten) must not pass for whole.
  return one_off_ && task->failed ? E_FAIL : S_OK;
}
