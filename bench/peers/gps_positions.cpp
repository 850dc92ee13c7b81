// SPDX-License-Identifier: GPL-3.0-or-later
// The measured side of the GPS benchmarks, a whole process like its peers:
//   gps_positions read TRACK            reads the track file and prints its point count;
//   gps_positions geotag TRACK FILE...  writes into each photo the track's position at the
//                                       photo's time taken (a line between two points), as
//                                       the GPS import dialog writes all photos: metadata only.
// Exits 0 when the track has points and every photo was written.
#include <cstdio>
#include <string>

#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "klu/filters/save_image_as.h"
#include "klu/gps/gps_metadata.h"
#include "klu/gps/gps_track.h"
#include "klu/gps/gps_track_match.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kTakenItem = 12;

bool Geotag(const CGPSTrackList& track, const std::wstring& path) {
  const KimImageRef image(KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr));
  if (!image) return false;
  InfoItemDetails taken{};
  taken.id = kTakenItem;
  if (!KimInfoGetDataValue(image.Get(), nullptr, &taken) || taken.type != kInfoTypeFileTime) return false;
  TrackMatch match{};
  if (!MatchTrackPosition(track, kp::FileTimeTicks(taken.value.time), true, 0, match)) return false;
  if (!WritePositionToImage(image.Get(), match.position, true)) return false;
  int flags = kSaveMetadataOnly;
  return SaveImageToOriginalFile(image.Get(), path.c_str(), nullptr, nullptr, &flags, nullptr) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  KbaInit();
  CGPSTrackList track;
  ReadGPSTrackFile(kp::Utf8ToWide(argv[2]).c_str(), &track, 1, nullptr);
  int failed = track.GetCount() == 0 ? 1 : 0;
  if (mode == "read") std::printf("%d\n", track.GetCount());
  for (int i = 3; mode == "geotag" && failed == 0 && i < argc; ++i) {
    if (!Geotag(track, kp::Utf8ToWide(argv[i]))) ++failed;
  }
  KbaDone();
  if (failed > 0) std::fprintf(stderr, "gps_positions: %d failures\n", failed);
  return failed == 0 ? 0 : 1;
}
