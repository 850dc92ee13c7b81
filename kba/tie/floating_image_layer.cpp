// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/floating_image_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/document.h"
#include "kba/tie/image.h"
#include "kba/tie/memory_manager.h"
#include "kba/tie/warper.h"
#include "kba/tie/zoomer.h"
#include "platform/ipp/ippi_arithmetic.h"
#include "platform/ipp/ippi_sample_ops.h"

namespace {

// Turns a pasted picture into an image and alpha placed over the document. UpdateImageAndAlpha
// copies the caller's rows into memory blocks and UpdateWarpInfo stores the placement.
// GetBlendSource then renders on demand: Feather makes blurred_alpha_, RenderImage combines it
// with the source into premultiplied_ and places that, and RenderAlpha places the alpha. An empty
// block or null pointer along this chain means the stage has still to be made, so code that
// changes an input must drop the stages computed from it. Undo copies share the source blocks and
// do their own rendering.
constexpr const wchar_t* kName = L"TIE\\TIETemporaryLayer_FloatingImage";
constexpr double kCornerTolerance = 0.001;

bool IsPastedImageType(TIEImageBufferType type) {
  return type == TIEImageBufferType_Gray8 || type == TIEImageBufferType_BGR8 || type == TIEImageBufferType_Gray16 ||
         type == TIEImageBufferType_BGR16;
}

// The one-channel type of an image's depth.
TIEImageBufferType AlphaTypeOf(TIEImageBufferType image) {
  // The high byte holds the bits per sample and the low byte the channels, so 16-bit colour 0x1003
  // gives 0x1001 and 8-bit colour 0x0803 gives 0x0801.
  return static_cast<TIEImageBufferType>((image & 0xFF00) | 1);
}

// Rows may run either way in memory: with a negative step each row lies before the last (the
// bitmap core's bitmaps describe themselves so).
bool HasPixels(const STIEImageDataBufferEx& buffer) {
  // Computed in 64 bits so that a huge width cannot overflow. Ten BGR8 pixels need 30 bytes, so
  // steps of 32 and -32 both pass.
  const int64_t rowBytes = static_cast<int64_t>(buffer.nWidth) * TIEBytesPerPixel(buffer.eType);
  return buffer.pData && buffer.nWidth >= 1 && buffer.nHeight >= 1 &&
         std::abs(static_cast<int64_t>(buffer.nStride)) >= rowBytes;
}

// A block locked while the object lives; no data when there is no block or it cannot be mapped.
class BlockLock {
 public:
  // Keeps its own copy of the block description, so the destructor unlocks the same handle even if
  // the caller's field has changed meanwhile. Callers must test Data() before using Buffer().
  BlockLock(CTIEMemoryManager* memory, const STIEPixelBlock& block, int access)
      : memory_(memory), block_(block), data_(block.hBlock ? memory->LockBlock(block.hBlock, access) : nullptr) {}
  ~BlockLock() {
    if (data_) memory_->UnlockBlock(block_.hBlock, false);
  }
  // A copy would unlock the same block a second time.
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;

  void* Data() const { return data_; }
  STIEImageDataBufferEx Buffer() const {
    return TIEDescribeBuffer(data_, block_.nStride, block_.nWidth, block_.nHeight, block_.eType, POINT{0, 0});
  }

 private:
  CTIEMemoryManager* const memory_;
  const STIEPixelBlock block_;
  void* const data_;
};

// A zeroed, 64-byte aligned scratch buffer with rows rounded up to 4 bytes.
struct Scratch {
  // Five BGR8 pixels take 15 bytes, giving a stride of 16.
  Scratch(int width, int height, TIEImageBufferType type)
      : stride(static_cast<int>((static_cast<int64_t>(width) * TIEBytesPerPixel(type) + 3) & ~int64_t{3})),
        data(static_cast<uint8_t*>(TIEAlignedAlloc(static_cast<size_t>(stride) * height))) {
    // Feather places its shape inside a wider buffer and depends on the surrounding pixels being
    // zero, that is, outside the shape.
    if (data) std::memset(data, 0, static_cast<size_t>(stride) * height);
  }
  ~Scratch() { TIEAlignedFree(data); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  uint8_t* At(int x, int y, TIEImageBufferType type) const {
    return data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x) * TIEBytesPerPixel(type);
  }

