// SPDX-License-Identifier: GPL-3.0-or-later
// The child window every preview of the suite shows its picture in: one loaded-image record of
// the media layer (still image, vector document, animation, sound or video), owned by whoever
// hands it over (normally a preview cache entry) and taken away again with Clear. It never
// loads anything; what its owner decides (a load still pending, the background colour) it
// asks through the Customize interface. It carries a floating histogram of the shown image and
// can mark the image's blown-out highlights and shadows.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/media_loader.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "platform/ui/opengl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"

class CKluSlideShowTransition;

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

  // Playing animations, sound and video.
  void Play();
  void Stop();

  // Zoom, scrolling and mouse tools as the slide show drives them: the least form until the
  // zoomed display lands. Zoom 0 is fitted; tools are 0 none, 1 zoom, 2 pan.
  void SetZoom(float scale) { zoom = scale; }
  void ZoomIn() { zoom = (zoom > 0 ? zoom : 1.0f) * 2; }
  void ZoomOut() { zoom = zoom > 0 ? zoom / 2 : 0; }
  BOOL IsScrollable() const { return zoom != 0; }
  void ScrollByKey(UINT /*key*/) {}
  BOOL IsZoomLocked() const { return zoomLocked; }
  void SetZoomLock(BOOL on) { zoomLocked = on; }
  float GetLockedZoom() const { return lockedZoom; }
  int GetActiveTool() const { return activeTool; }
  void SelectTool(int tool) { activeTool = tool; }

  // For the owner and tests: what is shown.
  KdaLoadedImage* GetRecord() const { return record; }
  HIMAGE GetDisplayImage() const { return displayImage; }
  float GetZoom() const { return zoom; }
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

  // Vector documents (no page engine: a document never offers a view).
  BOOL CreateDocumentView();
  void FitDocumentView();
  void ReleaseDocument();

  // Animation, sound and video.
  BOOL StartAnimation();
  BOOL StartFlic();
  BOOL PrepareSound();
  BOOL PrepareVideo();
  void StopVideo();
  void OnMediaTimer(UINT_PTR id);
  void PlaceVideoWindow();
  void PaintMedia(HDC dc, const RECT& client);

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
  int activeTool = 0;
  int scrollX = -1, scrollY = -1;
  int lastWidth = 0, lastHeight = 0;
  BOOL redrawAll = TRUE;
};
