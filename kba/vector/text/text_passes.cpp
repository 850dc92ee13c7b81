// SPDX-License-Identifier: GPL-3.0-or-later
// The passes over the laid-out lines: drawing glyph outlines (or native text through the draw
// context), finding the character under a point, collecting and inverting the selection band,
// and the inverted caret. Every pass walks the shown lines run by run (runs of equal style) and
// handles each glyph through the same glyph matrix.
#include <cmath>
#include <numbers>

#include "kba/engine_services.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/text/text_engine.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

// Walks the laid-out lines and, glyph by glyph, draws, tests against a point or collects selection
// columns. RunPass and DrawRange set pass_ and pass_data_, DrawTextLine cuts a line into runs, and
// DrawRun chooses between native text and the glyph loop, where pass_ picks the handler.
// pass_data_ must match the kind: a TextHit for hit testing, a TextSelBand for the selection. A
// drawing pass ends with the selection or the caret, which invert pixels already drawn. Positions,
// angles and fit marks come from the layout, which must have run before.
constexpr int kRopNotXorPen = 10;
constexpr uint32_t kPlainFill = 3;
constexpr float kAngleEpsilon = 0.001f;

// DrawRun asks for slot 1 as the fill and slot 2 as the pen; a missing style or link gives
// kNoStyle.
uint32_t LinkedStyle(IOrvStyleManager* styles, uint32_t style, uint32_t slot) {
  IOrvStyle* object = nullptr;
  uint32_t id = kNoStyle;
  if (styles && SUCCEEDED(styles->GetStyle(style, reinterpret_cast<void**>(&object), IID_IOrvStyle))) {
    if (FAILED(object->GetRef(slot, &id))) id = kNoStyle;
    object->Release();
  }
  return id;
}

// The fill's data when it is one solid colour, else null.
bool SolidColor(IOrvStyleManager* styles, uint32_t fill, tagCOLORDATALITE* color) {
  IOrvStyle* object = nullptr;
  if (!styles || FAILED(styles->GetStyle(fill, reinterpret_cast<void**>(&object), IID_IOrvStyle))) return false;
  void* data = nullptr;
  const bool solid = SUCCEEDED(object->GetData(&data)) && data &&
                     static_cast<tagORVFILLSTYLEDATA_RT*>(data)->kind == 1;
  if (solid) *color = static_cast<tagORVFILLSTYLEDATA_RT*>(data)->color;
  object->Release();
  return solid;
}

// One point through the matrix, rounded as the matrix family rounds.
POINT Apply(const double* m, double x, double y) {
  // The cast drops the fraction toward zero after the half is added: 10.6 becomes 11, -10.6
  // becomes -10.
  return POINT{static_cast<LONG>(m[0] * x + m[2] * y + m[4] + 0.5), static_cast<LONG>(m[1] * x + m[3] * y + m[5] + 0.5)};
}

// The box's corners (x0,y0), (x1,y0), (x1,y1), (x0,y1) through the matrix.
void Corners(const double* m, const RECT& box, POINT* out) {
  out[0] = Apply(m, box.left, box.top);
  out[1] = Apply(m, box.right, box.top);
  out[2] = Apply(m, box.right, box.bottom);
  out[3] = Apply(m, box.left, box.bottom);
}

int64_t SquaredDistance(POINT a, POINT b) {
  // The differences are widened to 64 bits because a distance of 50000 already squares to
  // 2500000000, more than a signed 32-bit value holds.
  const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Fills a quadrilateral on the device context with a stock brush and pen, in a raster mode.
void FillQuad(HDC dc, const POINT* quad, int brush, int pen, int rop) {
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(brush));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(pen));
  const int old_rop = rop ? SetROP2(dc, rop) : 0;
  Polygon(dc, quad, 4);
  if (rop) SetROP2(dc, old_rop);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

}  // namespace

HDC COrvTextEngine::DeviceDC() const {
  HDC dc = nullptr;
  if (out_context_) out_context_->GetTarget(&dc, nullptr, nullptr, nullptr);
  return dc;
}

