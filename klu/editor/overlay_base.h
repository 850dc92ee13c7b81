// SPDX-License-Identifier: GPL-3.0-or-later
// The base of everything the editor view draws over the image (selection outline, focus
// points, tool cursors, drag rectangles, crop frames): a counted object with flags that say
// how and when the view's renderer draws it.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "klu/editor/drawing_backends.h"
#include "platform/win/types.h"

class IrViewRenderer;

// Flag bits of an overlay.
enum : uint32_t {
  kIroKindMask = 0x0F,          // 0 frame overlay, 1 floating overlay; others cannot be shown
  kIroKindFrame = 0,
  kIroKindFloating = 1,
  kIroReportsBounds = 0x10,     // GetBounds is asked; else the whole client area counts
  kIroAnimated = 0x20,          // redrawn at every animation tick
  kIroTilesOnly = 0x40,         // never drawn over the margins
  kIroDepthShift = 24,          // 1-15 (0 means 8): a greater depth is drawn earlier
  kIroDepthMask = 0x0F000000,
  kIroListed = 0xC0000000,      // set while the overlay is in one of the renderer's lists
};

class IroBase : public COrvUnknown<IUnknown, IID_IUnknown> {
 public:
  // The overlay starts with one reference, its creator's.
  IroBase(IrViewRenderer* renderer, uint32_t flags);
  IroBase(const IroBase&) = delete;
  IroBase& operator=(const IroBase&) = delete;

  // The bounding rectangle in client coordinates; S_OK when given.
  virtual HRESULT GetBounds(RECT* out);
  // Draws clipped to the rectangles (count >= 1).
  virtual HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) = 0;
  // Applies a change of state; with a context the overlay erases and redraws itself through it.
  virtual HRESULT ApplyUpdate(void* change, IrDrawContext* context, const RECT* bounds);

  // Into the renderer's lists without a repaint; S_OK without effect when already shown.
  HRESULT Show();
  // Out of them without a repaint; S_OK when not shown.
  HRESULT Hide();
  HRESULT Update(void* change);
  // The surface's mask batch, for several mask draws at once.
  HRESULT BeginMask();
  HRESULT EndMask();

  uint32_t Flags() const { return flags_; }
  int Kind() const { return static_cast<int>(flags_ & kIroKindMask); }
  // 1-15; a stored 0 counts as 8.
  int Depth() const;
  bool IsListed() const { return (flags_ & kIroListed) == kIroListed; }
  void SetListed(bool listed) { flags_ = listed ? flags_ | kIroListed : flags_ & ~kIroListed; }
  IrViewRenderer* Renderer() const { return renderer_; }

 protected:
  ~IroBase() override = default;

 private:
  uint32_t flags_;
  IrViewRenderer* const renderer_;
};

// Hides the overlay when it is shown (with a repaint) and releases the caller's reference.
HRESULT ReleaseOverlay(IroBase* overlay);
