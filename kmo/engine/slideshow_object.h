// SPDX-License-Identifier: GPL-3.0-or-later
// The base of everything that belongs to one slideshow, and the frame format that the
// slideshow gives its objects: the frame size and the colour model of its buffers. Items and
// renderers are opened and closed by the slideshow's frame loop and count how often.
#pragma once

#include <atomic>

#include "kmo/engine/color_model.h"
#include "kmo/engine/kmo_object.h"
#include "platform/com/hresult.h"

// Owned by the slideshow, which outlives its objects.
struct SSlideshowFrameFormat {
  int nFrameWidth = 768;
  int nFrameHeight = 576;
  int nColorModel = CM_RGB;
};

class CSlideshowObjectBase : public CKmoObject {
 public:
  // Not referenced: the owner outlives the object. None for an object of no slideshow.
  explicit CSlideshowObjectBase(const SSlideshowFrameFormat* format) : m_pFormat(format) {}

  const SSlideshowFrameFormat* GetFrameFormat() const { return m_pFormat; }

 private:
  const SSlideshowFrameFormat* m_pFormat;
};

class CSlideshowObject : public CSlideshowObjectBase {
 public:
  using CSlideshowObjectBase::CSlideshowObjectBase;

  // One opening more: E_FAIL when the count comes round to 0, else what OnOpen answers, on
  // every opening.
  virtual HRESULT Open();
  // One opening less: E_FAIL when none is left; OnClose's answer when the last one ends, else
  // E_ABORT.
  virtual HRESULT Close();
  virtual LONG GetOpenCount() const { return m_nOpenCount; }

 protected:
  virtual HRESULT OnOpen() { return S_OK; }
  virtual HRESULT OnClose() { return S_OK; }

 private:
  std::atomic<LONG> m_nOpenCount{0};
};
