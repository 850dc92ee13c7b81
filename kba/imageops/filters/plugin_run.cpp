// SPDX-License-Identifier: GPL-3.0-or-later
// Running a plug-in filter: the parameter block, the host procedures it offers, the selectors in
// their order and the pixel buffers the filter asks for. The host procedures take no context, so
// the run in progress is reached through one process-wide pointer; a second run while one is in
// progress is refused.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/imageops/filters/plane_buffer.h"
#include "kba/imageops/filters/plugin_module.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/kim/image_object.h"
#include "kba/kim_drawing.h"
#include "kba/kpi_plugin.h"
#include "platform/gdi/blit.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

struct KPIHandleBlock {
  uint8_t* data;
  int32_t size;
};

namespace {

constexpr int32_t kSpace = 1000000;
constexpr int32_t kScratchSize = 64000;
constexpr int16_t kNoMemory = -108;

struct Run {
  KPIFilterRecord record{};
  KPIPlatformData platform{};
  KPIBufferProcs bufferProcs{};
  KPIResourceProcs resourceProcs{};
  KPIHandleProcs handleProcs{};
  char errorString[256]{};
  KPIHostCallbacks callbacks{};
  HIMAGE input = 0;     // what the filter reads: the source, or its halved copy at 48 bits
  KimImageRef halved;   // the halved copy
  KimImageRef working;  // what the filter writes, handed to the caller
  HIMAGE mask = 0;      // 8 bits, 0 unselected
  KimImageRef convertedMask;
  KimImageRef scaledMask;
  PlaneBuffer in, out;
  KPIHandle scratch = nullptr;
  int valueBytes = 1;
};

std::atomic<bool> running{false};
Run* current = nullptr;

bool IsMaskDepth(int bits) { return bits == 1 || bits == 8; }
bool IsSourceDepth(int bits) { return bits == 24 || bits == 48; }
bool Empty(const KPIRect& r) { return r.right == r.left || r.bottom == r.top; }
bool Same(const KPIRect& a, const KPIRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Stores the buffer's planes into the working image, under the automatic mask when it is on.
void WriteBack(Run& run, const PlaneBuffer& buffer) {
  WritePlaneBuffer(buffer, run.working.Get(), run.record.autoMask ? run.mask : 0, run.valueBytes);
}

// The whole-rate part of a 16.16 rate.
int WholeRate(int32_t rate) { return rate >> 16; }

// The request's rectangle times the rate, each edge held within the image's last column or row.
RECT ScaledRegion(const KPIRect& r, int rate, HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  const auto limit = [rate](int32_t v, int most) {
    return static_cast<LONG>(std::clamp<int64_t>(int64_t{rate} * v, 0, most));
  };
  return {limit(r.left, width - 1), limit(r.top, height - 1), limit(r.right, width - 1), limit(r.bottom, height - 1)};
}

// The input for the request: straight from the input image, or at a sampling rate of 2 or more
// from its region n times the request's, resampled to the request's size plus one.
bool FillInput(Run& run) {
  const KPIFilterRecord& f = run.record;
  const int n = WholeRate(f.inputRate);
  if (n < 2) return FillPlaneBuffer(run.in, run.input, f.inRect, f.inLoPlane, f.inHiPlane, run.valueBytes, f.inRect.left,
                               f.inRect.top);
  const RECT region = ScaledRegion(f.inRect, n, run.input);
  if (PlaneRowBytes(f.inRect, f.inLoPlane, f.inHiPlane, run.valueBytes) < 0) return false;
  const KimImageRef sampled(KIMCreateImage(f.inRect.right - f.inRect.left + 1, f.inRect.bottom - f.inRect.top + 1,
                                           KIMbpp(run.input)));
  if (!sampled || !IPLResizeROI(run.input, sampled.Get(), region, 0, 0, 0)) return false;
  return FillPlaneBuffer(run.in, sampled.Get(), f.inRect, f.inLoPlane, f.inHiPlane, run.valueBytes, 0, 0);
}

// The mask for the request, its first memory row its top row: the whole mask below a rate of 2,
// else its region resampled to the request's size plus one.
bool FillMask(Run& run) {
  const KPIFilterRecord& f = run.record;
  const int t = WholeRate(f.maskRate);
  run.scaledMask.Reset();
  if (t < 2) {
    run.scaledMask.Reset(KimCreateImageFromEx(run.mask, 1));
  } else {
    const RECT region = ScaledRegion(f.maskRect, t, run.mask);
    if (PlaneRowBytes(f.maskRect, 0, 0, 1) < 0) return false;
    run.scaledMask.Reset(KIMCreateImage(f.maskRect.right - f.maskRect.left + 1, f.maskRect.bottom - f.maskRect.top + 1, 8));
    if (run.scaledMask && !IPLResizeROI(run.mask, run.scaledMask.Get(), region, 0, 0, 0)) run.scaledMask.Reset();
  }
  if (!run.scaledMask || !KIMFlipImage(run.scaledMask.Get(), 2)) return false;
  run.record.maskData = KIMGetBits(run.scaledMask.Get());
  run.record.maskRowBytes = static_cast<int32_t>(KIMGetScanBytes(run.scaledMask.Get()));
  return true;
}

// Moves the buffers on to the filter's current requests. False when one could not be had.
bool Advance(Run& run) {
  KPIFilterRecord& f = run.record;
  if (run.in.filled && !(Same(run.in.rect, f.inRect) && run.in.lo == f.inLoPlane && run.in.hi == f.inHiPlane &&
                         run.in.rate == f.inputRate)) {
    run.in.filled = false;
  }
  if (run.out.filled) {
    WriteBack(run, run.out);
    run.out.filled = false;
  }
  f.inData = nullptr;
  if (!Empty(f.inRect)) {
    if (!run.in.filled) {
      if (!FillInput(run)) return false;
      run.in.rect = f.inRect, run.in.lo = f.inLoPlane, run.in.hi = f.inHiPlane, run.in.rate = f.inputRate;
    }
    f.inData = run.in.bytes.get();
    f.inRowBytes = run.in.rowBytes;
  }
  f.outData = nullptr;
  if (!Empty(f.outRect)) {
    if (!FillPlaneBuffer(run.out, run.working.Get(), f.outRect, f.outLoPlane, f.outHiPlane, run.valueBytes, f.outRect.left,
                    f.outRect.top)) {
      return false;
    }
    run.out.rect = f.outRect, run.out.lo = f.outLoPlane, run.out.hi = f.outHiPlane;
    f.outData = run.out.bytes.get();
    f.outRowBytes = run.out.rowBytes;
  }
  f.maskData = nullptr;
  if (!Empty(f.maskRect) && run.mask) return FillMask(run);
  return true;
}

// ---- The host procedures ----

// True when a key press waits in the thread's queue and it is Escape (taken out of the queue),
// or Escape is held down.
BOOL AbortRequested() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) return FALSE;
  // A look at the queue may answer the quit request whatever the range; it is no key.
  if (message.message == WM_KEYDOWN && message.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
    PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
    return TRUE;
  }
  return GetKeyState(VK_ESCAPE) < 0;
}

