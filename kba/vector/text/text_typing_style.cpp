// SPDX-License-Identifier: GPL-3.0-or-later
// The typing style and its mirror in the document command group's text items.
#include "kba/vector/text/text_typing_style.h"

#include <string>

#include "kba/font_manager.h"
#include "kba/font_style.h"
#include "kba/style_create.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/objects/std_shape_obj.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/text/text_engine.h"

namespace {

// Text items of the document command group.
constexpr uint32_t kItemFont = 51;  // the character set is kItemCharset
constexpr uint32_t kItemSize = 53;
constexpr uint32_t kItemBold = 54;  // then italic, underline and strike-out
constexpr uint32_t kItemAlignment = 59;
constexpr uint32_t kItemLineSpacing = 136;
constexpr uint32_t kFontBits = 4;
// Check states: enabled and shown, and set.
constexpr uint32_t kCheckSet = 13;
constexpr uint32_t kCheckClear = 12;
// The font style a new style manager stores among its defaults.
constexpr uint32_t kDefaultFontStyle = 8;
constexpr uint32_t kLinkedSlots = 3;

// Attach adopts the pointer that the lookup returns. The result can be empty, so callers test it
// before use.
COrvSmartPtr<IOrvFontManager> FontManager() {
  COrvSmartPtr<IOrvFontManager> fonts;
  fonts.Attach(static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0)));
  return fonts;
}

// Gives an empty pointer for kNoStyle or when GetStyle fails. The id is tested first, so a null
// manager is tolerated only together with kNoStyle.
template <typename Kind>
COrvSmartPtr<Kind> StyleAs(IOrvStyleManager* styles, uint32_t id, REFIID iid) {
  COrvSmartPtr<Kind> held;
  void* object = nullptr;
  if (id != kNoStyle && SUCCEEDED(styles->GetStyle(id, &object, iid))) held.Attach(static_cast<Kind*>(object));
  return held;
}

// Yields kNoStyle when the style has no such slot: with a count of 2, slots 0 and 1 exist and
// asking for slot 2 finds nothing.
uint32_t LinkedOf(IOrvStyleManager* styles, uint32_t id, uint32_t slot) {
  const COrvSmartPtr<IOrvStyle> style = StyleAs<IOrvStyle>(styles, id, IID_IOrvStyle);
  uint32_t linked = kNoStyle;
  if (style && style->GetRefCount() > slot) style->GetRef(slot, &linked);
  return linked;
}

// A font's resolved face, style bits, size and character set.
struct FontValues {
  std::string face;
  uint32_t bits = 0;
  float size = 0;
  uint32_t charset = 0;
};

// On false, *values is left untouched. A null face name becomes an empty string, because
// std::string must not be built from a null pointer.
bool ValuesOf(const COrvTextEngine& engine, uint32_t id, FontValues* values) {
  const COrvSmartPtr<IOrvFontStyle> font = engine.FontOf(id);
  if (!font) return false;
  const char* face = font->GetFaceName();
  *values = {face ? face : "", font->GetFlags() & 0xF, font->GetSize(), font->GetCharSet()};
  return true;
}

}  // namespace

TextTypingStyle::~TextTypingStyle() { Release(); }

// The old group is destroyed before the new one is built. With a null document no group remains:
// the Show calls then do nothing, and StyleFromUI works from the base font's values alone.
void TextTypingStyle::Bind(IOrvDocument* document) {
  group_.reset();
  if (document) group_.emplace(document);
}

// Clearing style_ makes a second call harmless. While a style is held the engine is dereferenced
// here, also from the destructor, so it must outlive that use.
void TextTypingStyle::Release() {
  if (style_ != kNoStyle && engine_->Styles()) engine_->Styles()->ReleaseUse(style_);
  style_ = kNoStyle;
}

// Adopts a use that the caller already owns and adds none itself. The old use is dropped first, so
// passing the current style again needs a further use taken beforehand.
void TextTypingStyle::Take(uint32_t style) {
  Release();
  style_ = style;
}

template <typename T>
void TextTypingStyle::Show(uint32_t item, T value) const {
  if (group_ && group_->manager) KvdSetControlValue(group_->manager, group_->index, item, value, 0);
}

void TextTypingStyle::ShowCheck(uint32_t item, bool on) const {
  if (group_ && group_->manager) group_->manager->SetState(group_->index, item, on ? kCheckSet : kCheckClear, 1);
}

void TextTypingStyle::ShowParagraph(uint32_t style) const {
  const COrvSmartPtr<IOrvParStyle> paragraph = StyleAs<IOrvParStyle>(engine_->Styles(), style, IID_IOrvParStyle);
  if (!paragraph) return;
  Show<uint32_t>(kItemAlignment, paragraph->GetEffectiveFlags() & kParagraphAlignmentMask);
  Show<float>(kItemLineSpacing, paragraph->GetEffectiveLineSpacing());
}

