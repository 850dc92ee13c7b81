// SPDX-License-Identifier: GPL-3.0-or-later
// The marker segments of a JPEG file held in memory, found without trusting their lengths:
// every length is checked against the file before a segment is taken. Rewrites put a new
// list of segments between the start-of-image marker and the scan, whose bytes (from the
// start-of-scan marker on) are copied unchanged.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/win/types.h"

// One segment: from its FF byte to the end of its data.
struct JpegFileSegment {
  BYTE marker = 0;
  size_t start = 0;
  size_t end = 0;
  // The data after the length field (empty for a marker without one).
  std::span<const BYTE> Data(const std::vector<BYTE>& file) const;
  std::span<const BYTE> Whole(const std::vector<BYTE>& file) const;
};

struct JpegHead {
  std::vector<JpegFileSegment> segments;  // after SOI, up to the scan or the end of the image
  size_t scan_start = 0;                  // where the SOS (or EOI) marker starts
};

// The segments of a JPEG file; nothing when it does not start with SOI, a segment passes the
// end of the file or no scan or end of image follows.
std::optional<JpegHead> ReadJpegHead(const std::vector<BYTE>& file);

// The segments of a marker backup: whole segments one after the other up to FF FF FF FF (or
// the end); nothing when a segment is damaged or passes the end.
std::optional<std::vector<JpegFileSegment>> ReadMarkerBackup(const std::vector<BYTE>& backup);

// APPn, COM and the rare markers F0 to FD: the segments that hold metadata, not the picture.
bool IsMetadataMarker(BYTE marker);
// An APP1 segment of EXIF data ("Exif" and two zero bytes).
bool IsExifSegment(const JpegFileSegment& segment, const std::vector<BYTE>& file);
bool IsJfifSegment(const JpegFileSegment& segment, const std::vector<BYTE>& file);

// SOI, the given segments in order, then the file's bytes from the scan on.
std::vector<BYTE> AssembleJpeg(const std::vector<BYTE>& file, const JpegHead& head,
                               const std::vector<std::span<const BYTE>>& segments);

// A JPEG file read whole, with its segments.
struct JpegFile {
  std::vector<BYTE> bytes;
  JpegHead head;
};
// False when the file cannot be read or is no sound JPEG.
bool ReadJpegFile(const wchar_t* path, JpegFile& file);
// Replaces the file (through the safe replacement) by SOI, the segments and its scan.
bool ReplaceJpegFile(const wchar_t* path, const JpegFile& file, const std::vector<std::span<const BYTE>>& segments);

// A whole segment of the marker around `data`; nothing when the data does not fit one.
std::optional<std::vector<BYTE>> MakeJpegSegment(BYTE marker, std::span<const BYTE> data);
