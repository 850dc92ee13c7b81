// SPDX-License-Identifier: GPL-3.0-or-later
// The text fields of a publication: header, footer, caption and description texts are templates
// of the application's text template engine, with eight keywords of the publication besides the
// photo's own: II and IMGNR (photo number), IC (photo count), PAGE, PAGES, DATE, TIME (the
// publication's time stamp in the user's formats) and NOW (the engine's date tag on that stamp).
#pragma once

#include <cstddef>

#include "platform/win/types.h"

struct tagKdaContext;

// Expands `count` texts into the buffers (sizes in characters) for the photo at `path` (null:
// none) through the media context (null: none), with the engine's `mode`; a number of -1 shows
// as "-". Returns the engine's result.
int ExpandPublishFields(const SYSTEMTIME& stamp, tagKdaContext* context, const wchar_t* path, int count,
                        const wchar_t* const* texts, wchar_t* const* outputs, const size_t* sizes, int mode,
                        int photoNumber, int photoCount, int page, int pages);
// One text for a photo as page 1 of 1 through the application's media context; `output` is
// emptied first, and stays empty for a null text. Nothing happens without an output.
void ExpandPublishField(const SYSTEMTIME& stamp, const wchar_t* path, const wchar_t* text, wchar_t* output,
                        size_t size, int photoNumber, int photoCount);
