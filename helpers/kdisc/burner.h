// SPDX-License-Identifier: GPL-3.0-or-later
// One open drive of the engine: held for this program alone while it is open, and written
// from a finished volume.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "helpers/kdisc/burn_error.h"
#include "helpers/kdisc/disc_drive.h"
#include "helpers/kdisc/referenceable.h"

class CKRE;
class CKREVolume;

// The medium in the open drive as the engine reports it.
struct SKREMediaInfo {
  int type = 0;
  bool blank = false;
  bool writable = false;
  bool erasable = false;
  bool dvdClass = false;
  int usable = 0;  // the medium can take this project
  std::vector<std::pair<int, uint32_t>> speeds;  // medium class and write speed in kB/s, fastest first
};

// The medium's write speeds in the short form, joined by ", ".
std::wstring SpeedList(const SKREMediaInfo& info);

class CKREBurner : public CKREReferenceable {
 public:
  // The drive at the address with one reference, or none with the failure reported.
  static CKREBurner* Open(SKREError& error, CKRE* engine, const std::string& address);

  // The drive's name for the log.
  const std::string& Name() const { return name_; }

  // The medium now in the drive; a DVD-Video project needs a DVD-class medium.
  SKREMediaInfo GetMediaInfo(bool dvdVideoProject) const;
  int GetMediaClass() const;
  // True when the drive now writes at exactly that speed (kre::kFastest: the fastest).
  bool SetWriteSpeed(uint32_t speed) { return drive_->SetWriteSpeed(speed) == speed; }
  uint32_t GetWriteSpeed() const { return drive_->WriteSpeed(); }
  bool IsBlank() const { return drive_->Medium().blank; }
  // Erases the medium; a failure or a cancel goes into the record.
  void Blank(SKREError& error);
  bool Eject() { return drive_->Eject(); }
  // The kinds of medium the drive reads or writes, or text 31786 when it names none.
  std::string Formats(bool write) const;

  // Writes the volume's tree, telling the progress; true when the record reports nothing.
  // E_UNEXPECTED for a volume without a tree.
  bool Write(SKREError& error, CKREVolume& volume);

 private:
  CKREBurner(std::unique_ptr<kre::Drive> drive, CKRE* engine, std::string name);
  ~CKREBurner() override;

  std::unique_ptr<kre::Drive> drive_;
  CKRE* engine_;
  std::string name_;
};
