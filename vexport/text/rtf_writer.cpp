// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF of a paragraph text's range: fonts shared by face and character set, colours by
// value (black is colour 0), a run header at every style change and after every paragraph end,
// braces and backslashes escaped and bytes above 127 in the \'hh form.
#include "vexport/text/rtf_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"

namespace vexport {
namespace {

// Turns a range of a text into one RTF string in two passes. The first pass collects the distinct
// styles and lets Tables give each a font and a colour number while it grows the table texts. The
// second walks the characters, writing a RunHeader from those numbers where formatting must be
// restated and AppendChar's escaped bytes in between. The parts are joined only at the end,
// because the tables stand before the body that refers to them.
constexpr const char* kHeader = "{\\rtf1\\ansi\\deff0\\deftab720";
constexpr const char* kTrailer = "\\n\\r}";
constexpr const char* kTableEnd = "}\\n\\r";
// Fonts 0 and 1 are the fixed entries that Tables::fonts starts with, so the first font taken from
// a style is \f2.
constexpr int32_t kFirstFont = 2;
const char* const kFamilies[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern", "\\fscript", "\\fdecor"};

struct Font {
  std::string face;
  int32_t charset;
};

struct Tables {
  std::string fonts = "{\\fonttbl{\\f0\\fnil MS Sans Serif;}{\\f1\\froman\\fcharset2 Symbol;}";
  std::string colours = "{\\colortbl\\red0\\green0\\blue0;";
  std::vector<Font> font_entries;
  // The initial 0 pairs with the black entry already in the colours text; the two must grow
  // together, or the \cf numbers would point at the wrong entry.
  std::vector<COLORREF> colour_values{0};
  std::map<int32_t, std::pair<int32_t, int32_t>> of_style;  // style -> font number, colour number

  // Returns the index without kFirstFont. The offset is added here for the table entry and again
  // in RunHeader, and both places must agree.
  int32_t FontOf(const CTextStyle& style) {
    const std::string face = static_cast<const char*>(style.FaceName());
    const int32_t charset = style.LogFont().lfCharSet;
    for (size_t i = 0; i < font_entries.size(); ++i) {
      if (font_entries[i].face == face && font_entries[i].charset == charset) return static_cast<int32_t>(i);
    }
    const auto number = static_cast<int32_t>(font_entries.size());
    font_entries.push_back({face, charset});
    const BYTE pitch_family = style.LogFont().lfPitchAndFamily;
    fonts += "{\\f" + std::to_string(number + kFirstFont);
    // The high four bits index the family names, and the bound 0x60 matches the six entries. For
    // 0x22 the index is 2, \fswiss.
    if (pitch_family < 0x60) fonts += kFamilies[pitch_family >> 4];
    fonts += "\\fcharset" + std::to_string(charset);
    if ((pitch_family & 0x0F) <= 2) fonts += "\\fprq" + std::to_string(pitch_family & 0x0F) + " ";
    fonts += face + ";}";
    return number;
  }
  int32_t ColourOf(const CTextStyle& style) {
    const COLORREF rgb = style.Color().GetRGB(1) & 0xFFFFFF;
    const auto found = std::find(colour_values.begin(), colour_values.end(), rgb);
    if (found != colour_values.end()) return static_cast<int32_t>(found - colour_values.begin());
    colour_values.push_back(rgb);
    // COLORREF keeps red in the lowest byte: 0x0000C8 is written as \red200\green0\blue0.
    colours += "\\red" + std::to_string(rgb & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
               std::to_string((rgb >> 16) & 0xFF) + ";";
    return static_cast<int32_t>(colour_values.size() - 1);
  }
};

// \plain clears the previous run's formatting, so only attributes that are on are written. \fs
// counts half points, 12.5 becoming \fs25. The final space ends the last control word, which would
// otherwise swallow a following letter.
std::string RunHeader(const CTextStyle& style, std::pair<int32_t, int32_t> numbers) {
  const LOGFONTA& font = style.LogFont();
  std::string run = "\\plain\\f" + std::to_string(numbers.first + kFirstFont) + "\\fs" +
                    std::to_string(static_cast<int32_t>(style.Size() * 2)) + "\\cf" + std::to_string(numbers.second);
  if (font.lfWeight > 500) run += "\\b";
  if (font.lfItalic) run += "\\i";
  if (font.lfUnderline) run += "\\ul";
  if (font.lfStrikeOut) run += "\\strike";
  return run + " ";
}

void AppendChar(std::string& body, uint8_t c) {
  if (c == '\\' || c == '{' || c == '}') body += '\\';
  if (c > 127) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\'%02x", c);
    body += hex;
    return;
  }
  body += static_cast<char>(c);
  if (c == kCarriageReturn) body += "\\r\\par \\pard\\plain";
}

}  // namespace

void CRtfWriter::Reset() {
  rtf_.clear();
  built_ = 0;
}

int32_t CRtfWriter::Build(CParText& text, int32_t a, int32_t b) {
  Reset();
  // Either order is accepted and both ends are held to the text: 9 and 2 in a text of 5 characters
  // give 2 to 5.
  const int32_t low = std::clamp(std::min(a, b), 0, text.CharCount());
  const int32_t high = std::clamp(std::max(a, b), 0, text.CharCount());
  CKWDoc* document = text.Document();
  const std::unique_ptr<CTextStyleManager, ReleaseStore> held(document ? document->GetTextStyleManager() : nullptr);
  if (low == high || held == nullptr) return 0;
  Tables tables;
  std::vector<int32_t> used;
  for (int32_t i = low; i < high; ++i) used.push_back(text.GetCharRecord(i)->style);
  // Sorting lets unique drop repeats, so styles 7, 3, 7 are looked up as 3 and 7, and table
  // numbers follow style index, not text order.
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  for (const int32_t index : used) {
    const CTextStyle* style = held->GetStyle(static_cast<uint32_t>(index));
    // An index the store cannot resolve ends the build before rtf_ and built_ are set, so
    // GetLength stays 0.
    if (style == nullptr) return 0;
    tables.of_style[index] = {tables.FontOf(*style), tables.ColourOf(*style)};
  }
  std::string body = "\\deflang1033\\pard\\plain";
  int32_t previous = -1;
  bool paragraph_ended = true;
  for (int32_t i = low; i < high; ++i) {
    const TextChar& c = *text.GetCharRecord(i);
    // After a paragraph end the body has just been given \pard\plain, so the header is repeated
    // even when the style is the same. The initial paragraph_ended gives the first character its
    // header.
    if (c.style != previous || paragraph_ended) body += RunHeader(*text.GetCharStyle(c, held.get()), tables.of_style[c.style]);
    AppendChar(body, c.character);
    previous = c.style;
    paragraph_ended = IsParagraphEnd(&c);
  }
  rtf_ = kHeader + tables.fonts + kTableEnd + tables.colours + kTableEnd + body + kTrailer;
  built_ = 1;
  return 1;
}

}  // namespace vexport
