// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/truetype_glyphs.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "kba/vector/engine/engine.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/win/text.h"

namespace {

// Measuring always at this em makes the requested size enter only as a factor. ScaleOf divides by
// 31104, which is 432 * 72, so at 12 points one device unit is about 9.8 page units and the whole
// em is 12 * 25400 / 72, about 4233.
constexpr LONG kEm = 432;
// FIXED holds its fraction before its whole part, so {0, 1} is 1.0 and this is the unit matrix.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Device units of the 432-unit em to page units at `size` points.
double ScaleOf(float size) { return static_cast<double>(size) * 25400.0 / 31104.0; }
// Rounds to the nearest unit, halves away from zero, so values of opposite sign stay mirror
// images.
LONG Scaled(double value, double c) { return static_cast<LONG>(std::lround(value * c)); }

// The font at the em size selected into the thread's screen device context, with the text
// alignment on the baseline; the context is restored when it goes.
class SelectedFont {
 public:
  explicit SelectedFont(const LOGFONTA& narrow) : dc_(KvdGetThreadScreenDC()) {
    LOGFONTW wide{};
    // Both LOGFONT forms share their layout up to the face name; only the name needs converting.
    std::memcpy(&wide, &narrow, offsetof(LOGFONTA, lfFaceName));
    // The name is read as UTF-8 and may fill its 32 bytes without a terminator, hence strnlen.
    // Copying at most 31 characters into the zeroed structure keeps the wide name terminated.
    std::wcsncpy(wide.lfFaceName, kp::Utf8ToWide(std::string(narrow.lfFaceName, strnlen(narrow.lfFaceName, 32))).c_str(),
                 LF_FACESIZE - 1);
    // A negative height asks GDI for the em height, a positive one for the cell height. The height
    // in the caller's LOGFONTA is overridden here.
    wide.lfHeight = -kEm;
    font_ = dc_ ? CreateFontIndirectW(&wide) : nullptr;
    if (!font_) return;
    old_font_ = SelectObject(dc_, font_);
    old_align_ = SetTextAlign(dc_, TA_BASELINE | TA_CENTER);
  }
  ~SelectedFont() {
    // Without a font nothing was selected or changed, so there is nothing to put back.
    if (!font_) return;
    SetTextAlign(dc_, old_align_);
    // The old font goes back first, because a GDI object must not be deleted while it is selected
    // into a device context. The context itself is the thread's and is not released here.
    SelectObject(dc_, old_font_);
    DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  bool Ok() const { return font_ && old_font_; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
  UINT old_align_ = 0;
};

// The whole part is signed and the fraction always adds upwards: -1.25 comes as value -2 and fract
// 49152, giving (-131072 + 49152) / 65536.
double FixedValue(FIXED f) { return static_cast<double>(static_cast<int32_t>(f.value) * 65536 + f.fract) / 65536.0; }
POINT PagePoint(const POINTFX& p, double c) { return {Scaled(FixedValue(p.x), c), Scaled(FixedValue(p.y), c)}; }

// One contour as points and kinds; the last point's kind is still open (-1).
struct Polyline {
  // Both vectors grow together in Add, one kind to a point. A point's kind names the segment that
  // leaves it, so it is known only when the next segment or the end arrives.
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  void Start(POINT p) { Add(p, -1); }
  void Add(POINT p, int32_t kind) {
    points.push_back(p);
    kinds.push_back(kind);
  }
  // The open point starts a segment of `kind`.
  void Begin(int32_t kind) { kinds.back() = kind; }
};

void AddLine(Polyline& line, const std::vector<POINT>& points) {
  for (const POINT& p : points) {
    line.Begin(kKindLine);
    line.Add(p, -1);
  }
}

// A quadratic run Q1 ... Qn: each piece from the current point P with control Qj to E (the
// midpoint of Qj and Qj+1, or Qn for the last) as the cubic with controls (P + 2Qj)/3 and
// (E + 2Qj)/3.
void AddQuadratics(Polyline& line, const std::vector<POINT>& q) {
  // A run of n points gives n - 1 cubics. From P (0, 0) with the run (30, 60) (90, 60) (120, 0),
  // the first piece ends at the midpoint (60, 60) with controls (20, 40) and (40, 60); the second
  // ends at (120, 0) with controls (80, 60) and (100, 40).
  for (size_t j = 0; j + 1 < q.size(); ++j) {
    // A copy, not a reference, since the Add calls below may reallocate the vector.
    const POINT p = line.points.back();
    const POINT e = j + 2 == q.size() ? q[j + 1] : POINT{(q[j].x + q[j + 1].x) / 2, (q[j].y + q[j + 1].y) / 2};
    line.Begin(kKindCubic);
    line.Add({(p.x + 2 * q[j].x) / 3, (p.y + 2 * q[j].y) / 3}, kKindCubicControl1);
    line.Add({(e.x + 2 * q[j].x) / 3, (e.y + 2 * q[j].y) / 3}, kKindCubicControl2);
    line.Add(e, -1);
  }
}

// Cubic records (of CFF faces) pass as they are: two controls and the end, segment by segment.
void AddCubics(Polyline& line, const std::vector<POINT>& points) {
  // Points left over after the last full group of three are dropped.
  for (size_t j = 0; j + 2 < points.size(); j += 3) {
    line.Begin(kKindCubic);
    line.Add(points[j], kKindCubicControl1);
    line.Add(points[j + 1], kKindCubicControl2);
    line.Add(points[j + 2], -1);
  }
}

// Ends a contour on its first point. GDI leaves the closing line implicit, so (0, 0) (10, 0) (10,
// 10) gains a line back to (0, 0). A contour that already returns there, compared after rounding
// to page units, only has its last point marked as the end.
void Close(Polyline& line) {
  const POINT first = line.points.front(), last = line.points.back();
  if (line.points.size() > 1 && first.x == last.x && first.y == last.y) {
    line.kinds.back() = kKindEnd;
    return;
  }
  line.Begin(kKindLine);
  line.Add(first, kKindEnd);
}

// The contours of GDI's native outline records; false for records that do not add up.
bool ReadContours(const std::vector<BYTE>& records, double c, std::vector<Polyline>& lines) {
  // Each contour is a header followed by its curve records, and header.cb counts the bytes of
  // both.
  size_t at = 0;
  while (at < records.size()) {
    TTPOLYGONHEADER header;
    if (at + sizeof header > records.size()) return false;
    std::memcpy(&header, records.data() + at, sizeof header);
    // A cb smaller than the header could keep the walk from advancing. Comparing with the bytes
    // that remain avoids a sum that might overflow.
    if (header.cb < sizeof header || header.cb > records.size() - at) return false;
    Polyline line;
    line.Start(PagePoint(header.pfxStart, c));
    for (size_t r = at + sizeof header; r < at + header.cb;) {
      WORD type = 0, count = 0;
      if (r + 4 > at + header.cb) return false;
      std::memcpy(&type, records.data() + r, 2);
      std::memcpy(&count, records.data() + r + 2, 2);
      // A curve record is two WORDs, type and count, then count points of 8 bytes each; all must
      // lie within this contour.
      if (r + 4 + 8 * size_t{count} > at + header.cb) return false;
      std::vector<POINT> points(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        std::memcpy(&p, records.data() + r + 4 + 8 * i, 8);
        points[i] = PagePoint(p, c);
      }
      // Each appender continues from the contour's open last point. A record of another type adds
      // nothing but is still stepped over below.
      if (type == TT_PRIM_LINE) AddLine(line, points);
      if (type == TT_PRIM_QSPLINE) AddQuadratics(line, points);
      if (type == TT_PRIM_CSPLINE) AddCubics(line, points);
      r += 4 + 8 * size_t{count};
    }
    Close(line);
    lines.push_back(std::move(line));
    at += header.cb;
  }
  return true;
}

// Copies the contours into plain arrays that the caller owns and gives back through
// KvdFreeGlyphOutline.
tagMEGAPPLINE_RT* PolyPolylineOf(const std::vector<Polyline>& lines) {
  auto* mppl = new tagMEGAPPLINE_RT{new tagMEGAPLINE_RT[lines.size()], static_cast<int32_t>(lines.size())};
  for (size_t i = 0; i < lines.size(); ++i) {
    const Polyline& line = lines[i];
    tagMEGAPLINE_RT& out = mppl->lines[i];
    out = {new POINT[line.points.size()], new int32_t[line.kinds.size()], static_cast<int32_t>(line.points.size()), 1};
    std::copy(line.points.begin(), line.points.end(), out.points);
    std::copy(line.kinds.begin(), line.kinds.end(), out.kinds);
  }
  return mppl;
}

HRESULT Outline(HDC dc, WORD glyph, double c, tagMEGAPPLINE_RT** outline) {
  GLYPHMETRICS metrics{};
  const UINT format = GGO_NATIVE | GGO_GLYPH_INDEX;
  // The first call only asks for the size; 0 means a glyph without contours, GDI_ERROR a failure.
  const DWORD size = GetGlyphOutlineW(dc, glyph, format, &metrics, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) return E_FAIL;
  if (size == 0) return S_FALSE;
  std::vector<BYTE> records(size);
  if (GetGlyphOutlineW(dc, glyph, format, &metrics, size, records.data(), &kIdentity) != size) return E_FAIL;
  std::vector<Polyline> lines;
  if (!ReadContours(records, c, lines)) return E_FAIL;
  // Glyphs grow upwards, pages downwards. The mirror is an exact negation: the engine's
  // transforms round a negative result toward zero and would move every point above the
  // baseline by a unit.
  for (Polyline& line : lines) {
    for (POINT& p : line.points) p.y = -p.y;
  }
  *outline = PolyPolylineOf(lines);
  return S_OK;
}

}  // namespace

HRESULT KvdBuildGlyphOutline(const LOGFONTA& font, float size, wchar_t character, tagMEGAPPLINE_RT** outline,
                             ABC* widths) {
  // Cleared before anything can fail, so an error leaves the caller with null.
  if (outline) *outline = nullptr;
  try {
    const SelectedFont selected(font);
    if (!selected.Ok()) return E_OUTOFMEMORY;
    WORD glyph = 0;
    // The flag makes GDI answer 0xFFFF for a character the face lacks; index 0 is the face's
    // missing-glyph shape and is refused as well. This comes before the test for blanks, so a
    // blank also needs a glyph.
    if (GetGlyphIndicesW(selected.dc(), &character, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
        glyph == 0 || glyph == 0xFFFF) {
      return E_FAIL;
    }
    const double c = ScaleOf(size);
    // Widths are filled before the return for blanks, since a space has an advance but no outline.
    if (widths) {
      ABC abc{};
      if (!GetCharABCWidthsW(selected.dc(), character, character, &abc)) return E_FAIL;
      *widths = {Scaled(abc.abcA, c), static_cast<UINT>(Scaled(abc.abcB, c)), Scaled(abc.abcC, c)};
    }
    if (!outline || character <= 32 || character == 160) return S_OK;
    return Outline(selected.dc(), glyph, c, outline);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void KvdFreeGlyphOutline(tagMEGAPPLINE_RT* outline) { Delete(outline); }

HRESULT KvdBuildFontMetrics(const LOGFONTA& font, float size, KvdKerningTable** kerning,
                            OUTLINETEXTMETRICA** metrics) {
  if (kerning) *kerning = nullptr;
  if (metrics) *metrics = nullptr;
  try {
    const SelectedFont selected(font);
    if (!selected.Ok()) return E_OUTOFMEMORY;
    const double c = ScaleOf(size);
    // The block is allocated as bytes, so it must be freed as bytes. Until release() below, this
    // pointer frees it on each early return or exception.
    std::unique_ptr<OUTLINETEXTMETRICA, void (*)(OUTLINETEXTMETRICA*)> otm(nullptr, [](OUTLINETEXTMETRICA* m) {
      delete[] reinterpret_cast<BYTE*>(m);
    });
    if (metrics) {
      const UINT bytes = GetOutlineTextMetricsW(selected.dc(), 0, nullptr);
      // GDI answers 0 here for a face without outline metrics.
      if (bytes < sizeof(OUTLINETEXTMETRICA)) return E_FAIL;
      otm.reset(reinterpret_cast<OUTLINETEXTMETRICA*>(new BYTE[bytes]()));
      if (GetOutlineTextMetricsA(selected.dc(), bytes, otm.get()) == 0) return E_FAIL;
      OUTLINETEXTMETRICA& m = *otm;
      // A face with none of the three Mac values takes them from the text metrics. tmDescent
      // counts downwards as positive and otmMacDescent as negative, hence the sign. This must
      // precede the scaling, so that the copies are scaled once like the rest.
      if (m.otmMacAscent == 0 && m.otmMacDescent == 0 && m.otmMacLineGap == 0) {
        m.otmMacAscent = m.otmTextMetrics.tmAscent;
        m.otmMacDescent = -m.otmTextMetrics.tmDescent;
        m.otmMacLineGap = static_cast<UINT>(m.otmTextMetrics.tmExternalLeading);
      }
      LONG* text = &m.otmTextMetrics.tmHeight;
      for (int i = 0; i < 11; ++i) text[i] = Scaled(text[i], c);
      m.otmAscent = Scaled(m.otmAscent, c);
      m.otmDescent = Scaled(m.otmDescent, c);
      m.otmLineGap = static_cast<UINT>(Scaled(m.otmLineGap, c));
      m.otmMacAscent = Scaled(m.otmMacAscent, c);
      m.otmMacDescent = Scaled(m.otmMacDescent, c);
      m.otmMacLineGap = static_cast<UINT>(Scaled(m.otmMacLineGap, c));
    }
    HRESULT result = S_OK;
    if (kerning) {
      const DWORD count = GetKerningPairsW(selected.dc(), 0, nullptr);
      if (count == 0) {
        // No pairs is not an error: the metrics are still handed over below.
        result = S_FALSE;
      } else {
        std::vector<KERNINGPAIR> pairs(count);
        GetKerningPairsW(selected.dc(), count, pairs.data());
        auto* table = new KvdKerningTable{count, new KvdKerningPair[count]};
        for (DWORD i = 0; i < count; ++i) {
          // Amounts keep their sign: -20 device units at 12 points become -196.
          table->pairs[i] = {pairs[i].wFirst, pairs[i].wSecond, Scaled(pairs[i].iKernAmount, c)};
        }
        *kerning = table;
      }
    }
    // Handed over last, after every step that can fail or throw.
    if (metrics) *metrics = otm.release();
    return result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void KvdFreeFontMetrics(KvdKerningTable* kerning, OUTLINETEXTMETRICA* metrics) {
  // Each out of KvdBuildFontMetrics may be null here, and the deletes mirror how it allocated
  // them.
  if (kerning) {
    delete[] kerning->pairs;
    delete kerning;
  }
  delete[] reinterpret_cast<BYTE*>(metrics);
}
