// SPDX-License-Identifier: GPL-3.0-or-later
// The character cache: for up to 64 fonts, up to 256 characters each, the glyph outline, ABC
// widths and box, with each font's kerning pairs and outline metrics. Entries and characters
// are evicted least recently used first, never while a caller holds one; when everything is
// held, the answer is computed directly and handed out with the handle of an uncached one.
// An entry's character slots are made when it first takes a font and kept for the cache's
// life, so that a new cache touches no memory for fonts it never sees.
#include "kba/vector/styles/character_cache.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <span>

#include "kba/orv_unknown.h"
#include "kba/vector/engine/stock_objects.h"

namespace {

constexpr int kEntries = 64;
constexpr int kSlots = 256;
constexpr int32_t kOutsideEntry = -1;

struct CharSlot {
  tagMEGAPPLINE_RT* outline = nullptr;
  ABC widths{};
  RECT box{};
  std::atomic<uint64_t> last_use{0};  // 0: a free slot
  std::atomic<int32_t> pins{0};
  wchar_t code = 0;
};

struct FontEntry {
  IOrvFontStyle* font = nullptr;  // one reference; null: a free entry
  std::atomic<uint64_t> last_use{0};
  std::atomic<int32_t> uses{0};  // outlines and metrics handed out, not yet given back
  OUTLINETEXTMETRICA* metrics = nullptr;
  KvdKerningTable* kerning = nullptr;
  std::unique_ptr<CharSlot[]> slots;  // kSlots of them once the entry has taken a font
};

// What a metrics handle holds.
struct MetricsHandle {
  int32_t entry;
  KvdKerningTable* kerning;
  OUTLINETEXTMETRICA* metrics;
};

RECT BoxOf(const ABC& widths, const OUTLINETEXTMETRICA* metrics) {
  const LONG b = static_cast<LONG>(widths.abcB);
  RECT box{widths.abcA >= 1 ? -widths.abcA : 0, 0, b + (widths.abcC > 0 ? widths.abcC : 0), 0};
  if (metrics) {
    box.top = -(static_cast<LONG>(metrics->otmMacLineGap) + metrics->otmMacAscent);
    box.bottom = -metrics->otmMacDescent;
  }
  return box;
}

class CCharCache final : public COrvUnknown<IOrvCharCache, IID_IOrvCharCache> {
 public:
  CCharCache() : entries_(new FontEntry[kEntries]) {}
  ~CCharCache() override { FlushAll(); }

  HRESULT SetEnabled(int enabled) override {
    enabled_ = enabled != 0;
    return S_OK;
  }
  HRESULT FlushAll() override {
    const std::lock_guard hold(lock_);
    for (int i = 0; i < kEntries; ++i) Clear(entries_[i]);
    return S_OK;
  }
  HRESULT FlushFont(IOrvFontStyle* font) override {
    const std::lock_guard hold(lock_);
    FontEntry* entry = Find(font);
    if (!entry) return S_FALSE;
    Clear(*entry);
    return S_OK;
  }

  HRESULT GetCharMetrics(wchar_t character, IOrvFontStyle* font, ABC* widths, RECT* box) override {
    if (!font) return E_INVALIDARG;
    {
      const std::lock_guard hold(lock_);
      HRESULT result = S_OK;
      FontEntry* entry = nullptr;
      if (CharSlot* slot = Cached(character, font, &result, entry)) {
        if (widths) *widths = slot->widths;
        if (box) *box = slot->box;
        return S_OK;
      }
      if (FAILED(result)) return result;
    }
    ABC abc{};
    const HRESULT built = font->BuildGlyphOutline(character, nullptr, &abc);
    if (FAILED(built)) return built;
    if (widths) *widths = abc;
    if (box) {
      OUTLINETEXTMETRICA* metrics = nullptr;
      font->BuildMetrics(nullptr, &metrics);
      *box = BoxOf(abc, metrics);
      font->FreeMetrics(nullptr, metrics);
    }
    return S_OK;
  }

