// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/burn_sequence.h"

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_texts.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/dvd_video_volume.h"
#include "helpers/kdisc/medium_types.h"
#include "helpers/kdisc/udf_volume.h"
#include "helpers/kdisc/volume.h"
#include "helpers/kdisc/volume_config.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"

namespace {

// The volume of the project with its files added; the first failure ends the list.
CKREVolume* MakeVolume(CKRE* engine, const CKREVolumeConfig& settings, SKREError& error) {
  // A video project takes its whole source folder; the file list and the choice of wide names play
  // no part.
  if (settings.projectKind == kVideoProject) {
    auto* volume = new CKREVolume_DVDVideo(engine, settings.volumeLabel);
    volume->Add(error, settings.sourceFolder);
    return volume;
  }
  // The cast gives both branches one common type. The Joliet constructor can fail into the record,
  // which the loop sees before it adds the first file.
  CKREVolume_Data* volume = settings.wideNames
                                ? static_cast<CKREVolume_Data*>(new CKREVolume_DataUDF(engine, settings.volumeLabel))
                                : new CKREVolume_DataJoliet(engine, settings.volumeLabel, error);
  for (const SKREFile& file : settings.files) {
    // Also ends the list on a cancel. The volume is returned even after a failure, so the caller
    // has one to release in every case.
    if (error.Report(engine)) break;
    volume->Add(error, file.sourcePath, file.discPath);
  }
  return volume;
}

// One step between a log line and the report of its outcome, one level deeper in the log.
template <typename Step>
void LoggedStep(CKRE* engine, SKREError& error, int text, Step step) {
  engine->Log("%s", BurnText(text));
  engine->Indent(+1);
  step();
  engine->Indent(-1);
  error.Report(engine);
}

// A medium with something on it is erased first when the user agrees; any other answer ends
// the burn with E_ABORT, the disc untouched.
void EraseIfWritten(CKRE* engine, CKREBurner& burner, SKREError& error) {
  if (burner.IsBlank()) return;
  const SKREQuestion question{BurnText(kTextEraseFirst), MB_YESNO | MB_ICONQUESTION};
  // Without a callback Notify answers 0, which counts as a refusal too.
  if (engine->Notify(kNotifyQuestion, &question) != IDYES) {
    error.result = E_ABORT;
    return;
  }
  const int erasing = kStateErasing, burning = kStateBurning;
  LoggedStep(engine, error, kTextErasing, [&] {
    engine->Notify(kNotifyState, &erasing);
    burner.Blank(error);
    // Reported inside the step so that the failure is indented under its heading; the report in
    // LoggedStep then stays silent. The state returns to burning even when the erase failed.
    error.Report(engine);
    engine->Notify(kNotifyState, &burning);
  });
}

}  // namespace

// Each stage first asks the record, so a failure or cancel skips the later ones, while the release
// of the volume and the closing line still follow. A null burner means the image file: no
// question, no erasing.
void RunBurn(CKRE* engine, const CKREVolumeConfig& settings, CKREBurner* burner, time_t recordingTime,
             SKREError& error) {
  engine->Log("%s", BurnText(burner ? kTextDiscBurn : kTextImageBurn));
  engine->Indent(+1);
  CKREVolume* volume = nullptr;
  LoggedStep(engine, error, kTextMakingVolume, [&] { volume = MakeVolume(engine, settings, error); });
  volume->SetRecordingTime(recordingTime);
  if (burner) {
    engine->Log(BurnText(kTextDrive), burner->Name().c_str());
    engine->Log(BurnText(kTextWriteSpeed),
                kp::WideToUtf8(FormatSpeed(burner->GetMediaClass(), burner->GetWriteSpeed(), false)).c_str());
  } else {
    engine->Log(BurnText(kTextImageFile), kp::WideToUtf8(settings.imagePath).c_str());
  }
  // The volume is built before the medium is erased, so a project that cannot be built leaves the
  // disc as it was.
  if (!error.Report(engine)) volume->Build(error);
  if (burner && !error.Report(engine)) EraseIfWritten(engine, *burner, error);
  if (!error.Report(engine)) {
    LoggedStep(engine, error, kTextWriting, [&] {
      if (burner) {
        const bool written = burner->Write(error, *volume) && error.sdkError == 0 && error.systemError == 0;
        // The disc is ejected when Write answers true, neither error number is set and the
        // settings ask for it.
        if (written && settings.optionCheckBox) {
          engine->Log("%s", BurnText(kTextEjecting));
          burner->Eject();
        }
      } else {
        volume->WriteImage(error, settings.imagePath);
      }
    });
  }
  volume->Release();
  engine->Indent(-1);
  // This last report also turns a cancel that came during writing into a failed burn.
  engine->Log("%s", BurnText(error.Report(engine) ? kTextBurnFailed : kTextBurnDone));
}
