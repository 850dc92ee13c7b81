// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/font_manager.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "kba/components.h"
#include "kba/font_style.h"
#include "kba/orv_unknown.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "platform/com/com.h"

namespace {

// Joins up to four font drivers into one list of fonts and passes each request on to the driver
// that owns the font. Callers use global font numbers; Number gives every driver a consecutive
// range of them, and Forward turns a global number back into the driver's own. A change of drivers
// or fonts comes through OnFontsChanged, which voids the numbering and then tells the advised
// sinks, so a global number holds only until the next change. The numbers are worked out again at
// the next call that needs them. The functions at the end make the classes available to the
// component engine.
constexpr int kMostSinks = 64;
constexpr int kMostDrivers = 4;

// The slot's fonts have the global numbers first to last, both included. The initial 0 to -1 is an
// empty range, so a new driver owns no number until Number has run.
struct DriverSlot {
  CLSID clsid{};  // all zero for a free slot
  IOrvFontDriver* driver = nullptr;
  int first = 0;
  int last = -1;
};

class COrvFontManager final : public COrvUnknown<IOrvFontManager, IID_IOrvFontManager> {
 public:
  ~COrvFontManager() override {
    for (DriverSlot& slot : drivers_) {
      if (slot.driver) slot.driver->Release();
    }
  }

