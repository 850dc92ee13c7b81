// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/slideshow.h"

#include <kba/registry.h>

#include <string>

#include "platform/win/clock.h"

namespace {

// Runs a timeline of items and sends the drawn frames to a renderer. Setup, the renderer, the
// items and the time range come first; Run then holds the run lock while Frames steps through the
// times and DrawFrame passes each buffer on. The state lock guards the time range and the
// progress, which doubles as the loop's clock. The item list holds one reference to each item, and
// an open item carries a second one.
const wchar_t* const kProfileKeys[] = {L"Finetuned Values\\Normal", L"Finetuned Values\\Preview",
                                       L"Finetuned Values\\Menu"};

// The braces fill SFinetunedValues by position, so a reordered field changes these numbers'
// meaning. The normal profile takes the struct's own initial values.
SFinetunedValues DefaultsOf(int profile) {
  switch (profile) {
    case PROFILE_PREVIEW:
      return {1, 2.0, 2.0, 2.0, 0, 0.5, 1.0};
    case PROFILE_MENU:
      return {3, 1.0, 1.0, 1.0, 0, 1.0, 1.0};
    default:
      return {};
  }
}

void LoadInt(const wchar_t* key, const wchar_t* name, int& value, int maximum) {
  value = KbaLoadRegIntW(key, name, value, 0, maximum, 0);
}
// The value passes through float on the way in and out, so a double that float cannot represent
// exactly comes back rounded.
void LoadDouble(const wchar_t* key, const wchar_t* name, double& value, float maximum) {
  value = KbaLoadRegFloatW(key, name, static_cast<float>(value), 0.1f, maximum, 0);
}
void SaveDouble(const wchar_t* key, const wchar_t* name, double value) {
  KbaSaveRegFloatW(key, name, static_cast<float>(value), 0);
}

}  // namespace

CSlideshow::~CSlideshow() { Cleanup(); }

// The frame rate must not be 0, since Frames divides by it to get each time.
HRESULT CSlideshow::Setup(int frame_width, int frame_height, double picture_scale, double frame_rate, int color_model,
                          BOOL interlaced, BOOL top_field_first, int profile) {
  m_format = {frame_width, frame_height, color_model};
  m_dPictureScale = picture_scale;
  m_dFrameRate = frame_rate;
  m_bInterlaced = interlaced;
  m_bTopFieldFirst = top_field_first;
  m_nProfile = profile;
  LoadFinetunedValues(profile);
  return S_OK;
}

void CSlideshow::LoadFinetunedValues(int profile) {
  // The profile indexes kProfileKeys, whose order must follow the enum; the check keeps the index
  // within 0..2.
  if (profile < PROFILE_NORMAL || profile > PROFILE_MENU) return;
  const wchar_t* key = kProfileKeys[profile];
  SFinetunedValues values = DefaultsOf(profile);
  LoadInt(key, L"iResizeMethod", values.iResizeMethod, 3);
  LoadDouble(key, L"dBufferSizeFactor_Min", values.dBufferSizeFactor_Min, 10);
  LoadDouble(key, L"dBufferSizeFactor_Ideal", values.dBufferSizeFactor_Ideal, 10);
  LoadDouble(key, L"dBufferSizeFactor_Max", values.dBufferSizeFactor_Max, 10);
  LoadInt(key, L"iBlur", values.iBlur, 10);
  LoadDouble(key, L"dPreviewSizeFactor", values.dPreviewSizeFactor, 2);
  LoadDouble(key, L"dPreviewFPSFactor", values.dPreviewFPSFactor, 2);
  KbaSaveRegIntW(key, L"iResizeMethod", values.iResizeMethod, 0);
  SaveDouble(key, L"dBufferSizeFactor_Min", values.dBufferSizeFactor_Min);
  SaveDouble(key, L"dBufferSizeFactor_Ideal", values.dBufferSizeFactor_Ideal);
  SaveDouble(key, L"dBufferSizeFactor_Max", values.dBufferSizeFactor_Max);
  KbaSaveRegIntW(key, L"iBlur", values.iBlur, 0);
  SaveDouble(key, L"dPreviewSizeFactor", values.dPreviewSizeFactor);
  SaveDouble(key, L"dPreviewFPSFactor", values.dPreviewFPSFactor);
  m_finetuned = values;
}

HRESULT CSlideshow::SetRenderer(CSlideshowRenderer* renderer) {
  CKmoMutexLock run(m_hRunLock);
  // The new renderer is referenced before the old one is released, so setting the same renderer
  // again cannot drop its last reference.
  if (renderer) renderer->AddRef();
  if (m_pRenderer) m_pRenderer->Release();
  m_pRenderer = renderer;
  return S_OK;
}

HRESULT CSlideshow::AddItem(CSlideshowItem* item) {
  if (!item) return E_FAIL;
  // The link is made before the append, while back() is still the preceding item.
  if (!m_items.empty()) item->SetPrevious(m_items.back());
  item->AddRef();
  m_items.push_back(item);
  return S_OK;
}

// A second call finds an empty list and no renderer, so the destructor can follow an explicit
// Cleanup.
HRESULT CSlideshow::Cleanup() {
  for (CSlideshowItem* item : m_items) item->Release();
  m_items.clear();
  SetRenderer(nullptr);
  return S_OK;
}

