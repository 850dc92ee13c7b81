// SPDX-License-Identifier: GPL-3.0-or-later
// Counted references to the engine objects a document hands out (background images, masks,
// temporary layers), as a holder outside the engine keeps them: an undo history shares one
// object between many steps and never copies its pixels.
#pragma once

#include <utility>

#include "kba/export.h"
#include "kba/tie_buffer_types.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class ITIEImage;
class ITIEAlpha;
class CTIETemporaryLayer;

KBA_API void TIEAddRef(ITIEImage* object);
KBA_API void TIEAddRef(ITIEAlpha* object);
KBA_API void TIEAddRef(CTIETemporaryLayer* object);
KBA_API void TIERelease(ITIEImage* object);
KBA_API void TIERelease(ITIEAlpha* object);
KBA_API void TIERelease(CTIETemporaryLayer* object);
// The size and pixel format of an image or mask; E_INVALIDARG for none.
KBA_API HRESULT TIEGetGeometry(ITIEImage* object, SIZE& size, TIEImageBufferType& type);
KBA_API HRESULT TIEGetGeometry(ITIEAlpha* object, SIZE& size, TIEImageBufferType& type);

// One reference to an engine object, or none; copies share the object.
template <typename T>
class TIERef {
 public:
  TIERef() = default;
  // Takes over a reference the caller holds (as the engine's QueryCopy calls hand out).
  static TIERef Adopt(T* object) {
    TIERef ref;
    ref.object_ = object;
    return ref;
  }
  TIERef(const TIERef& other) : object_(other.object_) {
    if (object_) TIEAddRef(object_);
  }
  TIERef(TIERef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  TIERef& operator=(TIERef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~TIERef() {
    if (object_) TIERelease(object_);
  }
  T* Get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // The address an engine call writes a new reference into; the held one is released first.
  T** Receive() {
    *this = TIERef();
    return &object_;
  }
  bool operator==(const TIERef& other) const { return object_ == other.object_; }

 private:
  T* object_ = nullptr;
};

// A background copy as a holder keeps it: the image and its alpha (none without alpha).
struct TIEImageAndAlphaRef {
  TIERef<ITIEImage> image;
  TIERef<ITIEAlpha> alpha;
};