  HRESULT AddDriver(REFCLSID clsid) override {
    for (const DriverSlot& slot : drivers_) {
      if (slot.driver && IsEqualCLSID(slot.clsid, clsid)) return S_FALSE;
    }
    DriverSlot* slot = FreeSlot();
    if (!slot) return KVD_E_NO_MORE_SLOTS;
    void* made = nullptr;
    const HRESULT created = KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvFontDriver, &made);
    if (FAILED(created)) return created;
    if (!made) return E_NOINTERFACE;
    auto* driver = static_cast<IOrvFontDriver*>(made);
    // The sink is set before the slot is filled, so a driver that refuses it is released here and
    // never becomes visible to the other methods.
    const HRESULT sunk = driver->SetNotifySink(this);
    if (FAILED(sunk)) {
      driver->Release();
      return sunk;
    }
    *slot = DriverSlot{clsid, driver, 0, -1};
    OnFontsChanged(clsid);
    return S_OK;
  }
  HRESULT RemoveDriver(REFCLSID clsid) override {
    for (DriverSlot& slot : drivers_) {
      if (!slot.driver || !IsEqualCLSID(slot.clsid, clsid)) continue;
      // The slot is emptied before the driver is released and the sinks are told, so nothing
      // called from there finds the old driver in the table.
      std::exchange(slot, DriverSlot{}).driver->Release();
      OnFontsChanged(clsid);
      return S_OK;
    }
    return S_FALSE;
  }
  int GetFontCount() override {
    Number();
    int count = 0;
    for (const DriverSlot& slot : drivers_) {
      // The highest end of a range is the total, as the ranges follow one another: drivers with 3
      // and 2 fonts hold 0 to 2 and 3 to 4, which gives 5.
      if (slot.driver) count = std::max(count, slot.last + 1);
    }
    return count;
  }
  HRESULT GetFontName(int n, const char** name) override {
    return Forward(n, [&](IOrvFontDriver* d, int own) { return d->GetFontName(own, name); });
  }
  HRESULT FindFont(const char* name, int* n) override {
    Number();
    for (const DriverSlot& slot : drivers_) {
      int own = -1;
      if (slot.driver && slot.driver->FindFont(name, &own) == S_OK) {
        // The driver's answer counts from its own 0: its font 1 in a slot that starts at 3 is
        // global number 4. On a name that two drivers know, the earlier slot wins.
        if (n) *n = slot.first + own;
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT IsTextFont(int n) override {
    return Forward(n, [&](IOrvFontDriver* d, int own) { return d->IsTextFont(own); });
  }
  HRESULT GetFontTypeBitmap(int n, HBITMAP* bitmap) override {
    return Forward(n, [&](IOrvFontDriver* d, int own) { return d->GetFontTypeBitmap(own, bitmap); });
  }
  int GetStyleCount(int n) override {
    return Forward(n, [&](IOrvFontDriver* d, int own) { return d->GetStyleCount(own); });
  }
  HRESULT GetStyleInfo(int n, int style, char* name, DWORD* flags) override {
    return Forward(n, [&](IOrvFontDriver* d, int own) { return d->GetStyleInfo(own, style, name, flags); });
  }
  HRESULT CreateFontStyle(int n, IOrvStyleManager* manager, const char* name, DWORD flags, float size, BYTE charset,
                          int parent, int* id, IOrvStyle** style) override {
    return Forward(n, [&](IOrvFontDriver* d, int own) {
      return d->CreateFontStyle(own, manager, name, flags, size, charset, parent, id, style);
    });
  }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT GetLogFont(int n, IOrvStyleManager* manager, DWORD flags, float size, BYTE charset, int parent,
                     LOGFONTA* out) override {
    return Forward(n, [&](IOrvFontDriver* d, int own) {
      return d->GetLogFont(own, manager, flags, size, charset, parent, out);
    });
  }
  HRESULT Advise(IOrvFontManagerNotify* sink, int* cookie) override {
    if (!sink || !cookie) return E_INVALIDARG;
    *cookie = -1;
    // The cookie is the index of the lowest free place, so 0 is a valid cookie and one given back
    // by Unadvise can be handed out again.
    for (int i = 0; i < kMostSinks; ++i) {
      if (sinks_[i]) continue;
      sink->AddRef();
      sinks_[i] = sink;
      *cookie = i;
      return S_OK;
    }
    return KVD_E_NO_MORE_SLOTS;
  }
  HRESULT Unadvise(int cookie) override {
    if (cookie < 0 || cookie >= kMostSinks || !sinks_[cookie]) return E_INVALIDARG;
    std::exchange(sinks_[cookie], nullptr)->Release();
    return S_OK;
  }
  HRESULT OnFontsChanged(REFCLSID) override {
    {
      // The lock ends before the sinks are called: a sink may ask for the font count at once, and
      // Number would then wait for this same lock.
      const std::lock_guard<std::mutex> lock(numbering_);
      numbered_ = false;
    }
    for (IOrvFontManagerNotify* sink : sinks_) {
      if (sink) sink->OnFontListChanged();
    }
    return S_OK;
  }

 private:
  DriverSlot* FreeSlot() {
    for (DriverSlot& slot : drivers_) {
      if (!slot.driver) return &slot;
    }
    return nullptr;
  }
  // The drivers' fonts are numbered in slot order when first asked for after a change: a
  // driver lists its fonts when first asked for their count, and most processes never ask.
  void Number() {
    // The lock is held while the drivers count their fonts, so a driver must not report a change
    // from inside GetFontCount.
    const std::lock_guard<std::mutex> lock(numbering_);
    if (numbered_) return;
    numbered_ = true;
    int total = 0;
    for (DriverSlot& slot : drivers_) {
      if (!slot.driver) continue;
      slot.first = total;
      total += std::max(0, slot.driver->GetFontCount());
      // A driver without fonts gets last = first - 1, a range that no number falls into.
      slot.last = total - 1;
    }
  }
  // Calls `ask` with the driver that owns global number n and its own number for it.
  template <class Ask>
  auto Forward(int n, Ask&& ask) -> decltype(ask(nullptr, 0)) {
    // With ranges 0 to 2 and 3 to 4, number 4 reaches the second driver as its 1. A number outside
    // all ranges gives E_INVALIDARG, which for GetStyleCount arrives as a negative count.
    Number();
    for (const DriverSlot& slot : drivers_) {
      if (slot.driver && slot.first <= n && n <= slot.last) return ask(slot.driver, n - slot.first);
    }
    return E_INVALIDARG;
  }

  std::array<IOrvFontManagerNotify*, kMostSinks> sinks_{};
  std::array<DriverSlot, kMostDrivers> drivers_{};
  std::mutex numbering_;
  bool numbered_ = false;
};

}  // namespace

IUnknown* KvdConstructFontManager(int) { return new COrvFontManager; }

void KvdRegisterFontClasses(bool registered) {
  // A null factory withdraws the class. The plus sign makes the lambda a plain function pointer,
  // the common type of both branches.
  KgiRegisterClass(CLSID_OrvFontManager,
                   registered ? +[]() -> IUnknown* { return KbaCreateBuiltInObject(CLSID_OrvFontManager); } : nullptr);
  KgiRegisterClass(CLSID_TTFontDriver,
                   registered ? +[]() -> IUnknown* { return KbaCreateBuiltInObject(CLSID_TTFontDriver); } : nullptr);
  KgiRegisterClass(CLSID_CharCache,
                   registered ? +[]() -> IUnknown* { return KbaCreateBuiltInObject(CLSID_CharCache); } : nullptr);
}
