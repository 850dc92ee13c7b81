// SPDX-License-Identifier: GPL-3.0-or-later
// The base COM interfaces (IUnknown, IClassFactory, IMalloc) with the Windows slot order, and
// kp::ComPtr, the reference-holding pointer our own code uses for them.
// Interfaces have no virtual destructor, as on Windows: an object ends itself in Release.
// Their destructors are protected so that no one deletes an object through an interface.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

// Declaration helpers for interface methods and their implementations.
#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

struct IMalloc : IUnknown {
  virtual void* Alloc(SIZE_T size) = 0;
  virtual void* Realloc(void* block, SIZE_T size) = 0;
  virtual void Free(void* block) = 0;
  virtual SIZE_T GetSize(void* block) = 0;
  virtual int DidAlloc(void* block) = 0;
  virtual void HeapMinimize() = 0;

 protected:
  ~IMalloc() = default;
};

using LPUNKNOWN = IUnknown*;
using LPCLASSFACTORY = IClassFactory*;
using LPMALLOC = IMalloc*;

namespace kp {

// Holds one reference to a COM object: copying adds a reference, destruction releases it.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `object`.
  explicit ComPtr(T* object) : object_(object) { AddRefHeld(); }
  ComPtr(const ComPtr& other) : object_(other.object_) { AddRefHeld(); }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Releases the held reference and answers the slot for an out parameter that hands over one.
  T** Put() {
    Reset();
    return &object_;
  }
  // Put() for calls that take void** (QueryInterface, CreateInstance).
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  void Reset() {
    if (object_ != nullptr) {
      std::exchange(object_, nullptr)->Release();
    }
  }
  // Takes over a reference the caller already owns.
  void Attach(T* object) {
    Reset();
    object_ = object;
  }
  // Hands the held reference to the caller.
  [[nodiscard]] T* Detach() { return std::exchange(object_, nullptr); }

  // Asks the object for another interface; `out` holds it on success and is empty otherwise.
  template <typename U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const {
    if (object_ == nullptr) {
      out->Reset();
      return E_POINTER;
    }
    return object_->QueryInterface(iid, out->PutVoid());
  }

 private:
  void AddRefHeld() {
    if (object_ != nullptr) {
      object_->AddRef();
    }
  }

  T* object_ = nullptr;
};

}  // namespace kp
