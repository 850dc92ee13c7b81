// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/dvd_video_volume.h"

#include <filesystem>

#include "helpers/kdisc/image_tool.h"
#include "platform/win/text.h"

// Turns a source folder holding VIDEO_TS into a DVD-Video image through the external image
// program; Add must succeed before Build, and Build before WriteImage, which otherwise returns
// without writing or reporting anything.
CKREVolume_DVDVideo::CKREVolume_DVDVideo(CKRE* engine, std::wstring label) : CKREVolume(engine, std::move(label)) {}

void CKREVolume_DVDVideo::Add(SKREError& error, const std::wstring& sourceFolder) {
  std::wstring videoFolder = sourceFolder;
  if (videoFolder.empty() || videoFolder.back() != L'/') videoFolder += L'/';
  if (!SourceExists(error, videoFolder + L"VIDEO_TS")) return;
  std::error_code ignored;
  // With an error code argument, absolute does not throw on failure but returns an empty path,
  // which Build then treats as nothing added.
  folder_ = std::filesystem::absolute(kp::WideToUtf8(sourceFolder), ignored).string();
}

void CKREVolume_DVDVideo::Build(SKREError&) { built_ = !folder_.empty(); }

void CKREVolume_DVDVideo::WriteImage(SKREError& error, const std::wstring& path) {
  if (!built_) return;
  std::vector<std::string> arguments = ImageToolArguments(kp::WideToUtf8(label_));
  arguments.insert(arguments.end(), {"-dvd-video", "-o", kp::WideToUtf8(path), folder_});
  RunImageTool(arguments, engine_, error);
}
