// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/kmo_video_graph.h"

#include "klu/utils/message_pump.h"

namespace {

constexpr int kPal = 3;
constexpr DWORD kSlice = 100;

// Waits for the condition, in slices that keep the thread's windows alive when modal.
template <typename Wait>
void WaitFor(BOOL modal, Wait wait) {
  if (!modal) {
    wait(INFINITE);
    return;
  }
  while (!wait(kSlice)) PumpMessages();
}

}  // namespace

CKmoVideoGraph::~CKmoVideoGraph() { Teardown(); }

void CKmoVideoGraph::CreateTimeline(const SKmoProject& project, BOOL encoding, int profile) {
  m_pSlideshow = new CSlideshow;
  // The preview always runs as PAL.
  const BOOL pal = !encoding || project.eNorm == kPal;
  m_pSlideshow->Setup(project.iFrameWidth, project.iFrameHeight, project.dOverscan, project.dFrameRate,
                      encoding ? CM_YUV : CM_RGB, project.bInterlaced, pal, profile);
}

HRESULT CKmoVideoGraph::BuildEncoder(const SKmoProject& project, int slideshow, HANDLE output) {
  Teardown();
  CreateTimeline(project, TRUE, slideshow == kKmoMenuSlot ? PROFILE_MENU : PROFILE_NORMAL);
  m_pEncoderRenderer = new CSlideshowRenderer_AVSEncoder(&m_pSlideshow->GetFrameFormat(), project.bInterlaced);
  m_pEncoderRenderer->SetOutput(output, project.eNorm, project.eAspect, project.iAntiflickering);
  m_pSlideshow->SetRenderer(m_pEncoderRenderer);
  return AddItems(project, slideshow);
}

HRESULT CKmoVideoGraph::BuildPreview(const SKmoProject& project, HIMAGE first, HIMAGE second) {
  Teardown();
  for (int k = 0; k < 2; ++k) {
    const HIMAGE image = k == 0 ? first : second;
    m_hPreviewImages[k] = image ? KIMCreateImageFrom(image, 1) : 0;
  }
  CreateTimeline(project, FALSE, PROFILE_PREVIEW);
  m_pPreviewRenderer = new CSlideshowRenderer_Wnd(&m_pSlideshow->GetFrameFormat(), m_pSlideshow->GetStopEvent());
  m_pSlideshow->SetRenderer(m_pPreviewRenderer);
  return AddItems(project, 0);
}

HRESULT CKmoVideoGraph::SetPreviewWindow(HWND window) {
  if (!m_pPreviewRenderer) return E_UNEXPECTED;
  m_pPreviewRenderer->m_hTargetWnd = window;
  return S_OK;
}

HRESULT CKmoVideoGraph::SetPreviewRect(const RECT& rect) {
  if (!m_pPreviewRenderer) return E_UNEXPECTED;
  m_pPreviewRenderer->m_rcTarget = rect;
  return S_OK;
}

