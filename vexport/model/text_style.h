// SPDX-License-Identifier: GPL-3.0-or-later
// A text style as the shared text-style store keeps it: the style name, the font (face name,
// narrow logical font, size in points, colour, alignment and effect flags), the paragraph
// settings (indents, spacing before and after, line spacing) and a list of values carried
// unchanged; its stored form and the equality by which the store keeps equal styles once.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kstring.h"
#include "platform/gdi/text.h"
#include "vexport/model/color.h"

namespace vexport {

constexpr uint32_t kTypeTextStyle = 26;

class CTextStyle : public CObjBase {
 public:
  // An unnamed (" ") left-aligned 12-point style in black "Arial".
  CTextStyle();

  uint32_t GetType() override { return kTypeTextStyle; }
  uint32_t GetVersion() override { return 0; }
  // Name, face name, logical font (its face as a string), colour as an object block, option
  // word, flags, the five indents and spacings, line spacing, size, then the value list. The
  // loaded face name becomes the logical font's face.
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
};

}  // namespace vexport