  // Must stay declared before data, whose initializer uses it.
  const int stride;
  uint8_t* const data;
};

// The corners' bounding box, each bound rounded half away from zero.
RECT Bounds(const STIEDoublePoint corners[4]) {
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, corners[i].x);
    right = std::max(right, corners[i].x);
    top = std::min(top, corners[i].y);
    bottom = std::max(bottom, corners[i].y);
  }
  const POINT low = STIEDoublePoint(left, top).ToRoundedPOINT();
  const POINT high = STIEDoublePoint(right, bottom).ToRoundedPOINT();
  // Both bounds are inclusive: corners from 10.4 to 20.5 give 10 and 21, which UpdateWarpInfo
  // counts as 12 pixels.
  return RECT{low.x, low.y, high.x, high.y};
}

void Shift(STIELayer_FloatingImage_WarpInfo& info, double dx, double dy) {
  for (STIEDoublePoint& corner : info.corners) corner = STIEDoublePoint(corner.x + dx, corner.y + dy);
  info.center = STIEDoublePoint(info.center.x + dx, info.center.y + dy);
}

}  // namespace

CTIETemporaryLayer_FloatingImage::CTIETemporaryLayer_FloatingImage(CTIEDocument* document)
    : CTIETemporaryLayer(document, kName, 0) {}

CTIETemporaryLayer_FloatingImage::~CTIETemporaryLayer_FloatingImage() {
  // Needs the memory manager still reachable, because the blocks go back to it. The zoomer and
  // warper are made on first use by Place and are kept when the source is dropped, so they are
  // released separately.
  DropSource();
  if (zoomer_) zoomer_->Release();
  if (warper_) warper_->Release();
}

HRESULT CTIETemporaryLayer_FloatingImage::Init() {
  DropSource();
  return S_OK;
}

void CTIETemporaryLayer_FloatingImage::MarkDocument() { Document()->Document_Layers_MarkRectUpdated(nullptr, 0); }

void CTIETemporaryLayer_FloatingImage::UpdateActive() {
  // An image that arrives before its placement stays inactive until UpdateWarpInfo gives the layer
  // a size.
  state_.bActive = source_image_.hBlock && state_.size.cx != 0 && state_.size.cy != 0 ? 1 : 0;
}

// ---- Blocks ----