POINT COrvTextEngine::ToDevice(POINT p) const {
  IOrvMapper* mapper = nullptr;
  POINT out = p;
  if (out_context_ && SUCCEEDED(out_context_->GetMapper(&mapper)) && mapper) {
    mapper->TransformPoints(&p, &out, 1, nullptr, nullptr, 0);
    mapper->Release();
  }
  return out;
}

HRESULT COrvTextEngine::Draw() {
  if (!out_path_ && !out_context_ && !out_styled_) return S_FALSE;
  return RunPass(kPassDraw, nullptr);
}

HRESULT COrvTextEngine::RunPass(int kind, void* data) {
  if (kind == kPassDraw && !out_path_ && !out_context_ && !out_styled_) return S_FALSE;
  pass_ = kind;
  pass_data_ = data;
  bool seen_fitting = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    // Shown lines form one block: hidden lines above it are skipped, and the first hidden line
    // after a shown one ends the walk.
    if (!lines_[i].Fits()) {
      if (seen_fitting) break;
      continue;
    }
    seen_fitting = true;
    if (DrawTextLine(i, 0, lines_[i].count) == 2) break;
  }
  // The text must be complete first, because both the band and the caret invert what is on the
  // device. hide_count starts at 1, so neither shows until it is brought to 0.
  if (kind == kPassDraw && caret_state_.hide_count == 0) {
    if (caret_state_.selection) {
      DrawSelection(caret_state_.anchor, caret_state_.caret);
    } else {
      DrawCaret();
    }
  }
  pass_ = kPassIdle;
  pass_data_ = nullptr;
  return S_OK;
}

CharIt COrvTextEngine::CharAt(const TextLine& line, int index) {
  CharIt c = line.first;
  for (int i = 0; i < index; ++i) ++c;
  return c;
}

HRESULT COrvTextEngine::DrawTextLine(size_t index, size_t from, size_t to) {
  const TextLine& line = lines_[index];
  if (!line.Fits() || (placement_.flags & kTextLinesOnly)) return S_OK;
  if (pass_ == kPassSelect) {
    auto* band = static_cast<TextSelBand*>(pass_data_);
    // Points of the previous line would otherwise join this line's band.
    band->top.clear();
    band->bottom.clear();
  }
  double m[6] = {1, 0, 0, 1, 0, 0};
  CharIt c = CharAt(line, static_cast<int>(from));
  size_t i = from;
  while (i < to) {
    Run run{c->style, i, 0};
    // The index is tested before the style, because after the text's last character c is
    // chars_.end().
    while (i < to && c->style == run.style) {
      ++run.count;
      ++i;
      ++c;
    }
    const HRESULT drawn = DrawRun(m, run, line);
    if (pass_ == kPassHit && static_cast<TextHit*>(pass_data_)->found) {
      // HitGlyph counts within the run, so the run's start is needed to get the index in the line.
      ResolveHit(run.start, index);
      return 2;
    }
    if (drawn == 2) return 2;
  }
  if (pass_ == kPassSelect) DrawBand();
  return S_OK;
}

// Gives the distance from the reference line down to the baseline; for reference 0 the two
// coincide. With ascent 650, descent -200 and extra 650, reference 1 gives 650, reference 2 gives
// -200 + 1500 / 2 = 550 and reference 3 gives -200.
int32_t COrvTextEngine::LineOffset(const TextLine& line) const {
  switch (Reference()) {
    case 1: return line.ascent;
    case 2: return line.descent + (line.extra + line.ascent - line.descent) / 2;
    case 3: return line.descent;
    default: return 0;
  }
}