  HRESULT GetCharOutline(wchar_t character, IOrvFontStyle* font, tagMEGAPPLINE_RT** outline,
                         uint32_t* handle) override {
    if (!font || !outline || !handle) return E_INVALIDARG;
    *outline = nullptr;
    *handle = kKvdUncachedChar;
    {
      const std::lock_guard hold(lock_);
      HRESULT result = S_OK;
      FontEntry* entry = nullptr;
      if (CharSlot* slot = Cached(character, font, &result, entry)) {
        ++slot->pins;
        ++entry->uses;
        *outline = slot->outline;
        const ptrdiff_t index = slot - entry->slots.get();
        *handle = static_cast<uint32_t>((entry - entries_.get()) * 0x10000 + index);
        return S_OK;
      }
      if (FAILED(result)) return result;
    }
    const HRESULT built = font->BuildGlyphOutline(character, outline, nullptr);
    if (FAILED(built)) return built;
    font->AddRef();
    return S_OK;
  }

  HRESULT ReleaseChar(IOrvFontStyle* font, uint32_t handle, tagMEGAPPLINE_RT* outline) override {
    if (handle == kKvdUncachedChar) {
      if (!font) return E_INVALIDARG;
      font->FreeGlyphOutline(outline);
      font->Release();
      return S_OK;
    }
    const uint32_t entry = handle >> 16, slot = handle & 0xFFFF;
    if (entry >= kEntries || slot >= kSlots || !entries_[entry].slots) return E_INVALIDARG;
    --entries_[entry].slots[slot].pins;
    --entries_[entry].uses;
    return S_OK;
  }

  HRESULT GetFontMetrics(IOrvFontStyle* font, TEXTMETRICA** text, KvdKerningTable** kerning,
                         OUTLINETEXTMETRICA** outline, void** handle) override {
    if (!font || !handle) return E_INVALIDARG;
    *handle = nullptr;
    auto* record = new (std::nothrow) MetricsHandle{kOutsideEntry, nullptr, nullptr};
    if (!record) return E_OUTOFMEMORY;
    {
      const std::lock_guard hold(lock_);
      HRESULT result = S_OK;
      if (FontEntry* entry = enabled_ ? EntryFor(font, &result) : nullptr) {
        ++entry->uses;
        Stamp(entry->last_use);
        *record = {static_cast<int32_t>(entry - entries_.get()), entry->kerning, entry->metrics};
      } else if (FAILED(result)) {
        delete record;
        return result;
      }
    }
    if (record->entry == kOutsideEntry) {
      const HRESULT built = font->BuildMetrics(&record->kerning, &record->metrics);
      if (FAILED(built)) {
        delete record;
        return built;
      }
      font->AddRef();
    }
    if (text) *text = record->metrics ? &record->metrics->otmTextMetrics : nullptr;
    if (kerning) *kerning = record->kerning;
    if (outline) *outline = record->metrics;
    *handle = record;
    return S_OK;
  }

  HRESULT ReleaseFontMetrics(IOrvFontStyle* font, void* handle) override {
    if (!handle) return E_INVALIDARG;
    auto* record = static_cast<MetricsHandle*>(handle);
    if (record->entry == kOutsideEntry) {
      if (font) {
        font->FreeMetrics(record->kerning, record->metrics);
        font->Release();
      }
    } else {
      --entries_[record->entry].uses;
    }
    delete record;
    return S_OK;
  }

 private:
  void Stamp(std::atomic<uint64_t>& last_use) { last_use = ++clock_; }
  // Whether a use is older than the chosen one's (any use is, when none is chosen).
  template <class Chosen>
  static bool LessRecent(uint64_t use, const Chosen* chosen) {
    return !chosen || use < chosen->last_use;
  }

  static std::span<CharSlot> Slots(FontEntry& entry) { return {entry.slots.get(), kSlots}; }
  FontEntry* Find(IOrvFontStyle* font) {
    for (int i = 0; i < kEntries; ++i) {
      if (entries_[i].font == font) return &entries_[i];
    }
    return nullptr;
  }

