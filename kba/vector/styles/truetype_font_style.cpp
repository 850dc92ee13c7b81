// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/truetype_font_style.h"

#include <algorithm>
#include <cstring>

#include "kba/code_pages.h"
#include "kba/font_manager.h"
#include "kba/font_services.h"
#include "kba/orv_unknown.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/styles/character_cache.h"
#include "kba/vector/styles/truetype_glyphs.h"
#include "platform/win/text.h"

namespace {

bool SameFace(const char* a, const char* b) {
  return kp::ToUpperSimple(kp::Utf8ToWide(a)) == kp::ToUpperSimple(kp::Utf8ToWide(b));
}

// Three stages of one font: own_ holds what was set, resolved_ the complete description, logical_
// the GDI font made from it. Setters change own_ and call Realize to bring the other two up to
// date; the getters of effective values and the glyph builders read only those two.
class CTTFontStyle final : public COrvUnknown<IOrvFontStyle, IID_IOrvFontStyle> {
 public:
  // No cache entry outlives the style: an entry holds a reference to it.
  explicit CTTFontStyle(const KvdFontDescription& own) : own_(own) { Realize(); }

  const char* GetOwnFaceName() override { return Given(kFontFaceGiven) ? own_.face : nullptr; }
  HRESULT SetFaceByIndex(int n) override {
    // Writes the face straight into own_. Realize has to follow, or the resolved font would still
    // carry the old face.
    const HRESULT named = KvdFaceOfFontNumber(n, own_);
    if (SUCCEEDED(named)) Realize();
    return named;
  }
  HRESULT SetFaceName(const char* face) override {
    if (!face || !*face) return E_INVALIDARG;
    KvdSetDescriptionFace(own_, face);
    return Realize();
  }
  DWORD GetOwnFlags() override { return own_.flags; }
  HRESULT SetOwnFlags(DWORD flags) override {
    own_.flags = flags;
    return Realize();
  }
  // Either size bit is enough to call the size the style's own. An inherited size is reported as
  // 0.
  float GetOwnSize() override { return Given(kFontSizeGiven | kFontSizeAbsolute) ? own_.size : 0; }
  HRESULT SetOwnSize(float size) override {
    own_.size = size;
    return Realize();
  }
  BYTE GetOwnCharSet() override {
    // An inherited set is reported as the user's default set, not as the parent's.
    return Given(kFontCharsetGiven) ? static_cast<BYTE>(own_.charset) : KvdGetUserDefaultCharSet();
  }
  HRESULT SetOwnCharSet(BYTE charset) override {
    own_.charset = charset;
    return Realize();
  }
  // Only the bold and italic bits of the flags are looked at. The request is made in the Western
  // set, so a face without that set answers S_FALSE.
  HRESULT IsStyleAvailable(DWORD flags) override {
    const HDC dc = KvdGetThreadScreenDC();
    if (!dc) return E_OUTOFMEMORY;
    LOGFONTW request{};
    request.lfCharSet = ANSI_CHARSET;
    std::wcsncpy(request.lfFaceName, kp::Utf8ToWide(resolved_.face).c_str(), LF_FACESIZE - 1);
    struct Wanted {
      bool bold, italic, found;
    } wanted{(flags & kFontBold) != 0, (flags & kFontItalic) != 0, false};
    EnumFontFamiliesExW(
        dc, &request,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
          auto& w = *reinterpret_cast<Wanted*>(param);
          // The match is exact: a request for bold is not met by a bold italic font, nor by an
          // underlined or struck-out one.
          w.found = (font->lfWeight > FW_NORMAL) == w.bold && (font->lfItalic != 0) == w.italic &&
                    !font->lfUnderline && !font->lfStrikeOut;
          // 0 ends the enumeration at the first match. Going on would overwrite found with the
          // result for the next font.
          return w.found ? 0 : 1;
        },
        reinterpret_cast<LPARAM>(&wanted), 0);
    return wanted.found ? S_OK : S_FALSE;
  }
  // The referenced styles live in a document's style manager.
  HRESULT SetParentStyle(int) override { return E_NOTIMPL; }
  int GetParentStyle() override { return -1; }
  HRESULT SetFillColor(const void*) override { return E_NOTIMPL; }
  HRESULT SetFillStyle(int) override { return E_NOTIMPL; }
  HRESULT SetOutlineColor(const void*) override { return E_NOTIMPL; }
  HRESULT SetOutlineStyle(int) override { return E_NOTIMPL; }

  const char* GetFaceName() override { return resolved_.face; }
  DWORD GetFlags() override { return resolved_.flags; }
  float GetSize() override { return resolved_.size; }
  BYTE GetCharSet() override { return static_cast<BYTE>(resolved_.charset); }