bool COrvTextEngine::UsesOutlines(uint32_t fill, uint32_t pen) const {
  const uint32_t flags = placement_.flags;
  const uint32_t orientation = flags & kTextOrientationMask;
  // Hit testing and selection need the box of each glyph, which the native path does not work out.
  if (pass_ == kPassHit || pass_ == kPassSelect) return true;
  if (flags & kTextOutlinesOnly) return true;
  // NativeRun passes a single scale for the run, which cannot express a frame that stretches
  // unevenly.
  if ((flags & kTextFrameText) && !uniform_) return true;
  if (pen != kNoStyle) return true;
  // These outputs take geometry, not text. Past this line a drawing pass has out_context_ set,
  // which the calls below rely on.
  if (out_path_ || out_styled_) return true;
  if (flags & kTextMirrored) return true;
  if (orientation == 0x200 || orientation == 0x300) return true;
  tagCOLORDATALITE color{};
  if (!SolidColor(styles_.get(), fill, &color)) return true;
  if (KvdVerifyVersionEqual(0x20001)) return true;
  IOrvMapper* mapper = nullptr;
  bool rectilinear = false;
  if (SUCCEEDED(out_context_->GetMapper(&mapper)) && mapper) {
    rectilinear = mtIsMapperRectilinear(mapper);
    mapper->Release();
  }
  if (!rectilinear) return true;
  const uint32_t* words = nullptr;
  return SUCCEEDED(out_context_->GetDeviceType(&words)) && words && (words[0] & 0x200);
}

HRESULT COrvTextEngine::DrawRun(double* m, const Run& run, const TextLine& line) {
  const uint32_t fill = plain_ ? kPlainFill : LinkedStyle(styles_.get(), run.style, 1);
  const uint32_t pen = plain_ ? kNoStyle : LinkedStyle(styles_.get(), run.style, 2);
  // Text with neither fill nor pen is passed over in the other passes too, so it cannot be hit.
  if (fill == kNoStyle && pen == kNoStyle) return S_OK;
  const int32_t y = LineOffset(line);
  if (!UsesOutlines(fill, pen)) {
    NativeRun(run, line, y, fill);
    return S_OK;
  }
  COrvSmartPtr<IOrvFontStyle> font = FontOf(run.style);
  if (!font) return S_OK;
  uint32_t old_pen = kNoStyle, old_fill = kNoStyle;
  const bool context_path = pass_ == kPassDraw && out_context_;
  if (context_path) {
    out_context_->SelectStyle(pen, kSelectPen, &old_pen);
    out_context_->SelectStyle(fill, kSelectFill, &old_fill);
    // The glyphs of the run go into one path, which is stroked and filled once after the loop.
    out_context_->BeginPath();
  }
  CharIt c = CharAt(line, static_cast<int>(run.start));
  for (size_t k = 0; k < run.count; ++k, ++c) {
    if (!c->code) continue;
    const size_t at = run.start + k;
    GlyphMatrix(m, POINT{0, y}, line.positions[at], line.angles[at]);
    if (mtIsDegenerateMatrix(m)) continue;
    if (pass_ == kPassDraw) DrawGlyph(m, font.get(), *c, fill, pen);
    if (pass_ == kPassHit && HitGlyph(m, font.get(), *c, static_cast<int>(k))) break;
    if (pass_ == kPassSelect) SelectGlyph(m, font.get(), *c, line);
  }
  if (context_path) {
    out_context_->EndPath();
    out_context_->StrokeAndFillPath();
    out_context_->SelectStyle(old_fill, kSelectFill, nullptr);
    out_context_->SelectStyle(old_pen, kSelectPen, nullptr);
  }
  return S_OK;
}

