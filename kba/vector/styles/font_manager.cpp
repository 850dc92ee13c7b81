// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/font_manager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "platform/gdi/dc.h"
#include "platform/win/text.h"

namespace {

constexpr int kMostSinks = 64;

struct ManagedFont {
  std::string name;  // UTF-8
  bool symbol = false;
};

class COrvFontManager final : public IOrvFontManager {
 public:
  COrvFontManager() { Scan(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvFontManager)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IOrvFontManager*>(this);
    AddRef();
    return S_OK;
  }
  // The process keeps its manager to the end: the count never deletes it.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }

  int GetFontCount() override {
    std::lock_guard guard(mutex_);
    return static_cast<int>(fonts_.size());
  }
  HRESULT GetFontName(int index, const char** name) override {
    std::lock_guard guard(mutex_);
    if (!name || index < 0 || index >= static_cast<int>(fonts_.size())) return E_INVALIDARG;
    *name = fonts_[index].name.c_str();
    return S_OK;
  }
  HRESULT IsNotSymbolFont(int index) override {
    std::lock_guard guard(mutex_);
    if (index < 0 || index >= static_cast<int>(fonts_.size())) return E_INVALIDARG;
    return fonts_[index].symbol ? 0 : 1;
  }
  HRESULT GetFontTypeBitmap(int index, HBITMAP* bitmap) override {
    std::lock_guard guard(mutex_);
    if (!bitmap || index < 0 || index >= static_cast<int>(fonts_.size())) return E_INVALIDARG;
    *bitmap = nullptr;  // the font drivers' type marks come with the drivers
    return S_OK;
  }
  HRESULT GetLogFont(int index, int, int, float size, BYTE charset, int, LOGFONTA* out) override {
    std::lock_guard guard(mutex_);
    if (!out || index < 0 || index >= static_cast<int>(fonts_.size())) return E_INVALIDARG;
    *out = LOGFONTA{};
    out->lfHeight = -static_cast<LONG>(size + 0.5f);
    out->lfWeight = FW_NORMAL;
    out->lfCharSet = fonts_[index].symbol ? SYMBOL_CHARSET : charset;
    std::strncpy(out->lfFaceName, fonts_[index].name.c_str(), LF_FACESIZE - 1);
    return S_OK;
  }
  HRESULT Advise(IOrvFontManagerNotify* sink, int* cookie) override {
    if (!sink || !cookie) return E_INVALIDARG;
    std::lock_guard guard(mutex_);
    const auto free = std::find(sinks_.begin(), sinks_.end(), nullptr);
    if (free == sinks_.end()) return E_FAIL;
    sink->AddRef();
    *free = sink;
    *cookie = static_cast<int>(free - sinks_.begin());
    return S_OK;
  }
  HRESULT Unadvise(int cookie) override {
    IOrvFontManagerNotify* sink = nullptr;
    {
      std::lock_guard guard(mutex_);
      if (cookie < 0 || cookie >= kMostSinks || !sinks_[cookie]) return E_INVALIDARG;
      sink = std::exchange(sinks_[cookie], nullptr);
    }
    sink->Release();
    return S_OK;
  }
  HRESULT Rescan() override {
    Scan();
    std::array<IOrvFontManagerNotify*, kMostSinks> sinks{};
    {
      std::lock_guard guard(mutex_);
      sinks = sinks_;
      for (IOrvFontManagerNotify* sink : sinks) {
        if (sink) sink->AddRef();
      }
    }
    for (IOrvFontManagerNotify* sink : sinks) {
      if (!sink) continue;
      sink->OnFontListChanged();
      sink->Release();
    }
    return S_OK;
  }

 private:
  static int Collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    auto& fonts = *reinterpret_cast<std::vector<ManagedFont>*>(param);
    const std::string name = kp::WideToUtf8(font->lfFaceName);
    const auto found = std::find_if(fonts.begin(), fonts.end(), [&](const ManagedFont& f) { return f.name == name; });
    const bool symbol = font->lfCharSet == SYMBOL_CHARSET;
    if (found == fonts.end()) {
      fonts.push_back({name, symbol});
    } else if (symbol) {
      found->symbol = true;
    }
    return 1;
  }
  void Scan() {
    std::vector<ManagedFont> fonts;
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, Collect, reinterpret_cast<LPARAM>(&fonts), 0);
    DeleteDC(dc);
    std::lock_guard guard(mutex_);
    fonts_ = std::move(fonts);
  }

  std::atomic<ULONG> references_{1};
  std::mutex mutex_;
  std::vector<ManagedFont> fonts_;
  std::array<IOrvFontManagerNotify*, kMostSinks> sinks_{};
};

}  // namespace

IOrvFontManager* KvdFontManager() {
  static COrvFontManager* const manager = new COrvFontManager;
  manager->AddRef();
  return manager;
}

IUnknown* KvdConstructFontManager(int) {
  IOrvFontManager* manager = KvdFontManager();
  manager->Release();  // the manager is never deleted
  return manager;
}

void KvdRegisterFontManagerClass(bool registered) {
  KgiRegisterClass(CLSID_OrvFontManager,
                   registered ? +[]() -> IUnknown* { return KbaCreateBuiltInObject(CLSID_OrvFontManager); } : nullptr);
}

BYTE KvdGetUserDefaultCharSet() { return ANSI_CHARSET; }