  HRESULT GetCharMetrics(wchar_t character, ABC* widths, RECT* box, IOrvCharCache* cache) override {
    return cache ? cache->GetCharMetrics(character, this, widths, box) : E_INVALIDARG;
  }
  HRESULT GetCharOutline(wchar_t character, tagMEGAPPLINE_RT** outline, uint32_t* handle,
                         IOrvCharCache* cache) override {
    return cache ? cache->GetCharOutline(character, this, outline, handle) : E_INVALIDARG;
  }
  HRESULT ReleaseChar(uint32_t handle, tagMEGAPPLINE_RT* outline, IOrvCharCache* cache) override {
    return cache ? cache->ReleaseChar(this, handle, outline) : E_INVALIDARG;
  }
  HRESULT GetKerning(wchar_t first, wchar_t second, int* amount, IOrvCharCache* cache) override {
    if (!amount || !cache) return E_INVALIDARG;
    *amount = 0;
    KvdKerningTable* table = nullptr;
    void* handle = nullptr;
    // Only the kerning table is asked for. The handle stands for the loan of it and has to go back
    // through ReleaseFontMetrics.
    const HRESULT got = cache->GetFontMetrics(this, nullptr, &table, nullptr, &handle);
    if (FAILED(got)) return got;
    HRESULT result = S_FALSE;
    // A font may have no kerning table. Without a matching pair the amount stays 0 and the result
    // is S_FALSE.
    for (uint32_t i = 0; table && i < table->count; ++i) {
      if (table->pairs[i].first != first || table->pairs[i].second != second) continue;
      *amount = table->pairs[i].amount;
      result = S_OK;
      break;
    }
    // The table is not to be read after this, which is why the amount was copied out in the loop.
    cache->ReleaseFontMetrics(this, handle);
    return result;
  }
  HRESULT GetTextMetrics(TEXTMETRICA** metrics, void** handle, IOrvCharCache* cache) override {
    return cache ? cache->GetFontMetrics(this, metrics, nullptr, nullptr, handle) : E_INVALIDARG;
  }
  HRESULT ReleaseMetrics(void* handle, IOrvCharCache* cache) override {
    return cache ? cache->ReleaseFontMetrics(this, handle) : E_INVALIDARG;
  }
  HRESULT GetOutlineMetrics(OUTLINETEXTMETRICA** metrics, void** handle, IOrvCharCache* cache) override {
    return cache ? cache->GetFontMetrics(this, nullptr, nullptr, metrics, handle) : E_INVALIDARG;
  }
  HRESULT ReleaseOutlineMetrics(void* handle, IOrvCharCache* cache) override { return ReleaseMetrics(handle, cache); }
  HRESULT GetLogFont(LOGFONTA* font) override {
    if (!font) return E_INVALIDARG;
    *font = logical_;
    return S_OK;
  }
  HRESULT BuildGlyphOutline(wchar_t character, tagMEGAPPLINE_RT** outline, ABC* widths) override {
    return KvdBuildGlyphOutline(logical_, resolved_.size, character, outline, widths);
  }
  HRESULT FreeGlyphOutline(tagMEGAPPLINE_RT* outline) override {
    KvdFreeGlyphOutline(outline);
    return S_OK;
  }
  HRESULT BuildMetrics(KvdKerningTable** kerning, OUTLINETEXTMETRICA** metrics) override {
    return KvdBuildFontMetrics(logical_, resolved_.size, kerning, metrics);
  }
  HRESULT FreeMetrics(KvdKerningTable* kerning, OUTLINETEXTMETRICA* metrics) override {
    KvdFreeFontMetrics(kerning, metrics);
    return S_OK;
  }
  // Works in two steps: an old-style name is decoded to a face and a character set, then the
  // substitution table is asked about the result. S_OK means that a substitute was taken; the
  // first step may have changed the font even when the answer is S_FALSE.
  HRESULT SubstituteIfMissing(char* requested, char* substitute) override {
    LOGFONTA font = logical_;
    const LOGFONTA before = logical_;
    // A decoded name is used only when no listed font bears the undecoded one, so an installed
    // font of exactly that name is kept.
    if (KvdDecodeWin16FontName(&font) && !Listed(before.lfFaceName)) {
      KvdSetDescriptionFace(own_, font.lfFaceName);
      own_.charset = font.lfCharSet;
      Realize();
    }
    if (!KvdIsFontSubstitutionEnabled()) return S_FALSE;
    // Read again, because Realize may have changed logical_ above.
    font = logical_;
    if (!KvdSubstituteFont(&font)) return S_FALSE;
    // Copied before Realize below overwrites logical_ with the substitute. Both buffers have to
    // hold LF_FACESIZE bytes.
    if (requested) std::memcpy(requested, logical_.lfFaceName, LF_FACESIZE);
    if (substitute) std::memcpy(substitute, font.lfFaceName, LF_FACESIZE);
    KvdSetDescriptionFace(own_, font.lfFaceName);
    own_.charset = font.lfCharSet;
    // The substitute no longer counts as a face and set given by the style. It still takes effect,
    // since without a parent own_ is resolved as it stands.
    own_.flags &= ~(kFontFaceGiven | kFontCharsetGiven);
    Realize();
    return S_OK;
  }

