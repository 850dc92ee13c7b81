// SPDX-License-Identifier: GPL-3.0-or-later
// The colour transform through which the renderer draws colours and 24-bit images: lighter or
// darker, negative, one ink separation shown as a grey, or one fixed colour instead; its
// settings can be saved and restored around temporary changes.
#pragma once

#include "kba/kim.h"
#include "kba/vector/model/color.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

DEFINE_GUID(IID_IOrvColorTransform, 0xC5AFE469, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

struct IOrvColorTransform : IUnknown {
  // A new transform with the same settings (not the saved ones).
  virtual HRESULT Clone(IOrvColorTransform** out) = 0;
  // Kept for the interface's order; does nothing.
  virtual HRESULT Reserved() = 0;
  virtual HRESULT TransformColor(const tagCOLORDATALITE* color, COLORREF* out) = 0;
  // Both 24-bit images of one size, else E_INVALIDARG and the target stays.
  virtual HRESULT TransformImage(HIMAGE source, HIMAGE target) = 0;
  // 1 when colours change, else 0.
  virtual HRESULT IsActive() = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT SetFixedColor(int on, const tagCOLORDATALITE* color) = 0;
  virtual HRESULT GetFixedColor(int* on, tagCOLORDATALITE* color) = 0;
  // The kinds of CColor::GetRGB: 1 the colour itself, 2 to 5 one ink.
  virtual HRESULT SetSeparation(int kind) = 0;
  virtual HRESULT GetSeparation(int* kind) = 0;
  // -1 (black) to 1 (white), clamped.
  virtual HRESULT SetBrightness(float brightness) = 0;
  virtual HRESULT AddBrightness(float delta) = 0;
  virtual HRESULT GetBrightness(float* brightness) = 0;
  virtual HRESULT SetNegative(int on) = 0;
  virtual HRESULT GetNegative(int* on) = 0;
  // Nonzero pushes the settings; 0 pops the newest back, E_FAIL when none is saved.
  virtual HRESULT SaveState(int save) = 0;
};

// A transform that changes nothing, with one reference for the caller; E_OUTOFMEMORY.
HRESULT colCreateColorTransform(IOrvColorTransform** out);
