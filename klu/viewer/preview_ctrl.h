// SPDX-License-Identifier: GPL-3.0-or-later
// The child window every preview of the suite shows its picture in: one loaded-image record of
// the media layer (still image, vector document, animation, sound or video), owned by whoever
// hands it over (normally a preview cache entry) and taken away again with Clear. It never
// loads anything; what its owner decides (a load still pending, the background colour) it
// asks through the Customize interface. It carries a floating histogram of the shown image and
// can mark the image's blown-out highlights and shadows.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/kim.h"
#include "kba/kim_flic.h"
#include "kba/media_loader.h"
#include "kba/media_files.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "klu/viewer/zoom_steps/zoom_steps.h"
#include "platform/com/unknown.h"
#include "platform/ui/opengl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

struct IOrvDocument;
struct IOrvView;
class CKluSlideShowTransition;
class CKluPreviewTool;
class CKluPreviewTool_Zoom;
class CKluPreviewTool_Pan;

class CKluPreviewCtrl : public CWnd {
 public:
  // What the owner answers for the control; the control's own object gives the defaults.
  class Customize {
   public:
    virtual ~Customize() = default;
    virtual BOOL IsLoading() { return FALSE; }
    virtual BOOL HasProvisionalImage() { return FALSE; }
    virtual BOOL ShowLoadingText() { return TRUE; }
    // The window colour of the colour scheme in force.
    virtual COLORREF GetBackgroundColor(int kind, BOOL themed);
    virtual void OnPositionChanged() {}
    virtual void OnPlayStateChanged() {}
  };

  // The control's timers.
  enum : UINT_PTR { kAnimationTimer = 1, kMediaPollTimer = 2, kPrescaleTimer = 3, kRepaintTimer = 4 };
  static constexpr UINT kPrescaleInterval = 750;
  static constexpr UINT kRepaintDelay = 300;
  // Sent by the main tab bar to module windows: redraw at once.
  static constexpr UINT kRedrawNowMessage = 0x808A;

  CKluPreviewCtrl();
  ~CKluPreviewCtrl() override;

  // Creates the control as a child of the parent.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);

  // Shows a record the owner keeps: 1 when it is shown and playing was set up; 0 for a null
  // record, a failed set-up, or a larger image of the record shown (keepZoom), which needs
  // nothing more of the owner.
  BOOL SetImage(KdaLoadedImage* record, int iconIndex, BOOL keepZoom);
  // Forgets the record. Without repaintNow the blank picture waits 300 ms for a next record.
  void Clear(BOOL resetLockedZoom, BOOL repaintNow);
  // Installs the owner's answers; null goes back to the defaults.
  void SetCustomize(Customize* c) { customize = c ? c : &ownCustomize; }

  void SetBarsHidden(int hidden) { barsHidden = hidden; }
  int GetBarsHidden() const { return barsHidden; }
  BOOL IsExposureWarningShown() const { return exposureWarning; }
  BOOL IsHistogramVisible() const { return histogramVisible; }
  void SetKeepHistogram(BOOL keep) { keepHistogram = keep; }
  int GetPlayState() const { return playState; }
  void SetResumePlayState(int state) { resumeState = state; }
  void SetMouseTarget(HWND target) { mouseTarget = target; }
  void SetFitQuality(int quality) { fitQuality = quality; }
  void SetZoomQuality(int quality) { zoomQuality = quality; }
  void SetRepaintOnClear(BOOL repaint) { repaintOnClear = repaint; }
  void SetPageView(BOOL on) { pageView = on; }
  void EnableZoom(BOOL on) { zoomEnabled = on; }
  void SetTransition(CKluSlideShowTransition* renderer) { transition = renderer; }
  void SetThemed(BOOL on) { themed = on; }

  // The key under which the histogram's visibility is kept ("Histogram\Viewer"); empty: not kept.
  void SetRegistryKey(const wchar_t* key);
  void ShowHistogram(BOOL on);
  void ToggleHistogram() { ShowHistogram(!histogramVisible); }
  void ShowExposureWarning(BOOL on);
  void ToggleExposureWarning() { ShowExposureWarning(!exposureWarning); }

  // The scaled copy goes; InvalidateDisplayImage also repaints without erasing.
  void DropDisplayImage();
  void InvalidateDisplayImage();
  // The deferred repaint of Clear, when the cache selected a new entry.
  void ScheduleRepaint();
  // Never use OpenGL from now on (the slide show draws otherwise).
  void ReleaseOpenGL();

  // Vector documents: -1 without a record, while loading or without a document.
  int GetPageCount() const;
  int GetCurrentPage() const;
  void SetCurrentPage(int page);
  void SetDeviceFlag(BOOL on);
  void RedrawDocument();