void ForwardProgress(int32_t done, int32_t total) {
  const KPIHostCallbacks& c = current->callbacks;
  if (c.progress) c.progress(c.userData, std::max(done, 0), total);
}

int16_t AllocateBuffer(int32_t size, void** buffer) {
  if (!buffer) return kNoMemory;
  *buffer = size >= 0 ? new (std::nothrow) uint8_t[static_cast<size_t>(size)] : nullptr;
  return *buffer ? 0 : kNoMemory;
}
void* LockBuffer(void* buffer, BOOL /*moveHigh*/) { return buffer; }
void UnlockBuffer(void* /*buffer*/) {}
void FreeBuffer(void* buffer) { delete[] static_cast<uint8_t*>(buffer); }
int32_t BufferSpace() { return kSpace; }

int16_t CountResources(uint32_t /*type*/) { return 0; }
KPIHandle GetResource(uint32_t /*type*/, int16_t /*index*/) { return nullptr; }
void DeleteResource(uint32_t /*type*/, int16_t /*index*/) {}
int16_t AddResource(uint32_t /*type*/, KPIHandle /*data*/) { return 0; }

// A handle of `size` zero bytes (4 for a size of 0); null for a negative size or no memory.
KPIHandle NewHandle(int32_t size) {
  if (size < 0) return nullptr;
  const int32_t bytes = size == 0 ? 4 : size;
  auto* data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (!data) return nullptr;
  auto* handle = new (std::nothrow) KPIHandleBlock{data, bytes};
  if (!handle) std::free(data);
  return handle;
}
void DisposeHandle(KPIHandle handle) {
  if (!handle) return;
  std::free(handle->data);
  delete handle;
}
int32_t HandleSize(KPIHandle handle) { return handle ? handle->size : 0; }
int16_t SetHandleSize(KPIHandle handle, int32_t size) {
  if (!handle || size < 0) return kNoMemory;
  const int32_t bytes = size == 0 ? 4 : size;
  auto* data = static_cast<uint8_t*>(std::realloc(handle->data, static_cast<size_t>(bytes)));
  if (!data) return kNoMemory;
  if (bytes > handle->size) std::memset(data + handle->size, 0, static_cast<size_t>(bytes - handle->size));
  handle->data = data;
  handle->size = bytes;
  return 0;
}
void* LockHandle(KPIHandle handle, BOOL /*moveHigh*/) {
  if (!handle) handle = current->scratch;
  return handle ? handle->data : nullptr;
}
void UnlockHandle(KPIHandle /*handle*/) {}
void RecoverSpace(int32_t /*size*/) {}
void DisposeRegularHandle(KPIHandle /*handle*/) {}