void COrvTextEngine::GlyphMatrix(double* m, POINT offset, POINT position, float angle) const {
  IOrvMatrix* steps = nullptr;
  if (FAILED(mtCreateMatrixOver(&steps, m))) return;
  const uint32_t flags = placement_.flags;
  const bool frame_text = flags & kTextFrameText;
  const bool upside_down = flags & kTextUpsideDown;
  const double pi = std::numbers::pi;
  steps->Reset();
  // The offset comes before any turning, so it turns with the glyph and stays tied to its
  // baseline. The position and then the frame's matrix come last, because for frame text the
  // position is given in the space that matrix maps.
  steps->Translate(offset.x, offset.y);
  if (flags & kTextMirrored) steps->Scale(1, -1);
  switch (flags & kTextOrientationMask) {
    case 0x000:
      steps->RotateRad(angle);
      break;
    case 0x100:
      if (upside_down) steps->RotateRad(pi);
      // Frame text gets its turn from frame_matrix_ at the end; adding the frame's angle here
      // would turn it twice.
      if (!frame_text) steps->RotateRad(frame_angle_);
      break;
    case 0x200:
      if (frame_text) {
        steps->SkewRad(angle, 0);
      } else {
        steps->SkewRad(angle - frame_angle_, 0);
        steps->RotateRad(frame_angle_);
      }
      steps->RotateRad(angle);
      break;
    case 0x300:
      if (upside_down) steps->RotateRad(pi);
      if (frame_text) {
        steps->SkewRad(0, angle);
      } else {
        // The skew takes the part of the angle that the frame's rotation does not cover: angle 0.5
        // and frame angle 0.2 give 0.3.
        steps->SkewRad(0, angle - frame_angle_);
        steps->RotateRad(frame_angle_);
      }
      break;
    default:
      break;
  }
  steps->Translate(position.x, position.y);
  if (frame_text) steps->Multiply(reinterpret_cast<const double*>(&frame_matrix_));
  steps->Release();
}

void COrvTextEngine::DrawGlyph(const double* m, IOrvFontStyle* font, const TextChar& c, uint32_t fill, uint32_t pen) {
  if (c.code < 32) return;
  const HDC dc = DeviceDC();
  if (out_context_ && (placement_.flags & kTextWhiteBoxes) && dc) {
    ABC abc{};
    RECT box{};
    font->GetCharMetrics(c.code, &abc, &box, cache_.get());
    POINT quad[4];
    Corners(m, box, quad);
    for (POINT& p : quad) p = ToDevice(p);
    FillQuad(dc, quad, WHITE_BRUSH, WHITE_PEN, 0);
  }
  if (c.code == 32 || c.code == 160) return;
  tagMEGAPPLINE_RT* outline = nullptr;
  uint32_t handle = kKvdUncachedChar;
  if (FAILED(font->GetCharOutline(c.code, &outline, &handle, cache_.get())) || !outline) return;
  tagMEGAPPLINE_RT* placed = nullptr;
  const auto* matrix = reinterpret_cast<const tagTRANSFORMMATRIX2D*>(m);
  // The outline is on loan and goes back through ReleaseChar, so the output gets a transformed
  // copy. The context's copy is freed here at once, whereas one handed to the path or accepted by
  // the styled output is not; a copy the styled output refuses is freed here.
  if (SUCCEEDED(mtTransformMegaline(outline, &placed, matrix)) && placed) {
    if (out_path_) {
      out_path_->Add(placed);
    } else if (out_context_) {
      out_context_->AddPolyPolyline(placed);
      mtFreeMegaline(placed);
    } else if (out_styled_) {
      const uint32_t styles[2] = {fill, pen};
      const uint32_t kinds[2] = {kEntryFill, kEntryPen};
      if (FAILED(out_styled_->AddPolyPolyline(placed, 2, styles, kinds))) mtFreeMegaline(placed);
    } else {
      mtFreeMegaline(placed);
    }
  }
  font->ReleaseChar(handle, outline, cache_.get());
}

bool COrvTextEngine::HitGlyph(const double* m, IOrvFontStyle* font, const TextChar& c, int index) {
  if (c.code < 32) return false;
  auto* hit = static_cast<TextHit*>(pass_data_);
  ABC abc{};
  RECT box{};
  font->GetCharMetrics(c.code, &abc, &box, cache_.get());
  POINT q[4];
  Corners(m, box, q);
  if (!IsInside4P(q[0], q[1], q[2], q[3], hit->point)) return false;
  hit->found = 1;
  const POINT left{(q[0].x + q[3].x) / 2, (q[0].y + q[3].y) / 2};
  const POINT right{(q[1].x + q[2].x) / 2, (q[1].y + q[2].y) / 2};
  // The result names the character before the chosen place: glyph 3 of the run gives 2 when the
  // point is nearer its left edge and 3 otherwise. The first glyph's left side gives -1, which
  // ResolveHit reads as the run's start.
  hit->run_index = SquaredDistance(hit->point, left) < SquaredDistance(hit->point, right) ? index - 1 : index;
  return true;
}

