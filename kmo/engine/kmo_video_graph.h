// SPDX-License-Identifier: GPL-3.0-or-later
// The video of one slideshow of a project: a timeline built with one item per picture (its
// span, motion, transition and, when texts go into the pictures, its captions) and either the
// renderer of the encoder path that writes the frames to the encoder's pipe, or the preview
// renderer that shows them in a window at their real speed. The graph starts, stops and waits
// for the timeline as the disc encoder and the preview drive it.
#pragma once

#include "kmo/engine/avs_encoder_renderer.h"
#include "kmo/engine/preview_renderer.h"
#include "kmo/engine/project_record.h"
#include "kmo/engine/slideshow.h"

class CKmoVideoGraph {
 public:
  CKmoVideoGraph() = default;
  virtual ~CKmoVideoGraph();
  CKmoVideoGraph(const CKmoVideoGraph&) = delete;
  CKmoVideoGraph& operator=(const CKmoVideoGraph&) = delete;

  // A new timeline of the slideshow (index 16: the menu's entry) in the disc's YUV form, whose
  // renderer writes to the output handle. The result of AddItems.
  HRESULT BuildEncoder(const SKmoProject& project, int slideshow, HANDLE output);
  // A new timeline of the project's first slideshow in RGB for a window, with the preview's
  // fine-tuned values; the two pictures (either may be none) are kept until the next teardown,
  // so that entries naming them by handle stay valid. The result of AddItems.
  HRESULT BuildPreview(const SKmoProject& project, HIMAGE first, HIMAGE second);
  // The window the preview draws into and the picture's rectangle in its client area (all
  // zero: the whole client area); E_UNEXPECTED without a preview renderer.
  HRESULT SetPreviewWindow(HWND window);
  HRESULT SetPreviewRect(const RECT& rect);
  // The slideshow's pictures as items of the timeline, over its background colour. S_OK.
  HRESULT AddItems(const SKmoProject& project, int slideshow);

  // E_UNEXPECTED without a timeline (Stop and Release do nothing then).
  HRESULT SetCallback(KmoNotifyCallback callback, UINT_PTR user_data);
  HRESULT Start(BOOL wait);
  HRESULT Stop(BOOL wait);
  void SetNotifyWindow(HWND window, UINT message);
  // Runs the part from..to of the timeline (to 0: to its end) and waits until it has started,
  // keeping the thread's windows alive when modal.
  HRESULT Play(double from, double to, BOOL modal);
  HRESULT StopPlayback(BOOL modal);
  // The run's result once it has ended and left nothing behind; E_UNEXPECTED without a timeline.
  HRESULT WaitResult();
  // Stops the timeline and lets go of it and its renderer. Safe on an empty graph.
  void Teardown();

  CSlideshow* GetTimeline() const { return m_pSlideshow; }
  // The preview's renderer while a preview timeline stands; none otherwise.
  const CSlideshowRenderer_Wnd* GetPreviewRenderer() const { return m_pPreviewRenderer; }

 private:
  void CreateTimeline(const SKmoProject& project, BOOL encoding, int profile);

  CSlideshow* m_pSlideshow = nullptr;
  CSlideshowRenderer_Wnd* m_pPreviewRenderer = nullptr;
  CSlideshowRenderer_AVSEncoder* m_pEncoderRenderer = nullptr;
  HIMAGE m_hPreviewImages[2] = {};
};
