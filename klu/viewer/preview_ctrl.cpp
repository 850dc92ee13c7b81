// SPDX-License-Identifier: GPL-3.0-or-later
// The preview control's structure: switching records, the histogram, the blown-out marking and
// the window messages. Painting lives in preview_ctrl_drawing.cpp, documents in
// preview_ctrl_document.cpp, playing in preview_ctrl_media.cpp, the slide show's renderer in
// preview_ctrl_transition.cpp.
#include "klu/viewer/preview_ctrl.h"
#include "klu/viewer/preview_tools.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Moves the control from one record to the next and routes its window messages. SetImage clears
// the old record, stores the new one and lets the set-up step for its kind decide success; Clear
// takes that state down again and also runs when the window is destroyed. Play state and
// magnification outlive a switch through resumeState and lockedZoom, which Clear works out before
// it resets their sources. The record stays the owner's: the control frees only what it made or
// referenced itself, such as displayImage, frameBuffer and the document.
constexpr wchar_t kClassName[] = L"KLU_PREVIEWCTRL";
constexpr wchar_t kHistogramValue[] = L"HistogramVisible";

}  // namespace

COLORREF CKluPreviewCtrl::Customize::GetBackgroundColor(int, BOOL themedColours) {
  return theThemeManager.GetColorScheme(themedColours)->clrWindow;
}

CKluPreviewCtrl::CKluPreviewCtrl()
    : customize(&ownCustomize),
      zoomTool(std::make_unique<CKluPreviewTool_Zoom>(this)),
      panTool(std::make_unique<CKluPreviewTool_Pan>(this)) {}

CKluPreviewCtrl::~CKluPreviewCtrl() {
  // Has to happen in this destructor: once the base class's runs, WM_DESTROY no longer reaches
  // this class's WindowProc and OnDestroy would be skipped.
  DestroyWindow();
  if (displayImage) KIMDeleteImage(displayImage);
  ReleaseDocument();
}

BOOL CKluPreviewCtrl::Create(CWnd* parent, const RECT& rect, UINT id) {
  CREATESTRUCTW cs{};
  cs.style = WS_VISIBLE;
  // Called by hand for the style it writes back into cs, which the creation below uses.
  PreCreateWindow(cs);
  return CreateControlWindow(*this, kClassName, CS_DBLCLKS, cs.style, rect, parent, id);
}

BOOL CKluPreviewCtrl::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style = (cs.style & ~WS_BORDER) | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

HIMAGE CKluPreviewCtrl::StillImage() const {
  // The object is an image handle for this kind only, so every other kind answers 0.
  return record && record->kind == KDA_LOADED_IMAGE ? reinterpret_cast<HIMAGE>(record->object) : 0;
}

// ---- Switching records ----

BOOL CKluPreviewCtrl::SetImage(KdaLoadedImage* newRecord, int newIconIndex, BOOL keepZoom) {
  if (!newRecord) return FALSE;
  const HIMAGE newImage =
      newRecord->kind == KDA_LOADED_IMAGE ? reinterpret_cast<HIMAGE>(newRecord->object) : 0;
  if (zoomEnabled && keepZoom && record == newRecord && newRecord->kind == KDA_LOADED_IMAGE) {
    // The cache put a larger image of the same file into the record: keep its size on screen.
    const int newWidth = newImage ? KIMWidth(newImage) : 0, newHeight = newImage ? KIMHeight(newImage) : 0;
    // Zoom 0 means fit and needs no correction; the width test keeps an image without a size out
    // of the division.
    if (zoom != 0 && newWidth != 0) {
      // At zoom 2 a longer side of 800 covers 1600 pixels; when a 1600 image replaces it, 2 * 800
      // / 1600 gives zoom 1 and again 1600 pixels.
      zoom *= static_cast<float>(std::max(lastWidth, lastHeight)) / static_cast<float>(std::max(newWidth, newHeight));
    }
    lastWidth = newWidth;
    lastHeight = newHeight;
    redrawAll = TRUE;
    if (m_hWnd) {
      Invalidate(TRUE);
      UpdateWindow();
    }
    RestartTransition();
    return FALSE;
  }
  if (newImage) {
    lastWidth = KIMWidth(newImage);
    lastHeight = KIMHeight(newImage);
  }
  // Runs while `record` is still the old one, because Clear needs its kind for the play state and
  // its image for the locked zoom.
  Clear(FALSE, TRUE);
  record = newRecord;
  iconIndex = newIconIndex;
  StopTransitionForKind(record->kind);
  BOOL ready = FALSE;
  switch (record->kind) {
    case KDA_LOADED_IMAGE:
      ready = ShowStillImage();
      break;
    case KDA_LOADED_VECTOR:
      ready = CreateDocumentView();
      break;
    case KDA_LOADED_FRAMES:
      ready = StartAnimation();
      break;
    case KDA_LOADED_ANIMATION:
      ready = StartFlic();
      break;
    case KDA_LOADED_AUDIO:
      ready = PrepareSound();
      break;
    case KDA_LOADED_VIDEO:
      ready = PrepareVideo();
      break;
    default:
      break;
  }
  // A failed set-up leaves the record stored, so painting still goes by its kind until the next
  // Clear.
  if (!ready) return FALSE;
  if (record->kind == KDA_LOADED_IMAGE) ShowHistogramIfWanted();
  // With keepHistogram, Clear left the window up for the next still image; a record of another
  // kind hides it here.
  if (keepHistogram && record->kind != KDA_LOADED_IMAGE && histogram.m_hWnd) histogram.ShowWindow(SW_HIDE);
  if (resumeState == 2) Play();
  return TRUE;
}

