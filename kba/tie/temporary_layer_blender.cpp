// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/temporary_layer_blender.h"

#include <algorithm>
#include <memory>
#include <new>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/blend_kernels.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/color.h"
#include "kba/tie/geometry.h"
#include "kba/tie/tile_view.h"

// ---- CTIETemporaryLayerBlenderVersionInfo ----

CTIETemporaryLayerBlenderVersionInfo::CTIETemporaryLayerBlenderVersionInfo(int width, int height)
    : CTIEReferenceable(nullptr, 0), width_(width), height_(height) {
  for (CTIETileStates<STileState>& states : states_) states.SetSize(width, height);
}

void CTIETemporaryLayerBlenderVersionInfo::MarkEntry(const SEntry& entry, const EState* states, int count) {
  const RECT area{entry.position.x, entry.position.y, entry.position.x + entry.width - 1,
                  entry.position.y + entry.height - 1};
  for (int i = 0; i < count; ++i) states_[states[i]].MarkInvalid(area);
}

HRESULT CTIETemporaryLayerBlenderVersionInfo::Track(SEntry& entry, ITIETiled* const* objects, const EState* states,
                                                    int count, POINT position, const RECT& rect) {
  for (int i = 0; i < count; ++i) states_[states[i]].Allocate();  // before the run: workers only use records
  ITIETiled* const image = objects[0];
  if (!image) {
    if (entry.valid) MarkEntry(entry, states, count);
    entry = SEntry{};
    return S_OK;
  }
  const int width = image->GetWidth(), height = image->GetHeight();
  for (int i = 1; i < count; ++i) {
    if (objects[i] && (objects[i]->GetWidth() != width || objects[i]->GetHeight() != height)) return E_INVALIDARG;
  }
  // A size of its own, or an object that came or went, starts the entry anew; a move keeps the
  // stamps but invalidates where the entry lay and where it lies now.
  bool renewed = !entry.valid || entry.width != width || entry.height != height;
  for (int i = 1; i < count; ++i) renewed = renewed || entry.present[i] != (objects[i] != nullptr);
  const bool moved = entry.position.x != position.x || entry.position.y != position.y;
  if ((renewed || moved) && entry.valid) MarkEntry(entry, states, count);
  bool changed = renewed || moved;
  entry.width = width;
  entry.height = height;
  entry.position = position;
  for (int i = 0; i < count; ++i) {
    STIESourceVersions& versions = entry.versions[i];
    if (renewed) versions.Free();
    entry.present[i] = objects[i] != nullptr;
    versions.position = position;
    versions.width = width;
    versions.height = height;
    if (entry.present[i] && !versions.stamps) changed = versions.Allocate() || changed;
  }
  entry.valid = true;
  if (!changed) {
    for (int i = 0; i < count; ++i) {
      if (entry.present[i]) entry.versions[i].Refresh(objects[i], rect, states_[states[i]]);
    }
    return S_OK;
  }
  MarkEntry(entry, states, count);
  for (int i = 0; i < count; ++i) {
    if (entry.present[i]) entry.versions[i].Restamp(objects[i]);
  }
  return S_OK;
}

HRESULT CTIETemporaryLayerBlenderVersionInfo::TrackBackground(ITIETiled* image, ITIETiled* alpha, int outputsNew,
                                                              const RECT& rect) {
  ITIETiled* const objects[] = {image, alpha};
  const EState states[] = {kBackground, kBackgroundAlpha};
  const HRESULT status = Track(background_, objects, states, 2, POINT{0, 0}, rect);
  if (FAILED(status) || !outputsNew) return status;
  for (int i = 0; i < 2; ++i) {
    if (background_.present[i]) background_.versions[i].Restamp(objects[i]);
  }
  const int columns = (width_ + kTIETileSide - 1) / kTIETileSide, rows = (height_ + kTIETileSide - 1) / kTIETileSide;
  for (const EState which : states) {
    for (int ty = 0; ty < rows; ++ty) {
      for (int tx = 0; tx < columns; ++tx) {
        if (STileState* state = states_[which].At(tx, ty)) *state = STileState{1, 1};
      }
    }
  }
  return S_OK;
}

