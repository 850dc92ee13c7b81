// SPDX-License-Identifier: GPL-3.0-or-later
// `COrvUnknown`, the reference-counting base of the COM-style objects that implement one
// interface, in the support library and in the programs that hand objects to it, its forms for
// parts of an aggregate, objects owned by another and objects embedded by value, and
// `COrvSmartPtr`, the holder of one interface reference. A new object
// starts with no reference; the Release that takes the count to 0 deletes it. Counts may move
// on any thread.
#pragma once

#include <atomic>
#include <utility>

#include "platform/com/unknown.h"

template <typename Interface, const IID& kInterfaceId>
class COrvUnknown : public Interface {
 public:
  COrvUnknown() = default;
  COrvUnknown(const COrvUnknown&) = delete;
  COrvUnknown& operator=(const COrvUnknown&) = delete;
  virtual ~COrvUnknown() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kInterfaceId)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;  // the object owns itself once handed out
    return left;
  }

 protected:
  std::atomic<ULONG> references_{0};
};

// An interface part embedded in an outer object that owns the identity: all three calls go to
// the outer object, so that every interface of the aggregate keeps all of it alive.
template <typename Interface>
class COrvUnknownNested : public Interface {
 public:
  explicit COrvUnknownNested(IUnknown* outer) : outer_(outer) {}
  COrvUnknownNested(const COrvUnknownNested&) = delete;
  COrvUnknownNested& operator=(const COrvUnknownNested&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override { return outer_->QueryInterface(iid, object); }
  ULONG AddRef() override { return outer_->AddRef(); }
  ULONG Release() override { return outer_->Release(); }

 private:
  IUnknown* const outer_;
};

// An object whose life belongs to its owner: it answers for its own interface, while counting
// goes to the owner.
template <typename Interface, const IID& kInterfaceId>
class COrvUnknownExtern : public Interface {
 public:
  explicit COrvUnknownExtern(IUnknown* owner) : owner_(owner) {}
  COrvUnknownExtern(const COrvUnknownExtern&) = delete;
  COrvUnknownExtern& operator=(const COrvUnknownExtern&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kInterfaceId)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

 private:
  IUnknown* const owner_;
};

// An object embedded by value in its owner: counted like COrvUnknown, never deleted by its count.
template <typename Interface, const IID& kInterfaceId>
class COrvUnknownStatic : public COrvUnknown<Interface, kInterfaceId> {
 public:
  ULONG Release() override { return --this->references_; }
};

// Holds one reference of an interface pointer, given back when the holder goes or is refilled.
template <typename Interface>
class COrvSmartPtr {
 public:
  COrvSmartPtr() = default;
  // Adds a reference of its own to a pointer the caller keeps.
  explicit COrvSmartPtr(Interface* pointer) : pointer_(pointer) {
    if (pointer_) pointer_->AddRef();
  }
  COrvSmartPtr(const COrvSmartPtr& other) : COrvSmartPtr(other.pointer_) {}
  COrvSmartPtr(COrvSmartPtr&& other) noexcept : pointer_(other.Detach()) {}
  COrvSmartPtr& operator=(COrvSmartPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  virtual ~COrvSmartPtr() { Clear(); }

  // Takes over a reference the caller had.
  void Attach(Interface* pointer) {
    Clear();
    pointer_ = pointer;
  }
  // Hands the reference to the caller and leaves the holder empty.
  Interface* Detach() { return std::exchange(pointer_, nullptr); }
  void Clear() {
    if (Interface* held = std::exchange(pointer_, nullptr)) held->Release();
  }
  // For filling through an out parameter: what was held is given back first.
  Interface** operator&() {
    Clear();
    return &pointer_;
  }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};
