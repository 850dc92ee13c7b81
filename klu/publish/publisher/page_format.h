// SPDX-License-Identifier: GPL-3.0-or-later
// The page format of the publisher's templates: a blank template document with the eleven layers
// of the publication's roles, and a new page size and margins for an existing template, whose
// first page's content is scaled into the new content rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

struct IOrvDocument;
struct IOrvGlobal;
struct tagORVPAGESETUP;

// The layers every template and output document has, by role.
enum PublishLayer {
  kLayerFrameBackground = 0,
  kLayerPhotoPlaceholders = 1,
  kLayerFrameForeground = 2,
  kLayerPhotoTitles = 3,
  kLayerPhotoDescriptions = 4,
  kLayerHeader = 5,
  kLayerFooter = 6,
  kLayerForeground = 7,
  kLayerBase = 8,
  kLayerBlocks = 9,
  kLayerCalendarPreview = 10,
  kPublishLayerCount = 11,
};

// The name of a role layer (0 to 8) in the user's language.
std::wstring PublishLayerName(int role);
// Inserts a layer after `after` with the name, tag, visible, printable and not locked; its index.
HRESULT AddRoleLayer(IOrvDocument* document, int32_t after, const char* name, int32_t tag, int32_t* index);
// Sets a layer visible, printable and locked as given.
HRESULT SetLayerState(IOrvDocument* document, int32_t layer, int visible, int printable, int locked);

// A new document of the format (width, height, margins from each edge; document units) with the
// role layers 0 to 10 and undo recording off; null on any failure.
IOrvDocument* CreateBlankTemplate(IOrvGlobal* global, int width, int height, int left, int top, int right, int bottom);
// The page setup of the document; false when it cannot be read.
bool ReadPageSetup(IOrvDocument* document, tagORVPAGESETUP& setup);
// Gives the document the format and scales page 1's content from the old content rectangle into
// the new one, centred along the side with slack. Nothing changes when a value is -1 or the
// format is the document's own. 1 on success, 0 without a document or its interfaces.
int ApplyPageFormat(IOrvDocument* document, int width, int height, int left, int top, int right, int bottom);
