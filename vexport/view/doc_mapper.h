// SPDX-License-Identifier: GPL-3.0-or-later
// Mappers made for a document: bound to its page record and unit of measure, at its origin.
#pragma once

#include "platform/win/types.h"
#include "vexport/model/document.h"
#include "vexport/view/mapper.h"

namespace vexport::view {

// A new mapper of the document for the client rectangle; when zoom is given it is fitted
// without a margin. Reference count 1; null when memory runs out.
CScrMapper* CreateDocMapper(CKWDoc* document, const RECT* client, const RECT* zoom);

// A new mapper of the document for the client rectangle that shows what the model shows: the
// model's requested rectangle and fit mode, fitted with a margin. Reference count 1; null when
// memory runs out.
CScrMapper* CreateViewMapper(const CScrMapper* model, CKWDoc* document, const RECT* client);

}  // namespace vexport::view
