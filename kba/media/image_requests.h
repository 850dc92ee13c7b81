// SPDX-License-Identifier: GPL-3.0-or-later
// Image requests of items: a thumbnail, preview or image of an item loaded by the media
// worker and delivered to the listener as code 100 (thumbnails, data: the HIMAGE) or 101
// (other kinds, data: the KdaLoadedImage record). Cached thumbnails are taken at submission
// on the requesting thread and never wait for the worker.
#pragma once

#include <cstdint>

#include "kba/folder_items.h"
#include "kba/media_events.h"
#include "platform/win/types.h"

// Requested kinds: 0, 1, 3, 4, 5 load their own kind first of all; 2 a thumbnail (behind full
// images, folders behind files); 6 a thumbnail from the disk cache only (null when there is
// none); 7 a thumbnail in the background, last of all. The request holds a reference on the
// path and on the item (null: made from the path when needed; the worker attaches it to its
// own context, so it must hold none). A load flag of 0 answers at once with nothing. Null
// for a missing path or when the request cannot be made.
KdaOperation* KdaThreadRequestItemImage(tagKdaContext* context, IKluPath* path, IKdaItem* item, int32_t requestedKind,
                                        KdaNotify* notify, BOOL loadFlag, BOOL cacheOnly, BOOL folder);

// Hands a loaded result to the listener of the operation: a thumbnail as code 100 with its
// image, which the listener owns from then on (the record is emptied; a closed listener does
// not take it), anything else as code 101 with the record, which stays the caller's.
void KdaDeliverLoadedImage(KdaOperation* operation, bool thumbnail, KdaLoadedImage* loaded);
