// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/doc_mapper.h"

#include <new>

namespace vexport::view {

CScrMapper* CreateDocMapper(CKWDoc* document, const RECT* client, const RECT* zoom) {
  // A document whose unit record could not be made has nothing to convert with.
  tagUNIT* unit = document->GetUserUnit();
  if (unit == nullptr) return nullptr;
  auto* mapper = new (std::nothrow) CScrMapper;
  if (mapper == nullptr) return nullptr;
  mapper->OInit(document->GetAttachedData(), unit, client);
  const POINT origin = document->GetOrigin();
  mapper->SetOrigin(&origin);
  if (zoom != nullptr) mapper->ZoomRect(zoom, 0);
  return mapper;
}

CScrMapper* CreateViewMapper(const CScrMapper* model, CKWDoc* document, const RECT* client) {
  CScrMapper* mapper = CreateDocMapper(document, client, nullptr);
  if (mapper == nullptr) return nullptr;
  tagZOOMSTATE state;
  model->StoreZoom(&state);
  mapper->RestoreZoom(&state);
  return mapper;
}

}  // namespace vexport::view
