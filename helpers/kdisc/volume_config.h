// SPDX-License-Identifier: GPL-3.0-or-later
// The burn settings of one run, read from the project file the main application writes: a
// data project (files with their places on the disc) or a video project (a prepared folder).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "helpers/kdisc/referenceable.h"

class CMarkup;

// One file of a data project: where it is read from and its full path on the disc ("\" before
// every folder name and before the file name).
struct SKREFile {
  std::wstring sourcePath;
  std::wstring discPath;
};

enum ProjectKind { kNoProject = 0, kDataProject = 1, kVideoProject = 2 };

// The longest name, in UTF-16 units, that the ISO 9660 tree's Joliet names hold; a data
// project with a longer one is written as a UDF volume.
constexpr size_t kJolietNameUnits = 64;

class CKREVolumeConfig : public CKREReferenceable {
 public:
  int projectKind = kNoProject;
  int saveAsImage = 0;
  int wideNames = 0;  // a disc name the Joliet tree cannot hold: the UDF volume is written
  std::wstring volumeLabel;
  int optionCheckBox = 0;  // the dialog's check box: eject the disc after a burn that went well
  std::wstring imagePath;
  std::wstring sourceFolder;
  std::vector<SKREFile> files;

  // Fills the settings from the document (read from its start). True when the project can be
  // burnt: a data project with at least one existing file, or a video project whose source
  // folder exists.
  bool LoadProject(CMarkup& project);

 private:
  bool LoadDataFiles(CMarkup& project);
  void AddFile(const std::wstring& sourcePath, const std::wstring& discPath);
};

// The project file's text: UTF-16 little endian without a terminator (an odd last byte is
// dropped; a leading byte-order mark is skipped).
std::wstring ProjectTextFromBytes(std::string_view bytes);
// The whole file read from the descriptor; empty when it cannot be read.
std::string ReadWholeFile(int descriptor);
// True when a name of the disc path is longer than the Joliet tree holds.
bool NeedsWideNames(std::wstring_view discPath);
