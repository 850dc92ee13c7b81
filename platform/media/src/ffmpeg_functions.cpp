// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/ffmpeg_functions.h"

namespace kp::media {

const FfmpegFunctions* Ffmpeg() {
  // Loaded once, on the first call, even when threads race for it. A failed load is remembered
  // too: later calls answer null without another try.
  static const auto table = [] {
    auto loaded = kp::LoadFunctionTable<FfmpegFunctions>(
        {L"" KP_AVUTIL_FILE, L"" KP_SWRESAMPLE_FILE, L"" KP_SWSCALE_FILE, L"" KP_AVCODEC_FILE, L"" KP_AVFORMAT_FILE},
        [](FfmpegFunctions& t, const kp::LibraryFiles& files) { return KP_FFMPEG_FUNCTIONS(KP_FIND_FUNCTION) true; });
    if (loaded) loaded->av_log_set_level(AV_LOG_QUIET);
    return loaded;
  }();
  return table.get();
}

}  // namespace kp::media
