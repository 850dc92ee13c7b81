// SPDX-License-Identifier: GPL-3.0-or-later
// The description of a TrueType font style: flags, size in points, character set and face
// name, each attribute either the style's own or inherited from a parent font style; its
// resolution against the parent's resolved description, and the GDI font it stands for.
#pragma once

#include <cstdint>

#include "platform/gdi/text.h"
#include "platform/win/types.h"

// Flag bits: the attributes, which of them the style gives itself, and whether it has a parent.
constexpr uint32_t kFontBold = 0x1;
constexpr uint32_t kFontItalic = 0x2;
constexpr uint32_t kFontUnderline = 0x4;
constexpr uint32_t kFontStrikeout = 0x8;
constexpr uint32_t kFontBoldGiven = 0x100000;
constexpr uint32_t kFontItalicGiven = 0x200000;
constexpr uint32_t kFontUnderlineGiven = 0x400000;
constexpr uint32_t kFontStrikeoutGiven = 0x800000;
constexpr uint32_t kFontSizeGiven = 0x1000000;
constexpr uint32_t kFontSizeAbsolute = 0x2000000;
constexpr uint32_t kFontFaceGiven = 0x4000000;
constexpr uint32_t kFontCharsetGiven = 0x8000000;
constexpr uint32_t kFontHasParent = 0x80000000;
// Every attribute the style's own, as a resolved description stands alone.
constexpr uint32_t kFontAllGiven = kFontBoldGiven | kFontItalicGiven | kFontUnderlineGiven | kFontStrikeoutGiven |
                                   kFontSizeGiven | kFontSizeAbsolute | kFontFaceGiven | kFontCharsetGiven;

// The 44 bytes that the style holds and its record stores.
struct KvdFontDescription {
  uint32_t flags;
  float size;         // points
  uint32_t charset;   // the GDI set in the low byte
  char face[32];      // NUL-terminated
};
static_assert(sizeof(KvdFontDescription) == 44);

// The own description completed from the parent's resolved one (null: none, when the style
// has no parent). The bold bit of a style that does not give it is the opposite of the
// parent's, and a size given without kFontSizeAbsolute is added to the parent's.
KvdFontDescription KvdResolveFontDescription(const KvdFontDescription& own, const KvdFontDescription* parent);
// The GDI font of a resolved description: face, set, weight 700 or 400, italic, and the height
// as the size truncated to whole points.
LOGFONTA KvdLogFontOfDescription(const KvdFontDescription& resolved);
// A description as a loaded record gives it, made sound: a negative size is its absolute value
// times 87/77, a size below 1 becomes 1, the default set becomes the user's default set, and
// the underline and strike-out bits are cleared.
void KvdNormaliseLoadedDescription(KvdFontDescription& description);
// A face name of at most 31 bytes into the description.
void KvdSetDescriptionFace(KvdFontDescription& description, const char* face);
