// SPDX-License-Identifier: GPL-3.0-or-later
// The media layer's audio and video files, opened through FFmpeg's libraries, and the
// previews of animations.
#pragma once

#include "kba/media_files.h"

// Opens the file as an audio (kind 5) or video (kind 6) object with one reference, or null
// when no stream of it can be decoded.
IKdaMediaFile* KdaOpenMediaFileW(const wchar_t* path, uint32_t kind);
// The frame at a tenth of the video's duration reduced to fit width x height, or 0.
HIMAGE KdaLoadVideoFrameW(const wchar_t* path, int width, int height);
// The first frame of a FLIC animation as a 24-bit image reduced to fit width x height, or 0.
HIMAGE KdaLoadFlicFrameW(const wchar_t* path, int width, int height);
