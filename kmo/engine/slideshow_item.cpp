// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/slideshow_item.h"

#include "kmo/engine/item_pictures.h"
#include "kmo/engine/slideshow.h"
#include "kmo/engine/wipe_masks.h"
#include "platform/win/random.h"

namespace {

constexpr int kFirstSlide = 7, kFirstSlideAway = 15, kLastSlide = 22, kFirstWipe = 23, kLastCode = 155;

// The rectangle a slide starts from (codes 7 to 14) or ends at (15 to 22), by direction.
const CSlideshowRect<double> kSlideOffsets[8] = {{-1, 0, 0, 1}, {0, -1, 1, 0},  {1, 0, 2, 1},  {0, 1, 1, 2},
                                                 {-1, -1, 0, 0}, {1, -1, 2, 0}, {1, 1, 2, 2}, {-1, 1, 0, 2}};
constexpr CSlideshowRect<double> kWhole{0, 0, 1, 1};

// Transition codes 23 to 155 in runs, each run's first SMPTE wipe number.
const struct {
  int firstCode, lastCode, firstWipe;
} kWipeRuns[] = {
    {23, 28, 1},     {29, 32, 23},    {33, 34, 7},     {35, 36, 21},    {37, 38, 45},    {39, 42, 41},
    {43, 44, 47},    {45, 52, 61},    {53, 56, 71},    {57, 70, 101},   {71, 77, 119},   {78, 82, 127},
    {83, 89, 201},   {90, 93, 221},   {94, 97, 241},   {98, 99, 211},   {100, 103, 231}, {104, 105, 213},
    {106, 107, 235}, {108, 111, 225}, {112, 113, 245}, {114, 117, 251}, {118, 121, 261}, {122, 127, 301},
    {128, 135, 310}, {136, 145, 320}, {146, 151, 340}, {152, 155, 350},
};

int WipeNumber(int code) {
  for (const auto& run : kWipeRuns) {
    if (code >= run.firstCode && code <= run.lastCode) return run.firstWipe + code - run.firstCode;
  }
  return 0;
}

// The fades: the old picture out and the new one in, overlapping not at all, by half, or
// wholly.
void SetFade(SSlideshowItem_TransitionConfig& config, int kind) {
  const double s = config.m_dStart, e = config.m_dEnd, u = (e - s) / 2;
  const double v = kind == 3 ? 0 : kind == 4 ? u / 2 : u;
  config.m_OutgoingOpacity.AddKey(1, s, 0);
  config.m_OutgoingOpacity.AddKey(0, s + u + v, 1);
  config.m_IncomingOpacity.AddKey(0, s + u - v, 0);
  config.m_IncomingOpacity.AddKey(1, e, 1);
}

void SetSlide(SSlideshowItem_TransitionConfig& config, int code) {
  const bool away = code >= kFirstSlideAway;
  const CSlideshowRect<double>& offset = kSlideOffsets[(code - kFirstSlide) % 8];
  config.m_SlideRect.AddKey(away ? kWhole : offset, config.m_dStart, 0);
  config.m_SlideRect.AddKey(away ? offset : kWhole, config.m_dEnd, 1);
  config.m_bOutgoingMoves = away ? 1 : 0;
}

}  // namespace

CSlideshowItem::CSlideshowItem(CSlideshow* slideshow)
    : CSlideshowObject(slideshow ? &slideshow->GetFrameFormat() : nullptr), m_pSlideshow(slideshow) {}

CSlideshowItem::~CSlideshowItem() {
  FreeImages();
  SetPrevious(nullptr);
}

HRESULT CSlideshowItem::SetPrevious(CSlideshowItem* previous) {
  if (previous) previous->AddRef();
  if (m_pPrevious) m_pPrevious->Release();
  m_pPrevious = previous;
  return S_OK;
}

HRESULT CSlideshowItem::SetTransition(SSlideshowItem_TransitionConfig& config, int code) {
  if (code == 0) return S_OK;
  if (code == 2) code = Random15() % 153 + 3;
  config.m_eKind = code;
  if (code >= 3 && code <= 5) SetFade(config, code);
  if (code >= kFirstSlide && code <= kLastSlide) {
    config.m_eKind = TK_SLIDE;
    SetSlide(config, code);
  }
  if (code >= kFirstWipe && code <= kLastCode) {
    config.m_eKind = TK_WIPE;
    config.m_nWipeCode = WipeNumber(code);
  }
  return S_OK;
}

HRESULT CSlideshowItem::LoadPicture() {
  KIMDeleteImageSafe(&m_hPicture);
  m_hPicture = LoadItemPicture(m_SourceConfig.m_cFileName);
  return m_hPicture ? S_OK : E_FAIL;
}

HRESULT CSlideshowItem::LoadWipeMask() {
  KIMDeleteImageSafe(&m_hWipeMask);
  const SSlideshowFrameFormat* format = GetFrameFormat();
  if (!format) return E_FAIL;
  m_hWipeMask = LoadWipeMaskImage(m_TransitionConfig.m_nWipeCode, format->nFrameWidth, format->nFrameHeight);
  return m_hWipeMask ? S_OK : E_FAIL;
}

HRESULT CSlideshowItem::FreeImages() {
  for (HIMAGE* image : {&m_hPicture, &m_hWorkingImage, &m_hWipeMask}) KIMDeleteImageSafe(image);
  m_FastImageSizer.reset();
  return S_OK;
}

HRESULT CSlideshowItem::OnOpen() {
  if (!m_pSlideshow) return E_FAIL;
  m_clBackground = m_pSlideshow->m_clBackground;
  const HRESULT loaded = LoadPicture();
  const SSlideshowFrameFormat& format = m_pSlideshow->GetFrameFormat();
  const SFinetunedValues& factors = m_pSlideshow->GetFinetunedValues();
  // Without a picture the working image is the background at the frame's shape.
  const int width = m_hPicture ? KIMWidth(m_hPicture) : format.nFrameWidth;
  const int height = m_hPicture ? KIMHeight(m_hPicture) : format.nFrameHeight;
  m_PanAndZoom.Fit(width, height, format.nFrameWidth, format.nFrameHeight, FALSE, factors.dBufferSizeFactor_Min,
                   factors.dBufferSizeFactor_Ideal, factors.dBufferSizeFactor_Max);
  KIMDeleteImageSafe(&m_hWorkingImage);
  m_hWorkingImage = MakeItemWorkingImage(m_hPicture, m_PanAndZoom, m_clBackground);
  if (!m_FastImageSizer) m_FastImageSizer = std::make_unique<CFastImageSizer>();
  m_FastImageSizer->SetSourceImage(m_hWorkingImage, format.nColorModel);
  if (m_TransitionConfig.m_eKind == TK_WIPE) LoadWipeMask();
  return loaded;
}

HRESULT CSlideshowItem::OnClose() { return FreeImages(); }