void CSlideshow::SetTimeRange(double start, double end) {
  CKmoMutexLock state(m_hStateLock);
  m_dStartTime = start;
  m_dEndTime = end;
}

double CSlideshow::CurrentTime() const {
  CKmoMutexLock state(m_hStateLock);
  return m_dProgress;
}

HRESULT CSlideshow::Run() {
  m_dwRunStartTick = GetTickCount();
  {
    CKmoMutexLock run(m_hRunLock);
    // A start that a stop overtook has already ended the run stopped; the renderer still opens
    // and closes once, so that a stream it writes ends for its reader.
    if (BeginRun() != S_OK) {
      if (m_pRenderer && m_pRenderer->Open() == S_OK) m_pRenderer->Close();
      return E_ABORT;
    }
    if (CheckRunning() == S_OK) Frames();
  }
  m_dwRunEndTick = GetTickCount();
  return EndRun();
}

// The loop over the frame (or field) times from the start time until the timeline or the
// chosen part of it ends, or a stop is requested.
void CSlideshow::Frames() {
  // Taken again here so that the time Run spent waiting for the run lock does not count.
  m_dwRunStartTick = GetTickCount();
  if (m_pRenderer) m_pRenderer->Open();
  const bool borrow = m_pRenderer && m_pRenderer->LendsBuffers();
  double start = 0, end = 0;
  {
    // The range is copied once; a later SetTimeRange does not affect this run.
    CKmoMutexLock state(m_hStateLock);
    start = m_dStartTime;
    end = m_dEndTime;
  }
  const bool ends = end > 0;
  int frame = 0;
  // Mode 3 draws a whole frame; 1 and 2 are the first and second field of an interlaced one.
  int field_mode = m_bInterlaced ? 1 : 3;
  SetProgress(start);
  size_t pending = 0;
  std::vector<CSlideshowItem*> active;
  for (;;) {
    const double t = CurrentTime();
    // The comparison is strict, so a frame exactly at the end time is still drawn.
    const bool stopping = CheckRunning() != S_OK || (ends && t > end);
    // Ended items close before new ones open: with windows 0..5 and 5..10, time 5 closes the first
    // and opens the second. A stop closes them all, so each Open gets its Close before the loop
    // breaks.
    for (auto it = active.begin(); it != active.end();) {
      CSlideshowItem* item = *it;
      if (!stopping && item->m_SourceConfig.m_dEnd > t) {
        ++it;
        continue;
      }
      it = active.erase(it);
      // The reference held by m_items keeps the item alive for the Close that follows.
      item->Release();
      item->Close();
    }
    if (stopping || (!ends && pending == m_items.size() && active.empty())) break;
    for (; pending < m_items.size(); ++pending) {
      CSlideshowItem* item = m_items[pending];
      if (!item) continue;
      // Items are in order of start time, so those behind one that has not started need no look
      // yet.
      if (item->m_SourceConfig.m_dStart > t || item->m_SourceConfig.m_dEnd <= t) break;
      item->Open();
      item->AddRef();
      active.push_back(item);
    }
    // Two open items overlap, as in a transition, and the newer one draws. With none open no frame
    // is pushed, but the time still advances.
    if (active.size() == 1 || active.size() == 2) DrawFrame(active.back(), t, field_mode, borrow);
    if (m_bInterlaced && field_mode == 1) {
      field_mode = 2;
      // Times come from the frame count instead of a running sum, so rounding errors do not build
      // up: at 25 frames per second from start 0, frame 10 has its fields at 0.40 and 0.42.
      SetProgress((frame + 0.5) / m_dFrameRate + start);
    } else {
      if (m_bInterlaced) field_mode = 1;
      ++frame;
      SetProgress(frame / m_dFrameRate + start);
    }
  }
  if (m_pRenderer) m_pRenderer->Close();
}

// One buffer, lent by the renderer when it lends them, drawn by the item and handed over.
void CSlideshow::DrawFrame(CSlideshowItem* item, double t, int field_mode, bool borrow) {
  CSlideshowBuffer* buffer = nullptr;
  // borrow implies a renderer, so the pointer needs no test here. A failed loan falls back to a
  // new buffer.
  const bool borrowed = borrow && SUCCEEDED(m_pRenderer->BorrowBuffer(&buffer)) && buffer;
  if (!borrowed) buffer = new CSlideshowBuffer(&m_format);
  // The picture is centred: a scale of 0.9 gives s = 0.05 and a rectangle from 0.05 to 0.95.
  const double s = (1 - m_dPictureScale) / 2;
  const CSlideshowRect<double> picture =
      item->m_SourceConfig.m_bFullFrame ? CSlideshowRect<double>{0, 0, 1, 1} : CSlideshowRect<double>{s, s, 1 - s, 1 - s};
  item->Render(t, field_mode, buffer, picture, {0, 0, 1, 1}, 1.0f, FALSE);
  if (m_pRenderer) {
    if (borrowed) {
      m_pRenderer->PushBorrowedFrame(t, buffer);
    } else {
      m_pRenderer->PushFrame(t, buffer);
    }
  }
  buffer->Release();
}