BOOL CKluPreviewCtrl::ShowStillImage() {
  const HIMAGE image = StillImage();
  if (!image) return FALSE;
  ApplyZoomLock(image);
  PrescaleStep();
  if (m_hWnd) SetTimer(kPrescaleTimer, kPrescaleInterval, nullptr);
  histogram.SetImage(image, 0);
  StartTransition();
  return TRUE;
}

// The scale at which the image fits the client area.
float CKluPreviewCtrl::FitScale(HIMAGE image) const {
  RECT client{};
  if (m_hWnd) GetClientRect(&client);
  const float height = static_cast<float>(std::max(client.bottom, client.top));
  const float width = static_cast<float>(std::max(client.right, client.left));
  // The smaller ratio wins: a 1600 x 1000 image in an 800 x 600 client gives min(0.6, 0.5) = 0.5.
  // Smaller images give more than 1. The image's sides must not be 0.
  return std::min(height / static_cast<float>(KIMHeight(image)), width / static_cast<float>(KIMWidth(image)));
}

void CKluPreviewCtrl::ApplyZoomLock(HIMAGE image) {
  if (zoomLocked && lockedZoom != 0 && KIMWidth(image) > 0 && KIMHeight(image) > 0) {
    zoom = lockedZoom * FitScale(image);
  }
}

void CKluPreviewCtrl::Clear(BOOL resetLockedZoom, BOOL repaintNow) {
  if (!record) return;
  if (!keepHistogram && histogram.m_hWnd) {
    histogram.ShowWindow(SW_HIDE);
    histogram.SetImage(0, 0);
  }
  // Read before Stop and the reset below. While a load is pending the earlier resumeState stays.
  // The range test needs the animation, sound and video kinds to be consecutive.
  if (record->kind >= KDA_LOADED_FRAMES && record->kind <= KDA_LOADED_VIDEO && !customize->IsLoading()) {
    resumeState = playState;
  }
  Stop();
  if (m_hWnd) {
    for (const UINT_PTR timer : {kAnimationTimer, kMediaPollTimer, kPrescaleTimer}) KillTimer(timer);
  }
  playState = 0;
  customize->OnPlayStateChanged();
  DropDisplayImage();
  if (zoomLocked) {
    // After this reset a picture at fit leaves no lock, while a zoomed one still stores its ratio
    // below. Without the reset, a picture at fit keeps the earlier ratio.
    if (resetLockedZoom) lockedZoom = 0;
    const HIMAGE image = StillImage();
    // Stored relative to the fitted size: zoom 1 on an image that fits at 0.5 locks 2, and
    // ApplyZoomLock turns that into 0.5 for an image that fits at 0.25.
    if (image && KIMWidth(image) > 0 && KIMHeight(image) > 0 && zoom != 0) lockedZoom = zoom / FitScale(image);
  } else {
    // Only an unlocked control forgets its scroll position; a locked one carries both offsets to
    // the next picture.
    scrollX = scrollY = -1;
  }
  zoom = 0;
  redrawAll = TRUE;
  ResetAnimation();
  StopVideo();
  ReleaseDocument();
  // Forgotten this late because the kind test and StillImage above read it.
  record = nullptr;
  iconIndex = -1;
  if (!m_hWnd) return;
  KillTimer(kRepaintTimer);
  if (!repaintOnClear) return;
  if (repaintNow) {
    Invalidate(TRUE);
  } else {
    SetTimer(kRepaintTimer, kRepaintDelay, nullptr);
  }
}

void CKluPreviewCtrl::ResetAnimation() {
  if (frameBuffer) KIMDeleteImage(frameBuffer);
  frameBuffer = 0;
  delete[] frameDelays;
  frameDelays = nullptr;
  lastDrawnFrame = -1;
  currentFrame = 0;
  frameCount = 0;
  loopsLeft = -1;
}

void CKluPreviewCtrl::DropDisplayImage() {
  if (displayImage) KIMDeleteImage(displayImage);
  displayImage = 0;
}

void CKluPreviewCtrl::InvalidateDisplayImage() {
  DropDisplayImage();
  if (m_hWnd) Invalidate(FALSE);
}

void CKluPreviewCtrl::ScheduleRepaint() {
  if (m_hWnd) SetTimer(kRepaintTimer, kRepaintDelay, nullptr);
}

