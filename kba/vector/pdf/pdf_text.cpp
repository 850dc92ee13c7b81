// SPDX-License-Identifier: GPL-3.0-or-later
// Text of the PDF writer: every character one glyph of an embedded font, placed on its own
// position and angle; the font table that records each font once; and text in fonts that cannot
// be embedded, drawn as the glyphs' outlines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <tuple>
#include <fstream>
#include <iterator>

#include "kba/vector/pdf/export_pdf.h"
#include "kba/vector/pdf/font_program.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/win/text.h"

namespace {

// A font selected at the em size of 1000 pixels into a context of its own, for its lifetime.
class ThousandUnitFont {
 public:
  // Weight, italic and face are kept from the key. Rotation is cleared because the placement of
  // the text applies it, and the negative height asks for the em size and not the cell height.
  explicit ThousandUnitFont(const LOGFONTW& key) : dc_(CreateCompatibleDC(nullptr)) {
    LOGFONTW font = key;
    font.lfHeight = -1000;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font_ = CreateFontIndirectW(&font);
    // previous_ is set only if context, font and selection all succeeded; dc() relies on that to
    // report failure as null.
    if (dc_ && font_) previous_ = SelectObject(dc_, font_);
  }
  // A copy would delete the same font and context twice.
  ThousandUnitFont(const ThousandUnitFont&) = delete;
  ThousandUnitFont& operator=(const ThousandUnitFont&) = delete;
  ~ThousandUnitFont() {
    // The former font goes back first, because GDI does not delete a font properly while it is
    // selected.
    if (dc_ && previous_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(font_);
    if (dc_) DeleteDC(dc_);
  }
  HDC dc() const { return previous_ ? dc_ : nullptr; }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// Nothing is returned if the file cannot be opened or a read fails; an empty file gives an empty
// vector.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream input(path, std::ios::binary);
  if (!input) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (input.bad()) return std::nullopt;
  return bytes;
}

// The face name without white space, with every byte outside plain printable ASCII and the
// name's delimiters written as a #-escape, so that it stands as a PDF name.
std::string PostScriptName(const wchar_t* face) {
  std::string name;
  for (const char c : kp::WideToUtf8(face)) {
    const auto byte = static_cast<unsigned char>(c);
    // The test below 0x80 keeps bytes of multi-byte UTF-8 characters from being dropped as white
    // space. Arial Bold becomes ArialBold, and A#B becomes A#23B.
    if (std::iswspace(static_cast<wint_t>(byte)) && byte < 0x80) continue;
    if (byte > 0x20 && byte < 0x7F && !std::strchr("#()<>[]{}/%", c)) {
      name.push_back(c);
    } else {
      static const char kDigits[] = "0123456789ABCDEF";
      name += '#';
      name += kDigits[byte >> 4];
      name += kDigits[byte & 0xF];
    }
  }
  return name.empty() ? std::string("Font") : name;
}

// The embedding a face's licence allows: 0 none, 2 preview and print, 1 installable.
int Permission(UINT type_flags) {
  // The restriction is tested first and wins: 0x6 gives 0, 0x4 gives 2, and flags with neither bit
  // give 1.
  if (type_flags & 0x2) return 0;
  return type_flags & 0x4 ? 2 : 1;
}

struct Placed {
  double x;
  double y;
};

// A point of a glyph's outline (pixels at the em size of 1000, y up) on the page.
struct GlyphPlacement {
  double scale, cos_a, sin_a, x, y;
  // Scales, turns by the angle and then subtracts from y, as outlines go up while page y goes
  // down. At scale 0.02 and angle 0, the point 500, 700 placed at 100, 200 lands on 110, 186.
  Placed operator()(double gx, double gy) const {
    const double u = gx * scale;
    const double v = gy * scale;
    return {x + u * cos_a - v * sin_a, y - u * sin_a - v * cos_a};
  }
};

// The fraction is added to the signed whole part, so -1 with 32768 is -0.5.
double Fixed(const FIXED& value) { return value.value + value.fract / 65536.0; }

std::string Point(const Placed& p) { return PdfFixed(p.x, 2) + " " + PdfFixed(p.y, 2); }

// The outline records of one glyph as path operators; quadratic pieces become cubics.
std::string OutlineOperators(const std::vector<uint8_t>& outline, const GlyphPlacement& place) {
  std::string text;
  size_t at = 0;
  // A glyph is a run of contours, and cb is the byte length of one with its header. A cb smaller
  // than the header would keep the loop from advancing, and a larger one than the data would read
  // past it; both end the walk.
  while (at + sizeof(TTPOLYGONHEADER) <= outline.size()) {
    TTPOLYGONHEADER header;
    // The records are copied out, since the byte buffer promises no alignment for them.
    std::memcpy(&header, outline.data() + at, sizeof header);
    if (header.cb < sizeof header || at + header.cb > outline.size()) break;
    const size_t end = at + header.cb;
    double cx = Fixed(header.pfxStart.x);
    double cy = Fixed(header.pfxStart.y);
    text += Point(place(cx, cy)) + " m\n";
    size_t record = at + sizeof header;
    while (record + 4 <= end) {
      WORD type, count;
      std::memcpy(&type, outline.data() + record, 2);
      std::memcpy(&count, outline.data() + record + 2, 2);
      // A record is 4 bytes plus 8 for each point, so 3 points take 28. One that would pass the
      // contour's end is not read.
      if (record + 4 + 8 * static_cast<size_t>(count) > end) break;
      std::vector<std::pair<double, double>> points(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX p;
        std::memcpy(&p, outline.data() + record + 4 + 8 * static_cast<size_t>(i), sizeof p);
        points[i] = {Fixed(p.x), Fixed(p.y)};
      }
      if (type == TT_PRIM_LINE) {
        for (const auto& [px, py] : points) text += Point(place(px, py)) + " l\n";
        if (count) std::tie(cx, cy) = points.back();
      } else if (type == TT_PRIM_QSPLINE) {
        // In a quadratic record the points except the last are control points, and the curve
        // passes through the middle of two neighbours. Points A, B, C give one piece with control
        // A ending halfway from A to B, and one with control B ending at C.
        for (WORD i = 0; i + 1 < count; ++i) {
          const auto [qx, qy] = points[i];
          const auto [nx, ny] = i + 2 == count ? points[i + 1]
                                               : std::make_pair((qx + points[i + 1].first) / 2, (qy + points[i + 1].second) / 2);
          // Each cubic control point lies two thirds of the way from an end to the quadratic
          // control. Ends at 0 and 6 with control 3 give 2 and 4.
          text += Point(place(cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy))) + " " +
                  Point(place(nx + 2.0 / 3 * (qx - nx), ny + 2.0 / 3 * (qy - ny))) + " " + Point(place(nx, ny)) + " c\n";
          // The end of a piece is the start of the next one, also across records, which is why the
          // line and cubic branches update cx and cy too.
          cx = nx;
          cy = ny;
        }
      } else if (type == TT_PRIM_CSPLINE) {
        // Cubic points come in threes, two controls and an end; an incomplete group at the end is
        // passed over.
        for (WORD i = 0; i + 2 < count; i += 3) {
          text += Point(place(points[i].first, points[i].second)) + " " +
                  Point(place(points[i + 1].first, points[i + 1].second)) + " " +
                  Point(place(points[i + 2].first, points[i + 2].second)) + " c\n";
          std::tie(cx, cy) = points[i + 2];
        }
      }
      record += 4 + 8 * static_cast<size_t>(count);
    }
    // Closes the contour, whose last point need not repeat its start.
    text += "h\n";
    at = end;
  }
  return text;
}

}  // namespace