HRESULT CKmoVideoGraph::AddItems(const SKmoProject& project, int slideshow) {
  if (!m_pSlideshow || slideshow < 0 || slideshow > kKmoMenuSlot) return E_UNEXPECTED;
  const SKmoSlideshow& show = project.slideshows[static_cast<size_t>(slideshow)];
  m_pSlideshow->m_clBackground = show.clImageBGColor;
  const SSlideshowFrameFormat& format = m_pSlideshow->GetFrameFormat();
  const bool captions = project.bSubtitlesInVideo && slideshow != kKmoMenuSlot;
  for (const SKmoImageFile& image : show.images) {
    auto* item = new CSlideshowItem(m_pSlideshow);
    SSlideshowItem_SourceConfig& source = item->m_SourceConfig;
    source.SetTime(image.dSpanStart, image.dSpanEnd);
    source.SetFileName(image.cImageFileName);
    if (captions) {
      SImageCaptions texts{image.cInfoFileName, image.cImageTitle,   image.cImageSubtitle,
                           show.titleParams,    show.subtitleParams, project.dSubtitlesBorder};
      source.SetCaptions(texts, project.dTextScale);
    }
    source.m_bFullFrame = image.bFullFrame;
    CSlideshowPanAndZoomRectFactory factory;
    factory.Fit(image.iImageWidth, image.iImageHeight, format.nFrameWidth, format.nFrameHeight, FALSE, 1.0, 1.0, 1.0);
    source.m_PanAndZoom.SetDefault(factory.GetPreset(image.eImageFitMode));
    const auto& b = image.drcBegin;
    const auto& e = image.drcEnd;
    source.m_PanAndZoom.AddKey({b[0], b[1], b[2], b[3]}, image.dSpanStart, 0);
    source.m_PanAndZoom.AddKey({e[0], e[1], e[2], e[3]}, image.dSpanEnd, 1);
    item->m_TransitionConfig.SetTime(image.dTransitionStart, image.dTransitionEnd);
    CSlideshowItem::SetTransition(item->m_TransitionConfig, image.eTransition);
    m_pSlideshow->AddItem(item);
    item->Release();
  }
  return S_OK;
}

HRESULT CKmoVideoGraph::SetCallback(KmoNotifyCallback callback, UINT_PTR user_data) {
  if (!m_pSlideshow) return E_UNEXPECTED;
  m_pSlideshow->m_pfnNotify = callback;
  m_pSlideshow->m_nNotifyUserData = user_data;
  return S_OK;
}

HRESULT CKmoVideoGraph::Start(BOOL wait) {
  if (!m_pSlideshow) return E_UNEXPECTED;
  const HRESULT started = m_pSlideshow->Start(FALSE);
  if (FAILED(started)) return started;
  if (wait) m_pSlideshow->WaitStartedOrEnded(INFINITE);
  return S_OK;
}

HRESULT CKmoVideoGraph::Stop(BOOL wait) {
  if (!m_pSlideshow) return S_OK;
  m_pSlideshow->Stop();
  // A timeline that never started never finishes.
  if (wait && m_pSlideshow->GetState() != ST_IDLE) m_pSlideshow->WaitFinished(INFINITE);
  return S_OK;
}

void CKmoVideoGraph::SetNotifyWindow(HWND window, UINT message) {
  if (!m_pSlideshow) return;
  m_pSlideshow->m_hNotifyWnd = window;
  m_pSlideshow->m_nNotifyMsg = message;
}

HRESULT CKmoVideoGraph::Play(double from, double to, BOOL modal) {
  if (!m_pSlideshow) return E_UNEXPECTED;
  m_pSlideshow->SetTimeRange(from, to);
  const HRESULT started = m_pSlideshow->Start(FALSE);
  if (FAILED(started)) return started;
  WaitFor(modal, [this](DWORD ms) { return m_pSlideshow->WaitStartedOrEnded(ms) != FALSE; });
  return S_OK;
}

HRESULT CKmoVideoGraph::StopPlayback(BOOL modal) {
  if (!m_pSlideshow) return E_UNEXPECTED;
  m_pSlideshow->Stop();
  if (m_pSlideshow->GetState() != ST_IDLE) {
    WaitFor(modal, [this](DWORD ms) { return m_pSlideshow->WaitFinished(ms) != FALSE; });
  }
  return S_OK;
}

HRESULT CKmoVideoGraph::WaitResult() {
  return m_pSlideshow ? m_pSlideshow->WaitAndCleanup() : E_UNEXPECTED;
}

void CKmoVideoGraph::Teardown() {
  Stop(TRUE);
  if (m_pSlideshow) m_pSlideshow->Release();
  if (m_pPreviewRenderer) m_pPreviewRenderer->Release();
  if (m_pEncoderRenderer) m_pEncoderRenderer->Release();
  m_pSlideshow = nullptr;
  m_pPreviewRenderer = nullptr;
  m_pEncoderRenderer = nullptr;
  for (HIMAGE& image : m_hPreviewImages) {
    if (image) KIMDeleteImage(image);
    image = 0;
  }
}