  // Playing animations, sound and video: play states 0 stopped, 1 paused, 2 playing.
  void Play();
  void Pause();
  void Stop();
  void TogglePlay();
  // Animations in frames (the last frame's index), sound and video in seconds; FALSE with 0
  // without such a record or for a null `out`.
  BOOL GetDuration(float* out);
  BOOL GetPosition(float* out);
  // An animation goes to the nearest frame, a sound or video to the time.
  void Seek(float position);
  void GoToFrame(float frame);
  // The state to hand to the next control: the play state of a shown animation, sound or
  // video, else the state kept for resuming.
  int GetPlayStateToKeep() const;

  // Zoom and scrolling of a still or animated image (zoom 0 is fit). Every operation does
  // nothing without a zoom-enabled control and an image; SetZoom and ZoomAt also wait for a
  // running transition.
  static constexpr float kMinZoom = kZoomStepsMin, kMaxZoom = kZoomStepsMax;
  // The step nearest to a scale, of the steps a dragged rectangle can reach (0 below 1/128).
  static float NearestZoomStep(float scale);
  // The zoom command's next step up or down from a scale, or the nearest one at either end.
  static float NextZoomStep(float scale, BOOL up);
  // The scale that fits a larger image into the client area (1 and FALSE for one that fits).
  BOOL GetFitScale(float* scale);
  // The picture's rectangle in client coordinates (right and bottom exclusive); normalises the
  // scroll offsets.
  RECT GetImageRect(int marginX, int marginY);
  BOOL IsScrollable();
  // Zooms keeping the image point at the window's centre.
  void SetZoom(float scale);
  // Zooms bringing the image point under `pt` (or the window's centre) to the centre.
  void ZoomAt(float scale, const POINT* pt);
  void ZoomInAt(const POINT* pt);
  void ZoomOutAt(const POINT* pt);
  void ZoomIn() { ZoomInAt(nullptr); }
  void ZoomOut() { ZoomOutAt(nullptr); }
  // Zooms into the part of the picture the rectangle covers.
  void ZoomToRect(const RECT* rect);
  // Scrolls 10 pixels (50 with Ctrl) for an arrow key; FALSE for other keys or nothing to scroll.
  BOOL ScrollByKey(UINT vk);
  // Scrolls the picture by the delta (dragging it the other way).
  void ScrollBy(const POINT* delta);
  // Locked, the next image keeps this one's magnification relative to its fitted size.
  void SetZoomLock(BOOL on) { zoomLocked = on ? TRUE : FALSE; }
  BOOL IsZoomLocked() const { return zoomLocked; }
  float GetLockedZoom() const { return zoomEnabled ? lockedZoom : 0; }
  float GetZoom() const { return zoomEnabled ? zoom : 0; }
  POINT GetScrollOffsets() const { return POINT{scrollX, scrollY}; }
  // 0 no tool, 1 the zoom tool, 2 the pan tool; FALSE while the control holds the mouse or when
  // the tool stays the same.
  BOOL SelectTool(int kind);
  // The tool the owner hands its mouse events to (points in the control's client coordinates).
  CKluPreviewTool* GetActiveTool() const { return activeTool; }
  // The kind SelectTool took: 0 no tool, 1 the zoom tool, 2 the pan tool.
  int GetActiveToolKind() const;
  // Puts the zoomed picture into the transition renderer at once (no effect).
  void RefreshTransitionBuffer();
  // Inverts the focus rectangle between the two points; twice removes it.
  void DrawRubberBand(POINT a, POINT b);

