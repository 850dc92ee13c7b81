// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/truetype_font_description.h"

#include <cmath>
#include <cstring>

#include "kba/code_pages.h"

namespace {

// The own bit when the style gives it, else the parent's.
uint32_t Inherit(uint32_t own, uint32_t parent, uint32_t bit, uint32_t given) {
  return (own & given) ? (own & bit) : (parent & bit);
}

}  // namespace

KvdFontDescription KvdResolveFontDescription(const KvdFontDescription& own, const KvdFontDescription* parent) {
  KvdFontDescription resolved = own;
  // Without the parent bit, or without a parent to read, the own values stand unchanged, whatever
  // the "given" bits say.
  if (!(own.flags & kFontHasParent) || !parent) return resolved;
  if (!(own.flags & kFontFaceGiven)) std::memcpy(resolved.face, parent->face, sizeof resolved.face);
  if (!(own.flags & kFontSizeGiven)) resolved.size = parent->size;
  // A given size of -2 without kFontSizeAbsolute, under a parent of 12, resolves to 10.
  if (!(own.flags & kFontSizeAbsolute)) resolved.size += parent->size;
  if (!(own.flags & kFontCharsetGiven)) resolved.charset = parent->charset;
  // The four attribute bits are cleared first because the lines below can only add bits. The
  // "given" bits and the parent bit stay the style's own.
  uint32_t flags = own.flags & ~(kFontBold | kFontItalic | kFontUnderline | kFontStrikeout);
  flags |= Inherit(own.flags, parent->flags, kFontItalic, kFontItalicGiven);
  flags |= (own.flags & kFontBoldGiven) ? (own.flags & kFontBold) : (~parent->flags & kFontBold);
  flags |= Inherit(own.flags, parent->flags, kFontUnderline, kFontUnderlineGiven);
  flags |= Inherit(own.flags, parent->flags, kFontStrikeout, kFontStrikeoutGiven);
  resolved.flags = flags;
  return resolved;
}

LOGFONTA KvdLogFontOfDescription(const KvdFontDescription& resolved) {
  LOGFONTA font{};
  std::memcpy(font.lfFaceName, resolved.face, sizeof font.lfFaceName);
  // The copied name may fill all 32 bytes, so the terminator is set by force.
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
  font.lfCharSet = static_cast<BYTE>(resolved.charset & 0xFF);
  font.lfWeight = (resolved.flags & kFontBold) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (resolved.flags & kFontItalic) ? 1 : 0;
  // GDI reads a positive height as the cell height, a negative one as the character height.
  font.lfHeight = static_cast<LONG>(resolved.size);
  return font;
}

void KvdNormaliseLoadedDescription(KvdFontDescription& description) {
  // Tested first, since every comparison with NaN is false and the two tests below would let it
  // through.
  if (std::isnan(description.size)) description.size = 1;
  // -77 becomes 87. The lower limit is applied afterwards, so -0.5 becomes about 0.56 and then 1.
  if (description.size < 0) description.size = -description.size * 87.0f / 77.0f;
  if (description.size < 1) description.size = 1;
  if ((description.charset & 0xFF) == DEFAULT_CHARSET) description.charset = KvdGetUserDefaultCharSet();
  description.flags &= ~(kFontUnderline | kFontStrikeout);
  description.face[sizeof description.face - 1] = '\0';
}

void KvdSetDescriptionFace(KvdFontDescription& description, const char* face) {
  // Clearing the whole field ends the name, as the copy writes at most 31 bytes, and leaves no
  // rest of a longer earlier name.
  std::memset(description.face, 0, sizeof description.face);
  std::strncpy(description.face, face, sizeof description.face - 1);
}
