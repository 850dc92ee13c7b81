// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_transition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "kba/kim_formats.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "klu/utils/fast_memory.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/random.h"

namespace {

constexpr UINT kStepMs = 10;
constexpr int kRandRange = 32768;  // Random15 gives 0 to 32767
constexpr int kVariantCounts[7] = {2, 3, 2, 4, 14, 1, 1};
constexpr int kStepCounts[7] = {32, 64, 128, 32, 32, 24, 140};
constexpr int kPixelateCounts[12] = {128, 120, 112, 104, 96, 88, 80, 72, 64, 56, 48, 40};
constexpr uint32_t kFrameColours[2] = {0x0000A5, 0xD6D600};  // by the parity of the draw
constexpr uint32_t kNoiseSeed = 4357;

int Round(double value) { return static_cast<int>(std::floor(value + 0.5)); }
bool Needs32Bits(int effect) { return effect == 0 || effect == 1 || effect == 25 || effect == 26; }
int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
uint32_t Pixel(int blue, int green, int red) {
  return static_cast<uint32_t>(blue) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(red) << 16;
}

// The noise generator of effect 1: MT19937 whose 624 words are seeded as a linear congruential
// sequence (seed | 1, then each word the previous one times 69069) and marked used up, so that
// the first draw regenerates them. The standard engine takes such a state from its text form.
std::unique_ptr<std::mt19937> MakeNoiseGenerator(uint32_t seed) {
  std::ostringstream words;
  uint32_t word = seed | 1;
  for (size_t i = 0; i < std::mt19937::state_size; ++i, word *= 69069u) words << word << ' ';
  auto generator = std::make_unique<std::mt19937>();
  std::istringstream(words.str()) >> *generator;
  return generator;
}

// A 32-bit DIB section of width by height (bottom-up rows) selected into a new memory DC
// compatible with reference; an empty buffer when any part fails.
bool CreateBuffer(HDC reference, unsigned int width, unsigned int height, HDC& dc, HBITMAP& dib, uint32_t*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(KIMCalcScanBytes(static_cast<int>(width), 32)) * height;
  dc = CreateCompatibleDC(reference);
  void* pixels = nullptr;
  dib = dc != nullptr ? CreateDIBSection(reference, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr;
  if (dib == nullptr || pixels == nullptr) {
    if (dib != nullptr) DeleteObject(dib);
    if (dc != nullptr) DeleteDC(dc);
    dc = nullptr;
    dib = nullptr;
    bits = nullptr;
    return false;
  }
  SelectObject(dc, dib);
  bits = static_cast<uint32_t*>(pixels);
  return true;
}

void DeleteBuffer(HDC& dc, HBITMAP& dib, uint32_t*& bits) {
  if (dc != nullptr) DeleteDC(dc);
  if (dib != nullptr) DeleteObject(dib);
  dc = nullptr;
  dib = nullptr;
  bits = nullptr;
}

// Copies a rectangle between two 32-bit pixel buffers whose rows are as wide as the buffer.
// Nothing is copied when a corner lies outside its buffer; the size is clipped to both.
void CopyPixelRect(uint32_t* dst, int dstWidth, int dstHeight, const uint32_t* src, int srcWidth, int srcHeight,
                   int srcX, int srcY, int dstX, int dstY, int width, int height) {
  if (srcX < 0 || srcY < 0 || dstX < 0 || dstY < 0 || srcX >= srcWidth || srcY >= srcHeight || dstX >= dstWidth ||
      dstY >= dstHeight)
    return;
  width = std::min({width, srcWidth - srcX, dstWidth - dstX});
  height = std::min({height, srcHeight - srcY, dstHeight - dstY});
  if (width <= 0 || height <= 0) return;
  const size_t rowBytes = size_t(width) * 4;
  for (int row = 0; row < height; ++row)
    FastMemCpy(dst + size_t(dstY + row) * dstWidth + dstX, src + size_t(srcY + row) * srcWidth + srcX, rowBytes);
}

}  // namespace

void CKluSlideShowTransition::SetEnabledEffects(const BOOL* flags) {
  for (int i = 0; i < kTransitionEffectCount; ++i) enabled_[i] = flags != nullptr ? flags[i] : TRUE;
}

int CKluSlideShowTransition::SetRect(const RECT& rect) {
  if (EqualRect(&rect, &areaRect_)) return 0;
  // The running transition ends on the buffers of the old size, before the size changes.
  const bool rebuild = HasBuffers();
  if (rebuild) {
    Stop();
    FreeBuffers();
  }
  areaRect_ = rect;
  width_ = static_cast<unsigned int>(std::abs(rect.right - rect.left));
  height_ = static_cast<unsigned int>(std::abs(rect.bottom - rect.top));
  if (rebuild) Init(window_);
  if (d3d_ != nullptr) {
    d3d_->Release();
    d3d_->CreateD3DSprite(window_);
  }
  return 1;
}

void CKluSlideShowTransition::Init(HWND window) {
  window_ = window;
  if (newDC_ == nullptr && outDC_ == nullptr) {
    const HDC windowDC = GetDC(window);
    // The buffers are 32-bit whatever the screen: every effect works on whole pixels. The
    // screen's depth decides which effects may run.
    bitsPerPixel_ = windowDC != nullptr ? GetDeviceCaps(windowDC, BITSPIXEL) : 0;
    const bool created = width_ > 0 && height_ > 0 &&
                         CreateBuffer(windowDC, width_, height_, newDC_, newDIB_, newBits_) &&
                         CreateBuffer(windowDC, width_, height_, oldDC_, oldDIB_, oldBits_) &&
                         CreateBuffer(windowDC, width_, height_, outDC_, outDIB_, outBits_);
    if (!created) FreeBuffers();
    if (windowDC != nullptr) ReleaseDC(window, windowDC);
  }
  useD3D_ = KbaLoadRegBOOLW(L"Preferences", L"UseDirectXforSlideShow", 1, 0) != 0 && bitsPerPixel_ == 32;
  if (useD3D_ && d3d_ == nullptr) {
    d3d_ = std::make_unique<CD3DSpriteView>();
    d3d_->CreateD3DSprite(window);
  }
}

bool CKluSlideShowTransition::Allows(int effect) const {
  return enabled_[effect] && (bitsPerPixel_ == 32 || !Needs32Bits(effect));
}

int CKluSlideShowTransition::ChooseEffect(int counting) const {
  if (counting == 1)
    for (int effect = 0; effect < kTransitionEffectCount; ++effect)
      if (Allows(effect)) return effect;
  int drawn = effect_;
  for (int draw = 0; draw < 1000; ++draw) {
    drawn = Random15() % kTransitionEffectCount;
    if (drawn != effect_ && Allows(drawn)) break;
  }
  return drawn;
}

void CKluSlideShowTransition::Start() {
  Stop();
  int counting = 0;
  for (int effect = 0; effect < kTransitionEffectCount; ++effect) counting += Allows(effect) ? 1 : 0;
  if (counting == 0 || skipNextEffect_) {
    skipNextEffect_ = FALSE;
    if (HasBuffers()) {
      FastMemCpy(oldBits_, newBits_, BufferBytes());
      FastMemCpy(outBits_, newBits_, BufferBytes());
    }
    return;
  }
  effect_ = ChooseEffect(counting);
  family_ = 0;
  variant_ = effect_;
  while (variant_ >= kVariantCounts[family_]) variant_ -= kVariantCounts[family_++];
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  // The timer's id is the renderer's address, which only a window's timer keeps.
  timerId_ = window_ != nullptr
                 ? SetTimer(window_, reinterpret_cast<UINT_PTR>(this), kStepMs, &CKluSlideShowTransition::OnStep)
                 : 0;
  running_ = timerId_ != 0;
  if (!eventsLocked_) {
    KdaLockEventsDispatch();
    eventsLocked_ = TRUE;
  }
  step_ = 0;
  skipNextEffect_ = FALSE;
}

void CKluSlideShowTransition::Stop() {
  running_ = FALSE;
  if (timerId_ != 0) {
    KillTimer(window_, timerId_);
    timerId_ = 0;
  }
  if (eventsLocked_) {
    KdaUnlockEventsDispatch();
    eventsLocked_ = FALSE;
  }
  if (HasBuffers()) FastMemCpy(oldBits_, outBits_, BufferBytes());
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

void CKluSlideShowTransition::ClearBuffers() {
  if (!HasBuffers()) return;
  FastMemSet(outBits_, 0, BufferBytes());
  FastMemSet(oldBits_, 0, BufferBytes());
}

void CKluSlideShowTransition::FreeBuffers() {
  DeleteBuffer(newDC_, newDIB_, newBits_);
  DeleteBuffer(oldDC_, oldDIB_, oldBits_);
  DeleteBuffer(outDC_, outDIB_, outBits_);
}

void CKluSlideShowTransition::Destroy() {
  Stop();
  FreeBuffers();
  FreeSoftenedCopy();
  noise_.reset();
  blocksDone_.reset();
  if (d3d_ != nullptr) d3d_->Release();
  d3d_.reset();
}

// The hardware view never presents here (it stays invalid), so the output buffer is what the
// window shows and nothing is handed back or presented.
HDC CKluSlideShowTransition::GetOutputDC() {
  if (useD3D_ && d3d_ != nullptr && d3d_->IsValid()) return d3d_->GetSurfaceDC(TRUE);
  return outDC_;
}

void CKluSlideShowTransition::ReleaseOutputDC(HDC dc) {
  if (useD3D_ && d3d_ != nullptr && dc != nullptr && dc != outDC_) d3d_->ReleaseSurfaceDC(FALSE);
}

void CKluSlideShowTransition::PresentOutput() {
  if (!useD3D_ || d3d_ == nullptr || !d3d_->IsValid() || !HasBuffers()) return;
  const HDC surface = d3d_->GetSurfaceDC(FALSE);
  if (surface == nullptr) return;
  BitBlt(surface, 0, 0, static_cast<int>(width_), static_cast<int>(height_), outDC_, 0, 0, SRCCOPY);
  d3d_->ReleaseSurfaceDC(TRUE);
}

void CKluSlideShowTransition::OnStep(HWND, UINT, UINT_PTR id, DWORD) {
  auto* self = reinterpret_cast<CKluSlideShowTransition*>(id);
  if (!self->running_) return;
  if (self->HasBuffers()) self->DrawStep();
  const bool finished = ++self->step_ >= kStepCounts[self->family_];
  if (finished) self->step_ = 0;
  InvalidateRect(self->window_, nullptr, FALSE);
  UpdateWindow(self->window_);
  if (finished) self->Stop();
}

void CKluSlideShowTransition::DrawStep() {
  switch (family_) {
    case 0: return StepFade();
    case 1: return StepZoom();
    case 2: return StepBlocks();
    case 3: return StepWipe();
    case 4: return StepSlide();
    case 5: return StepPixelate();
    default: return StepGreyFrame();
  }
}

void CKluSlideShowTransition::CopyToOutput(const uint32_t* src, int srcX, int srcY, int dstX, int dstY, int width,
                                           int height) {
  if (width <= 0 || height <= 0) return;
  const int w = static_cast<int>(width_), h = static_cast<int>(height_);
  CopyPixelRect(outBits_, w, h, src, w, h, srcX, h - srcY - height, dstX, h - dstY - height, width, height);
}

// One quarter of the pixels a step: the rows of the step's parity, every second pixel from
// column 0 or 1; after four steps every pixel has been drawn once at the step's weights.
void CKluSlideShowTransition::StepFade() {
  const int s = step_, w = static_cast<int>(width_), h = static_cast<int>(height_);
  const int firstColumn = (s & 3) == 1 || (s & 3) == 2 ? 1 : 0;
  if (variant_ == 1 && s == 0) noise_ = MakeNoiseGenerator(kNoiseSeed);
  const int a = s < 28 ? s + 1 : 32;
  const float sourceWeight = s <= 15 ? 1.0f - s / 16.0f : (s - 16) / 16.0f;
  for (int row = s & 1; row < h; row += 2) {
    const size_t base = size_t(h - 1 - row) * w;
    for (int x = firstColumn; x < w; x += 2) {
      const uint32_t fresh = newBits_[base + x], old = oldBits_[base + x];
      uint32_t& out = outBits_[base + x];
      if (variant_ == 0) {
        const auto mix = [&](int shift) { return (Channel(fresh, shift) * a + Channel(old, shift) * (32 - a)) / 32; };
        out = Pixel(mix(0), mix(8), mix(16));
        continue;
      }
      const uint32_t noise = ((*noise_)() & 0x3F) + 96;
      if (s >= 28) {
        out = fresh & 0xFFFFFF;
        continue;
      }
      const uint32_t source = s <= 15 ? old : fresh;
      const auto blend = [&](int shift) {
        const int value = static_cast<int>(Channel(source, shift) * sourceWeight + noise * (1.0f - sourceWeight));
        return std::clamp(value, 0, 255);
      };
      out = Pixel(blend(0), blend(8), blend(16));
    }
  }
  if (s == kStepCounts[0] - 1) noise_.reset();
}

// Averages every pixel with its right neighbour, then with its neighbour in the next scan line.
void CKluSlideShowTransition::MakeSoftenedCopy() {
  if (!CreateBuffer(outDC_, width_, height_, blur_.dc, blur_.dib, blur_.bits)) return;
  FastMemCpy(blur_.bits, newBits_, BufferBytes());
  const int w = static_cast<int>(width_), h = static_cast<int>(height_);
  // Each byte's integer half of the sum, four bytes at once.
  const auto average = [](uint32_t p, uint32_t q) { return (p & q) + (((p ^ q) & 0xFEFEFEFEu) >> 1); };
  for (int line = 0; line < h; ++line) {
    uint32_t* row = blur_.bits + size_t(line) * w;
    for (int x = 0; x + 1 < w; ++x) row[x] = average(row[x], row[x + 1]);
  }
  for (int line = 0; line + 1 < h; ++line) {
    uint32_t* row = blur_.bits + size_t(line) * w;
    for (int x = 0; x < w; ++x) row[x] = average(row[x], row[x + w]);
  }
}

void CKluSlideShowTransition::FreeSoftenedCopy() { DeleteBuffer(blur_.dc, blur_.dib, blur_.bits); }

// The source rectangle moves from zoomFrom to zoomTo and is stretched over the whole output.
void CKluSlideShowTransition::StepZoom() {
  const RECT area{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  if (step_ == 0) {
    if (variant_ == 0) {
      PickPanRects(area, zoomFrom_, zoomTo_);
    } else {
      zoomFrom_ = variant_ == 1 ? area : PickZoomCrop(area);
      zoomTo_ = variant_ == 1 ? PickZoomCrop(area) : area;
    }
    if (bitsPerPixel_ == 32) MakeSoftenedCopy();
  }
  const double t = step_ / 63.0;
  const auto edge = [t](LONG from, LONG to) { return Round(from + (to - from) * t); };
  const int left = edge(zoomFrom_.left, zoomTo_.left), top = edge(zoomFrom_.top, zoomTo_.top);
  const int right = edge(zoomFrom_.right, zoomTo_.right), bottom = edge(zoomFrom_.bottom, zoomTo_.bottom);
  // The softened copy keeps the moving picture from flickering; the frame that stays on screen
  // afterwards is drawn from the sharp one.
  const bool last = step_ == kStepCounts[1] - 1;
  StretchBlt(outDC_, 0, 0, area.right, area.bottom, blur_.dc != nullptr && !last ? blur_.dc : newDC_, left, top,
             right - left, bottom - top, SRCCOPY);
  if (last) FreeSoftenedCopy();
}

// A grid of 16 by 8 blocks, in order or at random; the last step adds the strips right of and
// below the grid.
void CKluSlideShowTransition::StepBlocks() {
  const int w = static_cast<int>(width_), h = static_cast<int>(height_);
  const int bw = w / 16, bh = h / 8;
  int block = step_;
  if (variant_ == 1) {
    if (step_ == 0) blocksDone_ = std::make_unique<bool[]>(128);
    block = Random15() * 128 / kRandRange;
    while (blocksDone_[block]) block = (block + 1) % 128;
    blocksDone_[block] = true;
  }
  CopyNewInPlace(block % 16 * bw, block / 16 * bh, bw, bh);
  if (step_ == kStepCounts[2] - 1) {
    CopyNewInPlace(16 * bw, 0, w - 16 * bw, h);
    CopyNewInPlace(0, 8 * bh, w, h - 8 * bh);
    blocksDone_.reset();
  }
}

// 32 bands of rows or columns; the rows or columns the bands leave go with the last or first.
void CKluSlideShowTransition::StepWipe() {
  const int s = step_, w = static_cast<int>(width_), h = static_cast<int>(height_);
  const int bh = h / 32, c = w / 32, rest = h % 32;
  switch (variant_) {
    case 0: {
      const int top = s == 31 ? 0 : h - (s + 1) * bh;
      return CopyNewInPlace(0, top, w, h - s * bh - top);
    }
    case 1:
      return s == 0 ? CopyNewInPlace(0, 0, w, rest + bh) : CopyNewInPlace(0, rest + s * bh, w, bh);
    case 2:
      return CopyNewInPlace(s * c, 0, s == 31 ? w - s * c : c, h);
    default:
      return CopyNewInPlace((31 - s) * c, 0, w - (31 - s) * c, h);
  }
}

// x and y are the parts still to come, cx and cy the parts done.
void CKluSlideShowTransition::StepSlide() {
  const int w = static_cast<int>(width_), h = static_cast<int>(height_);
  const double remaining = 1.0 - (step_ + 1) / 32.0;
  const int x = Round(w * remaining), y = Round(h * remaining), cx = w - x, cy = h - y;
  const uint32_t *fresh = newBits_, *old = oldBits_;
  switch (variant_) {
    case 0: return CopyToOutput(fresh, x, y, 0, 0, cx, cy);
    case 1: return CopyToOutput(fresh, 0, 0, x, y, cx, cy);
    case 2: return CopyToOutput(fresh, x, 0, 0, y, cx, cy);
    case 3: return CopyToOutput(fresh, 0, y, x, 0, cx, cy);
    case 4:
      CopyToOutput(fresh, x, 0, 0, 0, cx, h);
      return CopyToOutput(old, 0, 0, cx, 0, x, h);
    case 5:
      CopyToOutput(old, cx, 0, 0, 0, x, h);
      return CopyToOutput(fresh, 0, 0, x, 0, cx, h);
    case 6:
      CopyToOutput(fresh, 0, y, 0, 0, w, cy);
      return CopyToOutput(old, 0, 0, 0, cy, w, y);
    case 7:
      CopyToOutput(old, 0, cy, 0, 0, w, y);
      return CopyToOutput(fresh, 0, 0, 0, y, w, cy);
    case 8:
      CopyNewInPlace(0, 0, w, cy);
      return CopyToOutput(old, 0, 0, 0, cy, w, y);
    case 9:
      CopyToOutput(old, 0, cy, 0, 0, w, y);
      return CopyNewInPlace(0, y, w, cy);
    case 10:
      CopyNewInPlace(0, 0, cx, h);
      return CopyToOutput(old, 0, 0, cx, 0, x, h);
    case 11:
      CopyToOutput(old, cx, 0, 0, 0, x, h);
      return CopyNewInPlace(x, 0, cx, h);
    case 12: {
      const int bh = h / 32;
      for (int band = 0; band < 32; ++band)
        band % 2 == 0 ? CopyNewInPlace(x, band * bh, cx, bh) : CopyNewInPlace(0, band * bh, cx, bh);
      return CopyNewInPlace(x, 32 * bh, cx, h - 32 * bh);
    }
    default: {
      const int bw = w / 32;
      for (int band = 0; band < 32; ++band)
        band % 2 == 0 ? CopyNewInPlace(band * bw, y, bw, cy) : CopyNewInPlace(band * bw, 0, bw, cy);
      return CopyNewInPlace(32 * bw, y, w - 32 * bw, cy);
    }
  }
}

// Blocks filled from the 2 by 2 pixels at their centres, stretched by nearest neighbour: OLD
// coarsening, then NEW refining. Drawn in the pixels, as a stretch of each block would.
void CKluSlideShowTransition::StepPixelate() {
  const int s = step_, w = static_cast<int>(width_), h = static_cast<int>(height_);
  if (s == kStepCounts[5] - 1) return CopyNewInPlace(0, 0, w, h);
  const int n = s < 12 ? kPixelateCounts[s] : kPixelateCounts[23 - s];
  const uint32_t* source = s < 12 ? oldBits_ : newBits_;
  const int bw = Round(double(w) / n), bh = Round(double(h) / n);
  if (bw <= 0 || bh <= 0 || w < 2 || h < 2) return;
  const auto at = [&](int x, int y) { return source[size_t(h - 1 - y) * w + x]; };
  for (int row = 0; row < n && row * bh < h; ++row) {
    const int y0 = row * bh, centreY = std::clamp(y0 + (bh - 1) / 2, 0, h - 2);
    for (int column = 0; column < n && column * bw < w; ++column) {
      const int x0 = column * bw, centreX = std::clamp(x0 + (bw - 1) / 2, 0, w - 2);
      const int width = std::min(bw, w - x0);
      for (int dy = 0; dy < bh && y0 + dy < h; ++dy) {
        const int sy = centreY + dy * 2 / bh;
        uint32_t* line = outBits_ + size_t(h - 1 - y0 - dy) * w + x0;
        const uint32_t left = at(centreX, sy), right = at(centreX + 1, sy);
        const int split = (bw + 1) / 2;  // the first column that takes the right pixel
        std::fill_n(line, std::min(split, width), left);
        if (width > split) std::fill_n(line + split, width - split, right);
      }
    }
  }
}

// Bands of NEW turned grey in a scattered order, then NEW in colour block by block, inside a
// frame striped every 8 rows in one of two colours drawn at random.
void CKluSlideShowTransition::StepGreyFrame() {
  const int s = step_, w = static_cast<int>(width_), h = static_cast<int>(height_);
  if (s == kStepCounts[6] - 1) return CopyNewInPlace(0, 0, w, h);
  if (s < 108) {
    const int i = 107 - s, m = i % 36, band = m / 6 + (m % 6) * 6 + (i / 36) * 36, bh = h / 108;
    for (size_t p = size_t(band) * bh * w, end = size_t(band + 1) * bh * w; p < end; ++p) {
      const uint32_t pixel = newBits_[p];
      const int grey = (19234 * Channel(pixel, 8) + 9798 * Channel(pixel, 16) + 3736 * Channel(pixel, 0)) / 32768;
      outBits_[p] = Pixel(grey, grey, grey);
    }
  } else {
    const int block = s - 108, bw = w / 4, bh = h / 8;
    CopyNewInPlace(block % 4 * bw, block / 4 * bh, bw, bh);
  }
  const int frame = w / 20;
  if (frame <= 0) return;
  uint32_t colour = 0;
  for (int row = 0; row < h; ++row) {
    if (row % 8 == 0) colour = kFrameColours[Random15() & 1];
    uint32_t* line = outBits_ + size_t(h - 1 - row) * w;
    if (row < frame || row >= h - frame) {
      std::fill_n(line, w, colour);
    } else {
      std::fill_n(line, std::min(frame, w), colour);
      std::fill_n(line + std::max(w - frame, 0), std::min(frame, w), colour);
    }
  }
}

RECT CKluSlideShowTransition::PickZoomCrop(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  const double f = Random15() / 32767.0 * 0.1 + 0.8;
  int cropWidth, cropHeight;
  if (height < width) {
    cropWidth = Round(width * f);
    cropHeight = Round(double(cropWidth) * height / width);
  } else {
    cropHeight = Round(height * f);
    cropWidth = height > 0 ? Round(double(cropHeight) * width / height) : 0;
  }
  const auto place = [](int choice, LONG start, LONG end, int size, int crop) -> LONG {
    const int margin = Round(size * 0.05);
    if (choice == 0) return start + margin;
    if (choice == 1) return start + (size - crop) / 2;
    return end - margin - crop;
  };
  const LONG top = place(Random15() % 3, area.top, area.bottom, height, cropHeight);
  const LONG left = place(Random15() % 3, area.left, area.right, width, cropWidth);
  return RECT{left, top, left + cropWidth, top + cropHeight};
}

void CKluSlideShowTransition::PickPanRects(const RECT& area, RECT& from, RECT& to) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  const int cropWidth = Round(width / 1.4), cropHeight = Round(height / 1.4);
  LONG fromLeft = area.left + (width - cropWidth) / 3, fromTop = area.top + (height - cropHeight) / 3;
  LONG toLeft = area.right - cropWidth - (width - cropWidth) / 3;
  LONG toTop = area.bottom - cropHeight - (height - cropHeight) / 3;
  if (Random15() & 1) std::swap(fromLeft, toLeft);
  if (Random15() & 1) std::swap(fromTop, toTop);
  from = RECT{fromLeft, fromTop, fromLeft + cropWidth, fromTop + cropHeight};
  to = RECT{toLeft, toTop, toLeft + cropWidth, toTop + cropHeight};
}
