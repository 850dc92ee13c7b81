// SPDX-License-Identifier: GPL-3.0-or-later
// The TrueType font driver: one record per installed scalable family, read from the font
// enumeration when first asked for and again after a font change is announced to its hidden
// window, which also watches the font configuration and announces its changes.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kba/font_services.h"
#include "kba/orv_unknown.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/styles/font_manager.h"
#include "kba/vector/styles/truetype_font_description.h"
#include "kba/vector/styles/truetype_font_style.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kWindowClass[] = L"{9972E7F8-5B2F-4916-A4A4-561989206693}";
// The bitmaps shown beside a font of each kind, in the language module.
constexpr std::array<UINT, 3> kKindBitmaps = {1081, 1080, 1078};

// The values index kKindBitmaps and the driver's bitmaps_, so a new kind needs a place in both
// arrays.
enum FontKind : uint32_t { kTrueType = 0, kType1 = 1, kOpenType = 2 };

// The timer of the window that watches the font configuration.
constexpr UINT_PTR kFontWatch = 1;
constexpr UINT kFontWatchMilliseconds = 2000;

struct FontRecord {
  LOGFONTA font;
  uint32_t kind;
  char display[128];
};

std::string Utf8Face(const wchar_t* face) { return kp::WideToUtf8(face); }

// The wide and narrow structures have the same layout up to the face name, so the numeric fields
// are copied as one block and only the name is converted.
LOGFONTA NarrowOf(const LOGFONTW& wide) {
  LOGFONTA narrow{};
  std::memcpy(&narrow, &wide, offsetof(LOGFONTA, lfFaceName));
  // At most 31 bytes of UTF-8 are copied, and the zeroed structure supplies the terminator.
  std::strncpy(narrow.lfFaceName, Utf8Face(wide.lfFaceName).c_str(), LF_FACESIZE - 1);
  return narrow;
}

// Compares without regard to case. Both names are widened first so that letters outside ASCII are
// folded as well.
bool SameFace(const char* a, const char* b) {
  return kp::ToUpperSimple(kp::Utf8ToWide(a)) == kp::ToUpperSimple(kp::Utf8ToWide(b));
}

uint32_t KindOf(DWORD ntm_flags) {
  // Type 1 is tested first and wins when several bits are set. A font with none of these bits
  // counts as TrueType.
  if (ntm_flags & NTM_TYPE1) return kType1;
  if (ntm_flags & (NTM_PS_OPENTYPE | NTM_TT_OPENTYPE)) return kOpenType;
  return kTrueType;
}

