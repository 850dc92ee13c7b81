// SPDX-License-Identifier: GPL-3.0-or-later
// The character cache: characters and fonts are kept and evicted least recently used first,
// never while held; a full cache and a disabled one answer directly with uncached handles;
// a font style that changes drops what the cache kept of it; a new cache touches memory for
// a font's characters only once it takes the font.
#include "kba/vector/styles/character_cache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "kba/runtime/library_frame.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/truetype_font_style.h"

namespace {

// A real font style that counts what the cache asks it to build.
class CountingFont final : public IOrvFontStyle {
 public:
  // Takes over the caller's reference to the real style, which the destructor gives back, so no
  // extra AddRef is made here.
  explicit CountingFont(IOrvFontStyle* real) : real_(real) {}
  ~CountingFont() { real_->Release(); }
  // The real style answers the query, so an interface obtained this way leads past this wrapper
  // and its counters.
  HRESULT QueryInterface(REFIID iid, void** object) override { return real_->QueryInterface(iid, object); }
  ULONG AddRef() override { return ++references; }
  // Reaching zero deletes nothing: the test's unique_ptr owns the wrapper, and the count only
  // shows how many references the cache holds. The cache must therefore drop a font before the
  // test lets the wrapper go.
  ULONG Release() override { return --references; }
  const char* GetOwnFaceName() override { return real_->GetOwnFaceName(); }
  HRESULT SetFaceByIndex(int n) override { return real_->SetFaceByIndex(n); }
  HRESULT SetFaceName(const char* face) override { return real_->SetFaceName(face); }
  DWORD GetOwnFlags() override { return real_->GetOwnFlags(); }
  HRESULT SetOwnFlags(DWORD flags) override { return real_->SetOwnFlags(flags); }
  float GetOwnSize() override { return real_->GetOwnSize(); }
  HRESULT SetOwnSize(float size) override { return real_->SetOwnSize(size); }
  BYTE GetOwnCharSet() override { return real_->GetOwnCharSet(); }
  HRESULT SetOwnCharSet(BYTE charset) override { return real_->SetOwnCharSet(charset); }
  HRESULT IsStyleAvailable(DWORD flags) override { return real_->IsStyleAvailable(flags); }
  HRESULT SetParentStyle(int id) override { return real_->SetParentStyle(id); }
  int GetParentStyle() override { return real_->GetParentStyle(); }
  HRESULT SetFillColor(const void* colour) override { return real_->SetFillColor(colour); }
  HRESULT SetFillStyle(int id) override { return real_->SetFillStyle(id); }
  HRESULT SetOutlineColor(const void* colour) override { return real_->SetOutlineColor(colour); }
  HRESULT SetOutlineStyle(int id) override { return real_->SetOutlineStyle(id); }
  const char* GetFaceName() override { return real_->GetFaceName(); }
  DWORD GetFlags() override { return real_->GetFlags(); }
  float GetSize() override { return real_->GetSize(); }
  BYTE GetCharSet() override { return real_->GetCharSet(); }
  // The character calls go to the cache with this wrapper as the style, not the real one, so the
  // cache calls back into BuildGlyphOutline here and the build is counted.
  HRESULT GetCharMetrics(wchar_t c, ABC* w, RECT* b, IOrvCharCache* cache) override {
    return cache->GetCharMetrics(c, this, w, b);
  }
  HRESULT GetCharOutline(wchar_t c, tagMEGAPPLINE_RT** o, uint32_t* h, IOrvCharCache* cache) override {
    return cache->GetCharOutline(c, this, o, h);
  }
  HRESULT ReleaseChar(uint32_t h, tagMEGAPPLINE_RT* o, IOrvCharCache* cache) override {
    return cache->ReleaseChar(this, h, o);
  }
  // Kerning and text metrics are not needed through the wrapper; the last test asks a real style
  // for its kerning.
  HRESULT GetKerning(wchar_t, wchar_t, int*, IOrvCharCache*) override { return E_NOTIMPL; }
  HRESULT GetTextMetrics(TEXTMETRICA**, void**, IOrvCharCache*) override { return E_NOTIMPL; }
  HRESULT ReleaseMetrics(void*, IOrvCharCache*) override { return E_NOTIMPL; }
  HRESULT GetOutlineMetrics(OUTLINETEXTMETRICA**, void**, IOrvCharCache*) override { return E_NOTIMPL; }
  HRESULT ReleaseOutlineMetrics(void*, IOrvCharCache*) override { return E_NOTIMPL; }
  HRESULT GetLogFont(LOGFONTA* font) override { return real_->GetLogFont(font); }
  HRESULT BuildGlyphOutline(wchar_t c, tagMEGAPPLINE_RT** outline, ABC* widths) override {
    // Counted before the real style is asked, so a build that fails counts too.
    ++glyphs_built;
    return real_->BuildGlyphOutline(c, outline, widths);
  }
  HRESULT FreeGlyphOutline(tagMEGAPPLINE_RT* outline) override { return real_->FreeGlyphOutline(outline); }
  HRESULT BuildMetrics(KvdKerningTable** kerning, OUTLINETEXTMETRICA** metrics) override {
    ++metrics_built;
    return real_->BuildMetrics(kerning, metrics);
  }
  HRESULT FreeMetrics(KvdKerningTable* k, OUTLINETEXTMETRICA* m) override { return real_->FreeMetrics(k, m); }
  HRESULT SubstituteIfMissing(char* requested, char* substitute) override {
    return real_->SubstituteIfMissing(requested, substitute);
  }

