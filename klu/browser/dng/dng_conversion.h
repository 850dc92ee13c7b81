// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of camera RAW files into DNG files beside them, by an outside converter program
// when one is configured, else by the support library's own writer. Every conversion is
// checked: a converter that fails, hangs or leaves no target counts as a failed file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

enum class DngConversion {
  kConverted,    // the target was written
  kNothingToDo,  // the source is a DNG already
  kFailed,       // bad argument, no start, an exit status other than 0, a time-out or no target
  kCancelled,    // the user gave up while the converter ran
};

struct DngConverterRun {
  bool demosaic = true;   // ask the converter for demosaiced (linear) image data
  DWORD timeoutMs = 60000;
  // Called while the converter runs, every few milliseconds: it keeps a progress window
  // answering and says false once the user has cancelled.
  std::function<bool()> keepWaiting;
};

// The source path with its extension replaced by ".dng" (appended when it has none).
std::wstring DngTargetPath(const std::wstring& source);

// Whether the file of this name is one the conversion command converts: a camera RAW file that
// is not a DNG, or any known image format when `anyKnownFormat` (the option that hands JPEG
// files and the like to the RAW converter).
bool IsDngConversionCandidate(const std::wstring& path, bool anyKnownFormat);

// Runs the outside converter for one file, its arguments passed as they stand (never split
// again), with no standard files, in the folder of the running program. The target is
// reported to the folder-change journal when it was written.
DngConversion RunDngConverter(const wchar_t* converterPath, const wchar_t* sourcePath, const wchar_t* targetPath,
                              const DngConverterRun& run);

// Converts each source into its target in order, by the converter when `converterPath` is not
// empty, else by the library's writer; `step` comes before each file and says false once the
// user has cancelled. Answers the sources that failed.
std::vector<std::wstring> ConvertFilesToDng(const std::vector<std::wstring>& sources, const std::wstring& converterPath,
                                            const DngConverterRun& run, const std::function<bool()>& step);