void HostProc(int16_t /*selector*/, intptr_t* /*data*/) {}
void ProcessEvent(void* /*event*/) {}

int16_t GetPropertyObsolete(uint32_t /*signature*/, uint32_t /*key*/, int32_t /*index*/, intptr_t* simple,
                            KPIHandle* complex) {
  if (simple) *simple = 0;
  if (complex) *complex = nullptr;
  return 0;
}

// Shows the rectangle of an RGB pixel map on the device context at (row, column).
int16_t DisplayPixels(const KPIPixelMap* source, const KPIRect* rect, int32_t row, int32_t column,
                      void* deviceContext) {
  if (!source || !rect || source->imageMode != kKPIModeRGB || !source->baseAddr) return -1;
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width <= 0 || height <= 0) return -1;
  const KimImageRef shown(KIMCreateImage(width, height, 24));
  if (!shown) return -1;
  const auto* base = static_cast<const uint8_t*>(source->baseAddr);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = base + static_cast<int64_t>(rect->top + y) * source->rowBytes +
                             static_cast<int64_t>(rect->left + x) * source->colBytes;
      // Interleaved maps step one byte per plane; planar ones by the plane step.
      const int64_t planeStep = source->planeBytes == 1 ? 1 : source->planeBytes;
      for (int plane = 0; plane < 3; ++plane) *PlaneAt(shown.Get(), x, y, plane, 1) = pixel[plane * planeStep];
    }
  }
  RECT to{column, row, column + width, row + height};
  KIMBitBlt(static_cast<HDC>(deviceContext), &to, shown.Get(), nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  return 0;
}

// Choosing a colour and the special colours come from the caller's colour function.
int16_t ColorServices(KPIColorServicesInfo* info) {
  if (!info || info->infoSize != static_cast<int32_t>(sizeof(KPIColorServicesInfo)) || info->reserved ||
      info->pointToSample) {
    return -1;
  }
  info->resultGamutInfoValid = FALSE;
  info->resultInGamut = FALSE;
  if (info->selector == 1) return 0;
  if (info->selector != 0 && info->selector != 3) return -1;
  const KPIHostCallbacks& c = current->callbacks;
  if (!c.colour || info->sourceSpace != 0) return -1;
  info->resultSpace = 0;
  int32_t mode = 0;
  if (info->selector == 3) mode = info->colorComponents[0] == 0 ? 2 : info->colorComponents[0] == 1 ? 1 : 0;
  int32_t values[3] = {};
  if (!c.colour(c.userData, mode, &values[0], &values[1], &values[2])) return -1;
  for (int i = 0; i < 3; ++i) info->colorComponents[i] = static_cast<int16_t>(values[i]);
  return 0;
}