HRESULT CTIETemporaryLayerBlenderVersionInfo::TrackSelection(ITIETiled* selection, POINT position, const RECT& rect) {
  ITIETiled* const objects[] = {selection};
  const EState states[] = {kSelection};
  return Track(selection_, objects, states, 1, position, rect);
}

HRESULT CTIETemporaryLayerBlenderVersionInfo::TrackLayer(ITIETiled* image, ITIETiled* alpha, ITIETiled* mask,
                                                         POINT position, const RECT& rect) {
  ITIETiled* const objects[] = {image, alpha, mask};
  const EState states[] = {kLayer, kLayerAlpha, kStrokeMask};
  return Track(layer_, objects, states, 3, position, rect);
}

int CTIETemporaryLayerBlenderVersionInfo::GetState(EState which, int tx, int ty, STileState* cached) {
  bool failed = false;
  if (const STileState* state = states_[which].At(tx, ty, &failed)) {
    *cached = *state;
    return state->valid == 0;
  }
  *cached = STileState{};
  cached->value = which == kBackground || which == kLayer ? 0 : 1;
  return failed ? 1 : 0;  // without its array a tile of the grid always needs a recompute
}

void CTIETemporaryLayerBlenderVersionInfo::SetState(EState which, int tx, int ty, int validBits,
                                                    const STileState& values) {
  STileState* state = states_[which].At(tx, ty);
  if (!state) return;
  const int32_t valid = state->valid | validBits;
  *state = values;
  state->valid = valid;
}

// ---- CTIETemporaryLayerBlender ----

struct CTIETemporaryLayerBlender::STaskData_Blender {
  void (*compositor)(const STIEBlendRowJob& job);
  ITIETiled* backgroundImage;
  ITIEAlpha* backgroundAlpha;
  ITIETiled* layerImage;
  ITIEAlpha* layerAlpha;
  ITIEAlpha* strokeMask;
  POINT layerPosition;
  float opacity;
  int32_t composition;
  ETIEImageBlendMode blendMode;
  ITIEAlpha* selection;
  POINT selectionPosition;
  ITIETiled* outputImage;
  ITIEAlpha* outputAlpha;
  int width;
  int height;
  CTIETemporaryLayerBlenderVersionInfo* versions;
  TIEImageBufferType imageType;
  TIEImageBufferType alphaType;
  int imageRow;
  int alphaRow;
  std::atomic<int> recomputed;
  std::atomic<bool> failed;
};