// Size is not compared, since a font is recorded at one size and DrawText scales it. Weights 400
// and 450 share a font, while 400 and 500 do not. The first match is taken, and -1 means none.
int CExportPDF::FindFont(const LOGFONTW& font) const {
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const LOGFONTW& known = fonts_[i].font;
    if (std::wcscmp(known.lfFaceName, font.lfFaceName) == 0 && known.lfItalic == font.lfItalic &&
        std::abs(known.lfWeight - font.lfWeight) < 100) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Returns the font's index in fonts_, or -1 if it cannot be selected or its file cannot be read. A
// font that may not be embedded still gets a record, with permission 0, and is drawn through
// DrawTextOutlines.
int CExportPDF::AddFont(const LOGFONTW& key) {
  if (const int known = FindFont(key); known >= 0) return known;
  const ThousandUnitFont selected(key);
  if (!selected.dc()) return -1;
  kp::gdi::SelectedFontFile file;
  if (!kp::gdi::GetSelectedFontFile(selected.dc(), &file)) return -1;
  const auto bytes = ReadFile(file.path);
  if (!bytes) return -1;
  PdfFont font;
  font.font = key;
  font.font.lfHeight = -1000;
  font.file = file.path;
  font.file_index = file.index;
  font.style_suffix = file.synthetic_bold || file.synthetic_italic;
  font.postscript_name = PostScriptName(key.lfFaceName);
  font.metrics.otmSize = sizeof font.metrics;
  const bool has_metrics = GetOutlineTextMetricsW(selected.dc(), sizeof font.metrics, &font.metrics) != 0;
  // Without metrics the licence is unknown, so the font counts as one that may not be embedded.
  font.permission = has_metrics ? Permission(font.metrics.otmfsType) : 0;
  if (auto face = StandAloneFace(*bytes, file.index)) {
    const SfntKind kind = KindOfSfnt(*face);
    font.data_type = kind == SfntKind::kTrueType ? 0 : kind == SfntKind::kCff ? 1 : 3;
    if (font.data_type != 3) font.program = std::move(*face);
  }
  // Only sfnt faces with TrueType or CFF outlines are embedded; the text of any other font is
  // drawn as its outlines.
  if (font.data_type == 3) font.permission = 0;
  if (font.permission != 0) {
    std::vector<wchar_t> units(0x10000);
    // The 16-bit codes are asked for in one call, in rising order. The glyph list is therefore
    // sorted by code, which the binary search in GlyphLookup needs.
    for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<wchar_t>(i);
    std::vector<WORD> glyphs(units.size());
    if (GetGlyphIndicesW(selected.dc(), units.data(), static_cast<int>(units.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
      return -1;
    }
    const GlyphAdvances advances(font.program);
    for (size_t code = 0; code < units.size(); ++code) {
      // Surrogates are halves of a character and have no glyph of their own.
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      // Glyph 0 is the font's sign for a missing character and 0xFFFF the mark requested above;
      // neither is recorded.
      if (glyphs[code] == 0 || glyphs[code] == 0xFFFF) continue;
      font.glyphs.push_back({static_cast<char32_t>(code), glyphs[code], advances.Of(glyphs[code])});
    }
  }
  // Adding a record can move the others in memory, so a reference into fonts_ must be taken after
  // this call, as DrawText does.
  fonts_.push_back(std::move(font));
  return static_cast<int>(fonts_.size()) - 1;
}

// Returns the glyph, or 0xFFFF if there is none or the font is not embedded. Codes up to 0xFFFF
// are not asked for again, because AddFont has already tried them.
uint16_t CExportPDF::GlyphLookup(int font, char32_t code) {
  PdfFont& record = fonts_[font];
  if (record.permission == 0) return 0xFFFF;
  const auto found = std::lower_bound(record.glyphs.begin(), record.glyphs.end(), code,
                                      [](const PdfGlyph& glyph, char32_t unit) { return glyph.code < unit; });
  if (found != record.glyphs.end() && found->code == code) return found->glyph;
  // Characters beyond 16 bits are looked up once each, as the text asks for them.
  if (code <= 0xFFFF || code > 0x10FFFF ||
      std::find(record.missing.begin(), record.missing.end(), code) != record.missing.end()) {
    return 0xFFFF;
  }
  const ThousandUnitFont selected(record.font);
  const wchar_t character = static_cast<wchar_t>(code);
  WORD glyph = 0xFFFF;
  if (!selected.dc() ||
      GetGlyphIndicesW(selected.dc(), &character, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
      glyph == 0 || glyph == 0xFFFF) {
    // Remembering the failure avoids creating the font again each time the character occurs.
    record.missing.push_back(code);
    return 0xFFFF;
  }
  // Inserted where the search ended, so the list stays sorted by code.
  record.glyphs.insert(found, {code, glyph, GlyphAdvances(record.program).Of(glyph)});
  return glyph;
}

// positions, angles and text hold count entries each, one per character, with angles in radians.
// Missing arguments or a font that cannot be loaded draw nothing and still report success.
EXPORT_ERROR CExportPDF::DrawText(const POINT* positions, const float* angles, const wchar_t* text, unsigned count,
                                  const LOGFONTA* logfont, int colour) {
  if (current_page_ < 0 || pages_.empty()) return error_ = EXPORT_ERR_GENERAL;
  if (!positions || !angles || !text || !logfont || count == 0) return error_ = EXPORT_OK;
  LOGFONTW key{};
  // The two structures are laid out alike up to the face name, so the rest is copied as bytes and
  // just the name is converted.
  std::memcpy(&key, logfont, offsetof(LOGFONTW, lfFaceName));
  // One byte longer than the field, so that a name filling it completely is still terminated.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, logfont->lfFaceName, LF_FACESIZE);
  MultiByteToWideChar(CP_ACP, 0, face, -1, key.lfFaceName, LF_FACESIZE);
  key.lfFaceName[LF_FACESIZE - 1] = L'\0';
  // A lone return or space leaves before AddFont, so it does not put a font into the document.
  if (count == 1 && (text[0] == 13 || text[0] == 32)) return error_ = EXPORT_OK;
  const int index = AddFont(key);
  if (index < 0) return error_ = EXPORT_OK;
  std::vector<int>& uses = pages_.back().fonts;
  // The list becomes the page's /Font resources, so a font is entered once per page.
  if (std::find(uses.begin(), uses.end(), index) == uses.end()) uses.push_back(index);
  const PdfFont& font = fonts_[index];
  // Text sets the fill colour of its own: the next fill writes its colour again.
  fill_changed_ = 1;
  if (font.permission == 0) {
    DrawTextOutlines(font, positions, angles, text, count, *logfont, colour);
    return error_;
  }
  std::string out = PdfColour(static_cast<uint32_t>(colour), "rg");
  out += "BT\n/FNT" + PdfInt(index) + " " + PdfInt(-static_cast<int64_t>(logfont->lfHeight)) + " Tf\n";
  int previous = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (text[i] == 13 || text[i] == 32) continue;
    const uint16_t glyph = GlyphLookup(index, static_cast<char32_t>(text[i]));
    if (glyph == 0xFFFF) continue;
    // On the same baseline without rotation a relative step is enough. It counts from the start of
    // the previous glyph and not from its end: x 100 followed by 124 gives a step of 24 and 0.
    // Skipped characters do not become previous, so the step spans them.
    if (previous >= 0 && angles[i] == 0.0f && angles[i] == angles[previous] &&
        positions[i].y == positions[previous].y) {
      out += PdfInt(positions[i].x - positions[previous].x) + " " + PdfInt(positions[i].y - positions[previous].y) +
             " Td ";
    } else {
      // The matrix sets position and angle outright. Its vertical part is negative because the
      // page transform turns y over and glyphs would otherwise stand on their heads. At angle 0 it
      // is 1, 0, 0, -1 with the position.
      const double a = angles[i];
      out += PdfFixed(std::cos(a), 2) + " " + PdfFixed(-std::sin(a), 2) + " " + PdfFixed(-std::sin(a), 2) + " " +
             PdfFixed(-std::cos(a), 2) + " " + PdfInt(positions[i].x) + " " + PdfInt(positions[i].y) + " Tm ";
    }
    char code[16];
    // Text is shown by glyph number and not by character code, as four hexadecimal digits: glyph
    // 36 is written 0024.
    std::snprintf(code, sizeof code, "<%04X>Tj\n", glyph);
    out += code;
    previous = static_cast<int>(i);
  }
  Print(out + "ET\n");
  return error_;
}

void CExportPDF::DrawTextOutlines(const PdfFont& font, const POINT* positions, const float* angles,
                                  const wchar_t* text, unsigned count, const LOGFONTA& logfont, int colour) {
  const ThousandUnitFont selected(font.font);
  if (!selected.dc()) return;
  std::string out = PdfColour(static_cast<uint32_t>(colour), "rg");
  // Outlines are fetched at 1000 pixels, so a height of -40 gives a scale of 0.04.
  const double scale = std::abs(static_cast<double>(logfont.lfHeight)) / 1000.0;
  // A FIXED holds the fraction before the whole part, so 0, 1 is the number one.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  bool drawn = false;
  for (unsigned i = 0; i < count; ++i) {
    if (text[i] == 13 || text[i] == 32) continue;
    GLYPHMETRICS metrics{};
    // The first call asks for the size alone. A glyph without an outline gives 0 and is passed
    // over, like one that fails.
    const DWORD size = GetGlyphOutlineW(selected.dc(), static_cast<UINT>(text[i]), GGO_NATIVE | GGO_UNHINTED, &metrics,
                                        0, nullptr, &identity);
    if (size == GDI_ERROR || size == 0) continue;
    std::vector<uint8_t> outline(size);
    if (GetGlyphOutlineW(selected.dc(), static_cast<UINT>(text[i]), GGO_NATIVE | GGO_UNHINTED, &metrics, size,
                         outline.data(), &identity) == GDI_ERROR) {
      continue;
    }
    const GlyphPlacement place{scale, std::cos(angles[i]), std::sin(angles[i]), static_cast<double>(positions[i].x),
                               static_cast<double>(positions[i].y)};
    // The glyphs join one path that is filled once at the end. If none was drawn, nothing is
    // printed, not even the colour.
    out += OutlineOperators(outline, place);
    drawn = true;
  }
  // Glyph outlines are filled by the non-zero rule, as fonts draw them.
  if (drawn) Print(out + "f\n");
}
