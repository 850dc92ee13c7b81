// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_texts.h"
#include "helpers/kdisc/image_tool.h"
#include "helpers/kdisc/medium_types.h"
#include "helpers/kdisc/volume.h"
#include "platform/win/text.h"

// Ties one grabbed drive to the engine and to finished volumes. Open takes the drive first and
// builds the object around it; Write picks its path by the kind of volume and hands engine
// callbacks down to the drive, while the media queries ask the drive afresh. Failures gather in
// the caller's error record, whose Report decides what Open and Write answer. The engine may be
// null, so its uses are guarded.
CKREBurner::CKREBurner(std::unique_ptr<kre::Drive> drive, CKRE* engine, std::string name)
    : drive_(std::move(drive)), engine_(engine), name_(std::move(name)) {
  if (engine_) engine_->AddRef();
}

CKREBurner::~CKREBurner() {
  drive_.reset();  // the drive is given back before the engine may go
  if (engine_) engine_->Release();
}

CKREBurner* CKREBurner::Open(SKREError& error, CKRE* engine, const std::string& address) {
  std::unique_ptr<kre::Drive> drive = kre::Drive::Grab(address, ErrorFieldsOf(error), &error.sdkError);
  if (error.Report(engine) || !drive) return nullptr;
  return new CKREBurner(std::move(drive), engine, address);
}

bool CKREBurner::Write(SKREError& error, CKREVolume& volume) {
  kre::WriteReports reports;
  // The callbacks run only inside the drive's write call, so capturing this and keeping reports
  // local is enough.
  reports.progress = [this](uint64_t total, uint64_t done) { if (engine_) engine_->Progress(total, done); };
  reports.buffer = [this](uint64_t size, uint64_t filled) { if (engine_) engine_->BufferFill(size, filled); };
  reports.cancelled = [this] { return engine_ && engine_->IsCancelled(); };
  if (kre::FileTree* tree = volume.Tree()) {
    error.sdkError = drive_->WriteTree(*tree, reports, ErrorFieldsOf(error));
    return !error.Report(engine_);
  }
  // Volumes the image writer program makes reach the drive through a private image file.
  std::string pattern;
  const int file = MakeTemporaryFile("kdisc_volume", pattern);
  if (file < 0) {
    error.result = LastSystemResult();
    return !error.Report(engine_);
  }
  // The image is written by path but measured and read through the descriptor opened before, so it
  // must go into this same file, not replace it.
  volume.WriteImage(error, kp::Utf8ToWide(pattern));
  struct stat written {};
  if (!error.Failed() && (fstat(file, &written) != 0 || written.st_size == 0)) error.result = E_UNEXPECTED;
  if (!error.Report(engine_)) {
    error.sdkError =
        drive_->WriteImageFile(file, static_cast<uint64_t>(written.st_size), reports, ErrorFieldsOf(error));
  }
  // Reached after failures too, so the temporary file goes away whether or not the drive was
  // written.
  close(file);
  unlink(pattern.c_str());
  return !error.Report(engine_);
}

SKREMediaInfo CKREBurner::GetMediaInfo(bool dvdVideoProject) const {
  const kre::MediumState medium = drive_->Medium();
  SKREMediaInfo info;
  info.type = MediumTypeOfProfile(medium.profile, medium.present);
  const MediumType type = MediumTypeInfo(info.type);
  info.blank = medium.blank;
  info.writable = type.writable;
  info.erasable = type.erasable;
  info.dvdClass = type.dvdClass;
  info.usable = MediumIsUsable(type, info.blank, dvdVideoProject);
  // An unusable medium is answered without speeds, and the drive's speed setting stays as it was.
  if (!info.usable) return info;
  for (const uint32_t speed : medium.writeSpeeds) info.speeds.emplace_back(type.mediumClass, speed);
  // Asking about a usable medium also resets the drive to its fastest speed, so a chosen speed has
  // to be set after this call.
  drive_->SetWriteSpeed(kre::kFastest);
  return info;
}

int CKREBurner::GetMediaClass() const {
  const kre::MediumState medium = drive_->Medium();
  return MediumTypeInfo(MediumTypeOfProfile(medium.profile, medium.present)).mediumClass;
}

void CKREBurner::Blank(SKREError& error) {
  // A cancelled erase comes back as false too; a failure already in the record is kept, not
  // overwritten.
  if (!drive_->Blank([this] { return engine_ && engine_->IsCancelled(); }) && !error.Failed()) {
    error.sdkError = kre::kSdkFailure;
    std::snprintf(error.sdkErrorText, sizeof error.sdkErrorText, "%s", "the medium could not be erased");
  }
}

std::string CKREBurner::Formats(bool write) const {
  const std::string formats = drive_->Formats(write);
  return formats.empty() ? BurnText(kTextNoFormats) : formats;
}

std::wstring SpeedList(const SKREMediaInfo& info) {
  std::wstring list;
  for (const auto& [mediumClass, speed] : info.speeds) {
    if (!list.empty()) list += L", ";
    list += FormatSpeed(mediumClass, speed, true);
  }
  return list;
}
