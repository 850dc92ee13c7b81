// SPDX-License-Identifier: GPL-3.0-or-later
// One picture of a slideshow's timeline: its time window and full-frame flag (its source
// configuration), the transition that brings it in, set up from a transition code, the item
// before it, which it draws while its transition runs, and what it holds while its window is
// open: the picture, its working image in the resampler and, for a wipe, the wipe's mask. It
// draws each frame: the background, its picture through its pan-and-zoom rectangle and, while
// its transition runs, the item before it combined with its own picture by fades, a flash from
// white, slides or a wipe through the grey mask; its captions outside the transition.
#pragma once

#include <kba/kim.h>

#include <memory>
#include <vector>

#include "kmo/engine/fast_image_sizer.h"
#include "kmo/engine/pan_zoom_rect_factory.h"
#include "kmo/engine/slideshow_buffer.h"
#include "kmo/engine/slideshow_object.h"
#include "kmo/engine/slideshow_rect.h"
#include "kmo/engine/timed_config.h"

class CSlideshow;

class CSlideshowItem : public CSlideshowObject {
 public:
  // Of the slideshow, which outlives it; none for an item of no slideshow.
  explicit CSlideshowItem(CSlideshow* slideshow);
  ~CSlideshowItem() override;

  // Holds a reference to the item before this one (or none), giving back the one it held. S_OK.
  HRESULT SetPrevious(CSlideshowItem* previous);
  CSlideshowItem* GetPrevious() const { return m_pPrevious; }

  // Fills the configuration, whose time span is set, from the transition code: the fades' keys,
  // the slides' rectangles, the wipes' SMPTE numbers; code 2 picks one of codes 3 to 155, code 0
  // changes nothing. S_OK.
  static HRESULT SetTransition(SSlideshowItem_TransitionConfig& config, int code);

  // The picture of the source configuration as a 24-bit image: S_OK, or E_FAIL without one.
  HRESULT LoadPicture();
  // The mask of the transition's wipe number at the frame size: S_OK, or E_FAIL without one.
  HRESULT LoadWipeMask();
  // Everything the open item held; the link to the item before stays. S_OK.
  HRESULT FreeImages();

  // Draws the frame or field of time t into the buffer: field mode 1 or 2 the rows of one
  // field, 3 every row; the picture and frame rectangles are fractions of the frame. Drawn as
  // the previous item, only the picture with the opacity. E_INVALIDARG without a buffer.
  virtual HRESULT Render(double t, int field_mode, CSlideshowBuffer* buffer, const CSlideshowRect<double>& picture,
                         const CSlideshowRect<double>& frame, float opacity, BOOL as_previous);
  // The part of the working image (its pixels) into the destination (fractions of the frame),
  // cut to the frame, with the opacity or the mask buffer's alphas. E_INVALIDARG without a
  // buffer, E_FAIL without a working image.
  HRESULT DrawImage(int field_mode, const CSlideshowRect<double>& source, const CSlideshowRect<double>& destination,
                    CSlideshowBuffer* buffer, float opacity, CSlideshowBuffer* mask = nullptr);

  SSlideshowItem_SourceConfig m_SourceConfig;
  SSlideshowItem_TransitionConfig m_TransitionConfig;

 protected:
  // The picture, its working image in the resampler and the wipe's mask; the result of the
  // picture's loading.
  HRESULT OnOpen() override;
  HRESULT OnClose() override;

  CSlideshow* m_pSlideshow;
  HIMAGE m_hPicture = 0;
  HIMAGE m_hWorkingImage = 0;
  std::unique_ptr<CFastImageSizer> m_FastImageSizer;
  HIMAGE m_hWipeMask = 0;
  HIMAGE m_hThreshold = 0;
  HIMAGE m_hBlurred = 0;
  std::vector<float> m_AlphaTable;
  CSlideshowBuffer* m_pMaskBuffer = nullptr;
  CSlideshowPanAndZoomRectFactory m_PanAndZoom;
  COLORREF m_clBackground = 0;

 private:
  void RenderFade(double t, int field_mode, CSlideshowBuffer* buffer, const CSlideshowRect<double>& source,
                  const CSlideshowRect<double>& picture, const CSlideshowRect<double>& frame);
  void RenderFlash(double t, int field_mode, CSlideshowBuffer* buffer, const CSlideshowRect<double>& source,
                   const CSlideshowRect<double>& picture, const CSlideshowRect<double>& frame);
  void RenderSlide(double t, int field_mode, CSlideshowBuffer* buffer, const CSlideshowRect<double>& source,
                   const CSlideshowRect<double>& picture, const CSlideshowRect<double>& frame);
  void RenderWipe(double t, int field_mode, CSlideshowBuffer* buffer, const CSlideshowRect<double>& source,
                  const CSlideshowRect<double>& picture, const CSlideshowRect<double>& frame);
  // The previous item's picture into the rectangle, when there is one.
  void RenderPrevious(double t, int field_mode, CSlideshowBuffer* buffer, const CSlideshowRect<double>& into,
                      float opacity);
  // The mask buffer's alphas for the wipe's level, its work images made at the first frame.
  bool PrepareWipeMask(int level);

  CSlideshowItem* m_pPrevious = nullptr;
};
