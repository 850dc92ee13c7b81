// SPDX-License-Identifier: GPL-3.0-or-later
// The UDF volume with an ISO 9660 bridge tree, for data projects with names the Joliet tree
// cannot hold: the files are collected with their places and written by the image writer
// program from a graft-points list.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "helpers/kdisc/volume.h"

class CKREVolume_DataUDF : public CKREVolume_Data {
 public:
  CKREVolume_DataUDF(CKRE* engine, std::wstring label);

  // A name the volume cannot hold is shortened and logged.
  void Add(SKREError& error, const std::wstring& sourcePath, const std::wstring& discPath) override;
  void Build(SKREError& error) override;
  void WriteImage(SKREError& error, const std::wstring& path) override;

 private:
  std::vector<std::string> ToolArguments(const std::string& listPath, const std::string& imagePath) const;
  std::wstring DiscFolder(const std::wstring& folderPath);
  std::wstring DiscName(const std::wstring& name);

  std::map<std::wstring, std::wstring> folders_;  // project folder path to the volume's path
  std::vector<std::string> graftPoints_;          // "disc path=source path", escaped
  int shortened_ = 0;
  bool built_ = false;
};
