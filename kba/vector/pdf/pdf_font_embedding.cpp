// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts of the PDF writer as they are written at the end of the document: a Type0 font over a
// CID font (TrueType or CFF outlines) with the Identity-H encoding, a ToUnicode map from glyphs
// back to characters, the glyph widths and the whole font program, shared by the fonts drawn
// from one face.
#include <algorithm>
#include <cmath>

#include "kba/vector/pdf/export_pdf.h"

namespace {

constexpr size_t kMappingsPerBlock = 100;
constexpr int kItemsPerLine = 12;

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// A character as the UTF-16 units of a ToUnicode map: one, or a surrogate pair.
std::string Utf16Hex(char32_t code) {
  if (code <= 0xFFFF) return Hex4(code);
  const unsigned offset = static_cast<unsigned>(code) - 0x10000;
  return Hex4(0xD800 + (offset >> 10)) + Hex4(0xDC00 + (offset & 0x3FF));
}

// The glyphs of a font in glyph order, each once with the first character that maps to it.
std::vector<PdfGlyph> GlyphOrder(const std::vector<PdfGlyph>& glyphs) {
  std::vector<PdfGlyph> ordered = glyphs;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const PdfGlyph& a, const PdfGlyph& b) { return a.glyph < b.glyph; });
  ordered.erase(std::unique(ordered.begin(), ordered.end(),
                            [](const PdfGlyph& a, const PdfGlyph& b) { return a.glyph == b.glyph; }),
                ordered.end());
  return ordered;
}

const char* StyleSuffix(const LOGFONTW& font) {
  const bool bold = font.lfWeight > 500;
  if (bold) return font.lfItalic ? ",BoldItalic" : ",Bold";
  return font.lfItalic ? ",Italic" : "";
}

}  // namespace

void CExportPDF::WriteFonts() {
  if (fonts_.empty()) return;
  const int cid_system_info = BeginObject();
  Print("<<\n\t/Registry (Adobe)\n\t/Ordering (Identity)\n\t/Supplement 0\n>>\nendobj\n\n");
  std::vector<std::pair<std::string, int>> programs;
  for (PdfFont& font : fonts_) {
    if (font.permission != 0 && !font.program.empty()) WriteFont(font, cid_system_info, programs);
  }
}

void CExportPDF::WriteFont(PdfFont& font, int cid_system_info, std::vector<std::pair<std::string, int>>& programs) {
  const std::vector<PdfGlyph> glyphs = GlyphOrder(font.glyphs);
  const bool cff = font.data_type == 1;
  const std::string shared_key = font.file + "#" + PdfInt(font.file_index);
  const auto shared = std::find_if(programs.begin(), programs.end(),
                                   [&](const auto& program) { return program.first == shared_key; });
  const int base = BeginObject();
  font.object = base;
  Print("<<\n\t/Type /Font\n\t/Subtype /Type0\n\t/BaseFont /" + font.postscript_name +
        (font.style_suffix ? StyleSuffix(font.font) : "") + "\n\t/Encoding /Identity-H\n\t/ToUnicode " +
        PdfInt(base + 1) + " 0 R\n\t/DescendantFonts [" + PdfInt(base + 2) + " 0 R]\n>>\nendobj\n\n");
  BeginObject();
  WriteToUnicode(glyphs);
  BeginObject();
  Print(std::string("<<\n\t/Type /Font\n\t/Subtype /") + (cff ? "CIDFontType0" : "CIDFontType2") + "\n\t/BaseFont /" +
        font.postscript_name + "\n\t/CIDSystemInfo " + PdfInt(cid_system_info) + " 0 R\n\t/FontDescriptor " +
        PdfInt(base + 3) + " 0 R\n\t/DW 1000\n\t/W\n\t[\n\t\t");
  WriteWidths(glyphs);
  Print(">>\nendobj\n\n");
  const OUTLINETEXTMETRICW& metrics = font.metrics;
  int ascent = metrics.otmMacAscent;
  int descent = metrics.otmMacDescent;
  if (ascent == 0 && descent == 0) {
    ascent = metrics.otmTextMetrics.tmAscent;
    descent = -metrics.otmTextMetrics.tmDescent;
  }
  const int program = shared != programs.end() ? shared->second : base + 4;
  BeginObject();
  // The italic angle is kept in tenths of a degree by the metrics; the descriptor takes degrees.
  Print("<<\n\t/Type /FontDescriptor\n\t/FontName /" + font.postscript_name + "\n\t/Ascent " + PdfInt(ascent) +
        "\n\t/Descent " + PdfInt(descent) + "\n\t/Flags 4\n\t/CapHeight " + PdfInt(metrics.otmsCapEmHeight) +
        "\n\t/FontBBox [" + PdfInt(metrics.otmrcFontBox.left) + " " + PdfInt(metrics.otmrcFontBox.bottom) + " " +
        PdfInt(metrics.otmrcFontBox.right) + " " + PdfInt(metrics.otmrcFontBox.top) + "]\n\t/StemV 80\n\t/ItalicAngle " +
        PdfFixed(metrics.otmItalicAngle / 10.0, 1) + "\n\t" + (cff ? "/FontFile3 " : "/FontFile2 ") + PdfInt(program) +
        " 0 R\n>>\nendobj\n\n");
  if (shared != programs.end()) return;
  BeginObject();
  const int64_t size = static_cast<int64_t>(font.program.size());
  const bool compress = types_.fonts == 1 || font.permission == 2;
  std::string dictionary = "<<\n";
  if (cff) {
    dictionary += "\t/Subtype /OpenType\n";
    needs_pdf16_ = true;
  } else {
    dictionary += "\t/Length1 " + PdfInt(size) + "\n";
  }
  if (compress) {
    Print(dictionary + "\t/Filter /FlateDecode\n\t/Length ");
    const size_t fixup = AddLengthFixup();
    Print("         \n>>\nstream\n");
    SetStreamMode(1);
    int64_t written = WriteRaw(font.program.data(), font.program.size());
    written += FinishStream();
    SetFixup(fixup, written);
  } else {
    Print(dictionary + "\t/Length " + PdfInt(size) + "\n>>\nstream\n");
    WriteRaw(font.program.data(), font.program.size());
  }
  Print("\nendstream\nendobj\n\n");
  programs.emplace_back(shared_key, base + 4);
}