int16_t AdvanceState() { return Advance(*current) ? 0 : kNoMemory; }

void FillRecord(Run& run, HWND window, HIMAGE source, const RECT& rect, bool deep) {
  KPIFilterRecord& f = run.record;
  run.platform.window = window;
  run.bufferProcs = {2, 5, AllocateBuffer, LockBuffer, UnlockBuffer, FreeBuffer, BufferSpace};
  run.resourceProcs = {3, 4, CountResources, GetResource, DeleteResource, AddResource};
  run.handleProcs = {1,          8,           NewHandle,    DisposeHandle,       HandleSize,
                     SetHandleSize, LockHandle, UnlockHandle, RecoverSpace, DisposeRegularHandle};
  f.abortProc = AbortRequested;
  f.progressProc = ForwardProgress;
  f.imageSize = f.wholeSize = {KIMHeight(source), KIMWidth(source)};
  f.planes = 3;
  f.filterRect = {rect.top, rect.left, rect.bottom, rect.right};
  f.maxSpace = f.bufferSpace = kSpace;
  f.haveMask = run.mask ? TRUE : FALSE;
  f.autoMask = TRUE;
  f.backColor = 0;
  f.foreColor = 0xFFFFFFFF;
  f.hostSig = kKPIHostSignature;
  f.hostProc = HostProc;
  f.processEvent = ProcessEvent;
  f.imageMode = deep ? kKPIModeRGB48 : kKPIModeRGB;
  f.imageHRes = f.imageVRes = 0x8000;
  f.platformData = &run.platform;
  f.bufferProcs = &run.bufferProcs;
  f.resourceProcs = &run.resourceProcs;
  f.displayPixels = DisplayPixels;
  f.colorServices = ColorServices;
  f.advanceState = AdvanceState;
  f.handleProcs = &run.handleProcs;
  f.filterCase = 1;
  f.getPropertyObsolete = GetPropertyObsolete;
  f.supportsPadding = TRUE;
  f.inputPadding = f.outputPadding = f.maskPadding = -3;
  f.samplingSupport = TRUE;
  f.inLayerPlanes = f.outLayerPlanes = 3;
  f.inColumnBytes = f.outColumnBytes = deep ? 6 : 3;
  f.inPlaneBytes = f.outPlaneBytes = deep ? 2 : 1;
  f.depth = deep ? 16 : 0;
  f.errorString = run.errorString;
}

