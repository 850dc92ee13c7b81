// SPDX-License-Identifier: GPL-3.0-or-later
// The face a drawing object shows the page engine: its type as the engine counts types, the
// faces of its styles (the object becoming their owner, so that changes through them reach it),
// its transparency ramp (made on request), its caller data and its bounds in user units. The
// face's count only counts: the object's own count decides its life.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "vexport/model/style_faces.h"

DEFINE_GUID(IID_IOrvaneObject, 0x250E0A51, 0xFDEA, 0x11D0, 0xB3, 0xF3, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

namespace vexport {
namespace view {
class CScrMapper;
}

struct IOrvaneObject : IUnknown {
  // The engine's code of the object's type; the 16-byte block, when given, is zeroed.
  virtual HRESULT GetObjectType(int32_t* code, void* reserved) = 0;
  // S_OK with the face (a reference added), S_FALSE with none.
  virtual HRESULT GetFillStyle(IOrvaneFillStyle** face, int32_t flags) = 0;
  virtual HRESULT GetPenStyle(IOrvanePenStyle** face, int32_t flags) = 0;
  virtual HRESULT GetShadowStyle(IOrvaneShadowStyle** face, int32_t flags) = 0;
  // With flags bit 0x10 a default ramp is made when there is none.
  virtual HRESULT GetTransparencyStyle(IOrvaneFillStyle** face, int32_t flags) = 0;
  virtual HRESULT SetUserData(const void* data, uint32_t size) = 0;
  // With a null buffer the size only.
  virtual HRESULT GetUserData(void* buffer, uint32_t* size) = 0;
  // Left, right, top, bottom in user units.
  virtual HRESULT GetBoundingRect(const view::CScrMapper* mapper, double* rect) = 0;
};

class CKWObject;

class XOrvaneObject final : public IOrvaneObject {
 public:
  explicit XOrvaneObject(CKWObject* object) : object_(object) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return references_ > 0 ? --references_ : 0; }
  HRESULT GetObjectType(int32_t* code, void* reserved) override;
  HRESULT GetFillStyle(IOrvaneFillStyle** face, int32_t flags) override;
  HRESULT GetPenStyle(IOrvanePenStyle** face, int32_t flags) override;
  HRESULT GetShadowStyle(IOrvaneShadowStyle** face, int32_t flags) override;
  HRESULT GetTransparencyStyle(IOrvaneFillStyle** face, int32_t flags) override;
  HRESULT SetUserData(const void* data, uint32_t size) override;
  HRESULT GetUserData(void* buffer, uint32_t* size) override;
  HRESULT GetBoundingRect(const view::CScrMapper* mapper, double* rect) override;

 private:
  CKWObject* object_;
  ULONG references_ = 0;
};

}  // namespace vexport
