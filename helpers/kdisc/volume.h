// SPDX-License-Identifier: GPL-3.0-or-later
// The volume of one burn: the file system built from the burn settings, finished once and then
// written to a drive or into an image file.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>

#include "helpers/kdisc/burn_error.h"
#include "helpers/kdisc/disc_file_tree.h"
#include "helpers/kdisc/referenceable.h"

class CKRE;

// The parts of the record a disc-writing call fills.
kre::SdkErrorFields ErrorFieldsOf(SKREError& error);

class CKREVolume : public CKREReferenceable {
 public:
  CKREVolume(CKRE* engine, std::wstring label);

  // Finishes the file tree; the outcome is left in the record.
  virtual void Build(SKREError& error) = 0;
  // Writes the finished volume into the file (replaced when it exists), telling the progress. A
  // file left incomplete by a failure or a cancel stays.
  virtual void WriteImage(SKREError& error, const std::wstring& path);

  // The finished file tree a drive writes; none for volumes written by the image writer program.
  kre::FileTree* Tree() const { return tree_.get(); }
  // The time the volume and its files are recorded with (now unless set).
  void SetRecordingTime(time_t when) { recordingTime_ = when; }

 protected:
  ~CKREVolume() override;

  // A source file still there; the system error in the record otherwise.
  static bool SourceExists(SKREError& error, const std::wstring& sourcePath);

  std::wstring label_;
  std::unique_ptr<kre::FileTree> tree_;
  CKRE* engine_;
  time_t recordingTime_;
};

// The volumes of data projects: files added one at a time at their disc paths.
class CKREVolume_Data : public CKREVolume {
 public:
  using CKREVolume::CKREVolume;
  // One file at its disc path ("\folder\...\name"); a path without a folder adds nothing.
  virtual void Add(SKREError& error, const std::wstring& sourcePath, const std::wstring& discPath) = 0;
};

// An ISO 9660 tree with Joliet names, for data projects whose names it can hold.
class CKREVolume_DataJoliet : public CKREVolume_Data {
 public:
  CKREVolume_DataJoliet(CKRE* engine, std::wstring label, SKREError& error);

  // The folders on the way are made once.
  void Add(SKREError& error, const std::wstring& sourcePath, const std::wstring& discPath) override;
  void Build(SKREError& error) override;

 private:
  kre::FolderNode FolderFor(SKREError& error, const std::wstring& folderPath);

  std::unordered_map<std::wstring, kre::FolderNode> folders_;  // "\A\B\" to its node
};