  void Clear(FontEntry& entry) {
    if (!entry.font) return;
    for (CharSlot& slot : Slots(entry)) {
      if (slot.outline) entry.font->FreeGlyphOutline(slot.outline);
      slot.outline = nullptr;
      slot.last_use = 0;
      slot.pins = 0;
    }
    entry.font->FreeMetrics(entry.kerning, entry.metrics);
    entry.kerning = nullptr;
    entry.metrics = nullptr;
    std::exchange(entry.font, nullptr)->Release();
    entry.last_use = 0;
    entry.uses = 0;
  }

  FontEntry* LeastRecentUnheld() {
    FontEntry* chosen = nullptr;
    for (int i = 0; i < kEntries; ++i) {
      if (entries_[i].uses == 0 && LessRecent(entries_[i].last_use, chosen)) chosen = &entries_[i];
    }
    return chosen;
  }

  // The font's entry, made when missing (a free one, or the least recently used one that no
  // caller holds); null when every entry is held. With the lock held.
  FontEntry* EntryFor(IOrvFontStyle* font, HRESULT* result) {
    if (FontEntry* found = Find(font)) return found;
    FontEntry* chosen = Find(nullptr);
    if (!chosen) chosen = LeastRecentUnheld();
    if (!chosen) return nullptr;
    Clear(*chosen);
    if (!chosen->slots) chosen->slots.reset(new (std::nothrow) CharSlot[kSlots]);
    if (!chosen->slots) {
      *result = E_OUTOFMEMORY;
      return nullptr;
    }
    const HRESULT built = font->BuildMetrics(&chosen->kerning, &chosen->metrics);
    if (FAILED(built)) {
      *result = built;
      return nullptr;
    }
    font->AddRef();
    chosen->font = font;
    Stamp(chosen->last_use);
    return chosen;
  }

  // The character's slot in the font's entry (`entry`), filled when missing; null when the
  // cache is disabled or full of held characters (then `result` stays S_OK) or the font failed.
  CharSlot* Cached(wchar_t character, IOrvFontStyle* font, HRESULT* result, FontEntry*& entry) {
    if (!enabled_) return nullptr;
    entry = EntryFor(font, result);
    if (!entry) return nullptr;
    Stamp(entry->last_use);
    CharSlot* chosen = nullptr;
    for (CharSlot& slot : Slots(*entry)) {
      if (slot.last_use != 0 && slot.code == character) {
        Stamp(slot.last_use);
        return &slot;
      }
      if (!chosen && slot.last_use == 0) chosen = &slot;
    }
    for (CharSlot& slot : Slots(*entry)) {
      if (chosen && chosen->last_use == 0) break;
      if (slot.pins == 0 && LessRecent(slot.last_use, chosen)) chosen = &slot;
    }
    if (!chosen) return nullptr;
    if (chosen->outline) font->FreeGlyphOutline(chosen->outline);
    chosen->outline = nullptr;
    chosen->last_use = 0;
    ABC widths{};
    *result = font->BuildGlyphOutline(character, &chosen->outline, &widths);
    if (FAILED(*result)) return nullptr;
    chosen->widths = widths;
    chosen->box = BoxOf(widths, entry->metrics);
    chosen->pins = 0;
    chosen->code = character;
    Stamp(chosen->last_use);
    return chosen;
  }

  std::mutex lock_;
  std::atomic<bool> enabled_{true};
  std::atomic<uint64_t> clock_{0};
  std::unique_ptr<FontEntry[]> entries_;
};

}  // namespace

IUnknown* KvdConstructCharCache(int) { return new (std::nothrow) CCharCache; }

void KvdFlushCachedFont(IOrvFontStyle* font) {
  auto* cache = static_cast<IOrvCharCache*>(KvdGetStockClassObject(CLSID_CharCache, IID_IOrvCharCache, 0));
  if (!cache) return;
  cache->FlushFont(font);
  cache->Release();
}