 private:
  // Whether an attribute is the style's own: always without a parent.
  bool Given(uint32_t bits) const { return !(own_.flags & kFontHasParent) || (own_.flags & bits); }

  static bool Listed(const char* face) {
    auto* manager = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
    if (!manager) return false;
    bool listed = false;
    // Stops at the first match. The comparison is made while the manager is still held, as the
    // name is only borrowed.
    for (int n = 0; !listed && n < manager->GetFontCount(); ++n) {
      const char* name = nullptr;
      listed = SUCCEEDED(manager->GetFontName(n, &name)) && name && SameFace(name, face);
    }
    manager->Release();
    return listed;
  }

  // Resolves the description, makes its GDI font with a set the face accepts, and drops the
  // cached glyphs of the old one.
  HRESULT Realize() {
    // The parent cannot be reached from here. The resolved values stay as they were, although a
    // setter has already stored its new value in own_.
    if (own_.flags & kFontHasParent) return E_INVALIDARG;
    resolved_ = KvdResolveFontDescription(own_, nullptr);
    logical_ = KvdLogFontOfDescription(resolved_);
    // Only the GDI font gets the corrected set. resolved_ keeps the one asked for, so GetCharSet
    // and GetLogFont may differ.
    logical_.lfCharSet = KvdValidateCharsetForFont(&logical_, logical_.lfCharSet);
    // Comes after the new font is in place, so that glyphs asked for later are built from it and
    // not taken from the old entries.
    KvdFlushCachedFont(this);
    return S_OK;
  }

  KvdFontDescription own_;
  KvdFontDescription resolved_{};
  LOGFONTA logical_{};
};

}  // namespace

HRESULT KvdFaceOfFontNumber(int n, KvdFontDescription& own) {
  auto* manager = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  if (!manager) return E_UNEXPECTED;
  const char* face = nullptr;
  const HRESULT named = manager->GetFontName(n, &face);
  // The face is copied before the manager is released. A number that gives no name leaves the
  // description unchanged.
  if (SUCCEEDED(named) && face) KvdSetDescriptionFace(own, face);
  manager->Release();
  return named;
}

// Reads the style's own description, resolves its parent by calling itself, and completes the one
// from the other. With a depth of 2 the parent and the grandparent are followed, and the
// grandparent's own parent is ignored. The output is written only when the answer is true.
bool KvdResolveFontStyle(IOrvStyleManager* styles, IOrvStyle* style, int depth, KvdFontDescription* out) {
  CLSID clsid{};
  void* data = nullptr;
  // Any other class is refused before its data is read, as the data would not be a font
  // description.
  if (FAILED(style->GetClassID(&clsid)) || !IsEqualCLSID(clsid, CLSID_TTFontStyle)) return false;
  if (FAILED(style->GetData(&data)) || !data) return false;
  KvdFontDescription own;
  // Copied out, so that resolving never changes the data held by the style.
  std::memcpy(&own, data, sizeof own);
  // Preset, so that a GetRef that writes nothing means no parent.
  uint32_t parent_id = kNoStyle;
  style->GetRef(0, &parent_id);
  IOrvStyle* parent = nullptr;
  KvdFontDescription parent_description{};
  bool has_parent = false;
  if (styles && parent_id != kNoStyle && depth > 0 &&
      SUCCEEDED(styles->GetStyle(parent_id, reinterpret_cast<void**>(&parent), IID_IOrvStyle))) {
    // A parent that is not a TrueType font style counts as none, and the own values then stand
    // alone.
    has_parent = KvdResolveFontStyle(styles, parent, depth - 1, &parent_description);
    parent->Release();
  }
  *out = KvdResolveFontDescription(own, has_parent ? &parent_description : nullptr);
  return true;
}

IOrvFontStyle* KvdCreateTTFontStyle(const KvdFontDescription& own) {
  auto* style = new CTTFontStyle(own);
  // The caller receives this reference and has to release it.
  style->AddRef();
  return style;
}
