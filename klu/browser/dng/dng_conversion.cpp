// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/dng/dng_conversion.h"

#include "kba/change_journal.h"
#include "kba/kim_formats.h"
#include "kba/kim_raw.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Converts image files to DNG one at a time, by starting a converter process or by calling the
// library's writer. ConvertFilesToDng derives each target with DngTargetPath and collects the
// failures; RunDngConverter builds the arguments, starts the process and polls it through
// AwaitConverter. A good exit status is not enough, since the target must also exist afterwards.
constexpr UINT kDngFormat = 180;
constexpr DWORD kPollMs = 50;

// Gives the index after the last slash of either kind, or 0 for a bare name, so the folder part
// before it keeps its trailing slash.
size_t NameStart(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? 0 : slash + 1;
}

bool TargetWritten(const std::wstring& target) { return FileExists(target.c_str()) != FALSE; }

// Waits for the converter to end; one that outlasts the time-out or the user's patience is
// stopped and counts as failed or cancelled.
DngConversion AwaitConverter(HANDLE process, const DngConverterRun& run) {
  // Only the polls are counted, not the time spent in keepWaiting. With a time-out of 300 the
  // count reaches the limit on the seventh poll, after about 350 ms.
  for (DWORD waited = 0;; waited += kPollMs) {
    if (WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0) break;
    const bool cancelled = run.keepWaiting && !run.keepWaiting();
    if (cancelled || waited >= run.timeoutMs) {
      TerminateProcess(process, static_cast<UINT>(-1));
      // Termination is awaited so that the converter can no longer write the target when the
      // caller looks for it.
      WaitForSingleObject(process, INFINITE);
      return cancelled ? DngConversion::kCancelled : DngConversion::kFailed;
    }
  }
  // Starts as a failure, so that an exit status that cannot be read does not pass for 0.
  DWORD status = 1;
  GetExitCodeProcess(process, &status);
  return status == 0 ? DngConversion::kConverted : DngConversion::kFailed;
}

}  // namespace

std::wstring DngTargetPath(const std::wstring& source) {
  const size_t dot = source.rfind(L'.');
  // A dot in a folder name is no extension: in "/p.d/raw" the dot is at 2 and the name starts at
  // 5, so ".dng" is appended.
  const bool hasExtension = dot != std::wstring::npos && dot >= NameStart(source);
  return (hasExtension ? source.substr(0, dot) : source) + L".dng";
}

bool IsDngConversionCandidate(const std::wstring& path, bool anyKnownFormat) {
  const UINT format = KIMGetFormatFileNDAW(path.c_str());
  if (IsDigitalCameraRaw(format) && format != kDngFormat) return true;
  // With the option a DNG is a candidate too; RunDngConverter then answers kNothingToDo for it.
  return format != 0 && anyKnownFormat;
}

DngConversion RunDngConverter(const wchar_t* converterPath, const wchar_t* sourcePath, const wchar_t* targetPath,
                              const DngConverterRun& run) {
  if (converterPath == nullptr || sourcePath == nullptr || targetPath == nullptr) return DngConversion::kFailed;
  if (KIMGetFormatFileNDAW(sourcePath) == kDngFormat) return DngConversion::kNothingToDo;
  const std::wstring target = targetPath;
  const size_t nameStart = NameStart(target);
  // The target is passed in two parts: "/p/a.dng" becomes -d "/p/" and -o "a.dng".
  std::vector<std::string> arguments = {kp::WideToUtf8(converterPath), "-c", "-p1", "-d",
                                        kp::WideToUtf8(target.substr(0, nameStart)), "-o",
                                        kp::WideToUtf8(target.substr(nameStart))};
  if (run.demosaic) arguments.push_back("-l");
  arguments.push_back(kp::WideToUtf8(sourcePath));
  PROCESS_INFORMATION process{};
  if (!kp::CreateDetachedProcess(arguments, kp::WideToUtf8(ProgramFolderPath()), &process)) {
    return DngConversion::kFailed;
  }
  CloseHandle(process.hThread);
  DngConversion result = AwaitConverter(process.hProcess, run);
  CloseHandle(process.hProcess);
  if (result == DngConversion::kConverted && !TargetWritten(target)) result = DngConversion::kFailed;
  // Tested apart from the result, because a converter that failed or was stopped may still have
  // left a file that the journal should know of.
  if (TargetWritten(target)) KluJournalNotifyChangeOrAddFileOrFolder(targetPath, 0, nullptr);
  return result;
}

std::vector<std::wstring> ConvertFilesToDng(const std::vector<std::wstring>& sources, const std::wstring& converterPath,
                                            const DngConverterRun& run, const std::function<bool()>& step) {
  std::vector<std::wstring> failed;
  for (const std::wstring& source : sources) {
    if (!step()) break;
    const std::wstring target = DngTargetPath(source);
    DngConversion result;
    if (!converterPath.empty()) {
      result = RunDngConverter(converterPath.c_str(), source.c_str(), target.c_str(), run);
    } else {
      const bool written = KimConvertRawToDNG(source.c_str(), target.c_str(), 1, 0, 1) && TargetWritten(target);
      result = written ? DngConversion::kConverted : DngConversion::kFailed;
    }
    // Cancelling ends the whole run; neither this source nor the ones after it are listed as
    // failed.
    if (result == DngConversion::kCancelled) break;
    if (result == DngConversion::kFailed) failed.push_back(source);
  }
  return failed;
}
