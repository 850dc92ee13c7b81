// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burner.h"

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/volume.h"

CKREBurner::CKREBurner(std::unique_ptr<kre::Drive> drive, CKRE* engine) : drive_(std::move(drive)), engine_(engine) {
  if (engine_) engine_->AddRef();
}

CKREBurner::~CKREBurner() {
  drive_.reset();  // the drive is given back before the engine may go
  if (engine_) engine_->Release();
}

CKREBurner* CKREBurner::Open(SKREError& error, CKRE* engine, const std::string& address) {
  std::unique_ptr<kre::Drive> drive = kre::Drive::Grab(address, ErrorFieldsOf(error), &error.sdkError);
  if (error.Report(engine) || !drive) return nullptr;
  return new CKREBurner(std::move(drive), engine);
}

bool CKREBurner::Write(SKREError& error, CKREVolume& volume) {
  kre::FileTree* tree = volume.Tree();
  if (!tree) {
    error.result = E_UNEXPECTED;
    return !error.Report(engine_);
  }
  error.sdkError = drive_->WriteTree(
      *tree, [this](uint64_t total, uint64_t done) { if (engine_) engine_->Progress(total, done); },
      [this] { return engine_ && engine_->IsCancelled(); }, ErrorFieldsOf(error));
  return !error.Report(engine_);
}
