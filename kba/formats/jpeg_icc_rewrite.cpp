// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing the ICC profile of a JPEG file without decoding it: the marker segments before the
// scan are walked, the profile's APP2 segments dropped and the new profile written in their
// place; the scan and everything after it is copied byte for byte.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kba_error.h"
#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim_jpeg_rewrite.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"

namespace {

constexpr uint8_t kMarkerSOI = 0xD8;
constexpr uint8_t kMarkerSOS = 0xDA;
constexpr uint8_t kMarkerEOI = 0xD9;
constexpr uint8_t kMarkerAPP1 = 0xE1;
constexpr uint8_t kMarkerAPP2 = 0xE2;
constexpr char kIccSignature[] = "ICC_PROFILE";  // with its terminator: 12 bytes
constexpr size_t kIccHeader = 14;                 // signature, sequence number, chunk count
constexpr size_t kIccChunk = 65535 - 2 - kIccHeader;

struct Segment {
  size_t start;
  size_t end;  // one past the segment
  uint8_t marker;
  bool icc;
};

bool ReadAll(tagSTREAMCB& stream, std::vector<uint8_t>& bytes) {
  uint8_t buffer[65536];
  for (;;) {
    const int32_t got = stream.read(&stream, buffer, sizeof buffer);
    if (got <= 0) return true;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The segments between the start of image and the scan; false for a stream that is no JPEG
// or ends inside a segment. `scan` receives where the scan's marker starts.
bool WalkSegments(const std::vector<uint8_t>& bytes, std::vector<Segment>& segments, size_t& scan) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != kMarkerSOI) return false;
  size_t at = 2;
  for (;;) {
    if (at >= bytes.size() || bytes[at] != 0xFF) return false;
    const size_t start = at;
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;
    if (at >= bytes.size()) return false;
    const uint8_t marker = bytes[at++];
    if (marker == kMarkerSOS || marker == kMarkerEOI) {
      scan = start;
      return true;
    }
    if (StandsAlone(marker)) {
      segments.push_back({start, at, marker, false});
      continue;
    }
    if (at + 2 > bytes.size()) return false;
    const size_t length = (size_t{bytes[at]} << 8) | bytes[at + 1];
    if (length < 2 || at + length > bytes.size()) return false;
    const bool icc = marker == kMarkerAPP2 && length >= 2 + kIccHeader &&
                     std::memcmp(&bytes[at + 2], kIccSignature, sizeof kIccSignature) == 0;
    segments.push_back({start, at + length, marker, icc});
    at += length;
  }
}

void AppendProfile(std::vector<uint8_t>& out, const BYTE* profile, size_t size) {
  const size_t chunks = (size + kIccChunk - 1) / kIccChunk;
  for (size_t i = 0; i < chunks; ++i) {
    const size_t part = std::min(kIccChunk, size - i * kIccChunk);
    const size_t length = 2 + kIccHeader + part;
    const uint8_t head[4] = {0xFF, kMarkerAPP2, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    out.insert(out.end(), head, head + 4);
    out.insert(out.end(), kIccSignature, kIccSignature + sizeof kIccSignature);
    out.push_back(static_cast<uint8_t>(i + 1));
    out.push_back(static_cast<uint8_t>(chunks));
    out.insert(out.end(), profile + i * kIccChunk, profile + i * kIccChunk + part);
  }
}

int32_t Rewrite(tagSTREAMCB& source, tagSTREAMCB& destination, const BYTE* profile, int size, int keep) {
  std::vector<uint8_t> bytes;
  std::vector<Segment> segments;
  size_t scan = 0;
  if (!ReadAll(source, bytes) || !WalkSegments(bytes, segments, scan)) return kKbaWrongFormat;
  const bool has_icc = std::any_of(segments.begin(), segments.end(), [](const Segment& s) { return s.icc; });
  const int length = KimICMEffectiveSize(profile, size);
  if (profile && (length <= 0 || static_cast<size_t>(length) > kIccChunk * 255)) return kKbaBadArgument;
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 2);
  bool placed = keep && has_icc;  // existing profile kept: no new one
  for (const Segment& segment : segments) {
    if (segment.icc && !(keep && has_icc)) continue;
    if (!placed && segment.marker > kMarkerAPP1 && segment.marker != kMarkerAPP2) {
      if (profile) AppendProfile(out, profile, static_cast<size_t>(length));
      placed = true;
    }
    out.insert(out.end(), bytes.begin() + segment.start, bytes.begin() + segment.end);
  }
  if (!placed && profile) AppendProfile(out, profile, static_cast<size_t>(length));
  out.insert(out.end(), bytes.begin() + scan, bytes.end());
  for (size_t at = 0; at < out.size();) {
    const int32_t part = static_cast<int32_t>(std::min<size_t>(out.size() - at, 1 << 20));
    if (destination.write(&destination, out.data() + at, part) != part) return kKbaWriteError;
    at += part;
  }
  return kKbaOk;
}

}  // namespace

int32_t KimJpegReplaceICCProfile(tagSTREAMCB* source, tagSTREAMCB* destination, const BYTE* profile, int size,
                                 int keep) {
  int32_t code = kKbaBadArgument;
  if (source && destination && source->read && destination->write) {
    try {
      code = Rewrite(*source, *destination, profile, size, keep);
    } catch (const std::bad_alloc&) {
      code = kKbaOutOfMemory;
    }
  }
  if (code == kKbaOk) return 0;
  KbaSetLastError(code);
  return -1;
}
