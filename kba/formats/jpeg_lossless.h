// SPDX-License-Identifier: GPL-3.0-or-later
// The lossless JPEG rewrites inside the library; the exported ones are in
// "kba/kim_jpeg_rewrite.h".
#pragma once

#include "kba/kim_jpeg_rewrite.h"

// Rewrites the JPEG stream with the from-PDF mark (APP14 "JPGFROMPDF") set (`set` 1) or
// cleared (0). Setting keeps an existing mark or writes one just before the first APP14 or
// APP15 segment, else after the last segment. The file's JFIF and Adobe headers are replaced
// in place by the library's own; COM segments are not kept. 0 or -1, also stored as the
// thread's error code.
int KimRewriteJpegFromPDFMark(tagSTREAMCB* source, tagSTREAMCB* target, int set);
