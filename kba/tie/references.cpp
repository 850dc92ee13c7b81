// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie_references.h"

#include "kba/tie/image.h"
#include "kba/tie/temporary_layer.h"

namespace {

HRESULT Geometry(ITIETiled* object, SIZE& size, TIEImageBufferType& type) {
  if (!object) return E_INVALIDARG;
  size = SIZE{object->GetWidth(), object->GetHeight()};
  type = object->GetBufferType();
  return S_OK;
}

}  // namespace

void TIEAddRef(ITIEImage* object) { object->AddRef(); }
void TIEAddRef(ITIEAlpha* object) { object->AddRef(); }
void TIEAddRef(CTIETemporaryLayer* object) { object->AddRef(); }
void TIERelease(ITIEImage* object) { object->Release(); }
void TIERelease(ITIEAlpha* object) { object->Release(); }
void TIERelease(CTIETemporaryLayer* object) { object->Release(); }
HRESULT TIEGetGeometry(ITIEImage* object, SIZE& size, TIEImageBufferType& type) { return Geometry(object, size, type); }
HRESULT TIEGetGeometry(ITIEAlpha* object, SIZE& size, TIEImageBufferType& type) { return Geometry(object, size, type); }
