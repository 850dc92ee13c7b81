// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jpeg_segments.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kJfifSignature{"JFIF\0", 5};
constexpr std::string_view kAdobeSignature{"Adobe", 5};
constexpr std::string_view kSuiteSignature{"Kelvo", 5};
constexpr int kAdobeVersion = 100;
constexpr int kAdobeTransformYCbCr = 1;
constexpr int kAdobeTransformYcck = 2;

// True for a segment of `marker` holding at least `least` bytes that begin with `signature`.
bool Begins(int marker, const BYTE* data, size_t length, int wanted_marker, std::string_view signature, size_t least) {
  return marker == wanted_marker && data && length >= std::max(least, signature.size()) &&
         std::memcmp(data, signature.data(), signature.size()) == 0;
}

void AppendU16(std::vector<BYTE>& data, unsigned value) {
  data.push_back(static_cast<BYTE>(value >> 8));
  data.push_back(static_cast<BYTE>(value));
}

void AppendText(std::vector<BYTE>& data, std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }

KimJpegSegment JfifHeader(const jpeg_compress_struct& cinfo) {
  KimJpegSegment segment{JPEG_APP0, {}};
  AppendText(segment.data, kJfifSignature);
  segment.data.push_back(cinfo.JFIF_major_version);
  segment.data.push_back(cinfo.JFIF_minor_version);
  segment.data.push_back(cinfo.density_unit);
  AppendU16(segment.data, cinfo.X_density);
  AppendU16(segment.data, cinfo.Y_density);
  segment.data.push_back(0);  // no thumbnail
  segment.data.push_back(0);
  return segment;
}

KimJpegSegment AdobeMarker(const jpeg_compress_struct& cinfo) {
  KimJpegSegment segment{JPEG_APP0 + 14, {}};
  AppendText(segment.data, kAdobeSignature);
  AppendU16(segment.data, kAdobeVersion);
  AppendU16(segment.data, 0);  // flags 0 and 1
  AppendU16(segment.data, 0);
  int transform = 0;
  if (cinfo.jpeg_color_space == JCS_YCbCr) transform = kAdobeTransformYCbCr;
  if (cinfo.jpeg_color_space == JCS_YCCK) transform = kAdobeTransformYcck;
  segment.data.push_back(static_cast<BYTE>(transform));
  return segment;
}

}  // namespace

bool KimJpegIsJfifHeader(int marker, const BYTE* data, size_t length) {
  return Begins(marker, data, length, JPEG_APP0, kJfifSignature, 5);
}

bool KimJpegIsAdobeMarker(int marker, const BYTE* data, size_t length) {
  return Begins(marker, data, length, JPEG_APP0 + 14, kAdobeSignature, 5);
}

bool KimJpegIsSuiteSegment(int marker, const BYTE* data, size_t length) {
  return Begins(marker, data, length, JPEG_APP0 + 14, kSuiteSignature, 5);
}

bool KimJpegIsFromPdfMark(int marker, const BYTE* data, size_t length) {
  return Begins(marker, data, length, JPEG_APP0 + 14, kKimJpegFromPdfMark, 10);
}

bool KimJpegIsIccChunk(int marker, const BYTE* data, size_t length) {
  return Begins(marker, data, length, JPEG_APP0 + 2, kKimJpegIccSignature, 11);
}

std::vector<KimJpegSegment> KimJpegLibraryHeaders(const jpeg_compress_struct& cinfo, bool jfif, bool adobe) {
  std::vector<KimJpegSegment> headers;
  if (jfif) headers.push_back(JfifHeader(cinfo));
  if (adobe) headers.push_back(AdobeMarker(cinfo));
  return headers;
}

void KimJpegWriteSegments(j_compress_ptr cinfo, const std::vector<KimJpegSegment>& segments) {
  for (const KimJpegSegment& segment : segments) {
    jpeg_write_marker(cinfo, segment.marker, segment.data.data(), static_cast<unsigned>(segment.data.size()));
  }
}
