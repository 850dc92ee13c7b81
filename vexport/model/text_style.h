// SPDX-License-Identifier: GPL-3.0-or-later
// A text style as the shared text-style store keeps it: the style name, the font (face name,
// narrow logical font, size in points, colour, alignment and effect flags), the paragraph
// settings (indents, spacing before and after, line spacing) and a list of values carried
// unchanged; its stored form and the equality by which the store keeps equal styles once; and
// the metrics and character widths of its font at the reference height, measured once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kba/kstring.h"
#include "platform/com/unknown.h"
#include "platform/gdi/text.h"
#include "vexport/model/color.h"

namespace vexport {

constexpr uint32_t kTypeTextStyle = 26;
// The height in logical units at which a style's font is measured.
constexpr int32_t kTextStyleMeasureHeight = 432;

// The metrics of a style's font created at the reference height, in its logical units. The
// subscript to underscore fields come from the outline metrics of TrueType fonts and are 0
// for others.
struct TextStyleMetrics {
  int32_t first_char = 0, last_char = 0;
  int32_t cell_height = 0, ascent = 0, descent = 0, line_gap = 0;
  int32_t internal_leading = 0, external_leading = 0, average_width = 0, max_width = 0;
  POINT subscript_size{}, subscript_offset{}, superscript_size{}, superscript_offset{};
  int32_t strike_out_size = 0, strike_out_position = 0, underscore_size = 0, underscore_position = 0;
};

class CTextStyle : public CObjBase {
 public:
  // An unnamed (" ") left-aligned 12-point style in black "Arial".
  CTextStyle();
  // A copy of `source`'s format under another name, unmeasured.
  CTextStyle(const CKString& name, const CTextStyle& source);
  // The same copy with the source's name; the style is unmeasured afterwards.
  CTextStyle& Assign(const CTextStyle& source);

  uint32_t GetType() override { return kTypeTextStyle; }
  uint32_t GetVersion() override { return 0; }
  // Name, face name, logical font (its face as a string), colour as an object block, option
  // word, flags, the five indents and spacings, line spacing, size, then the value list. The
  // loaded face name becomes the logical font's face, and the loaded style is measured on the
  // screen.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;

  // 1 when both describe the same format: name (unless either is the blank of an unnamed
  // style), face, display colour, flags, weight and switches and character set, the logical
  // face, indents and spacings, line spacing and size; else 0.
  static int32_t IsEqual(const CTextStyle& a, const CTextStyle& b);

  const CKString& Name() const { return name_; }
  void SetName(const CKString& name) { name_ = name; }
  const CKString& FaceName() const { return face_name_; }
  void SetFaceName(const CKString& face);
  const LOGFONTA& LogFont() const { return log_font_; }
  LOGFONTA& LogFont() { return log_font_; }
  const CColor& Color() const { return color_; }
  void SetColor(const CColor& color) { color_ = color; }
  // Alignment (0xF000) and effect bits.
  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  // First-line, left and right indents, space before and after.
  int32_t Spacing(int i) const { return spacing_[i]; }
  void SetSpacing(int i, int32_t value) { spacing_[i] = value; }
  float LineSpacing() const { return line_spacing_; }
  void SetLineSpacing(float percent) { line_spacing_ = percent; }
  float Size() const { return size_; }
  void SetSize(float points) { size_ = points; }
  // Stored and loaded unchanged; nothing in the pack reads them.
  std::vector<int32_t>& Values() { return values_; }
  int32_t Option() const { return option_; }
  void SetOption(int32_t option) { option_ = option; }

  // Creates the font at the reference height on `dc` and reads its metrics and character
  // widths, and sets the italic, underline, strike-out and tall-cell bits from them; nothing
  // when the widths were read before. The font gives ABC widths of every UTF-16 code unit up
  // to its last character, in a table of 65,536. What a font measures on a device of the same
  // resolution in its own pixels is shared by the styles of that font and kept a while after
  // the last of them, so equal fonts measure once and share their table.
  void MeasureFont(HDC dc);
  // The metrics, widths and effect bits a measurement gives; shared by equal fonts.
  struct Measured;
  // The style sent to a transport side (`context` handed on untouched); each answers the id the
  // side gave, -1 when it refused. A font record of the face, bold, italic, underline and
  // strike-out bits and the size (times `scale` unless it is 1), with the user's default
  // character set or the one the face's script word names, and the fill and pen ids.
  int32_t TransportFont(IUnknown* side, void* context, int32_t fill, int32_t pen, float scale) const;
  // The colour as a solid fill (fill id 3 without a colour), then the font with that fill.
  int32_t TransportTextFont(IUnknown* side, void* context, float scale) const;
  // A paragraph record of the alignment (0 left, 1 right, 2 justified, 3 centred), the line
  // spacing over 100 and the font id.
  int32_t TransportParagraph(IUnknown* side, void* context, int32_t font) const;
  // The paragraph of the text font at scale 1.
  int32_t TransportAll(IUnknown* side, void* context) const;
  // The same on a device context of the screen.
  void MeasureOnScreen();
  bool IsMeasured() const { return measured_ != nullptr; }
  // All zero while the style is unmeasured.
  const TextStyleMetrics& Metrics() const;
  // The widths by character; empty while the style is unmeasured.
  const std::vector<ABC>& Widths() const;
  // The widths of the 256 narrow codes, each the character of the font's code page, and the
  // last narrow code the font holds (0 while unmeasured): the text of the pack is narrow text.
  const std::vector<ABC>& NarrowWidths() const;
  int32_t NarrowLastChar() const;

 private:
  CKString name_;
  CKString face_name_;
  LOGFONTA log_font_{};
  CColor color_;
  uint32_t flags_ = 0x1000;
  int32_t option_ = 1;
  int32_t spacing_[5] = {0, 0, 0, 0, 0};
  float line_spacing_ = 120.0f;
  float size_ = 12.0f;
  std::vector<int32_t> values_;
  std::shared_ptr<const Measured> measured_;

  // Everything of `source` but its name and its measurement; this style becomes unmeasured.
  void CopyFormat(const CTextStyle& source);
};

}  // namespace vexport
