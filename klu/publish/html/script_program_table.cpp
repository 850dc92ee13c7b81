// SPDX-License-Identifier: GPL-3.0-or-later
// The program's functions that the engine's module calls, in the one table handed to it.
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/html/script_host.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/md5_checksum.h"

namespace {

std::wstring BytesMd5(const std::string& bytes) {
  return CMD5Checksum::GetMD5(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A read that a signal interrupted is made again; one that fails gives no digest, not that of
// the bytes before it.
std::wstring DescriptorMd5(int fd) {
  CMD5Checksum digest;
  uint8_t block[1024];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) return digest.Final();
    if (got > 0) {
      digest.Update(block, static_cast<size_t>(got));
    } else if (errno != EINTR) {
      return std::wstring();
    }
  }
}

}  // namespace

const ScriptProgramFunctions& ScriptProgramTable() {
  static const ScriptProgramFunctions table = {
      .ReplaceAll = gallery::ReplaceAll,
      .SafeHtml = gallery::SafeHtml,
      .GetFilePath = gallery::GetFilePath,
      .StripFilePath = gallery::StripFilePath,
      .GetFileName = gallery::GetFileName,
      .GetFileExt = gallery::GetFileExt,
      .StripFileExt = gallery::StripFileExt,
      .ForceSlash = gallery::ForceSlash,
      .StripSlash = gallery::StripSlash,
      .ReturnPath = gallery::ReturnPath,
      .CharsetName = gallery::CharsetName,
      .IntToStr = gallery::IntToStr,
      .HexColor = gallery::HexColor,
      .RgbColor = gallery::RgbColor,
      .RotatedBounds = gallery::RotatedBounds,
      .BoundsBeforeRotate = gallery::BoundsBeforeRotate,
      .RotatedImageMap = gallery::RotatedImageMap,
      .DecodeText = DecodeText,
      .EncodeText = EncodeText,
      .LoadFileBytes = LoadFileBytes,
      .LoadText = LoadText,
      .LoadTextFilled = LoadTextFilled,
      .GetAppMediaContext = GetAppMediaContext,
      .BytesMd5 = BytesMd5,
      .DescriptorMd5 = DescriptorMd5,
  };
  return table;
}
