// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one rewrite of a JPEG file, so that tests can watch it die at a named step
// (KELVO_CRASH_AT) and look at what is left on disk.
//
//   jpeg_editor integrate-audio <jpeg> <wav>
//   jpeg_editor restore-markers <jpeg> <backup>
//   jpeg_editor remove-exif <jpeg>
//   jpeg_editor set-orientation <jpeg> <value>
//
// Exits with 0 when the rewrite succeeded, 1 when it failed, 2 for bad arguments.
#include <cstdlib>
#include <string>

#include "kba/kim_audio_notes.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_jpeg_markers.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string operation = argv[1];
  const std::wstring jpeg = kp::Utf8ToWide(argv[2]);
  const std::wstring other = argc > 3 ? kp::Utf8ToWide(argv[3]) : std::wstring();
  KbaInit();
  int done = -1;
  if (operation == "integrate-audio" && argc > 3) done = KbaJpegIntegrateAudioW(jpeg.c_str(), other.c_str());
  if (operation == "restore-markers" && argc > 3) done = KbaJPGMarkerRestoreW(jpeg.c_str(), other.c_str(), 1);
  if (operation == "remove-exif") done = KbaExifRemoveW(jpeg.c_str());
  if (operation == "set-orientation" && argc > 3) done = KimSetImageOrientation(jpeg.c_str(), std::atoi(argv[3]), 0);
  KbaDone();
  return done < 0 ? 2 : (done ? 0 : 1);
}