// A 1-bit mask as 8 bits: 255 where the bit is clear, 0 where it is set.
HIMAGE MaskFromBits(HIMAGE bits) {
  const HIMAGE mask = KIMCreateImage(KIMWidth(bits), KIMHeight(bits), 8);
  if (!mask) return 0;
  KimInitAlphaPalette(mask);
  for (int y = 0; y < KIMHeight(bits); ++y) {
    const BYTE* from = KIMGetBits(bits) + static_cast<size_t>(y) * KIMGetScanBytes(bits);
    BYTE* to = KIMGetBits(mask) + static_cast<size_t>(y) * KIMGetScanBytes(mask);
    for (int x = 0; x < KIMWidth(bits); ++x) to[x] = (from[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  }
  return mask;
}

// Every 16-bit value v as (v + 1) / 2 (0 to 32768), or back: 32768 as 65535, v as 2v.
void Halve(HIMAGE image, bool back) {
  for (int y = 0; y < KIMHeight(image); ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
    for (int i = 0; i < 3 * KIMWidth(image); ++i) {
      const uint32_t v = row[i];
      row[i] = static_cast<uint16_t>(back ? (v == 0x8000 ? 0xFFFF : std::min<uint32_t>(2 * v, 0xFFFF)) : (v + 1) / 2);
    }
  }
}

enum class Outcome { kDone, kCancelled, kFailed };

bool CancelAnswer(int16_t result) { return result == 1 || result == 5 || result == kKPIUserCancelled; }

// Sends one selector; false when the filter raised an exception.
bool Send(KPIEntryPoint entry, int16_t selector, Run& run, intptr_t& data, int16_t& result) {
  result = 0;
  try {
    entry(selector, &run.record, &data, &result);
    return true;
  } catch (...) {
    return false;
  }
}

Outcome RunSelectors(KPIEntryPoint entry, Run& run) {
  intptr_t data = 0;
  int16_t result = 0;
  for (const int16_t selector : {kKPISelectorParameters, kKPISelectorPrepare}) {
    if (!Send(entry, selector, run, data, result) || result != 0) return Outcome::kFailed;
  }
  if (!Send(entry, kKPISelectorStart, run, data, result)) return Outcome::kFailed;
  if (CancelAnswer(result)) return Outcome::kCancelled;
  if (result != 0) return Outcome::kFailed;
  Outcome outcome = Outcome::kDone;
  const KPIFilterRecord& f = run.record;
  while (!Empty(f.inRect) || !Empty(f.outRect) || !Empty(f.maskRect)) {
    if (!Advance(run)) {
      outcome = Outcome::kFailed;
      break;
    }
    if (!Send(entry, kKPISelectorContinue, run, data, result)) return Outcome::kFailed;
    if (CancelAnswer(result) || result == 209) {
      outcome = Outcome::kCancelled;
      break;
    }
    if (result != 0) {
      outcome = Outcome::kFailed;
      break;
    }
  }
  if (!Send(entry, kKPISelectorFinish, run, data, result)) return Outcome::kFailed;
  if (CancelAnswer(result) && outcome == Outcome::kDone) outcome = Outcome::kCancelled;
  run.in = {};
  if (outcome == Outcome::kDone && run.out.filled) WriteBack(run, run.out);
  run.out = {};
  return outcome;
}

HRESULT ApplyFilter(KPIEntryPoint entry, Run& run, HWND window, HIMAGE source, const RECT& rect, HIMAGE mask,
                    HIMAGE* result, const KPIHostCallbacks* callbacks) {
  const bool deep = KIMbpp(source) == 48;
  run.valueBytes = deep ? 2 : 1;
  if (mask && KIMbpp(mask) == 1) {
    run.convertedMask.Reset(MaskFromBits(mask));
    if (!run.convertedMask) return E_OUTOFMEMORY;
    mask = run.convertedMask.Get();
  }
  run.mask = mask;
  run.input = source;
  if (deep) {
    run.halved.Reset(KIMCreateImageFrom(source, 0));
    if (!run.halved) return E_OUTOFMEMORY;
    Halve(run.halved.Get(), false);
    run.input = run.halved.Get();
  }
  run.working.Reset(KIMCreateImageFrom(run.input, 0));
  if (!run.working) return E_OUTOFMEMORY;
  if (callbacks && callbacks->size == 16) run.callbacks = *callbacks;
  FillRecord(run, window, source, rect, deep);
  run.scratch = NewHandle(kScratchSize);
  if (!run.scratch) return E_OUTOFMEMORY;
  const Outcome outcome = RunSelectors(entry, run);
  DisposeHandle(run.scratch);
  if (outcome == Outcome::kCancelled) return S_FALSE;
  if (outcome == Outcome::kFailed) return E_FAIL;
  if (deep) Halve(run.working.Get(), true);
  *result = run.working.Detach();
  return S_OK;
}

}  // namespace

extern "C" KBA_API HRESULT KPIApplyFilter(KPIPlugInState* state, HWND window, HIMAGE source, const RECT* rect,
                                          HIMAGE mask, HIMAGE* result, const KPIHostCallbacks* callbacks) {
  if (result) *result = 0;
  if (!state || !state->module || !source || !rect || !result) return E_INVALIDARG;
  if (!IsSourceDepth(KIMbpp(source)) || (mask && !IsMaskDepth(KIMbpp(mask)))) return E_INVALIDARG;
  const KPIEntryPoint entry = FilterEntryPoint(*state);
  if (!entry) return E_FAIL;
  // The host procedures reach the run through one pointer: one run at a time in the process.
  if (running.exchange(true)) return E_FAIL;
  HRESULT answer = E_OUTOFMEMORY;
  try {
    Run run;
    current = &run;
    answer = ApplyFilter(entry, run, window, source, *rect, mask, result, callbacks);
  } catch (const std::bad_alloc&) {
    answer = E_OUTOFMEMORY;
  }
  current = nullptr;
  running.store(false);
  return answer;
}
