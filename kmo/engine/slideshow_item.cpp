// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/slideshow_item.h"

#include <kba/kim_depth.h>
#include <kba/kim_ipl_filters.h>

#include <algorithm>
#include <cmath>

#include "kmo/engine/caption_drawing.h"
#include "kmo/engine/item_pictures.h"
#include "kmo/engine/slideshow.h"
#include "kmo/engine/wipe_masks.h"
#include "platform/win/random.h"

namespace {

// Turns transition codes into animation keys and draws a picture alone or blended with the one
// before it. SetTransition reads the configuration's start and end, and must come before opening,
// because OnOpen loads a mask just when the kind is a wipe. OnOpen fits the pan and zoom, builds
// the working image and gives it to the resampler. Render chooses a path by time and kind, and
// pictures reach the buffer through DrawImage. Fades, slides and wipes also call Render on the
// previous item, which needs its own working image, so it has to be open too.
constexpr int kFirstSlide = 7, kFirstSlideAway = 15, kLastSlide = 22, kFirstWipe = 23, kLastCode = 155;

// The rectangle a slide starts from (codes 7 to 14) or ends at (15 to 22), by direction.
const CSlideshowRect<double> kSlideOffsets[8] = {{-1, 0, 0, 1}, {0, -1, 1, 0},  {1, 0, 2, 1},  {0, 1, 1, 2},
                                                 {-1, -1, 0, 0}, {1, -1, 2, 0}, {1, 1, 2, 2}, {-1, 1, 0, 2}};
constexpr CSlideshowRect<double> kWhole{0, 0, 1, 1};

// Transition codes 23 to 155 in runs, each run's first SMPTE wipe number.
const struct {
  // Both ends are inclusive and the runs follow each other without a gap; within a run the wipe
  // number rises by one with the code.
  int firstCode, lastCode, firstWipe;
} kWipeRuns[] = {
    {23, 28, 1},     {29, 32, 23},    {33, 34, 7},     {35, 36, 21},    {37, 38, 45},    {39, 42, 41},
    {43, 44, 47},    {45, 52, 61},    {53, 56, 71},    {57, 70, 101},   {71, 77, 119},   {78, 82, 127},
    {83, 89, 201},   {90, 93, 221},   {94, 97, 241},   {98, 99, 211},   {100, 103, 231}, {104, 105, 213},
    {106, 107, 235}, {108, 111, 225}, {112, 113, 245}, {114, 117, 251}, {118, 121, 261}, {122, 127, 301},
    {128, 135, 310}, {136, 145, 320}, {146, 151, 340}, {152, 155, 350},
};

// Code 30 lies in the run 29 to 32 that starts at wipe 23, so it gives 23 + 30 - 29 = 24. A code
// outside the runs gives 0.
int WipeNumber(int code) {
  for (const auto& run : kWipeRuns) {
    if (code >= run.firstCode && code <= run.lastCode) return run.firstWipe + code - run.firstCode;
  }
  return 0;
}

// The fades: the old picture out and the new one in, overlapping not at all, by half, or
// wholly.
void SetFade(SSlideshowItem_TransitionConfig& config, int kind) {
  // u is half the span and v how far each fade reaches past the middle. For a span of 0 to 4, kind
  // 3 ends the old picture and starts the new one at 2; kind 4 has v = 1, so they overlap from 1
  // to 3; kind 5 has v = 2 and overlaps throughout.
  const double s = config.m_dStart, e = config.m_dEnd, u = (e - s) / 2;
  const double v = kind == 3 ? 0 : kind == 4 ? u / 2 : u;
  config.m_OutgoingOpacity.AddKey(1, s, 0);
  config.m_OutgoingOpacity.AddKey(0, s + u + v, 1);
  config.m_IncomingOpacity.AddKey(0, s + u - v, 0);
  config.m_IncomingOpacity.AddKey(1, e, 1);
}

void SetSlide(SSlideshowItem_TransitionConfig& config, int code) {
  const bool away = code >= kFirstSlideAway;
  // Codes eight apart share a direction: 9 and 17 both give index 2, the area to the right of the
  // frame, where 9 starts from and 17 ends.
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
  // The new reference is taken before the old one is given back, so setting the same item again
  // cannot destroy it in between.
  if (previous) previous->AddRef();
  if (m_pPrevious) m_pPrevious->Release();
  m_pPrevious = previous;
  return S_OK;
}

HRESULT CSlideshowItem::SetTransition(SSlideshowItem_TransitionConfig& config, int code) {
  if (code == 0) return S_OK;
  // The remainder 0 to 152 plus 3 gives 3 to 155, so a random pick is never 0 or 2 and goes
  // through the same branches below as a chosen code.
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
  // The old picture goes first, so a failed load leaves the item without one and does not keep
  // showing the previous file.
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
  for (HIMAGE* image : {&m_hPicture, &m_hWorkingImage, &m_hWipeMask, &m_hThreshold, &m_hBlurred}) {
    KIMDeleteImageSafe(image);
  }
  m_AlphaTable.clear();
  // A null mask buffer is what tells PrepareWipeMask to create its images and table again, so
  // these have to be released together with it.
  if (m_pMaskBuffer) m_pMaskBuffer->Release();
  m_pMaskBuffer = nullptr;
  m_FastImageSizer.reset();
  return S_OK;
}

HRESULT CSlideshowItem::OnOpen() {
  if (!m_pSlideshow) return E_FAIL;
  m_clBackground = m_pSlideshow->m_clBackground;
  // A failed load does not end the opening: the remaining steps still run and the failure is
  // returned at the end. Open calls this on repeated openings too, hence the deletion of the old
  // working image and the reuse of the resampler.
  const HRESULT loaded = LoadPicture();
  const SSlideshowFrameFormat& format = m_pSlideshow->GetFrameFormat();
  const SFinetunedValues& factors = m_pSlideshow->GetFinetunedValues();
  // Fit comes before the working image, which is built from its result, and before Render, which
  // uses the same object to turn relative rectangles into working image pixels.
  m_PanAndZoom.Fit(KIMWidth(m_hPicture), KIMHeight(m_hPicture), format.nFrameWidth, format.nFrameHeight, FALSE, factors.dBufferSizeFactor_Min,
                   factors.dBufferSizeFactor_Ideal, factors.dBufferSizeFactor_Max);
  KIMDeleteImageSafe(&m_hWorkingImage);
  m_hWorkingImage = MakeItemWorkingImage(m_hPicture, m_PanAndZoom, m_clBackground);
  if (!m_FastImageSizer) m_FastImageSizer = std::make_unique<CFastImageSizer>();
  m_FastImageSizer->SetSourceImage(m_hWorkingImage, format.nColorModel);
  // The result is not passed on. Without a mask the threshold image stays 0, which means alpha 1,
  // so the new picture covers the old one from the start of the wipe.
  if (m_TransitionConfig.m_eKind == TK_WIPE) LoadWipeMask();
  return loaded;
}

HRESULT CSlideshowItem::OnClose() { return FreeImages(); }

HRESULT CSlideshowItem::Render(double t, int field_mode, CSlideshowBuffer* buffer,
                               const CSlideshowRect<double>& picture, const CSlideshowRect<double>& frame,
                               float opacity, BOOL as_previous) {
  if (!buffer) return E_INVALIDARG;
  const CSlideshowRect<double> source = m_PanAndZoom.RelativeToPixels(m_SourceConfig.m_PanAndZoom.Evaluate(t));
  // Leaves before the background fill, which would erase what the caller has drawn, and before the
  // transition branches, so drawing a previous item does not go on to the item before that one.
  if (as_previous) return DrawImage(field_mode, source, picture, buffer, opacity);
  const SSlideshowItem_TransitionConfig& transition = m_TransitionConfig;
  // The end is exclusive: at m_dEnd itself the plain branch draws the picture. The opacity
  // argument counts in that branch and for a previous item; the transitions set their own.
  const bool inTransition = t >= transition.m_dStart && t < transition.m_dEnd;
  const int kind = transition.m_eKind;
  if (inTransition && kind >= 3 && kind <= 5) {
    RenderFade(t, field_mode, buffer, source, picture, frame);
  } else if (inTransition && kind == 6) {
    RenderFlash(t, field_mode, buffer, source, picture, frame);
  } else if (inTransition && kind == TK_SLIDE) {
    RenderSlide(t, field_mode, buffer, source, picture, frame);
  } else if (inTransition && kind == TK_WIPE) {
    RenderWipe(t, field_mode, buffer, source, picture, frame);
  } else {
    buffer->FillRect(field_mode, frame, m_clBackground, 1.0f);
    DrawImage(field_mode, source, picture, buffer, opacity);
  }
  if (m_SourceConfig.m_bCaptions && !inTransition) {
    // Captions go onto the image form, and asking for it makes the float form invalid, so this has
    // to follow the float drawing.
    DrawImageCaptions(buffer->GetImageForWrite(), m_SourceConfig.m_Captions, m_SourceConfig.m_dTextScale);
  }
  return S_OK;
}

void CSlideshowItem::RenderPrevious(double t, int field_mode, CSlideshowBuffer* buffer,
                                    const CSlideshowRect<double>& into, float opacity) {
  if (m_pPrevious) m_pPrevious->Render(t, field_mode, buffer, into, into, opacity, TRUE);
}

// The old picture with the outgoing weight, the new one with the incoming weight, the
// background with the rest.
void CSlideshowItem::RenderFade(double t, int field_mode, CSlideshowBuffer* buffer,
                                const CSlideshowRect<double>& source, const CSlideshowRect<double>& picture,
                                const CSlideshowRect<double>& frame) {
  float outgoing = static_cast<float>(m_TransitionConfig.m_OutgoingOpacity.Evaluate(t));
  const float incoming = static_cast<float>(m_TransitionConfig.m_IncomingOpacity.Evaluate(t));
  // The new picture is drawn over the old one and leaves 1 - incoming of it, so the old weight is
  // raised beforehand. With both at 0.5 the old picture is drawn at 1 and 0.5 of it remains. The
  // test also avoids a division by zero.
  if (incoming < 1) outgoing /= 1 - incoming;
  buffer->FillRect(field_mode, frame, m_clBackground, 1.0f);
  if (outgoing > 0) RenderPrevious(t, field_mode, buffer, picture, outgoing);
  if (incoming > 0) DrawImage(field_mode, source, picture, buffer, incoming);
}

// The frame goes from white to the background colour and the new picture rises out of white.
void CSlideshowItem::RenderFlash(double t, int field_mode, CSlideshowBuffer* buffer,
                                 const CSlideshowRect<double>& source, const CSlideshowRect<double>& picture,
                                 const CSlideshowRect<double>& frame) {
  const float s = static_cast<float>(m_TransitionConfig.GetRelativeTime(t));
  // Mixes one colour byte with white: for a byte of 55 at s = 0.5 this is 27.5 + 127.5 = 155. The
  // previous item is not drawn in a flash.
  const auto channel = [s](COLORREF color, int shift) {
    const float k = static_cast<float>((color >> shift) & 0xFF);
    return static_cast<COLORREF>(static_cast<int>(k * s + (1 - s) * 255) & 0xFF) << shift;
  };
  const COLORREF border = channel(m_clBackground, 0) | channel(m_clBackground, 8) | channel(m_clBackground, 16);
  buffer->FillFrame(field_mode, frame, border, 1.0f, picture, RGB(255, 255, 255), 1.0f);
  if (s > 0) DrawImage(field_mode, source, picture, buffer, s);
}

// The new picture slides in over the old one, or the old one slides away over the new one.
void CSlideshowItem::RenderSlide(double t, int field_mode, CSlideshowBuffer* buffer,
                                 const CSlideshowRect<double>& source, const CSlideshowRect<double>& picture,
                                 const CSlideshowRect<double>& frame) {
  const CSlideshowRect<double> r = m_TransitionConfig.m_SlideRect.Evaluate(t);
  const double w = r.right - r.left, h = r.bottom - r.top;
  // Places the picture's rectangle inside the sliding frame: with r from -0.5 to 0.5 across, a
  // picture from 0.25 to 0.75 moves to -0.25 to 0.25. Whichever picture moves is drawn last, so
  // that it lies on top.
  const CSlideshowRect<double> moving{r.left + picture.left * w, r.top + picture.top * h, r.left + picture.right * w,
                                      r.top + picture.bottom * h};
  buffer->FillRect(field_mode, frame, m_clBackground, 1.0f);
  if (m_TransitionConfig.m_bOutgoingMoves) {
    DrawImage(field_mode, source, picture, buffer, 1.0f);
    RenderPrevious(t, field_mode, buffer, moving, 1.0f);
  } else {
    RenderPrevious(t, field_mode, buffer, picture, 1.0f);
    DrawImage(field_mode, source, moving, buffer, 1.0f);
  }
}

// The new picture covers the old one where the mask has passed the wipe's level, with an edge
// softened by a box blur.
void CSlideshowItem::RenderWipe(double t, int field_mode, CSlideshowBuffer* buffer,
                                const CSlideshowRect<double>& source, const CSlideshowRect<double>& picture,
                                const CSlideshowRect<double>& frame) {
  buffer->FillRect(field_mode, frame, m_clBackground, 1.0f);
  RenderPrevious(t, field_mode, buffer, picture, 1.0f);
  const int level = std::clamp(static_cast<int>(m_TransitionConfig.GetRelativeTime(t) * 255), 0, 255);
  // When the mask cannot be prepared the new picture is left out and the old one stays visible.
  if (PrepareWipeMask(level)) DrawImage(field_mode, source, picture, buffer, 1.0f, m_pMaskBuffer);
}

bool CSlideshowItem::PrepareWipeMask(int level) {
  const SSlideshowFrameFormat* format = GetFrameFormat();
  if (!format) return false;
  const int width = format->nFrameWidth, height = format->nFrameHeight;
  if (!m_pMaskBuffer) {
    m_hThreshold = KIMCreateImage(width, height, 8);
    m_hBlurred = KIMCreateImage(width, height, 8);
    m_AlphaTable.resize(256);
    // Inverts the byte: 0, where the wipe has passed, gives 1.0, 255 gives 0 and a blurred 51
    // gives 0.8.
    for (int i = 0; i < 256; ++i) m_AlphaTable[static_cast<size_t>(i)] = (255 - i) / 255.0f;
    m_pMaskBuffer = new CSlideshowBuffer(format);
    m_pMaskBuffer->CreateFloat(width, height);
  }
  float* alphas = m_pMaskBuffer->GetFloatForWrite();
  if (!m_hThreshold || !m_hBlurred || !alphas) return false;
  // Pixels the wipe has passed become 0, the others 255; without a mask all stay 0.
  const int stride = KIMGetScanBytes(m_hThreshold);
  if (m_hWipeMask) {
    const BYTE* mask = KIMGetBits(m_hWipeMask);
    BYTE* threshold = KIMGetBits(m_hThreshold);
    // Runs over whole scan lines, padding included, with one index for both images, so the mask
    // must have the threshold image's size and depth. At level 127 the mask values 0 to 126 count
    // as passed.
    for (int i = 0; i < stride * height; ++i) threshold[i] = mask[i] < level ? 0 : 255;
  }
  // The blur size follows the frame height, 16 for 576 rows, so the soft edge keeps its proportion
  // to the picture.
  IPLBlurCenter(m_hThreshold, m_hBlurred, height / 36);
  const BYTE* blurred = KIMGetBits(m_hBlurred);
  for (int y = 0; y < height; ++y) {
    // The image's rows are stored bottom up and the float rows top down, so float row 0 reads the
    // last stored row.
    const BYTE* row = blurred + static_cast<size_t>(height - 1 - y) * stride;
    float* out = alphas + static_cast<size_t>(y) * width * 4;
    // Three of the pixel's four floats receive the alpha; the fourth is left as it was.
    for (int x = 0; x < width; ++x) std::fill_n(out + x * 4, 3, m_AlphaTable[row[x]]);
  }
  return true;
}

HRESULT CSlideshowItem::DrawImage(int field_mode, const CSlideshowRect<double>& source,
                                  const CSlideshowRect<double>& destination, CSlideshowBuffer* buffer, float opacity,
                                  CSlideshowBuffer* mask) {
  if (!buffer) return E_INVALIDARG;
  if (!m_hWorkingImage || !m_FastImageSizer) return E_FAIL;
  CSlideshowRect<double> d = destination, s = source;
  if (d.left > 1 || d.top > 1 || d.right < 0 || d.bottom < 0) return S_OK;
  // Source pixels per unit of destination, taken before cutting so that the scale survives it. A
  // destination from -0.5 to 0.5 with a source 0 to 800 wide has sx = 800 and cl = 0.5, so the
  // source then starts at 400.
  const double sx = (s.right - s.left) / (d.right - d.left), sy = (s.bottom - s.top) / (d.bottom - d.top);
  const double cl = d.left < 0 ? -d.left : 0, ct = d.top < 0 ? -d.top : 0;
  const double cr = d.right > 1 ? -(d.right - 1) : 0, cb = d.bottom > 1 ? -(d.bottom - 1) : 0;
  d = {d.left + cl, d.top + ct, d.right + cr, d.bottom + cb};
  s = {s.left + cl * sx, s.top + ct * sy, s.right + cr * sx, s.bottom + cb * sy};
  const double width = buffer->GetWidth(), height = buffer->GetHeight();
  // Edges are rounded and the right and bottom ones made inclusive, so neighbours meet without gap
  // or overlap: at width 768, 0.25 to 0.5 becomes 192 to 383 and the next rectangle starts at 384.
  const RECT pixels{static_cast<LONG>(width * d.left + 0.5), static_cast<LONG>(height * d.top + 0.5),
                    static_cast<LONG>(width * d.right + 0.5) - 1, static_cast<LONG>(height * d.bottom + 0.5) - 1};
  // The first field is the even frame rows when the top field comes first; the resizer counts
  // rows from the rectangle's top row.
  const bool topFieldFirst = m_pSlideshow && m_pSlideshow->IsTopFieldFirst();
  const int wantedParity = (field_mode == 1) == topFieldFirst ? 0 : 1;
  const bool allRows = field_mode == 3;
  // Translates frame parity into rectangle parity: with the top at row 3 and even frame rows
  // wanted, the result is 0, because frame row 4 is the rectangle's row 1.
  const int evenRows = allRows || (pixels.top % 2) == wantedParity ? 1 : 0;
  return m_FastImageSizer->Resize(s, pixels, buffer, opacity, mask, evenRows, allRows ? 1 : 0);
}