  int glyphs_built = 0;
  int metrics_built = 0;
  // Starts at zero, not one, so that the value equals the references taken by the cache alone.
  ULONG references = 0;

 private:
  IOrvFontStyle* real_;
};

// The description is zeroed first, so everything but size and face stays at zero. The kerning and
// missing character checks below depend on what this face contains.
KvdFontDescription Sans(float size) {
  KvdFontDescription d{};
  d.size = size;
  KvdSetDescriptionFace(d, "Liberation Sans");
  return d;
}

class CharacterCache : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
    cache_ = static_cast<IOrvCharCache*>(KvdConstructCharCache(0));
    // The test takes its own reference here, and TearDown gives it back.
    cache_->AddRef();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the cache goes while the engine is still up, and the engine before
    // the runtime. By now the fonts local to the test body are already destroyed, so a test must
    // leave none of them in the cache.
    cache_->Release();
    KvdDone(0);
    KbaDone();
  }
  std::unique_ptr<CountingFont> Font(float size = 12) {
    return std::make_unique<CountingFont>(KvdCreateTTFontStyle(Sans(size)));
  }

  IOrvCharCache* cache_ = nullptr;
};

// Page faults served without disk access, which is how the first touch of fresh memory shows up.
// RUSAGE_THREAD keeps other threads' faults out of the count.
long ThreadMinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

TEST_F(CharacterCache, ANewCacheTouchesNoPagesForFontsItHasNotTaken) {
  // Slots made up front for every font would be about 220 pages for each cache.
  constexpr int kCaches = 4;
  std::vector<IUnknown*> caches;
  const long before = ThreadMinorFaults();
  for (int i = 0; i < kCaches; ++i) caches.push_back(KvdConstructCharCache(0));
  // Read before the loop below, so that taking and dropping references adds nothing to the count.
  const long faults = ThreadMinorFaults() - before;
  for (IUnknown* cache : caches) {
    ASSERT_NE(cache, nullptr);
    cache->AddRef();
    cache->Release();
  }
  // Four caches may cost fewer than 32 faults together, which leaves room for the objects
  // themselves and the vector's growth; slots made up front would come to about 880.
  EXPECT_LT(faults, 8 * kCaches);
}

