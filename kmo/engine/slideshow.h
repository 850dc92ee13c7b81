// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's model of one video: its frame format, the items of its timeline in the order
// of their start times and the renderer that receives the frames. Its worker walks the
// timeline frame by frame (field by field when interlaced): it opens items as their windows
// begin, lets the newest open item draw each frame into a buffer, hands the buffer to the
// renderer and closes items whose windows have ended.
#pragma once

#include <vector>

#include "kmo/engine/kmo_stated_object.h"
#include "kmo/engine/slideshow_item.h"
#include "kmo/engine/slideshow_object.h"
#include "kmo/engine/slideshow_renderer.h"

enum KmoSettingsProfile : int {
  PROFILE_NORMAL = 0,
  PROFILE_PREVIEW = 1,
  PROFILE_MENU = 2,
};

// The tuning of a profile, kept under "Finetuned Values\<profile>": the three buffer factors
// size each item's working image as multiples of the frame size.
struct SFinetunedValues {
  int iResizeMethod = 3;
  double dBufferSizeFactor_Min = 1.0;
  double dBufferSizeFactor_Ideal = 2.0;
  double dBufferSizeFactor_Max = 3.0;
  int iBlur = 2;
  double dPreviewSizeFactor = 1.0;
  double dPreviewFPSFactor = 1.0;
};

class CSlideshow : public CKmoStatedObject {
 public:
  CSlideshow() = default;
  ~CSlideshow() override;

  // Stores the format and loads the profile's finetuned values. S_OK.
  HRESULT Setup(int frame_width, int frame_height, double picture_scale, double frame_rate, int color_model,
                BOOL interlaced, BOOL top_field_first, int profile);
  // The profile's defaults, then each value read from the registry within its range and the
  // whole set written back; another profile changes nothing.
  void LoadFinetunedValues(int profile);
  // Waits for a running worker, then holds a reference to the renderer. S_OK.
  HRESULT SetRenderer(CSlideshowRenderer* renderer);
  // Appends the item with a reference, linked to the item before it; E_FAIL for none. Items are
  // added before the start.
  HRESULT AddItem(CSlideshowItem* item);
  HRESULT Cleanup() override;
  HRESULT Run() override;

  const SSlideshowFrameFormat& GetFrameFormat() const { return m_format; }
  // Set by a stop request; the renderers keep a duplicate to wake on it.
  HANDLE GetStopEvent() const { return m_hStopRequest; }
  const std::vector<CSlideshowItem*>& GetItems() const { return m_items; }
  const SFinetunedValues& GetFinetunedValues() const { return m_finetuned; }
  BOOL IsTopFieldFirst() const { return m_bTopFieldFirst; }
  // Tick counts of the last run's start and end.
  DWORD GetRunStartTick() const { return m_dwRunStartTick; }
  DWORD GetRunEndTick() const { return m_dwRunEndTick; }

  // The part of the timeline to run, in seconds, written under the state lock before the
  // start; an end of 0 or less runs to the end of the timeline.
  void SetTimeRange(double start, double end);
  double m_dStartTime = 0;
  double m_dEndTime = 0;
  COLORREF m_clBackground = 0;

 private:
  void Frames();
  void DrawFrame(CSlideshowItem* item, double t, int field_mode, bool borrow);
  double CurrentTime() const;

  SSlideshowFrameFormat m_format;  // 768 x 576, RGB
  double m_dPictureScale = 1.0;
  double m_dFrameRate = 25.0;
  BOOL m_bInterlaced = 0;
  BOOL m_bTopFieldFirst = 0;
  int m_nProfile = PROFILE_NORMAL;
  SFinetunedValues m_finetuned;
  std::vector<CSlideshowItem*> m_items;
  CSlideshowRenderer* m_pRenderer = nullptr;
  DWORD m_dwRunStartTick = 0;
  DWORD m_dwRunEndTick = 0;
};