namespace {

using Task = CTIETemporaryLayerBlender::STaskData_Blender;
using Scratch = CTIETemporaryLayerBlender::SThreadData_Blender;
using TileData = CTIETemporaryLayerBlender::STileData_Blender;
using Versions = CTIETemporaryLayerBlenderVersionInfo;

// Scratch tiles are sized for float work, the wider of the two.
constexpr int kImageRowMax = kTIETileSide * 4 * 4;
constexpr int kAlphaRowMax = kTIETileSide * 4;

void FreeScratch(Scratch* scratch) {
  TIEAlignedFreeAll({&scratch->pBackground, &scratch->pBackgroundAlpha, &scratch->pLayer, &scratch->pLayerAlpha,
                     &scratch->pStrokeMask, &scratch->pSelection, &scratch->pOutput, &scratch->pOutputAlpha,
                     &scratch->pColorScratch, &scratch->pAlphaScratch});
}

// The worker's scratch tiles, allocated 64-byte aligned at first use; false without memory.
bool EnsureScratch(Scratch* scratch) {
  constexpr size_t kImageTile = kImageRowMax * kTIETileSide, kAlphaTile = kAlphaRowMax * kTIETileSide;
  return scratch->pBackground ||
         TIEAlignedAllocAll({{&scratch->pBackground, kImageTile}, {&scratch->pBackgroundAlpha, kAlphaTile},
                             {&scratch->pLayer, kImageTile}, {&scratch->pLayerAlpha, kAlphaTile},
                             {&scratch->pStrokeMask, kAlphaTile}, {&scratch->pSelection, kAlphaTile},
                             {&scratch->pOutput, kImageTile}, {&scratch->pOutputAlpha, kAlphaTile},
                             {&scratch->pColorScratch, kImageRowMax}, {&scratch->pAlphaScratch, 2 * kAlphaRowMax}});
}

int CoverageOf(ITIEAlpha* mask, const RECT& rect) { return mask ? mask->GetAlphaCoverage(rect) : 1; }

STIEBlendRowView RowView(const STIETileView& view) { return STIEBlendRowView{view.pData, view.nStride}; }

// What one tile needs: the coverages, whether the background is read (B) and the layer takes
// part (P), as the skip test and the record compare them.
struct STileFacts {
  int selection = 1;
  int strokeMask = 1;
  int layerAlpha = 1;
  int backgroundAlpha = 1;
  bool background = false;
  bool layer = false;
};

STileFacts Judge(const Task& task, const RECT& rect) {
  STileFacts facts;
  const RECT in_layer = TIERectRelativeTo(rect, task.layerPosition);
  facts.selection = CoverageOf(task.selection, TIERectRelativeTo(rect, task.selectionPosition));
  facts.strokeMask = CoverageOf(task.strokeMask, in_layer);
  facts.layerAlpha = CoverageOf(task.layerAlpha, in_layer);
  facts.layer = task.opacity > 0.0f && facts.selection != 0 && facts.strokeMask != 0 &&
                (facts.layerAlpha != 0 || task.composition == TIEComposition_Replace);
  const bool hidden = facts.selection == 1 && facts.strokeMask == 1 && task.opacity >= 1.0f &&
                      task.blendMode == TIEBlend_Normal &&
                      ((task.composition == TIEComposition_Over && facts.layerAlpha == 1) ||
                       task.composition == TIEComposition_Replace);
  if (!hidden) {
    facts.backgroundAlpha = CoverageOf(task.backgroundAlpha, rect);
    facts.background = facts.backgroundAlpha != 0;
  }
  if (facts.layer && facts.layerAlpha == 0 && !facts.background) facts.layer = false;
  return facts;
}

// A cached coverage still holds: its record is valid, or the coverage is uniform and the same.
bool CoverageHolds(int invalid, const Versions::STileState& cached, int coverage) {
  return !invalid || (coverage != 2 && cached.value == coverage);
}

bool CanSkip(const Task& task, const STileFacts& facts, int tx, int ty) {
  Versions* versions = task.versions;
  Versions::STileState cached;
  if (facts.background) {
    if (versions->GetState(Versions::kBackground, tx, ty, &cached) || cached.value != 1) return false;
    const int invalid = versions->GetState(Versions::kBackgroundAlpha, tx, ty, &cached);
    if (!CoverageHolds(invalid, cached, facts.backgroundAlpha)) return false;
  } else {
    versions->GetState(Versions::kBackground, tx, ty, &cached);
    if (cached.value != 0) return false;
  }
  const int invalid = versions->GetState(Versions::kLayer, tx, ty, &cached);
  if (!facts.layer) return cached.value == 0;
  if (invalid || cached.value != 1 || cached.composition != task.composition ||
      cached.blendMode != static_cast<uint32_t>(task.blendMode) || !(cached.opacity == task.opacity)) {
    return false;
  }
  const std::pair<Versions::EState, int> masks[] = {{Versions::kStrokeMask, facts.strokeMask},
                                                    {Versions::kLayerAlpha, facts.layerAlpha},
                                                    {Versions::kSelection, facts.selection}};
  for (const auto& [which, coverage] : masks) {
    const int mask_invalid = versions->GetState(which, tx, ty, &cached);
    if (!CoverageHolds(mask_invalid, cached, coverage)) return false;
  }
  return true;
}

void Record(const Task& task, const STileFacts& facts, int tx, int ty) {
  Versions* versions = task.versions;
  versions->SetState(Versions::kBackground, tx, ty, 1, Versions::STileState{0, facts.background ? 1 : 0});
  versions->SetState(Versions::kBackgroundAlpha, tx, ty, 1, Versions::STileState{0, facts.backgroundAlpha});
  versions->SetState(Versions::kLayer, tx, ty, 1,
                     Versions::STileState{0, facts.layer ? 1 : 0, task.composition,
                                          static_cast<uint32_t>(task.blendMode), task.opacity});
  versions->SetState(Versions::kLayerAlpha, tx, ty, 1, Versions::STileState{0, facts.layerAlpha});
  versions->SetState(Versions::kStrokeMask, tx, ty, 1, Versions::STileState{0, facts.strokeMask});
  versions->SetState(Versions::kSelection, tx, ty, 1, Versions::STileState{0, facts.selection});
}

// The input views of one tile; uniform or absent masks stay without rows.
struct STileInputs {
  STIETileView background, backgroundAlpha, layer, layerAlpha, strokeMask, selection;

