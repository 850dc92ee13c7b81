// SPDX-License-Identifier: GPL-3.0-or-later
// One frame (or field) of a slideshow while it is drawn and handed on, in two forms that are
// converted into each other only when asked for: a float picture (four floats a pixel, 1.0
// for the byte 255, in the slideshow's colour model) and a 24-bit image.
#pragma once

#include <kba/kim.h>

#include "kmo/engine/slideshow_object.h"
#include "kmo/engine/slideshow_rect.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

enum KmoBufferForm : int {
  AB_FLOAT = 0,
  AB_HIMAGE = 1,
};

class CSlideshowBuffer : public CSlideshowObjectBase {
 public:
  explicit CSlideshowBuffer(const SSlideshowFrameFormat* format) : CSlideshowObjectBase(format) {}
  ~CSlideshowBuffer() override;

  // The float form at that size, filled from a valid image form: E_INVALIDARG when the image
  // form has another size, E_OUTOFMEMORY when nothing could be allocated (also for 0 x 0).
  virtual HRESULT CreateFloat(int width, int height);
  // At the image form's size, else at the slideshow's frame size; E_INVALIDARG without either.
  virtual HRESULT CreateFloatDefault();
  // The float form brought up to date and made the only valid one; null when none can be made.
  virtual float* GetFloatForWrite();
  virtual int GetFloatCount();
  virtual int GetFloatBytes();
  virtual void FreeFloat();
  virtual HRESULT CreateImage(int width, int height);
  virtual HRESULT CreateImageDefault();
  virtual BYTE* GetImageBitsForWrite();
  virtual int GetImageBytes();
  // The image form brought up to date and made the only valid one; 0 when none can be made.
  virtual HIMAGE GetImageForWrite();
  virtual void FreeImage();
  // The size, after creating the float form at the default size when it is missing.
  virtual int GetWidth();
  virtual int GetHeight();
  // Forgets the forms asked for, so that nothing stale is converted.
  virtual void Invalidate(BOOL float_form, BOOL image_form);
  virtual void FreeAll();
  virtual void SetTag(DWORD tag) { m_dwTag = tag; }
  virtual DWORD GetTag() const { return m_dwTag; }

  // Brings the form up to date from the other: S_OK when it already is, S_FALSE when neither
  // is valid, E_INVALIDARG unless both exist, E_FAIL for an unknown colour model.
  HRESULT _SyncBuffer(int form);

  // Fills the float form (the only valid one afterwards): the outer rectangle with v, the
  // inner one inside it with w. Pixel rectangles with inclusive edges, cut to the buffer; the
  // field mode is not used, fills cover every row.
  HRESULT FillByValues(const RECT& outer, const float v[4], const RECT& inner, const float w[4]);
  // The same with colours (red in the low byte) times their opacities, in the colour model.
  HRESULT FillByColors(const RECT& outer, COLORREF c1, float a1, const RECT& inner, COLORREF c2, float a2);
  // Rectangles as fractions of the buffer, each coordinate held to 0..1.
  HRESULT FillFrame(int field_mode, const CSlideshowRect<double>& outer, COLORREF c1, float a1,
                    const CSlideshowRect<double>& inner, COLORREF c2, float a2);
  HRESULT FillRect(int field_mode, const CSlideshowRect<double>& rect, COLORREF color, float opacity);

 private:
  // The four floats of a colour times an opacity in the slideshow's colour model.
  void ColorValues(COLORREF color, float opacity, float out[4]) const;
  RECT ToPixels(const CSlideshowRect<double>& rect);
  int ColorModel() const;

  int m_nWidth = 0;
  int m_nHeight = 0;
  float* m_pFloat = nullptr;
  HIMAGE m_hImage = 0;
  int m_bFloatValid = 0;
  int m_bImageValid = 0;
  DWORD m_dwTag = 0;
};
