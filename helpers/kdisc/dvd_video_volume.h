// SPDX-License-Identifier: GPL-3.0-or-later
// The DVD-Video volume of a video project: the finished VIDEO_TS folder of the project's
// source folder, laid out as players expect it by the image writer program.
#pragma once

#include <string>

#include "helpers/kdisc/volume.h"

class CKREVolume_DVDVideo : public CKREVolume {
 public:
  CKREVolume_DVDVideo(CKRE* engine, std::wstring label);

  // The folder that holds VIDEO_TS (with or without a trailing "/"); a folder without one is
  // the system's missing-file error.
  void Add(SKREError& error, const std::wstring& sourceFolder);
  void Build(SKREError& error) override;
  void WriteImage(SKREError& error, const std::wstring& path) override;

 private:
  std::string folder_;  // absolute, so that the program never takes it for an option
  bool built_ = false;
};