void COrvTextEngine::ResolveHit(size_t run_start, size_t line_index) {
  auto* hit = static_cast<TextHit*>(pass_data_);
  const TextLine& line = lines_[line_index];
  hit->line = static_cast<int>(line_index);
  const int s = static_cast<int>(run_start);
  if (hit->run_index < 0) {
    hit->index = s;
  } else {
    const int t = s + hit->run_index;
    const int last = static_cast<int>(line.count) - 1;
    // Moves on to the character after t: run start 5 and run_index 2 give index 8. At the line's
    // last character it stays there, since the index must name a character of this line.
    hit->index = t > last ? 0 : t == last ? t : t + 1;
  }
  hit->character = &*CharAt(line, hit->index);
}

void COrvTextEngine::SelectGlyph(const double* m, IOrvFontStyle* font, const TextChar& c, const TextLine& line) {
  auto* band = static_cast<TextSelBand*>(pass_data_);
  ABC abc{};
  RECT box{};
  font->GetCharMetrics(c.code < 32 ? u' ' : wchar_t(c.code), &abc, &box, cache_.get());
  // The height comes from the line and not the glyph, which keeps the band even across font sizes:
  // height 1500 and descent -200 give a column from -1300 to 200.
  const RECT column{0, -line.descent - line.height, box.right, -line.descent};
  POINT q[4];
  Corners(m, column, q);
  for (POINT& p : q) p = ToDevice(p);
  band->top.push_back(q[0]);
  band->bottom.push_back(q[3]);
  band->top.push_back(q[1]);
  band->bottom.push_back(q[2]);
}

void COrvTextEngine::DrawBand() {
  auto* band = static_cast<TextSelBand*>(pass_data_);
  const HDC dc = DeviceDC();
  const size_t n = band->top.size();
  if (!dc || n < 2) return;
  std::vector<size_t> columns;
  // Columns run from left edge to left edge, so gaps between glyph boxes are covered. Of the extra
  // glyphs DrawRange adds, the one at the end lends its left edge and the one at the start is left
  // out: 4 glyphs widened at both ends have 8 points and columns 2, 4 and 6, which cover the
  // middle two glyphs.
  if (!((band->flags & kBandStartWidened) && (band->flags & kBandHoldsStart))) columns.push_back(0);
  for (size_t i = 2; i < n; i += 2) columns.push_back(i);
  if (!((band->flags & kBandEndWidened) && (band->flags & kBandHoldsEnd))) columns.push_back(n - 1);
  for (size_t k = 0; k + 1 < columns.size(); ++k) {
    const size_t a = columns[k], b = columns[k + 1];
    const POINT quad[4] = {band->top[a], band->top[b], band->bottom[b], band->bottom[a]};
    // The null pen keeps shared edges from being inverted twice. With a black brush this raster
    // mode inverts the device, and a second drawing restores it.
    FillQuad(dc, quad, BLACK_BRUSH, NULL_PEN, kRopNotXorPen);
  }
}

