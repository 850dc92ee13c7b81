// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a track file, whatever format they are recognised as. Every point
// read is a position on the earth in the readers' coordinate form, with a time.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "klu/gps/gps_track.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckCoordinate(const GPSCoordinate& c, uint32_t limit, char positive, char negative) {
  Check(c.degrees_denominator == 1 && c.minutes_denominator == 1 && c.seconds_denominator == 1000);
  Check(c.minutes_numerator < 60 && c.seconds_numerator <= 60000);
  Check(c.degrees_numerator <= limit);
  Check(c.reference == static_cast<uint32_t>(positive) || c.reference == static_cast<uint32_t>(negative));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* folder = std::getenv("TMPDIR");
  const std::string path = std::string(folder ? folder : "/tmp") + "/track_file_fuzz." + std::to_string(getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  CGPSTrackList list;
  ReadGPSTrackFile(kp::Utf8ToWide(path).c_str(), &list, 1, nullptr);
  std::remove(path.c_str());
  uint64_t previous = 0;
  for (const GPSTrackPoint& point : list.Points()) {
    CheckCoordinate(point.latitude, 90, 'N', 'S');
    CheckCoordinate(point.longitude, 180, 'E', 'W');
    Check(kp::FileTimeTicks(point.time) >= previous);
    previous = kp::FileTimeTicks(point.time);
  }
  return 0;
}