namespace {

// Resetting the description makes a second release of the same field harmless.
void ReleaseBlock(CTIEMemoryManager* memory, STIEPixelBlock& block) {
  if (block.hBlock) memory->ReleaseBlock(block.hBlock);
  block = STIEPixelBlock{};
}

// Both descriptions end up owning a reference to one block, with no pixels copied. The two must be
// different objects, since the target is emptied first. An empty source leaves the target empty.
void ShareBlock(CTIEMemoryManager* memory, const STIEPixelBlock& from, STIEPixelBlock& to) {
  ReleaseBlock(memory, to);
  if (!from.hBlock) return;
  memory->AddRefBlock(from.hBlock);
  to = from;
}

// A packed block of width x height pixels of the type; false when it cannot be had.
bool AllocateBlock(CTIEMemoryManager* memory, int width, int height, TIEImageBufferType type, STIEPixelBlock& block) {
  // The old block goes first, so after a failure the description is empty and not stale.
  ReleaseBlock(memory, block);
  const int64_t stride = static_cast<int64_t>(width) * TIEBytesPerPixel(type);
  const int64_t bytes = stride * height;
  // The block size must fit 32 unsigned bits and the stride 32 signed ones. A BGR8 picture of
  // 40000 by 40000 needs 4.8 billion bytes and is refused.
  if (stride <= 0 || bytes > std::numeric_limits<uint32_t>::max() || stride > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  const uint32_t handle = memory->AllocateBlock(static_cast<uint32_t>(bytes), false);
  if (!handle) return false;
  block = STIEPixelBlock{handle, width, height, type, static_cast<int32_t>(stride)};
  return true;
}

// Copies the caller's rows into the block.
bool FillBlock(CTIEMemoryManager* memory, const STIEPixelBlock& block, const STIEImageDataBufferEx& from) {
  const BlockLock lock(memory, block, kTIEBlockWrite);
  if (!lock.Data()) return false;
  for (int y = 0; y < block.nHeight; ++y) {
    // The block is packed, so its stride is exactly the bytes of one row, and padding in the
    // caller's rows is skipped. A negative caller step walks backwards from pData. The caller's
    // buffer must have the block's size and type.
    std::memcpy(static_cast<uint8_t*>(lock.Data()) + static_cast<ptrdiff_t>(y) * block.nStride,
                static_cast<const uint8_t*>(from.pData) + static_cast<ptrdiff_t>(y) * from.nStride, block.nStride);
  }
  return true;
}

}  // namespace

void CTIETemporaryLayer_FloatingImage::DropSource() {
  DropRendered();
  CTIEMemoryManager* memory = MemoryManager();
  for (STIEPixelBlock* block : {&source_image_, &source_alpha_, &blurred_alpha_, &premultiplied_}) {
    ReleaseBlock(memory, *block);
  }
  state_.bActive = 0;
}

// Gives up only the layer's own references. A blend source handed out earlier keeps its objects.
HRESULT CTIETemporaryLayer_FloatingImage::DropRendered() {
  if (rendered_image_) rendered_image_->Release();
  if (rendered_alpha_) rendered_alpha_->Release();
  rendered_image_ = nullptr;
  rendered_alpha_ = nullptr;
  return S_OK;
}

// ---- Pixels ----

HRESULT CTIETemporaryLayer_FloatingImage::UpdateImageAndAlpha(STIEImageDataBufferEx* image,
                                                               STIEImageDataBufferEx* alpha) {
  if (!image && !alpha) return E_INVALIDARG;
  // All the checks run before anything is released, so a refused call leaves the layer as it was.
  if (image && (!IsPastedImageType(image->eType) || !HasPixels(*image))) return E_INVALIDARG;
  if (alpha) {
    const STIEPixelBlock stored = source_image_;
    // The alpha is matched against the image it will belong to: the one in this call, or else the
    // stored one. A 100 by 50 BGR16 image takes only a 100 by 50 Gray16 alpha.
    const int width = image ? image->nWidth : stored.nWidth, height = image ? image->nHeight : stored.nHeight;
    const TIEImageBufferType type = image ? image->eType : stored.eType;
    if (type == TIEImageBufferType_None || !HasPixels(*alpha) || alpha->nWidth != width ||
        alpha->nHeight != height || alpha->eType != AlphaTypeOf(type)) {
      return E_INVALIDARG;
    }
  }
  CTIEMemoryManager* memory = MemoryManager();
  bool filled = true;
  if (image) {
    if (rendered_image_) rendered_image_->Release();
    rendered_image_ = nullptr;
    ReleaseBlock(memory, premultiplied_);
    // An alpha that no longer fits the new image goes with it (its type or its size differs).
    if (source_alpha_.hBlock && (source_alpha_.eType != AlphaTypeOf(image->eType) ||
                                 source_alpha_.nWidth != image->nWidth || source_alpha_.nHeight != image->nHeight)) {
      ReleaseBlock(memory, source_alpha_);
      ReleaseBlock(memory, blurred_alpha_);
    }
    filled = AllocateBlock(memory, image->nWidth, image->nHeight, image->eType, source_image_) &&
             FillBlock(memory, source_image_, *image);
  }
  if (alpha && filled) {
    // The feather, the premultiplied pixels and both rendered objects are all computed from the
    // source alpha, so a new one invalidates every stage.
    DropRendered();
    ReleaseBlock(memory, blurred_alpha_);
    ReleaseBlock(memory, premultiplied_);
    filled = AllocateBlock(memory, alpha->nWidth, alpha->nHeight, alpha->eType, source_alpha_) &&
             FillBlock(memory, source_alpha_, *alpha);
  }
  if (!filled) {
    // The old blocks are already gone by now, so there is nothing to go back to. The layer loses
    // its source and is hidden.
    ReleaseBlock(memory, source_image_);
    ReleaseBlock(memory, source_alpha_);
    state_.bActive = 0;
    return E_OUTOFMEMORY;
  }
  UpdateActive();
  MarkDocument();
  return S_OK;
}

// ---- Placement ----

HRESULT CTIETemporaryLayer_FloatingImage::UpdateWarpInfo(const STIELayer_FloatingImage_WarpInfo& info) {
  // Splits the placement in two: state_ holds the whole-pixel box and warp_ the corners relative
  // to its top-left. Corners from x 100 to 149 give position 100, width 50 and relative corners 0
  // to 49.
  const RECT box = Bounds(info.corners);
  const POINT position{box.left, box.top};
  const SIZE size{box.right - box.left + 1, box.bottom - box.top + 1};
  STIELayer_FloatingImage_WarpInfo relative = info;
  Shift(relative, -position.x, -position.y);
  // Comparing relative corners means that a move by whole pixels does not count as distortion and
  // keeps the rendered pixels.
  bool distorted = relative.bilinear != warp_.bilinear;
  for (int i = 0; i < 4; ++i) {
    distorted = distorted || std::fabs(relative.corners[i].x - warp_.corners[i].x) > kCornerTolerance ||
                std::fabs(relative.corners[i].y - warp_.corners[i].y) > kCornerTolerance;
  }
  const bool resized = size.cx != state_.size.cx || size.cy != state_.size.cy;
  const bool moved = position.x != state_.position.x || position.y != state_.position.y;
  warp_ = relative;
  // A rectangular placement is zoomed to the box size, so a fraction of a pixel within the same
  // box needs no new rendering. A warp uses the corners themselves and does. A new size always
  // does, because the rendered objects are made at state_.size.
  const bool dropped = (distorted && !relative.rectangular) || resized;
  if (dropped) DropRendered();
  // By this point warp_ is already stored, so GetWarpInfo reports even a change too small to
  // redraw.
  if (!dropped && !moved) return S_OK;
  state_.position = position;
  state_.size = size;
  UpdateActive();
  MarkDocument();
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingImage::GetWarpInfo(STIELayer_FloatingImage_WarpInfo& info) {
  info = warp_;
  // Undoes the shift made in UpdateWarpInfo, so callers see document coordinates.
  Shift(info, state_.position.x, state_.position.y);
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingImage::ResetWarpInfo() {
  if (!source_image_.hBlock) return E_INVALIDARG;
  STIELayer_FloatingImage_WarpInfo info;
  GetWarpInfo(info);
  const int w = source_image_.nWidth, h = source_image_.nHeight;
  // Keeps the centre and returns to the source's own size on whole pixels. A 10 by 4 source
  // centred at (50, 20) starts at (45, 18).
  const POINT top_left = STIEDoublePoint(info.center.x - w / 2.0, info.center.y - h / 2.0).ToRoundedPOINT();
  const double x = top_left.x, y = top_left.y;
  info.corners[0] = STIEDoublePoint(x, y);
  // Corners name the outermost pixels, hence the minus one: that 10 by 4 source ends at (54, 21).
  info.corners[1] = STIEDoublePoint(x + w - 1, y);
  info.corners[2] = STIEDoublePoint(x + w - 1, y + h - 1);
  info.corners[3] = STIEDoublePoint(x, y + h - 1);
  info.rectangular = 1;
  info.fitInside = 1;
  return UpdateWarpInfo(info);
}

HRESULT CTIETemporaryLayer_FloatingImage::SetAlphaBlur(int32_t radius) {
  if (radius == alpha_blur_) return S_OK;
  alpha_blur_ = radius;
  // The radius shapes the feather, which feeds the premultiplied pixels and both rendered objects.
  // The source blocks stay, and the next Render starts again from them.
  DropRendered();
  ReleaseBlock(MemoryManager(), blurred_alpha_);
  ReleaseBlock(MemoryManager(), premultiplied_);
  MarkDocument();
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingImage::GetAlphaBlur(int32_t& radius) {
  radius = alpha_blur_;
  return S_OK;
}

// ---- Rendering ----

// The shape (the source alpha's non-zero pixels, or the whole source) blurred twice and pushed
// inward, so the soft edge lies inside it; then times the source alpha.
HRESULT CTIETemporaryLayer_FloatingImage::Feather() {
  CTIEMemoryManager* memory = MemoryManager();
  const int r = alpha_blur_;
  if (r < 1) {
    // With no source alpha this leaves blurred_alpha_ empty, which RenderImage and RenderAlpha
    // take to mean that there is no alpha to apply.
    ShareBlock(memory, source_alpha_, blurred_alpha_);
    return S_OK;
  }
  const bool has_alpha = source_alpha_.hBlock != 0;
  const STIEPixelBlock& shape = has_alpha ? source_alpha_ : source_image_;
  const TIEImageBufferType type = has_alpha ? source_alpha_.eType : TIEImageBufferType_Gray8;
  const int w = shape.nWidth, h = shape.nHeight;
  if (!AllocateBlock(memory, w, h, type, blurred_alpha_)) return E_OUTOFMEMORY;
  // The margins leave zero pixels around the shape for both blurs to draw on. With r = 4 and w =
  // 10, a is 26 wide with the shape at 8 to 17. The first blur covers 4 to 21 and fills b, 18
  // wide, and the second takes the 10 pixels from 4 in b.
  Scratch a(w + 4 * r, h + 4 * r, type), b(w + 2 * r, h + 2 * r, type);
  if (!a.data || !b.data) return E_OUTOFMEMORY;
  const bool wide = type == TIEImageBufferType_Gray16;
  if (has_alpha) {
    const BlockLock lock(memory, source_alpha_, kTIEBlockRead);
    if (!lock.Data()) return E_FAIL;
    if (wide) {
      ippiThreshold_GTVal_16u_C1R(static_cast<const Ipp16u*>(lock.Data()), source_alpha_.nStride,
                                  reinterpret_cast<Ipp16u*>(a.At(2 * r, 2 * r, type)), a.stride, {w, h}, 0, 65535);
    } else {
      // Every non-zero alpha becomes 255, so faint pixels count fully as shape. Their own strength
      // comes back in the multiplication at the end.
      ippiThreshold_GTVal_8u_C1R(static_cast<const Ipp8u*>(lock.Data()), source_alpha_.nStride,
                                 a.At(2 * r, 2 * r, type), a.stride, {w, h}, 0, 255);
    }
  } else {
    BufferOp_SetC(STIEColor(1.0f, 1.0f), a.At(2 * r, 2 * r, type), a.stride, w, h, type);
  }
  BufferOp_BlurFast(r, a.At(r, r, type), a.stride, b.data, b.stride, w + 2 * r, h + 2 * r, type);
  const BlockLock out(memory, blurred_alpha_, kTIEBlockWrite);
  if (!out.Data()) return E_FAIL;
  BufferOp_BlurFast(r / 2, b.At(r, r, type), b.stride, out.Data(), blurred_alpha_.nStride, w, h, type);
  if (wide) {
    auto* pixels = static_cast<Ipp16u*>(out.Data());
    ippiSubC_16u_C1IRSfs(32767, pixels, blurred_alpha_.nStride, {w, h}, 0);
    ippiMulC_16u_C1IRSfs(2, pixels, blurred_alpha_.nStride, {w, h}, 0);
  } else {
    auto* pixels = static_cast<Ipp8u*>(out.Data());
    // Subtracting and then doubling, both saturating, maps 127 and below to 0, 191 to 128 and 255
    // to 255. Values under about half, where a blurred edge crosses the outline, vanish, and this
    // moves the soft edge inward. The 16-bit branch does the same with 32767.
    ippiSubC_8u_C1IRSfs(127, pixels, blurred_alpha_.nStride, {w, h}, 0);
    ippiMulC_8u_C1IRSfs(2, pixels, blurred_alpha_.nStride, {w, h}, 0);
  }
  if (has_alpha) {
    const BlockLock lock(memory, source_alpha_, kTIEBlockRead);
    if (!lock.Data()) return E_FAIL;
    // Restores the source's partial transparency, which the threshold had flattened.
    BufferOp_Mul(lock.Data(), source_alpha_.nStride, out.Data(), blurred_alpha_.nStride, w, h, type);
  }
  return S_OK;
}

// Fills a target of the layer's size from the whole source. Rectangular placements are zoomed and
// others are warped.
HRESULT CTIETemporaryLayer_FloatingImage::Place(const STIEImageDataBufferEx& source, ITIETiled* target) {
  const SIZE layer = state_.size;
  const RECT all{0, 0, layer.cx - 1, layer.cy - 1};
  if (warp_.rectangular) {
    if (!zoomer_) zoomer_ = new (std::nothrow) CTIEZoomer();
    if (!zoomer_) return E_OUTOFMEMORY;
    // Corners 0 and 2 are opposite ends of the picture, so corner 0 lying to the right of corner 2
    // means a horizontal mirror, and lying below it a vertical one.
    const int mirror_x = warp_.corners[0].x > warp_.corners[2].x ? 1 : 0;
    const int mirror_y = warp_.corners[0].y > warp_.corners[2].y ? 1 : 0;
    return zoomer_->Zoom(&source, SIZE{source.nWidth, source.nHeight}, target, layer, all, mirror_x, mirror_y,
                         TIEInterpolation_Box, nullptr, nullptr);
  }
  if (!warper_) warper_ = new (std::nothrow) CTIEWarper();
  if (!warper_) return E_OUTOFMEMORY;
  // The stored corners are relative to the box, whose top-left is the target's pixel (0, 0), so
  // they are passed unchanged.
  return warper_->Warp(&source, target, &all, warp_.corners, warp_.bilinear, 2);
}

HRESULT CTIETemporaryLayer_FloatingImage::RenderImage() {
  CTIEMemoryManager* memory = MemoryManager();
  if (!premultiplied_.hBlock && source_image_.hBlock) {
    if (!blurred_alpha_.hBlock) {
      // Without an alpha the colours need no multiplication, so the source block is shared instead
      // of copied.
      ShareBlock(memory, source_image_, premultiplied_);
    } else {
      // Built in a local description and moved to premultiplied_ only when complete, so a failure
      // cannot leave a half-filled block that later calls would take as finished.
      STIEPixelBlock block;
      if (!AllocateBlock(memory, source_image_.nWidth, source_image_.nHeight, source_image_.eType, block)) {
        return E_OUTOFMEMORY;
      }
      {
        const BlockLock image(memory, source_image_, kTIEBlockRead), alpha(memory, blurred_alpha_, kTIEBlockRead),
            out(memory, block, kTIEBlockWrite);
        if (!image.Data() || !alpha.Data() || !out.Data()) {
          ReleaseBlock(memory, block);
          return E_FAIL;
        }
        BufferOp_PremultiplyCopy(image.Data(), source_image_.nStride, alpha.Data(), blurred_alpha_.nStride,
                                 out.Data(), block.nStride, nullptr, 0, block.nWidth, block.nHeight, block.eType);
      }
      // The block's reference moves with the description, so none is added.
      premultiplied_ = block;
    }
  }
  // Having no source is not an error here: nothing is rendered, and GetBlendSource then reports
  // the layer inactive.
  if (rendered_image_ || !premultiplied_.hBlock) return S_OK;
  CTIEImage* image = NewImage(state_.size, premultiplied_.eType, kName, 651);
  if (!image) return E_OUTOFMEMORY;
  const BlockLock lock(memory, premultiplied_, kTIEBlockRead);
  const HRESULT status = lock.Data() ? Place(lock.Buffer(), image) : E_FAIL;
  if (FAILED(status)) {
    image->Release();
    return status;
  }
  rendered_image_ = image;
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingImage::RenderAlpha() {
  // Covers a feathered alpha and a warp without one. A rectangular image without a feather fills
  // its whole box and gets a constant alpha further down.
  if (!rendered_alpha_ && (blurred_alpha_.hBlock || (!warp_.rectangular && source_image_.hBlock))) {
    CTIEMemoryManager* memory = MemoryManager();
    // Without a feathered alpha a warp still needs the shape: an opaque one of the source's size.
    std::vector<uint8_t> opaque;
    // Points either into the locked block or into the opaque vector, so both are declared out here
    // to last until Place has read them.
    STIEImageDataBufferEx input;
    std::unique_ptr<BlockLock> lock;
    if (blurred_alpha_.hBlock) {
      lock = std::make_unique<BlockLock>(memory, blurred_alpha_, kTIEBlockRead);
      if (!lock->Data()) return E_FAIL;
      input = lock->Buffer();
    } else {
      try {
        // One byte per pixel, so the width also serves as the stride. A failed allocation throws
        // here and is turned into an error code.
        opaque.assign(static_cast<size_t>(source_image_.nWidth) * source_image_.nHeight, 255);
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
      input = TIEDescribeBuffer(opaque.data(), source_image_.nWidth, source_image_.nWidth, source_image_.nHeight,
                                TIEImageBufferType_Gray8, POINT{0, 0});
    }
    CTIEAlpha* alpha = NewAlpha(state_.size, input.eType, kName, 727);
    if (!alpha) return E_OUTOFMEMORY;
    if (const HRESULT status = Place(input, alpha); FAILED(status)) {
      alpha->Release();
      return status;
    }
    alpha->ShareUniformTiles();
    rendered_alpha_ = alpha;
  }
  if (rendered_alpha_) {
    rendered_alpha_->ShareUniformTiles();
  } else if (rendered_image_) {
    // The plain case needs no Place call, since every tile is simply assigned full storage.
    CTIEAlpha* alpha = NewAlpha(state_.size, TIEImageBufferType_Gray8, kName, 782);
    if (!alpha) return E_OUTOFMEMORY;
    alpha->AssignAllTilesStorage(TIEStorage_Full);
    rendered_alpha_ = alpha;
  }
  return S_OK;
}

// The order matters: the feather comes first because both renderers read blurred_alpha_, and the
// image precedes the alpha because RenderAlpha checks rendered_image_ before making the constant
// one.
HRESULT CTIETemporaryLayer_FloatingImage::Render() {
  if (!blurred_alpha_.hBlock) {
    if (const HRESULT status = Feather(); FAILED(status)) {
      ReleaseBlock(MemoryManager(), blurred_alpha_);  // a half-made feather is not kept
      return status;
    }
  }
  if (const HRESULT status = RenderImage(); FAILED(status)) return status;
  return RenderAlpha();
}

HRESULT CTIETemporaryLayer_FloatingImage::GetBlendSource(STIETemporaryBlendSource& source) {
  source = STIETemporaryBlendSource{};
  source.state = state_;
  source.state.bActive = 0;
  if (!state_.bActive) return S_OK;
  // A failed render is reported as an inactive layer with S_OK, so the rest of the document can
  // still be blended. Whatever is still missing is tried again at the next call.
  if ((!rendered_image_ || !rendered_alpha_) && FAILED(Render())) return S_OK;
  if (!rendered_image_ || !rendered_alpha_) return S_OK;
  source.state.bActive = 1;
  source.pImage = rendered_image_;
  source.pAlpha = rendered_alpha_;
  rendered_image_->AddRef();
  rendered_alpha_->AddRef();
  return S_OK;
}

int64_t CTIETemporaryLayer_FloatingImage::GetMemorySize() {
  // An image without a placement counts as 0, although its blocks are already held.
  if (!state_.bActive) return 0;
  int64_t bytes = 0;
  for (const STIEPixelBlock* block : {&source_image_, &source_alpha_, &blurred_alpha_}) {
    if (block->hBlock) bytes += static_cast<int64_t>(block->nStride) * block->nHeight;
  }
  if (rendered_image_) bytes += static_cast<int64_t>(rendered_image_->GetMemorySize());
  if (rendered_alpha_) bytes += static_cast<int64_t>(rendered_alpha_->GetMemorySize());
  return bytes;
}

// ---- Undo ----

HRESULT CTIETemporaryLayer_FloatingImage::QueryCopyForUndo(CTIETemporaryLayer** copy) {
  // On success the caller receives a new layer, and if it cannot be allocated *copy is null.
  if (!copy) return E_INVALIDARG;
  auto* layer = new (std::nothrow) CTIETemporaryLayer_FloatingImage(Document());
  *copy = layer;
  if (!layer) return E_OUTOFMEMORY;
  CopyFloatingStateTo(layer);
  return S_OK;
}

void CTIETemporaryLayer_FloatingImage::CopyFloatingStateTo(CTIETemporaryLayer_FloatingImage* copy) {
  CopyBaseStateTo(copy);
  // Sharing is enough because UpdateImageAndAlpha puts new pixels in a new block and never writes
  // into a stored one, so neither layer sees the other's later changes. The feathered and rendered
  // stages are not passed on; the copy makes them when it is first blended.
  ShareBlock(MemoryManager(), source_image_, copy->source_image_);
  ShareBlock(MemoryManager(), source_alpha_, copy->source_alpha_);
  copy->alpha_blur_ = alpha_blur_;
  copy->warp_ = warp_;
}

// Puts a fresh copy into the slot and not this layer itself, so the same undo state can be
// restored again.
HRESULT CTIETemporaryLayer_FloatingImage::ReplaceFromUndo(CTIETemporaryLayer** slot) {
  CTIETemporaryLayer* copy = nullptr;
  if (FAILED(QueryCopyForUndo(&copy))) return E_OUTOFMEMORY;
  PutInSlot(copy, slot);
  return S_OK;
}