void COrvTextEngine::NativeRun(const Run& run, const TextLine& line, int32_t y, uint32_t fill) {
  std::vector<POINT> points(line.positions.begin() + run.start, line.positions.begin() + run.start + run.count);
  std::vector<float> angles(line.angles.begin() + run.start, line.angles.begin() + run.start + run.count);
  std::wstring codes;
  CharIt c = CharAt(line, static_cast<int>(run.start));
  for (size_t k = 0; k < run.count; ++k, ++c) codes.push_back(c->code);
  const uint32_t flags = placement_.flags;
  const bool upside_down = flags & kTextUpsideDown;
  const bool frame_text = flags & kTextFrameText;
  const bool centred = (flags & kTextVerticalMask) == kTextVerticalCentred;
  const bool negate = centred ? upside_down != (mirrored_ != 0) : upside_down;
  tagTRANSFORMMATRIX2D m{1, 0, 0, 1, 0, double(negate ? -y : y)};
  if (frame_text) {
    tagTRANSFORMMATRIX2D both{};
    mtCombineTransformMatrix2D(&both, &m, &frame_matrix_);
    m = both;
  }
  mtTransformPointInplace(points.data(), static_cast<int>(points.size()), &m);
  const bool turned = std::fabs(frame_angle_) > kAngleEpsilon;
  for (float& a : angles) {
    if ((flags & kTextOrientationMask) == 0x100) {
      // For frame text the frame's angle is left out here, since the next step adds it.
      a = (!frame_text && turned ? frame_angle_ : 0.0f) + (upside_down ? float(std::numbers::pi) : 0.0f);
    }
    if (frame_text && turned) a += frame_angle_;
  }
  const float scale = frame_text ? uniform_scale_ : 1.0f;
  tagCOLORDATALITE color{};
  // UsesOutlines has already sent fills that are not solid to the outline path, so the result
  // needs no test.
  SolidColor(styles_.get(), fill, &color);
  out_context_->DrawGlyphs(points.data(), angles.data(), codes.c_str(), static_cast<uint32_t>(run.count), run.style,
                           scale, &color);
}

HRESULT COrvTextEngine::OrderPositions(TextPos& a, TextPos& b) const {
  if (a.line < 0 || b.line < 0 || a.line >= int(lines_.size()) || b.line >= int(lines_.size())) return E_FAIL;
  if (a.line > b.line || (a.line == b.line && a.index > b.index)) std::swap(a, b);
  return S_OK;
}

HRESULT COrvTextEngine::DrawRange(int kind, void* data, TextPos start, TextPos end) {
  if (FAILED(OrderPositions(start, end))) return E_FAIL;
  pass_ = kind;
  pass_data_ = data;
  auto* band = static_cast<TextSelBand*>(data);
  if (kind == kPassSelect) {
    band->flags = 0;
    // One more character is taken on each side where the line has one, to borrow its column edge.
    // Selecting characters 3 to 5 in a line of 10 walks 2 to 6.
    if (start.index > 0) {
      --start.index;
      band->flags |= kBandStartWidened;
    }
    if (end.index + 1 < static_cast<int>(lines_[end.line].count)) {
      ++end.index;
      band->flags |= kBandEndWidened;
    }
    band->top.reserve(2 * longest_);
    band->bottom.reserve(2 * longest_);
  }
  const uint32_t widened = kind == kPassSelect ? band->flags & (kBandStartWidened | kBandEndWidened) : 0;
  for (int l = start.line; l <= end.line; ++l) {
    if (!lines_[l].Fits()) break;
    if (kind == kPassSelect) {
      // The widened bits hold for the whole range, the other two for the line at hand, so a line
      // in the middle keeps its first and last columns.
      band->flags = widened | (l == start.line ? kBandHoldsStart : 0) | (l == end.line ? kBandHoldsEnd : 0);
    }
    const size_t from = l == start.line ? static_cast<size_t>(start.index) : 0;
    const size_t to = l == end.line ? static_cast<size_t>(end.index) + 1 : lines_[l].count;
    if (DrawTextLine(static_cast<size_t>(l), from, to) == 2) break;
  }
  pass_ = kPassIdle;
  pass_data_ = nullptr;
  return S_OK;
}

HRESULT COrvTextEngine::DrawSelection(TextPos anchor, TextPos caret) {
  if (anchor.line < 0 || caret.line < 0 || anchor.character == caret.character) return S_FALSE;
  if (FAILED(OrderPositions(anchor, caret))) return E_FAIL;
  // The band stops before the later position's character.
  if (caret.index > 0) {
    --caret.index;
  } else if (caret.line > 0) {
    // Before index 0 comes the last character of the previous line.
    --caret.line;
    caret.index = static_cast<int>(lines_[caret.line].count) - 1;
  }
  TextSelBand band;
  return DrawRange(kPassSelect, &band, anchor, caret);
}

