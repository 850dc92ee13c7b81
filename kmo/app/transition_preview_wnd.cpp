// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/transition_preview_wnd.h"

#include <algorithm>

#include "kba/kim.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_drawing.h"
#include "kmo/engine/caption_drawing.h"
#include "kmo/engine/kmo_stated_object.h"
#include "kmo/engine/memory_picture_names.h"
#include "kmo/engine/slideshow.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Plays and paints a preview of one picture in its window. Prepare fills a private project with at
// most two pictures, works out the range to play and makes the still; Play then builds the graph
// from that project and runs it over the range. The graph reports its state through kGraphMessage,
// which switches m_showStill, and Erase reads that flag to decide whether the still or the video
// owns m_rcPicture. The pictures lent to the engine belong to this window and stay until the next
// Prepare or the destructor.
constexpr double kPreviousTail = 0.5;  // seconds of the previous picture that are played
constexpr int kFitQuality = 3;
constexpr uint32_t kStillResizeMode = 4, kStillInterpolation = 3;

}  // namespace

CKmoSlideshowTransitionPreviewWnd::CKmoSlideshowTransitionPreviewWnd() = default;

// The graph is stopped and torn down by hand because, as a member, it would otherwise be destroyed
// only after this body, when the pictures lent to it are already deleted.
CKmoSlideshowTransitionPreviewWnd::~CKmoSlideshowTransitionPreviewWnd() {
  m_graph.StopPlayback(FALSE);
  m_graph.Teardown();
  DeletePictures();
}

// Handles and names are reset as they are released, so a repeated call does not delete an image
// twice. The scaled still goes too, since it was drawn from m_still.
void CKmoSlideshowTransitionPreviewWnd::DeletePictures() {
  for (HIMAGE* picture : {&m_still, &m_scaledStill, &m_first, &m_second}) {
    if (*picture) KIMDeleteImage(*picture);
    *picture = 0;
  }
  for (std::wstring* name : {&m_firstName, &m_secondName}) {
    RemoveMemoryPicture(*name);
    name->clear();
  }
}

// The token goes into `name` as well as the copy, because DeletePictures needs it later to take
// the picture out of the table. Without a picture the size becomes 0 by 0.
SKmoImageFile CKmoSlideshowTransitionPreviewWnd::LentCopy(const SKmoImageFile& entry, HIMAGE picture,
                                                            std::wstring& name) {
  SKmoImageFile copy = entry;
  name = AddMemoryPicture(picture);
  copy.cImageFileName = name;
  copy.cInfoFileName.clear();
  copy.iImageWidth = picture ? KIMWidth(picture) : 0;
  copy.iImageHeight = picture ? KIMHeight(picture) : 0;
  return copy;
}