void TextTypingStyle::ShowFont(uint32_t style) const {
  FontValues values;
  if (!ValuesOf(*engine_, style, &values)) return;
  int font = -1;
  const COrvSmartPtr<IOrvFontManager> fonts = FontManager();
  // Only an exact S_OK counts as found. Otherwise the font item keeps what it showed before, while
  // size, character set and checks are still updated.
  if (fonts && fonts->FindFont(values.face.c_str(), &font) == S_OK) Show<int32_t>(kItemFont, font);
  Show<float>(kItemSize, values.size);
  Show<uint32_t>(kItemCharset, values.charset & 0xFF);
  // Bit n of the style goes to item 54 + n, so bits of 5 (binary 0101) set items 54 and 56 and
  // clear 55 and 57.
  for (uint32_t bit = 0; bit < kFontBits; ++bit) ShowCheck(kItemBold + bit, values.bits & (1u << bit));
}

void TextTypingStyle::ShowPosition(const TextPos& position, uint32_t paragraph_style) {
  IOrvStyleManager* styles = engine_->Styles();
  if (position.line < 0 || !position.character || !styles) return;
  ShowParagraph(paragraph_style);
  // The character before the position's gives the font; at the text's start, its own.
  CharList& chars = engine_->Chars();
  // The character is found by address, not by value, so the position must point into the engine's
  // own list. The walk is linear in the text length.
  CharIt it = chars.begin();
  while (it != chars.end() && &*it != position.character) ++it;
  // For a character not in the list, the paragraph items are already updated, but the font items
  // and the typing style stay as they were.
  if (it == chars.end()) return;
  // In "abc", the position at c takes the style of b, and the position at a takes that of a
  // itself.
  const uint32_t style = it == chars.begin() ? it->style : std::prev(it)->style;
  ShowFont(style);
  // The use is added before Take gives up the old one. When both are the same style, its count
  // goes up and back down instead of losing the typing style's use first.
  if (style != kNoStyle) styles->AddUse(style);
  Take(style);
}

uint32_t TextTypingStyle::CurrentToolStyle(uint32_t kind) const {
  uint32_t picked = kNoStyle;
  if (PickStyleThroughHost(engine_->Document(), kind, &picked) != S_OK) return kNoStyle;
  return picked;
}

uint32_t TextTypingStyle::StyleFromUI(uint32_t fill, uint32_t pen) const {
  IOrvStyleManager* styles = engine_->Styles();
  FontValues values;
  // The base values come from the typing style, or from the default font style when there is none.
  // Without either, no style is made.
  if (!styles || !ValuesOf(*engine_, style_ != kNoStyle ? style_ : kDefaultFontStyle, &values)) return kNoStyle;
  if (group_ && group_->manager) {
    // The bits start again from zero, so the group's checks replace the base style's bits
    // entirely, including those switched off.
    values.bits = 0;
    for (uint32_t bit = 0; bit < kFontBits; ++bit) values.bits |= group_->IsOn(kItemBold + bit) ? 1u << bit : 0;
    group_->Query(kItemCharset, &values.charset);
    group_->Query(kItemSize, &values.size);
    int32_t font = -1;
    group_->Query(kItemFont, &font);
    const COrvSmartPtr<IOrvFontManager> fonts = FontManager();
    const char* name = nullptr;
    // An index without a usable name keeps the base face.
    if (font >= 0 && fonts && fonts->GetFontName(font, &name) == S_OK && name && *name) values.face = name;
  }
  uint32_t made = kNoStyle;
  if (FAILED(styleCreateFont(&made, styles, values.face.c_str(), values.bits, values.size, values.charset & 0xFF,
                             fill, pen, kNoStyle))) {
    return kNoStyle;
  }
  return made;
}

// A style once made is cached and returned without an added use. After a failure style_ stays
// kNoStyle, so the next call tries again.
uint32_t TextTypingStyle::Get() {
  if (style_ != kNoStyle) return style_;
  const uint32_t fill = CurrentToolStyle(kToolFill);
  const uint32_t pen = CurrentToolStyle(kToolPen);
  style_ = StyleFromUI(fill, pen);
  // The tool styles' uses are given back only after the new style was built from them, and also
  // when building it failed.
  for (uint32_t picked : {fill, pen}) {
    if (picked != kNoStyle) engine_->Styles()->ReleaseUse(picked);
  }
  return style_;
}

void TextTypingStyle::RefreshFromUI() {
  if (style_ == kNoStyle) return;
  IOrvStyleManager* styles = engine_->Styles();
  // The links are read while the old style is still held. Take releases it only after the new one
  // exists, so a failure keeps the old typing style.
  const uint32_t made = StyleFromUI(LinkedOf(styles, style_, kLinkedFill), LinkedOf(styles, style_, kLinkedPen));
  if (made != kNoStyle) Take(made);
}

void TextTypingStyle::ReplaceLinked(uint32_t slot, uint32_t picked) {
  if (style_ == kNoStyle) return;
  // The typing style keeps its one use through the edit cycle.
  EditStyleData(engine_->Styles(), &style_, [&](IOrvStyle* style, void*) {
    // A count of 3 provides slots 0 to 2, which covers fill (1) and pen (2). If the count cannot
    // be set, no link is written.
    if (SUCCEEDED(style->SetRefCount(kLinkedSlots))) style->SetRef(slot, picked);
  });
}