HRESULT COrvTextEngine::DrawCaret() {
  const TextPos& caret = caret_state_.caret;
  if (caret.line < 0 || caret.line >= int(lines_.size()) || !caret.character) return S_FALSE;
  if (!out_context_) return E_FAIL;
  const TextLine* line = &lines_[caret.line];
  int index = caret.index;
  POINT at = line->positions[index];
  float angle = line->angles[index];
  if (caret.after && caret.line > 0) {
    // At the right edge of the previous line's last character.
    line = &lines_[caret.line - 1];
    index = static_cast<int>(line->count) - 1;
    const int32_t advance = CharAt(*line, index)->advance;
    at = line->positions[index];
    angle = line->angles[index];
    // The last two glyph positions give the direction, which is extended by the advance: from x
    // 100 to x 160 with advance 40, d is 100 and the caret stands at x 200.
    if (index > 0) {
      const POINT from = line->positions[index - 1];
      const double dx = at.x - from.x, dy = at.y - from.y;
      const double length = std::hypot(dx, dy);
      const double d = static_cast<int32_t>(length + 0.5) + advance;
      if (length > 0) at = POINT{static_cast<LONG>(from.x + dx / length * d), static_cast<LONG>(from.y + dy / length * d)};
    } else {
      at.x += advance;
    }
  }
  double m[6] = {1, 0, 0, 1, 0, 0};
  // Using the glyphs' own matrix makes the caret turn and lean with the text.
  GlyphMatrix(m, POINT{0, LineOffset(*line)}, at, angle);
  if (mtIsDegenerateMatrix(m)) return S_OK;
  uint32_t old_pen = kNoStyle, old_fill = kNoStyle;
  int old_rop = 0;
  out_context_->SelectStyle(kNoStyle, kSelectPen, &old_pen);
  out_context_->SelectStyle(kPlainFill, kSelectFill, &old_fill);
  // Drawing the caret again in this mode at the same place restores the pixels, so a second call
  // over unchanged text removes it.
  out_context_->SetRop2(kRopNotXorPen, &old_rop);
  IOrvMapper* mapper = nullptr;
  int w = 2;
  if (SUCCEEDED(out_context_->GetMapper(&mapper)) && mapper) {
    const int two = 2;
    // Two device units become a document length, so the caret's width on the device does not
    // follow the zoom; without a mapper w stays 2.
    mapper->ConvertCoords(&two, &w, 1, kMapToDocument | kMapLengths);
    mapper->Release();
  }
  const int32_t a = line->ascent, d = line->descent;
  POINT points[4] = {Apply(m, 0, -d), Apply(m, w, -d), Apply(m, w, -a), Apply(m, 0, -a)};
  // The horizontal edges keep the width of two device units along their new directions.
  const auto rescale = [w](POINT from, POINT to) {
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    return length > 0 ? POINT{static_cast<LONG>(from.x + dx / length * w), static_cast<LONG>(from.y + dy / length * w)}
                      : to;
  };
  // An edge that the matrix stretched to length 6 is cut back to a w of 2, a third of the way
  // along; points 0 and 3 stay where they are.
  points[1] = rescale(points[0], points[1]);
  points[2] = rescale(points[3], points[2]);
  int32_t kinds[4] = {kKindLine, kKindLine, kKindLine, kKindEnd};
  tagMEGAPLINE_RT polygon_line{points, kinds, 4, 1};
  tagMEGAPPLINE_RT polygon{&polygon_line, 1};
  out_context_->BeginPath();
  out_context_->AddPolyPolyline(&polygon);
  out_context_->EndPath();
  out_context_->FillPath();
  out_context_->SetRop2(old_rop, nullptr);
  out_context_->SelectStyle(old_fill, kSelectFill, nullptr);
  out_context_->SelectStyle(old_pen, kSelectPen, nullptr);
  return S_OK;
}