void CKmoSlideshowTransitionPreviewWnd::Prepare(SKmoProject& project, const SKmoImageFile* previous,
                                                const SKmoImageFile* image, const SKmoImageFile* next,
                                                BOOL withPrevious, BOOL withWholePicture) {
  m_graph.StopPlayback(FALSE);
  CSlideshow tuning;
  tuning.LoadFinetunedValues(PROFILE_PREVIEW);
  const SFinetunedValues& values = tuning.GetFinetunedValues();
  m_dPlayFrom = m_dPlayTo = 0;
  // Title settings and colours come from the project's current slideshow, while the private
  // project has a single slideshow at index 0.
  const SKmoSlideshow& title = project.slideshows[project.iCurrentSlideshow];
  m_project.iFrameWidth = static_cast<int>(project.iFrameWidth * values.dPreviewSizeFactor);
  m_project.iFrameHeight = static_cast<int>(project.iFrameHeight * values.dPreviewSizeFactor);
  m_project.dFrameRate = project.dFrameRate * values.dPreviewFPSFactor;
  // Taken from the truncated width rather than the factor itself: 721 at a factor of 0.5 gives
  // 360, so the scale is 360 / 721. A project without a width gets 1.
  m_project.dTextScale = project.iFrameWidth > 0 ? static_cast<double>(m_project.iFrameWidth) / project.iFrameWidth : 1.0;
  m_project.dOverscan = project.dOverscan;
  m_project.dSubtitlesBorder = project.dSubtitlesBorder;
  m_project.bSubtitlesInVideo = project.bSubtitlesInVideo;
  m_project.appContext = project.appContext;
  m_project.cMenuTitle = project.cMenuTitle;
  m_project.menuTitleParams = project.menuTitleParams;
  m_project.bInterlaced = 0;
  m_project.iSlideshowCount = 1;
  m_project.iCurrentSlideshow = 0;
  SKmoSlideshow& own = m_project.slideshows[0];
  own.titleParams = title.titleParams;
  own.subtitleParams = title.subtitleParams;
  own.clImageBGColor = title.clImageBGColor;
  own.images.clear();
  DeletePictures();

  double previousPart = 0;
  if (previous && withPrevious) {
    m_first = project.GetPreview(previous->cImageFileName);
    SKmoImageFile copy = LentCopy(*previous, m_first, m_firstName);
    // This entry comes first in the private project, with nothing before it to change from.
    copy.eTransition = 0;
    copy.dTransitionDuration = 0;
    previousPart = copy.dLength;
    // A previous picture of 5 s starts playing at 4.5 and counts 0.5 s; one of 0.3 s is played
    // whole from 0.
    if (previousPart > kPreviousTail) {
      m_dPlayFrom = previousPart - kPreviousTail;
      previousPart = kPreviousTail;
    }
    own.images.push_back(copy);
  }
  if (image) {
    m_second = project.GetPreview(image->cImageFileName);
    SKmoImageFile copy = LentCopy(*image, m_second, m_secondName);
    double length = copy.dLength;
    if (!withPrevious) {
      // Without the previous picture the transition into this one cannot be shown: its time
      // belongs to the picture.
      length += copy.dTransitionDuration;
      copy.eTransition = 0;
      copy.dTransitionDuration = 0;
    }
    // The next picture is not in the private project, so the time of its transition is added to
    // this picture's own.
    if (next && next->eTransition != 0) length += next->dTransitionDuration;
    copy.dLength = copy.dImageUserLength = length;
    own.images.push_back(copy);
    // With a previous picture of 5 s, a transition of 2 s and a length of 4 s, the range is 4.5 to
    // 0.5 + 4.5 + 2 = 7, or to 11 with the whole picture.
    m_dPlayTo = previousPart + m_dPlayFrom + copy.dTransitionDuration + (withWholePicture ? length : 0);
    if (m_second) {
      // Fitted at the project's full frame size, not the preview's; Erase scales it down to the
      // window. The fit starts from a new image, as m_second itself is lent to the engine.
      m_still = FitImageToFrame(KIMCreateImageFrom(m_second, 1), project.iFrameWidth, project.iFrameHeight,
                                project.dOverscan, image->eImageFitMode, kFitQuality, title.clImageBGColor);
    }
  }
  // The frame size may have changed above, and the old scaled still must not outlive the old
  // picture.
  UpdatePictureRect();
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CKmoSlideshowTransitionPreviewWnd::Play() {
  if (!m_second) return;
  m_graph.StopPlayback(FALSE);
  // The stop request does not mean the worker has ended, so its result is awaited before the graph
  // is rebuilt.
  m_graph.WaitResult();
  m_project.UpdateTimeline(0);
  m_graph.BuildPreview(m_project, m_first, m_second);
  m_graph.SetNotifyWindow(m_hWnd, kGraphMessage);
  m_graph.SetPreviewWindow(m_hWnd);
  UpdatePictureRect();
  m_graph.SetPreviewRect(m_rcPicture);
  m_graph.Play(m_dPlayFrom, m_dPlayTo, FALSE);
}

void CKmoSlideshowTransitionPreviewWnd::StopPreview() { m_graph.StopPlayback(FALSE); }

// Fits the preview frame into the client area, centred across and aligned to the top. It shrinks
// but never enlarges: 720 by 576 in a client of 400 by 288 has scale 2, giving 360 by 288 with
// left at 20. The scaled still is dropped because its size follows this rectangle.
void CKmoSlideshowTransitionPreviewWnd::UpdatePictureRect() {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const int cx = client.right, cy = client.bottom;
  int width = m_project.iFrameWidth, height = m_project.iFrameHeight;
  if (cx > 0 && cy > 0) {
    const double scale = std::max(static_cast<double>(width) / cx, static_cast<double>(height) / cy);
    if (scale > 1) {
      width = static_cast<int>(width / scale);
      height = static_cast<int>(height / scale);
    }
  }
  const int left = cx / 2 - width / 2;
  m_rcPicture = RECT{left, 0, left + width, height};
  if (m_scaledStill) KIMDeleteImage(m_scaledStill);
  m_scaledStill = 0;
}

void CKmoSlideshowTransitionPreviewWnd::Erase(HDC dc) {
  bool excluded = false;
  if (m_showStill && m_still) {
    const int width = m_rcPicture.right - m_rcPicture.left, height = m_rcPicture.bottom - m_rcPicture.top;
    // Scaled on first use and kept, so repeated erasing does not resize again until
    // UpdatePictureRect drops it.
    if (!m_scaledStill && width > 0 && height > 0) {
      m_scaledStill = KIMCreateImage(width, height, 24);
      uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
      KimConvertResize(m_still, m_scaledStill, w, h, kStillResizeMode, kStillInterpolation, 0, 0);
    }
    if (m_scaledStill) {
      RECT place = m_rcPicture;
      KIMBitBlt(dc, &place, m_scaledStill, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
      excluded = true;
    }
  } else if (!m_showStill) {
    // While the video plays, its area is left untouched; filling it here would paint over the
    // frames.
    excluded = true;
  }
  // The fill below must miss what was just drawn or is being played. Without a still to show,
  // nothing is excluded and the whole client area is filled.
  if (excluded) ::ExcludeClipRect(dc, m_rcPicture.left, m_rcPicture.top, m_rcPicture.right, m_rcPicture.bottom);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  if (excluded) ::SelectClipRgn(dc, nullptr);
}

LRESULT CKmoSlideshowTransitionPreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      Erase(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      UpdatePictureRect();
      // A running graph needs the new place too, not just the still.
      m_graph.SetPreviewRect(m_rcPicture);
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return result;
    }
    case kGraphMessage:
      if (wParam == NC_STATE) {
        if (lParam == ST_IDLE || lParam == ST_FINISHED || lParam == ST_STOPPED) {
          m_showStill = 1;
          ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        } else if (lParam == ST_PAUSED || lParam == ST_RUNNING) {
          // No redraw here: the still stays visible until the video covers it.
          m_showStill = 0;
        }
      }
      return 0;
    case WM_DESTROY:
      m_graph.StopPlayback(FALSE);
      // The graph draws into this window, so the worker has to finish before the window is gone.
      m_graph.WaitResult();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
