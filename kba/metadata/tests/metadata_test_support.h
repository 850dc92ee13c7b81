// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the metadata tests: the JPEG files of the corpora, their marker segments, and
// the reference tool's reading of a file.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/metadata/info_items.h"
#include "platform/win/text.h"
#include "platform/win/types.h"
#include "tests/support/test_support.h"

namespace metadata_test {

using kelvo::test::CorporaDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;

// Every JPEG file of the corpora, in name order.
inline std::vector<std::filesystem::path> CorporaJpegs() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CorporaDir()))
    if (entry.is_regular_file() && entry.path().extension() == ".jpg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// One marker segment of a JPEG file: its marker byte, where it starts (at its FF) and its data.
struct Segment {
  BYTE marker;
  size_t start;
  size_t end;
  std::string data;
};

// The segments before the scan.
inline std::vector<Segment> JpegSegments(const std::string& file) {
  std::vector<Segment> segments;
  for (size_t at = 2; at + 4 <= file.size() && static_cast<BYTE>(file[at]) == 0xFF;) {
    const BYTE marker = static_cast<BYTE>(file[at + 1]);
    if (marker == 0xDA || marker == 0xD9) break;
    const size_t length = static_cast<BYTE>(file[at + 2]) << 8 | static_cast<BYTE>(file[at + 3]);
    segments.push_back({marker, at, at + 2 + length, file.substr(at + 4, length - 2)});
    at += 2 + length;
  }
  return segments;
}

// The first segment of the marker whose data begin with `prefix`, or null.
inline const Segment* FindSegment(const std::vector<Segment>& segments, BYTE marker, const std::string& prefix) {
  for (const Segment& segment : segments)
    if (segment.marker == marker && segment.data.compare(0, prefix.size(), prefix) == 0) return &segment;
  return nullptr;
}

// A JPEG file of the corpora with one of its segments.
struct CorporaSegment {
  std::string name;
  std::string file;
  Segment segment;
};

// The first segment of the marker whose data begin with `prefix` of every JPEG file of the
// corpora that has one.
inline std::vector<CorporaSegment> CorporaSegments(BYTE marker, const std::string& prefix) {
  std::vector<CorporaSegment> found;
  for (const std::filesystem::path& path : CorporaJpegs()) {
    std::string file = ReadFileBytes(path);
    const std::vector<Segment> segments = JpegSegments(file);
    if (const Segment* segment = FindSegment(segments, marker, prefix))
      found.push_back({path.filename().string(), std::move(file), *segment});
  }
  return found;
}

// The file with one segment's data replaced.
inline std::string ReplaceSegment(const std::string& file, const Segment& segment, const std::vector<BYTE>& data) {
  const size_t length = data.size() + 2;
  std::string replacement = {'\xFF', static_cast<char>(segment.marker), static_cast<char>(length >> 8),
                             static_cast<char>(length & 0xFF)};
  replacement.append(data.begin(), data.end());
  return file.substr(0, segment.start) + replacement + file.substr(segment.end);
}

// Writes the file and the file with one segment's data replaced into the folder; answers the
// two paths.
inline std::pair<std::filesystem::path, std::filesystem::path> WriteBeforeAndAfter(
    const std::filesystem::path& folder, const std::string& name, const std::string& file, const Segment& segment,
    const std::vector<BYTE>& data) {
  const std::filesystem::path before = folder / ("before_" + name);
  const std::filesystem::path after = folder / ("after_" + name);
  kelvo::test::WriteFileBytes(before, file);
  kelvo::test::WriteFileBytes(after, ReplaceSegment(file, segment, data));
  return {before, after};
}

// The lines of the reference tool's verbose report that start with `prefix` (after their
// indentation), in order.
inline std::vector<std::string> IdentifyLines(const std::filesystem::path& file, const std::string& prefix) {
  const RunResult result = RunProgram("/usr/bin/identify", {"-verbose", file.string()});
  std::vector<std::string> lines;
  std::istringstream text(result.out);
  for (std::string line; std::getline(text, line);) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

// The metadata of a file in an image without pixels, or 0.
inline HIMAGE LoadMetadata(const std::filesystem::path& path) {
  return KimLoadImageFromFileW(kp::Utf8ToWide(path.string()).c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_FORMAT_INFO,
                               nullptr, nullptr, nullptr);
}

// An item of an image as the library hands it to its callers, or nothing.
inline std::optional<InfoValue> ReadItem(HIMAGE image, uint32_t id) {
  InfoItemDetails details = {};
  details.id = id;
  if (!KimInfoGetDataValue(image, nullptr, &details)) return std::nullopt;
  std::vector<BYTE> buffer(details.size);
  if (details.flags & kInfoFlagBuffered) KimInfoGetDataValue(image, buffer.data(), &details);
  return InfoValueFromDetails(details, buffer.data());
}

}  // namespace metadata_test