void CExportPDF::WriteToUnicode(const std::vector<PdfGlyph>& glyphs) {
  const bool compress = types_.fonts == 1;
  Print(compress ? "<< /Filter /FlateDecode /Length " : "<< /Length ");
  const size_t fixup = AddLengthFixup();
  Print("         >>\nstream\n");
  SetStreamMode(compress ? 1 : 0);
  std::string text =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\t\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) /Ordering "
      "(UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> "
      "<FFFF>\nendcodespacerange\n";
  for (size_t first = 0; first < glyphs.size(); first += kMappingsPerBlock) {
    const size_t last = std::min(glyphs.size(), first + kMappingsPerBlock);
    text += PdfInt(static_cast<int64_t>(last - first)) + " beginbfchar\n";
    for (size_t i = first; i < last; ++i) text += "<" + Hex4(glyphs[i].glyph) + "> <" + Utf16Hex(glyphs[i].code) + ">\n";
    text += "endbfchar\n";
  }
  text += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  int64_t written = Print(text);
  written += FinishStream();
  SetFixup(fixup, written);
  Print("\nendstream\nendobj\n\n");
}

// Widths in groups: a run of glyphs that follow each other with one width as "first last
// width", others that follow each other as "first [widths]"; no group covers a glyph that is
// not in the list.
void CExportPDF::WriteWidths(const std::vector<PdfGlyph>& glyphs) {
  std::string text;
  int items = 0;
  const auto item = [&](const std::string& piece) {
    if (items == kItemsPerLine) {
      text += "\n\t\t";
      items = 0;
    }
    text += piece;
    ++items;
  };
  size_t i = 0;
  while (i < glyphs.size()) {
    size_t same = i;
    while (same + 1 < glyphs.size() && glyphs[same + 1].width == glyphs[i].width &&
           glyphs[same + 1].glyph == glyphs[same].glyph + 1) {
      ++same;
    }
    if (same > i) {
      item(PdfInt(glyphs[i].glyph) + " " + PdfInt(glyphs[same].glyph) + " " + PdfInt(glyphs[i].width) + " ");
      i = same + 1;
      continue;
    }
    std::string array = PdfInt(glyphs[i].glyph) + " [";
    size_t k = i;
    for (;;) {
      array += PdfInt(glyphs[k].width);
      const bool next = k + 1 < glyphs.size() && glyphs[k + 1].glyph == glyphs[k].glyph + 1 &&
                        !(k + 2 < glyphs.size() && glyphs[k + 2].width == glyphs[k + 1].width &&
                          glyphs[k + 2].glyph == glyphs[k + 1].glyph + 1);
      if (!next) break;
      array += " ";
      ++k;
    }
    item(array + "] ");
    i = k + 1;
  }
  Print(text + "\n\t]\n");
}
