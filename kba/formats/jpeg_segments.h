// SPDX-License-Identifier: GPL-3.0-or-later
// The marker segments that the JPEG writer and the lossless rewrites write or recognise: the
// signatures they test saved segments for, the library's own JFIF and Adobe headers and the
// from-PDF mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kba/formats/jpeg_library.h"
#include "platform/win/types.h"

// One segment as it is written: the marker code (JPEG_APP0 + n or JPEG_COM) and the data after
// the length field.
struct KimJpegSegment {
  int marker = 0;
  std::vector<BYTE> data;
};

// The most data one segment can carry (its 16-bit length counts itself).
constexpr size_t kKimJpegMaxSegmentData = 65533;

// The 10 data bytes of the from-PDF mark, an APP14 segment (no terminating zero).
constexpr std::string_view kKimJpegFromPdfMark{"JPGFROMPDF", 10};

// "ICC_PROFILE", the signature of an ICC profile chunk (APP2), followed by a zero byte.
constexpr std::string_view kKimJpegIccSignature{"ICC_PROFILE", 11};

// Tests of a segment's marker and data, as the lossless rewrites and the writer apply them.
// A JFIF header: APP0 of at least 5 bytes, "JFIF" and a zero byte.
bool KimJpegIsJfifHeader(int marker, const BYTE* data, size_t length);
// An Adobe marker: APP14 of at least 5 bytes beginning "Adobe".
bool KimJpegIsAdobeMarker(int marker, const BYTE* data, size_t length);
// The suite's own segment, which carries the file's signature: APP14 of at least 5 bytes
// beginning "Kelvo".
bool KimJpegIsSuiteSegment(int marker, const BYTE* data, size_t length);
// The from-PDF mark: APP14 longer than 9 bytes beginning "JPGFROMPDF".
bool KimJpegIsFromPdfMark(int marker, const BYTE* data, size_t length);
// One chunk of an ICC profile: APP2 longer than 10 bytes beginning "ICC_PROFILE".
bool KimJpegIsIccChunk(int marker, const BYTE* data, size_t length);

// The same tests on a segment that libjpeg saved.
template <bool (*Test)(int, const BYTE*, size_t)>
bool KimJpegSavedIs(const jpeg_marker_struct& saved) {
  return Test(saved.marker, saved.data, saved.data_length);
}

// The JFIF header and the Adobe marker that libjpeg itself writes for the compressor's
// settings (version, density, colour space), for those of the two that are asked for.
std::vector<KimJpegSegment> KimJpegLibraryHeaders(const jpeg_compress_struct& cinfo, bool jfif, bool adobe);

// Writes the segments in order into a compressor that has started. Must run inside
// KimJpegGuarded.
void KimJpegWriteSegments(j_compress_ptr cinfo, const std::vector<KimJpegSegment>& segments);
