// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's services over the views of its documents that hand out the views' own parts.
#pragma once

#include "platform/com/unknown.h"

class CMapper;
struct IOrvView;

// The coordinate mapper of one of the document's views, without a reference; null when either is
// null, the document has no data or views, or the view is not one of its views made here.
CMapper* KvdGetCMapperFromView(IUnknown* document, IOrvView* view);