  void Release() {
    for (STIETileView* view : {&background, &backgroundAlpha, &layer, &layerAlpha, &strokeMask, &selection}) {
      TIEReleaseTileView(*view);
    }
  }
};

void ReadInputs(const Task& task, Scratch* scratch, const STileFacts& facts, const RECT& rect, STileInputs& in) {
  const auto read = [&](ITIETiled* source, const RECT& area, bool image, uint8_t* buffer, STIETileView& view) {
    TIEPrepareTileView(source, area, image ? task.imageType : task.alphaType, buffer,
                       image ? task.imageRow : task.alphaRow, view);
  };
  if (facts.background) {
    read(task.backgroundImage, rect, true, scratch->pBackground, in.background);
    if (task.backgroundAlpha && facts.backgroundAlpha == 2) {
      read(task.backgroundAlpha, rect, false, scratch->pBackgroundAlpha, in.backgroundAlpha);
    }
  }
  if (!facts.layer) return;
  const RECT in_layer = TIERectRelativeTo(rect, task.layerPosition);
  read(task.layerImage, in_layer, true, scratch->pLayer, in.layer);
  if (task.layerAlpha && facts.layerAlpha == 2) read(task.layerAlpha, in_layer, false, scratch->pLayerAlpha, in.layerAlpha);
  if (task.strokeMask && facts.strokeMask == 2) read(task.strokeMask, in_layer, false, scratch->pStrokeMask, in.strokeMask);
  if (task.selection && facts.selection == 2) {
    read(task.selection, TIERectRelativeTo(rect, task.selectionPosition), false, scratch->pSelection, in.selection);
  }
}

STIEBlendRowJob RowJob(const Task& task, Scratch* scratch, const STileFacts& facts, const STileInputs& in,
                       const STIETileView& output, const STIETileView* outputAlpha, int width, int height) {
  STIEBlendRowJob job;
  job.eImageType = task.imageType;
  job.eAlphaType = task.alphaType;
  job.nImageRowBytes = task.imageRow;
  job.nAlphaRowBytes = task.alphaRow;
  job.base = RowView(in.background);
  job.baseAlpha = RowView(in.backgroundAlpha);
  job.layer = RowView(in.layer);
  job.layerAlpha = RowView(in.layerAlpha);
  job.mask1 = RowView(in.strokeMask);
  job.mask2 = RowView(in.selection);
  job.output = RowView(output);
  if (outputAlpha) job.outputAlpha = RowView(*outputAlpha);
  job.pColorScratch = scratch->pColorScratch;
  job.pAlphaScratch = scratch->pAlphaScratch;
  job.bWriteOutputAlpha = outputAlpha != nullptr;
  job.bMix = facts.background ? 1 : 0;
  job.nWidth = width;
  job.nRows = height;
  job.nBaseAlphaCoverage = facts.background ? facts.backgroundAlpha : 0;
  job.nLayerAlphaCoverage = facts.layerAlpha;
  job.nMask1Coverage = facts.strokeMask;
  job.fOpacity = task.opacity;
  job.nCompositionMode = task.composition;
  job.nBlendMode = task.blendMode;
  job.nMask2Coverage = facts.selection;
  return job;
}

// The output alpha of a tile that shows the layer alone (B = 0, P = 1): the opacity when every
// mask is full, the one partial mask's rows at full opacity, else the compositor's coverage.
void LayerOnlyAlpha(const Task& task, const STIEBlendRowJob& job, const STileFacts& facts, const STileInputs& in,
                    const STIETileView& out, int width, int height) {
  const int partial = (facts.layerAlpha == 2) + (facts.strokeMask == 2) + (facts.selection == 2);
  const int full = (facts.layerAlpha == 1) + (facts.strokeMask == 1) + (facts.selection == 1);
  if (full == 3) {
    BufferOp_SetC(STIEColor(task.opacity, 1.0f), out.pData, out.nStride, width, height, task.alphaType);
    return;
  }
  if (task.opacity >= 1.0f && partial == 1 && full == 2) {
    const STIETileView& only = facts.layerAlpha == 2 ? in.layerAlpha : facts.strokeMask == 2 ? in.strokeMask
                                                                                              : in.selection;
    BufferOp_Copy(only.pData, only.nStride, out.pData, out.nStride, width, height, task.alphaType);
    return;
  }
  task.compositor(job);
}

void BlendTile(Task* task, Scratch* scratch, const TileData& tile) {
  const int left = kTIETileSide * tile.x, top = kTIETileSide * tile.y;
  const int width = std::min(kTIETileSide, task->width - left), height = std::min(kTIETileSide, task->height - top);
  const RECT rect{left, top, left + width - 1, top + height - 1};
  const STileFacts facts = Judge(*task, rect);
  if (CanSkip(*task, facts, tile.x, tile.y)) return;
  if (!EnsureScratch(scratch)) {
    task->failed = true;  // the tile stays as it was and unrecorded
    return;
  }
  ++task->recomputed;
  STileInputs in;
  ReadInputs(*task, scratch, facts, rect, in);
  STIETileView out, out_alpha;
  bool written = TIEPrepareOutputView(task->outputImage, tile.x, tile.y, task->imageType, scratch->pOutput,
                                      task->imageRow, out);
  if (task->outputAlpha) {
    written = TIEPrepareOutputView(task->outputAlpha, tile.x, tile.y, task->alphaType, scratch->pOutputAlpha,
                                   task->alphaRow, out_alpha) && written;
  }
  const STIETileView* alpha_view = task->outputAlpha ? &out_alpha : nullptr;
  const STIEBlendRowJob job = RowJob(*task, scratch, facts, in, out, alpha_view, width, height);
  const STIEColor zero(0.0f, 0.0f);
  if (facts.background && facts.layer) {
    task->compositor(job);
  } else if (facts.background) {
    BufferOp_Copy(in.background.pData, in.background.nStride, out.pData, out.nStride, width, height, task->imageType);
    if (alpha_view && facts.backgroundAlpha == 2) {
      BufferOp_Copy(in.backgroundAlpha.pData, in.backgroundAlpha.nStride, out_alpha.pData, out_alpha.nStride, width,
                    height, task->alphaType);
    } else if (alpha_view) {
      BufferOp_SetC(STIEColor(1.0f, 1.0f), out_alpha.pData, out_alpha.nStride, width, height, task->alphaType);
    }
  } else if (facts.layer) {
    BufferOp_Copy(in.layer.pData, in.layer.nStride, out.pData, out.nStride, width, height, task->imageType);
    if (alpha_view) LayerOnlyAlpha(*task, job, facts, in, out_alpha, width, height);
  } else {
    BufferOp_SetC(zero, out.pData, out.nStride, width, height, task->imageType);
    if (alpha_view) BufferOp_SetC(zero, out_alpha.pData, out_alpha.nStride, width, height, task->alphaType);
  }
  in.Release();
  TIEFinishOutputView(out, rect, task->imageType);
  if (alpha_view) TIEFinishOutputView(out_alpha, rect, task->alphaType);
  if (!written) {
    task->failed = true;  // computed into scratch but not stored: compute it again next time
    return;
  }
  Record(*task, facts, tile.x, tile.y);
}

}  // namespace