// Fonts are known to callers by their index in fonts_, which holds until the next listing. When
// the window could not be made, most methods answer E_UNEXPECTED.
class CTTFontDriver final : public COrvUnknown<IOrvFontDriver, IID_IOrvFontDriver> {
 public:
  CTTFontDriver() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = WindowProc;
    window_class.cbWndExtra = 8;
    window_class.lpszClassName = kWindowClass;
    // A second driver of the process finds the class registered by the first.
    if (!RegisterClassW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    // A top-level window that is never shown, not a message-only one: font changes are announced
    // to top-level windows only.
    window_ = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window_) return;
    // Stored after creation, so the messages sent while the window is being made find no driver;
    // WindowProc tests for that.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(window_, kFontWatch, kFontWatchMilliseconds, nullptr);
  }
  ~CTTFontDriver() override {
    // The driver owns the bitmaps that GetFontTypeBitmap hands out, so callers must neither delete
    // them nor use them after the driver is gone.
    for (HBITMAP bitmap : bitmaps_) {
      if (bitmap) DeleteObject(bitmap);
    }
    if (!window_) return;
    KillTimer(window_, kFontWatch);
    DestroyWindow(window_);
  }

  // The sink can be set once and never replaced or cleared. No reference is taken, so it has to
  // live for as long as the driver may announce changes.
  HRESULT SetNotifySink(IOrvFontManager* sink) override {
    if (!sink) return E_INVALIDARG;
    if (sink_) return E_UNEXPECTED;
    sink_ = sink;
    return S_OK;
  }
  int GetFontCount() override { return static_cast<int>(Fonts().size()); }
  HRESULT GetFontName(int n, const char** name) override {
    if (!window_) return E_UNEXPECTED;
    // Valid lists the fonts if that is still to be done, so it has to come before any use of
    // fonts_[n]. The name handed out points into the record and ends with the next listing.
    if (!Valid(n) || !name) return E_INVALIDARG;
    *name = fonts_[n].font.lfFaceName;
    return S_OK;
  }
  HRESULT FindFont(const char* name, int* n) override {
    if (!name || !n) return E_INVALIDARG;
    if (!window_) return E_UNEXPECTED;
    const std::vector<FontRecord>& fonts = Fonts();
    for (size_t i = 0; i < fonts.size(); ++i) {
      if (!SameFace(fonts[i].font.lfFaceName, name)) continue;
      *n = static_cast<int>(i);
      return S_OK;
    }
    *n = -1;
    // A name that is not found is no failure: the index is -1 and the result S_FALSE.
    return S_FALSE;
  }
  HRESULT IsTextFont(int n) override {
    if (!window_) return E_UNEXPECTED;
    if (!Valid(n)) return E_INVALIDARG;
    // The answer is the number itself: 1 for a text font, 0 for a symbol font. Both pass
    // SUCCEEDED, so a caller has to compare the value.
    return fonts_[n].font.lfCharSet != SYMBOL_CHARSET ? 1 : 0;
  }
  HRESULT GetFontTypeBitmap(int n, HBITMAP* bitmap) override {
    if (!window_) return E_UNEXPECTED;
    if (!Valid(n) || !bitmap) return E_INVALIDARG;
    const uint32_t kind = fonts_[n].kind;
    // Loaded once for each kind and then shared by all fonts of that kind. A load that fails
    // leaves null and is tried again at the next call.
    if (!bitmaps_[kind]) {
      bitmaps_[kind] = LoadBitmapW(KvdGetResourceInstExt(), MAKEINTRESOURCEW(kKindBitmaps[kind]));
    }
    *bitmap = bitmaps_[kind];
    return S_OK;
  }
  // Counts with the same enumeration that GetStyleInfo walks, so the style indices run from 0 to
  // this count less one.
  int GetStyleCount(int n) override {
    if (!Valid(n)) return 0;
    int count = 0;
    EnumerateStyles(n, [&](const ENUMLOGFONTEXW&) {
      ++count;
      return true;
    });
    return count;
  }
  HRESULT GetStyleInfo(int n, int style, char* name, DWORD* flags) override {
    if (!window_) return E_UNEXPECTED;
    if (!Valid(n) || (!name && !flags) || style < 0) return E_INVALIDARG;
    // Tested here because EnumerateStyles passes the screen DC on without a check.
    if (!KvdGetThreadScreenDC()) return E_OUTOFMEMORY;
    int skipped = 0;
    bool found = false;
    EnumerateStyles(n, [&](const ENUMLOGFONTEXW& font) {
      // For style 2 the visits with skipped at 0 and 1 go on, and the third font is taken.
      if (skipped++ < style) return true;
      found = true;
      if (name) {
        // The caller's buffer has to hold LF_FACESIZE (32) bytes, as all of them are written.
        std::memset(name, 0, LF_FACESIZE);
        std::strncpy(name, Utf8Face(font.elfStyle).c_str(), LF_FACESIZE - 1);
      }
      if (flags) *flags = StyleFlags(font.elfLogFont);
      return false;
    });
    // An index at or past the style count ends the enumeration with nothing found.
    return found ? S_OK : E_INVALIDARG;
  }
  // A font style of family n in the manager, inheriting from the parent style unless that is -1.
  HRESULT CreateFontStyle(int n, IOrvStyleManager* manager, const char* name, DWORD flags, float size, BYTE charset,
                          int parent, int* id, IOrvStyle** out) override {
    if (!window_) return E_UNEXPECTED;
    if (!Valid(n) || !manager) return E_INVALIDARG;
    KvdFontDescription description = Description(n, flags, size, charset, parent);
    uint32_t refs[1] = {static_cast<uint32_t>(parent)};
    // Without a parent the reference count is 0, so the -1 in refs is not counted as a reference.
    tagORVSTYLEDESCRIPTION given{const_cast<char*>(name), parent != -1 ? 1u : 0u, refs, &description};
    uint32_t created = kNoStyle;
    IOrvStyle* style = nullptr;
    HRESULT result = manager->CreateStyle(CLSID_TTFontStyle, &created, &style);
    if (FAILED(result)) return result;
    result = style->SetDescription(&given, nullptr);
    // Released whether or not the description was accepted; from here on the style is reached
    // through its id in the manager.
    style->Release();
    uint32_t finished = kNoStyle;
    // EditStyle gives the id that the caller receives. It is kept apart from the one CreateStyle
    // gave, which is still needed to undo a failure.
    if (SUCCEEDED(result)) result = manager->EditStyle(created, &finished, out, 0);
    if (FAILED(result)) {
      // Gives up the use of the new style when the description or the edit fails, so that no
      // half-made style stays behind.
      manager->ReleaseUse(created);
      return result;
    }
    if (id) *id = static_cast<int>(finished);
    return S_OK;
  }
  HRESULT GetLogFont(int n, IOrvStyleManager* manager, DWORD flags, float size, BYTE charset, int parent,
                     LOGFONTA* out) override {
    if (!window_) return E_UNEXPECTED;
    if (!Valid(n) || !out) return E_INVALIDARG;
    const KvdFontDescription own = Description(n, flags, size, charset, parent);
    // A font without a parent needs no manager, so a null one is accepted up to this point.
    if (!(own.flags & kFontHasParent)) {
      *out = KvdLogFontOfDescription(KvdResolveFontDescription(own, nullptr));
      return S_OK;
    }
    // Inheriting needs the parent font style, from the manager that holds it.
    if (!manager) return E_INVALIDARG;
    IOrvStyle* style = nullptr;
    if (FAILED(manager->GetStyle(static_cast<uint32_t>(parent), reinterpret_cast<void**>(&style), IID_IOrvStyle))) {
      return E_INVALIDARG;
    }
    KvdFontDescription resolved_parent{};
    // Follows the parent's own parents, at most kFontParentDepth steps, so a chain that loops
    // still ends. False means that the parent is not a TrueType font style.
    const bool font = KvdResolveFontStyle(manager, style, kFontParentDepth, &resolved_parent);
    // Released before the result is tested, so that both ways out give the reference back.
    style->Release();
    if (!font) return E_INVALIDARG;
    *out = KvdLogFontOfDescription(KvdResolveFontDescription(own, &resolved_parent));
    return S_OK;
  }
  HRESULT GetStyleClassID(CLSID* clsid) override {
    if (!clsid) return E_INVALIDARG;
    *clsid = CLSID_TTFontStyle;
    return S_OK;
  }

 private:
  bool Valid(int n) { return n >= 0 && n < static_cast<int>(Fonts().size()); }

  // The records, listed when first needed after the driver was made or a font change.
  const std::vector<FontRecord>& Fonts() {
    // Keeps two callers from listing at once, and a font change from resetting the flag in the
    // middle of a listing.
    const std::lock_guard<std::mutex> lock(listing_);
    if (!listed_) List();
    return fonts_;
  }

  // The description of a font style of family n: the given flags and size, the family's face,
  // and the given set as the face accepts it; a parent id marks it as inheriting.
  KvdFontDescription Description(int n, DWORD flags, float size, BYTE charset, int parent) const {
    KvdFontDescription description{};
    // The caller cannot set the parent bit through the flags; it follows from the parent id alone.
    description.flags = flags & ~kFontHasParent;
    if (parent != -1) description.flags |= kFontHasParent;
    description.size = size;
    KvdSetDescriptionFace(description, fonts_[n].font.lfFaceName);
    description.charset = KvdValidateCharsetForFont(&fonts_[n].font, charset);
    return description;
  }

  static DWORD StyleFlags(const LOGFONTW& font) {
    DWORD flags = 0;
    // Any weight above 400 counts as bold, so a 600 semi-bold does and a 300 light does not.
    if (font.lfWeight > FW_NORMAL) flags |= KVD_FONT_BOLD;
    if (font.lfItalic) flags |= KVD_FONT_ITALIC;
    if (font.lfUnderline) flags |= KVD_FONT_UNDERLINE;
    if (font.lfStrikeOut) flags |= KVD_FONT_STRIKEOUT;
    return flags;
  }

  // The fonts of family n in the Western set; `visit` answers false to stop.
  template <class Visit>
  void EnumerateStyles(int n, Visit&& visit) const {
    LOGFONTW request{};
    // With one set requested, each style of the family is met once; with DEFAULT_CHARSET it would
    // come again for each set it supports.
    request.lfCharSet = ANSI_CHARSET;
    std::wcsncpy(request.lfFaceName, kp::Utf8ToWide(fonts_[n].font.lfFaceName).c_str(), LF_FACESIZE - 1);
    EnumFontFamiliesExW(
        KvdGetThreadScreenDC(), &request,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) -> int {
          // The LOGFONTW is the first member of the ENUMLOGFONTEXW that GDI passes, hence the
          // cast. The visitor is used by address, which holds because the enumeration ends before
          // the call returns.
          return (*reinterpret_cast<Visit*>(param))(*reinterpret_cast<const ENUMLOGFONTEXW*>(font)) ? 1 : 0;
        },
        reinterpret_cast<LPARAM>(&visit), 0);
  }

  static int Collect(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param) {
    auto& fonts = *reinterpret_cast<std::vector<FontRecord>*>(param);
    // Names beginning with @ are the vertical variants of families listed under their plain name.
    // Each return of 1 goes on to the next font.
    if (font->lfFaceName[0] == L'@' || font->lfCharSet == MAC_CHARSET) return 1;
    // Raster and vector fonts are left out, as the driver deals in scalable ones.
    if (type != TRUETYPE_FONTTYPE && type != DEVICE_FONTTYPE) return 1;
    const LOGFONTA narrow = NarrowOf(*font);
    const auto same = [&](const FontRecord& r) { return SameFace(r.font.lfFaceName, narrow.lfFaceName); };
    // The enumeration over all sets brings a family once for each set. Only the first is kept, so
    // the record's character set, which IsTextFont reads, is that of the first one met.
    if (std::any_of(fonts.begin(), fonts.end(), same)) return 1;
    FontRecord record{narrow, KindOf(reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics)->ntmTm.ntmFlags), {}};
    const auto& full = *reinterpret_cast<const ENUMLOGFONTEXW*>(font);
    const std::string display = std::string(narrow.lfFaceName) + " (" + Utf8Face(full.elfScript) + ")";
    std::strncpy(record.display, display.c_str(), sizeof record.display - 1);
    fonts.push_back(record);
    return 1;
  }

  // Called with listing_ held. It empties the old records, and with them every name and index
  // handed out before.
  void List() {
    fonts_.clear();
    const HDC dc = GetDC(nullptr);
    // Without a DC the list is empty but not marked as listed, so the next request tries again.
    if (!dc) return;
    listed_ = true;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, Collect, reinterpret_cast<LPARAM>(&fonts_), 0);
    ReleaseDC(nullptr, dc);
  }

  // The fonts are listed again when next asked for; the manager numbers them anew then.
  void FontsChanged() {
    {
      // The lock ends with this block, before the sink is called: a sink that asks for the font
      // count at once would otherwise wait for a mutex its own thread holds.
      const std::lock_guard<std::mutex> lock(listing_);
      // The old records stay in place until the next request lists the fonts anew.
      listed_ = false;
    }
    if (sink_) sink_->OnFontsChanged(CLSID_TTFontDriver);
  }

  // The system announces font changes to every top-level window. Fonts installed here change
  // the font configuration's folders, which the watch looks at and announces.
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kFontWatch) {
      // The announcement reaches this driver's own window too, so FontsChanged runs through the
      // same message as for a change the system announces.
      if (kp::gdi::BringFontsUpToDate()) EnumWindows(AnnounceFontChange, 0);
      return 0;
    }
    if (message != WM_FONTCHANGE) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Null until the constructor has stored the driver.
    if (auto* driver = reinterpret_cast<CTTFontDriver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      driver->FontsChanged();
    }
    return 0;
  }
  static BOOL AnnounceFontChange(HWND hwnd, LPARAM) {
    // Posted, not sent, so a window that does not answer cannot hold up the timer.
    PostMessageW(hwnd, WM_FONTCHANGE, 0, 0);
    return TRUE;
  }

  IOrvFontManager* sink_ = nullptr;
  HWND window_ = nullptr;
  std::mutex listing_;
  bool listed_ = false;
  std::vector<FontRecord> fonts_;
  std::array<HBITMAP, 3> bitmaps_{};
};

}  // namespace

// The argument is ignored, and no reference is added here.
IUnknown* KvdConstructTTFontDriver(int) { return new CTTFontDriver; }
