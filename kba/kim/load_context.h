// SPDX-License-Identifier: GPL-3.0-or-later
// What the loaders do with a load context after its reader ran: the side files beside the
// image, the move of the delivered data into the image, and the release of what is left.
#pragma once

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"

// Adds the side files of the image named `name` to the context: the XMP side-car of a camera
// RAW file replaces the XMP data of the file when XMP is wanted and reading it is switched on.
void KimLoadSideFiles(const wchar_t* name, UINT format_id, tagKimLoadContext* context);

// Reads the maker notes of the context's EXIF block when its reader left them unread, so that
// every reader's EXIF block hands its maker note over the same way.
void KimReadContextMakerNotes(tagKimLoadContext& context);

// Moves the groups of data that the context's flags asked for into the image (format
// settings with `format_id`, resolution, EXIF with the maker notes, IPTC, XMP) and, for a
// whole metadata request, gives the image a new metadata access container. Moved pointers
// are cleared in the context. An invalid image takes nothing.
void KimMoveContextToImage(tagKimLoadContext* context, HIMAGE image, UINT format_id);

// Destroys everything still attached to the context and clears the pointers; null is allowed.
void KimFreeLoadContextData(tagKimLoadContext* context);