CTIETemporaryLayerBlender::CTIETemporaryLayerBlender(ITIETiled* outputImage, ITIEAlpha* outputAlpha,
                                                     ITIETiled* backgroundImage, ITIEAlpha* backgroundAlpha)
    : CTIEReferenceable(nullptr, 0),
      output_image_(outputImage),
      output_alpha_(outputAlpha),
      background_image_(backgroundImage),
      background_alpha_(backgroundAlpha) {
  for (ITIETiled* object : std::initializer_list<ITIETiled*>{output_image_, output_alpha_, background_image_,
                                                             background_alpha_}) {
    if (object) object->AddRef();
  }
  if (output_image_) {
    versions_ = new (std::nothrow)
        CTIETemporaryLayerBlenderVersionInfo(output_image_->GetWidth(), output_image_->GetHeight());
  }
  Pool::Callbacks callbacks;
  callbacks.InitThreadData = [](SThreadData_Blender* scratch) { *scratch = SThreadData_Blender{}; };
  callbacks.ProcessTile = BlendTile;
  callbacks.FreeThreadData = FreeScratch;
  pool_ = new (std::nothrow) Pool(-1, "TIEBlend", callbacks);
}

CTIETemporaryLayerBlender::~CTIETemporaryLayerBlender() {
  if (pool_) pool_->Release();
  for (ITIEReferenceable* object : std::initializer_list<ITIEReferenceable*>{
           output_image_, output_alpha_, background_image_, background_alpha_, versions_}) {
    if (object) object->Release();
  }
}