  // For the owner and tests: what is shown.
  KdaLoadedImage* GetRecord() const { return record; }
  HIMAGE GetDisplayImage() const { return displayImage; }
  CExtHistogramWnd& GetHistogram() { return histogram; }
  // The OpenGL context the control draws with and its device context; null: it draws with GDI.
  HGLRC GetOpenGLContext() const { return glContext; }
  HDC GetOpenGLDC() const { return glDC; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Messages.
  void OnCreate();
  void OnTimer(UINT_PTR id);
  void OnSize(int width, int height);
  void OnDestroy();
  LRESULT ForwardMouse(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowHistogramIfWanted();

  // OpenGL output.
  void SelectOpenGL();
  void DeleteOpenGL();
  BOOL BeginOpenGL(const RECT& client);
  void EndOpenGL(BOOL drawn);
  void PaintWindow(HDC dc);

  // Records by kind.
  HIMAGE StillImage() const;
  BOOL ShowStillImage();
  void ApplyZoomLock(HIMAGE image);
  float FitScale(HIMAGE image) const;
  void ResetAnimation();

  // The zoom model.
  HIMAGE ZoomImage() const;
  BOOL CanZoom() const;
  SIZE ClientSize() const;
  float EffectiveScale();
  float NewScale(float scale);
  float CommandScale(BOOL up);
  int ZoomedOffset(int offset, int size, int clientSize, int point, float scale);
  int LargestScroll(const RECT& picture, BOOL vertical) const;
  void MoveContent(int dx, int dy);
  void RedrawZoomed();

  // Vector documents: a view of the page engine draws the record's document into the window.
  BOOL CreateDocumentView();
  void FitDocumentView();
  // The view's zoom mode that fits a page: the whole page with `pageView`, else its drawing.
  uint32_t FitZoom() const;
  void ReleaseDocument();
  void PaintDocument();

  // Animation, sound and video.
  BOOL StartAnimation();
  BOOL StartFlic();
  void StartFrameTimer();
  BOOL PrepareSound();
  BOOL PrepareVideo();
  void StopVideo();
  void OnMediaTimer(UINT_PTR id);
  void StepFrame();
  void PlaceVideoWindow();
  BOOL IsAnimation() const;
  BOOL IsSoundOrVideo() const;
  FLICFile* Flic() const;
  void CheckEnd();
  void CheckFinishedAnimation();
  void CheckEndOfMedia();
  int LoopsOfRecord() const;
  void SetPlayState(int state);
  void SetMediaPosition(double seconds);
  void PaintMedia(HDC dc, const RECT& client);
  void PaintFrame(HDC dc, const RECT& client);
  void ComposeAnimationFrame();
  void DecodeFlicFrame();
  void PaintVideoMargins(HDC dc, const RECT& client);
  void PaintSound(HDC dc, const RECT& client);

  // The slide show's transition renderer.
  void DrawIntoTransition(BOOL output);
  void StartTransition();
  void RestartTransition();
  void StopTransitionForKind(uint32_t kind);
  void RedrawTransition();
  BOOL PaintFromTransition(HDC dc);

  // Painting.
  void Paint(HDC dc);
  void PaintPicture(HDC dc, const RECT& client, COLORREF background, int textId, BOOL withText);
  void PaintEmpty(HDC dc, const RECT& client);
  void PaintLoading(HDC dc, const RECT& client);
  void PaintStillImage(HDC dc, const RECT& client);
  void PaintFitted(HDC dc, const RECT& client);
  void PaintZoomed(HDC dc, const RECT& client);
  void PrescaleStep();
  HIMAGE MakePrescaledCopy(HIMAGE image, int width, int height) const;
  COLORREF WindowColour() const;
  COLORREF Background() const;

  CKluSlideShowTransition* transition = nullptr;
  Customize* customize;
  Customize ownCustomize;
  KdaLoadedImage* record = nullptr;
  int iconIndex = -1;
  CExtHistogramWnd histogram;
  CString registryKey;
  BOOL histogramVisible = FALSE;
  BOOL exposureWarning = FALSE;
  int barsHidden = 0;
  int playState = 0;
  int resumeState = 2;
  HIMAGE displayImage = 0;
  HIMAGE frameBuffer = 0;
  int lastDrawnFrame = -1;
  int currentFrame = 0;
  int frameCount = 0;
  int loopsLeft = -1;
  unsigned* frameDelays = nullptr;
  kp::ComPtr<IKdaMediaPlayer> graph;
  // The document of a kind-2 record and the engine's view drawing it, one reference each.
  IOrvDocument* document = nullptr;
  IOrvView* documentView = nullptr;
  BOOL pageView = FALSE;
  DWORD frameTick = 0;
  int fitQuality = 3;
  int zoomQuality = 3;
  HWND mouseTarget = nullptr;
  BOOL repaintOnClear = TRUE;
  BOOL zoomLocked = FALSE;
  float lockedZoom = 0;
  BOOL keepHistogram = FALSE;
  BOOL themed = TRUE;
  BOOL openGLForbidden = FALSE;
  HDC glDC = nullptr;
  HGLRC glContext = nullptr;
  BOOL glFrameShown = FALSE;  // the last paint swapped an OpenGL frame
  BOOL zoomEnabled = FALSE;
  float zoom = 0;
  int scrollX = -1, scrollY = -1;
  int lastWidth = 0, lastHeight = 0;
  BOOL redrawAll = TRUE;
  // Where the zoomed picture's cache was last drawn (visible box and picture rectangle).
  RECT cachedBox{}, cachedPicture{};
  std::unique_ptr<CKluPreviewTool_Zoom> zoomTool;
  std::unique_ptr<CKluPreviewTool_Pan> panTool;
  CKluPreviewTool* activeTool = nullptr;
};