TEST_F(CharacterCache, CharactersAreKeptPinnedAndEvictedLeastRecentlyUsedFirst) {
  auto font = Font();
  tagMEGAPPLINE_RT* first = nullptr;
  tagMEGAPPLINE_RT* second = nullptr;
  uint32_t h1 = 0, h2 = 0;
  ASSERT_EQ(cache_->GetCharOutline(L'A', font.get(), &first, &h1), S_OK);
  // The second request must find the first one's entry: same outline, same handle, no new build.
  // Each successful GetCharOutline adds a pin, even on a hit, and needs its own ReleaseChar.
  ASSERT_EQ(cache_->GetCharOutline(L'A', font.get(), &second, &h2), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(h1, h2);
  EXPECT_NE(h1, kKvdUncachedChar);
  EXPECT_EQ(font->glyphs_built, 1);
  EXPECT_EQ(font->metrics_built, 1);
  EXPECT_EQ(font->references, 1u) << "the cache's entry holds the font";

  // 'A' pinned twice: 256 more characters evict others, never it.
  for (wchar_t c = 0x100; c < 0x100 + 256; ++c) cache_->GetCharMetrics(c, font.get(), nullptr, nullptr);
  // With 'A' there were 257 characters for 256 places, so one was evicted. 'A' was the oldest and
  // would have gone had it not been pinned.
  const int built = font->glyphs_built;
  tagMEGAPPLINE_RT* again = nullptr;
  uint32_t h3 = 0;
  ASSERT_EQ(cache_->GetCharOutline(L'A', font.get(), &again, &h3), S_OK);
  EXPECT_EQ(font->glyphs_built, built) << "a pinned character stays";
  // Three outlines were taken, under h1, h2 and h3, all naming the same entry, so h1 and first
  // serve for all three releases.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cache_->ReleaseChar(font.get(), h1, first), S_OK);

  // Unpinned, 'A' is now the least recent after a second pass over 255 others.
  for (wchar_t c = 0x200; c < 0x200 + 255; ++c) cache_->GetCharMetrics(c, font.get(), nullptr, nullptr);
  // 'A' and the 255 new characters fill the 256 places exactly. This hit also makes 'A' the most
  // recent, which leaves 0x200 as the oldest.
  ASSERT_EQ(cache_->GetCharMetrics(L'A', font.get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(font->glyphs_built, built + 255) << "'A' was still there";
  cache_->GetCharMetrics(0x300, font.get(), nullptr, nullptr);  // evicts the least recent: 0x200
  const int before = font->glyphs_built;
  // The two hits are checked before 0x200 is asked for again, because bringing that one back
  // evicts another character.
  cache_->GetCharMetrics(L'A', font.get(), nullptr, nullptr);
  cache_->GetCharMetrics(0x201, font.get(), nullptr, nullptr);
  EXPECT_EQ(font->glyphs_built, before);
  cache_->GetCharMetrics(0x200, font.get(), nullptr, nullptr);
  EXPECT_EQ(font->glyphs_built, before + 1) << "0x200 had been evicted";
  // S_OK means an entry was dropped and S_FALSE that there was none. The flush also returns the
  // cache's reference before the font is destroyed.
  EXPECT_EQ(cache_->FlushFont(font.get()), S_OK);
  EXPECT_EQ(cache_->FlushFont(font.get()), S_FALSE);
  EXPECT_EQ(font->references, 0u);
}

TEST_F(CharacterCache, TheSixtyFifthFontEvictsTheLeastRecentUnlessAllAreHeld) {
  std::vector<std::unique_ptr<CountingFont>> fonts;
  for (int i = 0; i < 65; ++i) fonts.push_back(Font());
  // Fonts 0 to 63 fill the cache's 64 entries.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(cache_->GetCharMetrics(L'x', fonts[i].get(), nullptr, nullptr), S_OK);
  cache_->GetCharMetrics(L'x', fonts[0].get(), nullptr, nullptr);  // font 1 is now the least recent
  ASSERT_EQ(cache_->GetCharMetrics(L'x', fonts[64].get(), nullptr, nullptr), S_OK);
  EXPECT_EQ(fonts[1]->references, 0u) << "evicted";
  EXPECT_EQ(fonts[0]->references, 1u);
  EXPECT_EQ(fonts[64]->references, 1u);

  // Every entry held by a metrics handle: the next font is answered outside the cache.
  std::vector<void*> handles;
  for (int i = 0; i < 65; ++i) {
    // Font 1 was just evicted; asking for its metrics would bring it back, and it is needed
    // outside the cache below.
    if (i == 1) continue;
    void* handle = nullptr;
    OUTLINETEXTMETRICA* metrics = nullptr;
    ASSERT_EQ(cache_->GetFontMetrics(fonts[i].get(), nullptr, nullptr, &metrics, &handle), S_OK);
    EXPECT_NE(metrics, nullptr);
    handles.push_back(handle);
  }
  tagMEGAPPLINE_RT* outline = nullptr;
  uint32_t handle = 0;
  // All 64 entries are held, so nothing can be evicted for font 1. The request still succeeds, but
  // the outline belongs to the caller until ReleaseChar.
  ASSERT_EQ(cache_->GetCharOutline(L'x', fonts[1].get(), &outline, &handle), S_OK);
  EXPECT_EQ(handle, kKvdUncachedChar);
  EXPECT_NE(outline, nullptr);
  EXPECT_EQ(fonts[1]->references, 1u) << "held for the uncached outline";
  EXPECT_EQ(cache_->ReleaseChar(fonts[1].get(), handle, outline), S_OK);
  EXPECT_EQ(fonts[1]->references, 0u);
  for (size_t i = 0; i < handles.size(); ++i) {
    // Font 1 has no handle, so from there on the indexes differ by one: handle 0 belongs to font
    // 0, handle 1 to font 2, and handle 63 to font 64.
    EXPECT_EQ(cache_->ReleaseFontMetrics(fonts[i < 1 ? i : i + 1].get(), handles[i]), S_OK);
  }
  EXPECT_EQ(cache_->ReleaseFontMetrics(fonts[0].get(), nullptr), E_INVALIDARG);
  // Works for every entry only because all metrics handles were given back above, and must come
  // before the fonts are destroyed.
  cache_->FlushAll();
  for (const auto& font : fonts) EXPECT_EQ(font->references, 0u);
}

TEST_F(CharacterCache, DisabledEveryOutlineIsFreshAndFreedOnRelease) {
  auto font = Font();
  ASSERT_EQ(cache_->SetEnabled(0), S_OK);
  for (int i = 0; i < 2; ++i) {
    tagMEGAPPLINE_RT* outline = nullptr;
    uint32_t handle = 0;
    ASSERT_EQ(cache_->GetCharOutline(L'g', font.get(), &outline, &handle), S_OK);
    EXPECT_EQ(handle, kKvdUncachedChar);
    EXPECT_EQ(cache_->ReleaseChar(font.get(), handle, outline), S_OK);
  }
  ABC widths{};
  RECT box{};
  ASSERT_EQ(cache_->GetCharMetrics(L'g', font.get(), &widths, &box), S_OK);
  EXPECT_GT(widths.abcB, 0u);
  // Heights grow downwards from the baseline at zero, so 'g' has a negative top and, for its
  // descender, a positive bottom.
  EXPECT_LT(box.top, 0);
  EXPECT_GT(box.bottom, 0);
  // Two outlines and one metrics request, each built anew.
  EXPECT_EQ(font->glyphs_built, 3);
  EXPECT_EQ(font->references, 0u);
  EXPECT_EQ(cache_->FlushFont(font.get()), S_FALSE) << "nothing was kept";
  // The face has no such ideograph; the failure comes back to the caller unchanged, and a null box
  // is accepted.
  EXPECT_EQ(cache_->GetCharMetrics(L'\u4E2D', font.get(), &widths, nullptr), E_FAIL) << "the font's error";
}

TEST_F(CharacterCache, ChangingAFontStyleDropsItsCharacters) {
  auto* stock = static_cast<IOrvCharCache*>(KvdGetStockClassObject(CLSID_CharCache, IID_IOrvCharCache, 0));
  ASSERT_NE(stock, nullptr) << "the engine keeps one cache";
  IOrvFontStyle* style = KvdCreateTTFontStyle(Sans(12));
  ABC small{};
  // Goes through the style itself, which passes the request to the stock cache and so leaves an
  // entry there to be dropped.
  ASSERT_EQ(style->GetCharMetrics(L'W', &small, nullptr, stock), S_OK);
  ASSERT_EQ(style->SetOwnSize(24), S_OK);
  EXPECT_EQ(stock->FlushFont(style), S_FALSE) << "dropped by the change";
  ABC large{};
  ASSERT_EQ(style->GetCharMetrics(L'W', &large, nullptr, stock), S_OK);
  // Twice the size gives about twice the width, with 2 allowed for rounding. A character left over
  // from size 12 would return the small width again.
  EXPECT_NEAR(large.abcB, 2.0 * small.abcB, 2.0);
  int amount = 0;
  EXPECT_EQ(style->GetKerning(L'A', L'V', &amount, stock), S_OK);
  EXPECT_LT(amount, 0);
  // A pair without kerning gives S_FALSE and still writes the amount, replacing the negative value
  // left by the pair before.
  EXPECT_EQ(style->GetKerning(L'A', L'A', &amount, stock), S_FALSE);
  EXPECT_EQ(amount, 0);
  style->Release();
  // The style pointer is still valid after the Release above only because the cache's entry keeps
  // the style alive; this flush ends that, so style must not be used afterwards.
  EXPECT_EQ(stock->FlushFont(style), S_OK) << "the entry held the style's last reference";
  stock->Release();
}

}  // namespace
