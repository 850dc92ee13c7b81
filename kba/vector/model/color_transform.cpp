// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/model/color_transform.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kba/imageops/ipl/tone_curves.h"
#include "kba/orv_unknown.h"

namespace {

// Applies one set of colour settings to single colours or to whole 24-bit images. A colour passes
// through a scratch `CColor`: loaded from the caller's record or the fixed one, brightened,
// inverted, then read out through the separation. An image is copied to the target and changed
// there by `IPLTransformColor` or, with a fixed colour on, the target is filled with that colour's
// transformed value. The settings sit in one plain struct, so cloning, saving and restoring are
// whole-struct copies.
struct TransformState {
  int separation = 1;
  float brightness = 0;
  int fixed = 0;
  tagCOLORDATALITE fixed_color{};
  int negative = 0;
};

template <typename T>
HRESULT Out(T* out, T value) {
  if (out) *out = value;
  return S_OK;
}

class CColorTransform final : public COrvUnknown<IOrvColorTransform, IID_IOrvColorTransform> {
 public:
  explicit CColorTransform(const TransformState& state = {}) : state_(state) {}

  HRESULT Clone(IOrvColorTransform** out) override {
    if (!out) return E_INVALIDARG;
    auto* copy = new (std::nothrow) CColorTransform(state_);
    if (!copy) return E_OUTOFMEMORY;
    return copy->QueryInterface(IID_IOrvColorTransform, reinterpret_cast<void**>(out));
  }
  HRESULT Reserved() override { return S_OK; }

  HRESULT TransformColor(const tagCOLORDATALITE* color, COLORREF* out) override {
    // A null colour is accepted while a fixed colour is on, which is how `FillFixed` calls this.
    if (!out || (!color && !state_.fixed)) return E_INVALIDARG;
    work_.SetCDLite(state_.fixed ? &state_.fixed_color : color);
    // The fraction becomes whole per cent by truncation: -0.5 gives -50, and 0.005 gives 0.
    if (state_.brightness != 0) work_.AdjustBright(static_cast<int>(state_.brightness * 100));
    if (state_.negative) work_.Invert();
    *out = work_.GetRGB(state_.separation);
    return S_OK;
  }

  HRESULT TransformImage(HIMAGE source, HIMAGE target) override {
    if (!source || !target || KIMbpp(source) != 24 || KIMbpp(target) != 24 || KIMWidth(source) != KIMWidth(target) ||
        KIMHeight(source) != KIMHeight(target)) {
      return E_INVALIDARG;
    }
    if (state_.fixed) return FillFixed(target);
    // The length comes from the source's stride, so the copy relies on both images laying out
    // their rows alike. Should the transform then fail, the target already holds the plain copy.
    const size_t bytes = static_cast<size_t>(KIMGetScanBytes(source)) * static_cast<size_t>(KIMHeight(source));
    std::copy(KIMGetBits(source), KIMGetBits(source) + bytes, KIMGetBits(target));
    return IPLTransformColor(target, state_.brightness, state_.negative, state_.separation) ? S_OK : E_FAIL;
  }

  HRESULT IsActive() override {
    // Both answers are success codes, so a caller has to compare with 1 rather than use SUCCEEDED.
    return state_.fixed || state_.brightness != 0 || state_.negative || state_.separation != 1 ? 1 : 0;
  }
  HRESULT Reset() override {
    // The fixed colour's record and the saved settings survive a reset.
    state_.separation = 1;
    state_.brightness = 0;
    state_.fixed = 0;
    state_.negative = 0;
    return S_OK;
  }
  HRESULT SetFixedColor(int on, const tagCOLORDATALITE* color) override {
    state_.fixed = on;
    // Null keeps the earlier colour, so the fixed colour can be switched off and on again without
    // passing it.
    if (color) state_.fixed_color = *color;
    return S_OK;
  }
  HRESULT GetFixedColor(int* on, tagCOLORDATALITE* color) override {
    if (color && state_.fixed) *color = state_.fixed_color;
    return Out(on, state_.fixed);
  }
  HRESULT SetSeparation(int kind) override {
    state_.separation = kind;
    return S_OK;
  }
  HRESULT GetSeparation(int* kind) override { return Out(kind, state_.separation); }
  HRESULT SetBrightness(float brightness) override {
    state_.brightness = std::clamp(brightness, -1.0f, 1.0f);
    return S_OK;
  }
  // The sum is clamped, so steps may not undo each other: 0.75 + 0.5 stops at 1, and -0.5 then
  // gives 0.5.
  HRESULT AddBrightness(float delta) override { return SetBrightness(state_.brightness + delta); }
  HRESULT GetBrightness(float* brightness) override { return Out(brightness, state_.brightness); }
  HRESULT SetNegative(int on) override {
    state_.negative = on;
    return S_OK;
  }
  HRESULT GetNegative(int* on) override { return Out(on, state_.negative); }
  HRESULT SaveState(int save) override {
    if (save) {
      try {
        saved_.push_back(state_);
      } catch (const std::bad_alloc&) {
        return S_OK;  // nothing saved: the caller's pop finds the state before
      }
      return S_OK;
    }
    if (saved_.empty()) return E_FAIL;
    state_ = saved_.back();
    saved_.pop_back();
    return S_OK;
  }

 private:
  // Every pixel of every row the transformed fixed colour, in blue, green, red order.
  HRESULT FillFixed(HIMAGE target) {
    COLORREF rgb = 0;
    TransformColor(nullptr, &rgb);
    // A COLORREF keeps red in its low byte: 0x102030 gives blue 0x10, green 0x20, red 0x30.
    const BYTE bgr[3] = {static_cast<BYTE>((rgb >> 16) & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
                         static_cast<BYTE>(rgb & 0xFF)};
    BYTE* const bits = KIMGetBits(target);
    const int width = KIMWidth(target), stride = KIMGetScanBytes(target);
    for (int y = 0; y < KIMHeight(target); ++y) {
      // Rows start a stride apart, so bytes past width * 3 in a row keep their values.
      BYTE* pixel = bits + static_cast<size_t>(y) * static_cast<size_t>(stride);
      for (int x = 0; x < width; ++x, pixel += 3) std::copy(bgr, bgr + 3, pixel);
    }
    return S_OK;
  }

  TransformState state_;
  std::vector<TransformState> saved_;
  CColor work_;
};

}  // namespace

HRESULT colCreateColorTransform(IOrvColorTransform** out) {
  if (!out) return E_INVALIDARG;
  auto* transform = new (std::nothrow) CColorTransform;
  if (!transform) return E_OUTOFMEMORY;
  return transform->QueryInterface(IID_IOrvColorTransform, reinterpret_cast<void**>(out));
}
