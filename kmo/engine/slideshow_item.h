// SPDX-License-Identifier: GPL-3.0-or-later
// One picture of a slideshow's timeline as the frame loop sees it: its time window and
// full-frame flag (its source configuration), its transition, the item before it, which it
// draws while its transition runs, and the drawing of a frame.
#pragma once

#include "kmo/engine/slideshow_buffer.h"
#include "kmo/engine/slideshow_object.h"
#include "kmo/engine/slideshow_rect.h"
#include "kmo/engine/timed_config.h"

class CSlideshowItem : public CSlideshowObject {
 public:
  using CSlideshowObject::CSlideshowObject;
  ~CSlideshowItem() override;

  // Holds a reference to the item before this one (or none), giving back the one it held. S_OK.
  HRESULT SetPrevious(CSlideshowItem* previous);
  CSlideshowItem* GetPrevious() const { return m_pPrevious; }

  // Draws the frame or field of time t into the buffer: field mode 1 or 2 the rows of one
  // field, 3 every row; the picture and frame rectangles are fractions of the frame.
  virtual HRESULT Render(double t, int field_mode, CSlideshowBuffer* buffer, const CSlideshowRect<double>& picture,
                         const CSlideshowRect<double>& frame, float opacity, BOOL as_previous) = 0;

  SSlideshowItem_SourceConfig m_SourceConfig;
  SSlideshowItem_TransitionConfig m_TransitionConfig;

 private:
  CSlideshowItem* m_pPrevious = nullptr;
};
