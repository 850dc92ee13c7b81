// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail or image of one file, at once or as a request answered through the media
// events of the context: code 100 for thumbnails (data: the HIMAGE), 101 for images (data:
// the KdaLoadedImage record). The file's item takes part, so the disk cache and the catalogue
// see the file as they see items of a folder.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/media_events.h"

// The file's thumbnail now (the caller frees it with KIMDeleteImage), opaque as
// KdaOpaquePreview makes it; null for a null argument or when none was made.
extern "C" KBA_API HIMAGE KdaGetFilePreviewW(tagKdaContext* context, const wchar_t* path);
// A thumbnail as a consumer that copies its pixels without blending shows it: one with
// transparency composed onto white (the passed image is released), any other as it is. Only
// the browser's cells draw thumbnails through their transparency; every other consumer of
// thumbnails takes them through here.
extern "C" KBA_API HIMAGE KdaOpaquePreview(HIMAGE image);
// A thumbnail request; its operation handle, or null.
extern "C" KBA_API KdaOperation* KdaGetFilePreviewAsyncW(tagKdaContext* context, const wchar_t* path,
                                                         KdaNotify* notify);
// The same, delivering only a thumbnail that the disk cache holds; null when there is none.
extern "C" KBA_API KdaOperation* KdaGetFilePreviewAsync_CacheOnlyW(tagKdaContext* context, const wchar_t* path,
                                                                   KdaNotify* notify);
// A request of the whole image (load kind 0) without an item; its handle, or null.
extern "C" KBA_API KdaOperation* KdaGetFileImageAsyncW(tagKdaContext* context, const wchar_t* path,
                                                       KdaNotify* notify);
