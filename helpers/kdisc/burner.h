// SPDX-License-Identifier: GPL-3.0-or-later
// One open drive of the engine: held for this program alone while it is open, and written
// from a finished volume.
#pragma once

#include <memory>
#include <string>

#include "helpers/kdisc/burn_error.h"
#include "helpers/kdisc/disc_drive.h"
#include "helpers/kdisc/referenceable.h"

class CKRE;
class CKREVolume;

class CKREBurner : public CKREReferenceable {
 public:
  // The drive at the address with one reference, or none with the failure reported.
  static CKREBurner* Open(SKREError& error, CKRE* engine, const std::string& address);

  // Writes the volume's tree, telling the progress; true when the record reports nothing.
  // E_UNEXPECTED for a volume without a tree.
  bool Write(SKREError& error, CKREVolume& volume);

 private:
  CKREBurner(std::unique_ptr<kre::Drive> drive, CKRE* engine);
  ~CKREBurner() override;

  std::unique_ptr<kre::Drive> drive_;
  CKRE* engine_;
};