HRESULT CTIETemporaryLayerBlender::Blend(int outputsNew, const RECT& rect, CTIETemporaryLayer* layer,
                                         POINT selectionPosition, ITIEAlpha* selection) {
  last_recomputed_ = 0;
  if (!output_image_ || !background_image_) return E_UNEXPECTED;
  const int width = output_image_->GetWidth(), height = output_image_->GetHeight();
  if (output_alpha_ && (output_alpha_->GetWidth() != width || output_alpha_->GetHeight() != height)) {
    return E_UNEXPECTED;
  }
  if (!pool_ || !versions_) return E_OUTOFMEMORY;
  STIETemporaryBlendSource source;
  const bool active = layer && SUCCEEDED(layer->GetBlendSource(source)) && source.state.bActive && source.pImage;
  if (!active) {
    for (ITIEReferenceable* object : std::initializer_list<ITIEReferenceable*>{source.pImage, source.pAlpha,
                                                                               source.pStrokeMask}) {
      if (object) object->Release();
    }
    source = STIETemporaryBlendSource{};
  }
  auto task = std::make_unique<STaskData_Blender>();
  task->backgroundImage = background_image_;
  task->backgroundAlpha = background_alpha_;
  task->layerImage = source.pImage;
  task->layerAlpha = source.pAlpha;
  task->strokeMask = source.pStrokeMask;
  task->layerPosition = source.state.position;
  // An inactive layer takes part nowhere, as one of opacity 0.
  task->opacity = active ? source.state.fOpacity : 0.0f;
  task->composition = source.state.nComposition;
  task->blendMode = source.state.eBlendMode;
  task->selection = selection && !selection->IsFakingFullyOpaque() ? selection : nullptr;
  task->selectionPosition = selectionPosition;
  task->outputImage = output_image_;
  task->outputAlpha = output_alpha_;
  task->width = width;
  task->height = height;
  task->versions = versions_;
  const bool wide = TIEBytesPerChannel(output_image_->GetBufferType()) > 1 ||
                    (output_alpha_ && TIEBytesPerChannel(output_alpha_->GetBufferType()) > 1);
  task->imageType = wide ? TIEImageBufferType_RGBAF : TIEImageBufferType_BGR8;
  task->alphaType = wide ? TIEImageBufferType_GrayF : TIEImageBufferType_Gray8;
  task->imageRow = TIEBytesPerPixel(task->imageType) * kTIETileSide;
  task->alphaRow = TIEBytesPerPixel(task->alphaType) * kTIETileSide;
  task->compositor = wide ? BlendOp_Rows32f : BlendOp_Rows8u;
  RECT tiles;
  if (TIETilesUnder(rect, width, height, &tiles)) {
    versions_->TrackBackground(background_image_, background_alpha_, outputsNew, rect);
    versions_->TrackSelection(task->selection, selectionPosition, rect);
    versions_->TrackLayer(source.pImage, source.pAlpha, source.pStrokeMask, source.state.position, rect);
    pool_->RunTiles(task.get(), tiles, [](LONG x, LONG y) { return STileData_Blender{x, y}; });
  }
  for (ITIEReferenceable* object : std::initializer_list<ITIEReferenceable*>{source.pImage, source.pAlpha,
                                                                             source.pStrokeMask}) {
    if (object) object->Release();
  }
  last_recomputed_ = task->recomputed;
  return task->failed ? E_FAIL : S_OK;
}
