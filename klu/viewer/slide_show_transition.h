// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's animated change from one image to the next. Three screen-sized 32-bit pixel
// buffers (the new image, the old image and the output shown on screen) and one of 27 effects,
// drawn step by step on a 10 ms timer of the window the buffers belong to. The window (the
// preview control) draws each new image into the new-image buffer, starts the transition and,
// while the renderer exists, copies the output buffer to the screen when it paints.
//
// The effects, by number: 0 dithered cross-fade, 1 fade through noise, 2 pan, 3 zoom in,
// 4 zoom out, 5 blocks in order, 6 blocks at random, 7-10 wipes (up, down, right, left),
// 11-14 slides from the four corners, 15-18 pushes, 19-22 uncovers, 23-24 combs,
// 25 pixelation, 26 grey then colour in a striped frame. Effects 0, 1, 25 and 26 need 32-bit
// pixels. Random choices draw from the thread's sequence of Random15.
#pragma once

#include <memory>
#include <random>

#include "klu/utils/d3d_sprite_view.h"
#include "platform/win/types.h"

// The number of effects; Random15 draws one of them.
constexpr int kTransitionEffectCount = 27;

class CKluSlideShowTransition {
 public:
  explicit CKluSlideShowTransition(COLORREF background) : background_(background) {}
  ~CKluSlideShowTransition() { Destroy(); }
  CKluSlideShowTransition(const CKluSlideShowTransition&) = delete;
  CKluSlideShowTransition& operator=(const CKluSlideShowTransition&) = delete;

  // Copies 27 flags; null enables every effect.
  void SetEnabledEffects(const BOOL* flags);
  // Stores the image area; 0 when it is unchanged. A changed area stops a running transition
  // and rebuilds existing buffers (and the hardware view) for the same window; 1.
  int SetRect(const RECT& rect);
  // Remembers the window and creates the buffers at its depth when they do not exist yet.
  void Init(HWND window);
  // Begins the change from the old image to the new one, or shows the new image at once when
  // no effect may run or SkipNextEffect was called.
  void Start();
  // Ends a running transition; the frame shown becomes the old image of the next one.
  void Stop();
  // The next Start shows the new image at once (the picture changed but not the image).
  void SkipNextEffect() { skipNextEffect_ = TRUE; }
  // Blackens the output and old-image buffers, so that the next transition starts from black.
  void ClearBuffers();
  void FreeBuffers();
  // Stops, frees the buffers, the effects' work memory and the hardware view.
  void Destroy();

  // The DC the window copies to the screen when it paints; ReleaseOutputDC gives it back.
  HDC GetOutputDC();
  void ReleaseOutputDC(HDC dc);
  // Shows the output buffer again through the hardware view, when one presents.
  void PresentOutput();

  // The DC and pixels (bottom-up rows, Width() wide) the window draws the new image into.
  HDC GetNewImageDC() const { return newDC_; }
  uint32_t* GetNewImageBits() const { return newBits_; }
  const uint32_t* GetOutputBits() const { return outBits_; }
  const uint32_t* GetOldImageBits() const { return oldBits_; }
  unsigned int Width() const { return width_; }
  unsigned int Height() const { return height_; }
  // A transition is being drawn (the slide show holds its timed advance meanwhile).
  BOOL IsRunning() const { return running_; }
  // The effect chosen last.
  int GetEffect() const { return effect_; }

  // The timer procedure: draws one step of the renderer whose address is the timer's id.
  static void OnStep(HWND window, UINT message, UINT_PTR id, DWORD time);

  // A random crop of 80 to 90 % of the area, at its centre or 5 % from an edge on each axis.
  static RECT PickZoomCrop(const RECT& area);
  // Two rectangles of the area divided by 1.4, along one of the four diagonals: from, to.
  static void PickPanRects(const RECT& area, RECT& from, RECT& to);

 private:
  struct Buffer {
    HDC dc = nullptr;
    HBITMAP dib = nullptr;
    uint32_t* bits = nullptr;
  };

  bool HasBuffers() const { return outDC_ != nullptr && oldDC_ != nullptr && newDC_ != nullptr; }
  size_t BufferBytes() const { return size_t{width_} * height_ * 4; }
  bool Allows(int effect) const;
  int ChooseEffect(int counting) const;
  void DrawStep();
  // Copies a rectangle of screen coordinates (row 0 at the top) of one buffer into the output.
  void CopyToOutput(const uint32_t* src, int srcX, int srcY, int dstX, int dstY, int width, int height);
  void CopyNewInPlace(int x, int y, int width, int height) { CopyToOutput(newBits_, x, y, x, y, width, height); }
  void StepFade();
  void StepZoom();
  void StepBlocks();
  void StepWipe();
  void StepSlide();
  void StepPixelate();
  void StepGreyFrame();
  void MakeSoftenedCopy();
  void FreeSoftenedCopy();

  UINT_PTR timerId_ = 0;
  int step_ = -1;
  int family_ = 6;
  int variant_ = 1;
  int effect_ = 26;
  BOOL running_ = FALSE;
  BOOL skipNextEffect_ = FALSE;
  std::unique_ptr<std::mt19937> noise_;  // effect 1
  std::unique_ptr<bool[]> blocksDone_;  // effect 6
  unsigned int width_ = 0, height_ = 0;
  RECT areaRect_{};
  RECT zoomFrom_{}, zoomTo_{};
  BOOL enabled_[kTransitionEffectCount] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE,
                                           TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE,
                                           TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
  HWND window_ = nullptr;
  int bitsPerPixel_ = 0;
  HDC outDC_ = nullptr, oldDC_ = nullptr, newDC_ = nullptr;
  HBITMAP outDIB_ = nullptr, oldDIB_ = nullptr, newDIB_ = nullptr;
  uint32_t *newBits_ = nullptr, *outBits_ = nullptr, *oldBits_ = nullptr;
  Buffer blur_;
  BOOL eventsLocked_ = FALSE;
  COLORREF background_;
  std::unique_ptr<CD3DSpriteView> d3d_;
  BYTE useD3D_ = 0;
};