void CKluPreviewCtrl::ReleaseOpenGL() {
  openGLForbidden = TRUE;
  DeleteOpenGL();
}

// ---- Histogram and blown-out marking ----

void CKluPreviewCtrl::SetRegistryKey(const wchar_t* key) {
  registryKey = key ? key : L"";
  // Only the field changes here; a histogram window that already exists is neither shown nor
  // hidden.
  histogramVisible = registryKey.IsEmpty() ? FALSE : KbaLoadRegBOOLW(registryKey, kHistogramValue, 0, 0);
  histogram.SetRegistryKey(registryKey);
}

void CKluPreviewCtrl::ShowHistogramIfWanted() {
  if (!histogramVisible || !histogram.m_hWnd || !histogram.HasHistogram()) return;
  histogram.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  ::RedrawWindow(histogram.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CKluPreviewCtrl::ShowHistogram(BOOL on) {
  // Made exactly 0 or 1, so that another non-zero value such as 5 compares equal to a stored TRUE.
  on = on ? TRUE : FALSE;
  if (on == histogramVisible) return;
  histogramVisible = on;
  // Before the window exists the flag alone is kept, and OnCreate goes by it.
  if (!histogram.m_hWnd) return;
  if (!on) {
    histogram.ShowWindow(SW_HIDE);
  } else if (histogram.HasHistogram()) {
    histogram.ShowWindow(SW_SHOWNA);
    ::RedrawWindow(histogram.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

void CKluPreviewCtrl::ShowExposureWarning(BOOL on) {
  on = on ? TRUE : FALSE;
  if (on == exposureWarning) return;
  exposureWarning = on;
  RedrawTransition();
  // Makes PaintZoomed build its cached part of the picture again, with or without the marking.
  redrawAll = TRUE;
  if (!m_hWnd) return;
  Invalidate(TRUE);
  UpdateWindow();
}

// ---- Messages ----

void CKluPreviewCtrl::OnCreate() {
  SelectOpenGL();
  histogram.Create(this);
  if (!histogramVisible || !histogram.HasHistogram()) histogram.ShowWindow(SW_HIDE);
}

void CKluPreviewCtrl::OnTimer(UINT_PTR id) {
  switch (id) {
    case kAnimationTimer:
    case kMediaPollTimer:
      OnMediaTimer(id);
      break;
    case kPrescaleTimer:
      PrescaleStep();
      break;
    case kRepaintTimer:
      // A window timer repeats until it is killed, and this repaint is wanted once.
      KillTimer(kRepaintTimer);
      Invalidate(TRUE);
      break;
    default:
      break;
  }
}

void CKluPreviewCtrl::OnSize(int width, int height) {
  if (width == 0 && height == 0) return;
  // The copy was scaled for the old size. PaintFitted stretches the full image until the next
  // prescale tick makes a new one.
  DropDisplayImage();
  if (record && record->kind == KDA_LOADED_VIDEO) PlaceVideoWindow();
  if (record && record->kind == KDA_LOADED_VECTOR) FitDocumentView();
  if (histogram.m_hWnd) histogram.RestorePosition();
}

void CKluPreviewCtrl::OnDestroy() {
  if (!registryKey.IsEmpty()) KbaSaveRegBOOLW(registryKey, kHistogramValue, histogramVisible, 0);
  Clear(TRUE, TRUE);
  if (histogram.m_hWnd) histogram.DestroyWindow();
  DeleteOpenGL();
}

// Mouse messages go to the mouse target with the point in its client coordinates; the wheel's
// point is on the screen already and goes as it is.
LRESULT CKluPreviewCtrl::ForwardMouse(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_MOUSEWHEEL) {
    // The casts keep the sign: a captured mouse 5 pixels left of the window sends 65531 in the low
    // word, which must become -5.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::MapWindowPoints(m_hWnd, mouseTarget, &point, 1);
    lParam = MAKELPARAM(point.x, point.y);
  }
  return ::SendMessageW(mouseTarget, message, wParam, lParam);
}

LRESULT CKluPreviewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The range covers moves, button messages with their double-clicks, and the vertical wheel. With
  // a target set, none of them reaches this control's own handling.
  if (mouseTarget && message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) {
    return ForwardMouse(message, wParam, lParam);
  }
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { PaintWindow(dc); })) return 0;
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // A result of -1 aborts the window's creation, so nothing is set up for it.
      if (result != -1) OnCreate();
      return result;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased, which avoids a flash before each paint; the painting
      // fills the margins itself.
      return TRUE;
    case WM_TIMER: {
      OnTimer(wParam);
      return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_DESTROY:
      // Comes before the base class's handling, while the window handle can still be used to stop
      // timers.
      OnDestroy();
      break;
    case WM_HISTOGRAM_HIDE:
      // Goes through ShowHistogram so that histogramVisible follows and OnDestroy saves the new
      // state.
      ShowHistogram(FALSE);
      return 0;
    case kRedrawNowMessage:
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
