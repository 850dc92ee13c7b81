// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/post_copy_steps.h"

#include <sys/stat.h>

#include <functional>
#include <memory>

#include "kba/cache_manager.h"
#include "kba/kim_file_transforms.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_info_files.h"
#include "klu/acquire/import/disk_device_engine.h"
#include "klu/acquire/import/import_names.h"
#include "klu/acquire/import/import_progress.h"
#include "klu/utils/app_media_context.h"
#include "platform/win/text.h"

namespace {

// Text ids for OpenImportProgress: the steps share one status text and have a caption each.
constexpr UINT kStepStatusText = 30257;
constexpr UINT kPrefetchCaption = 30250;
constexpr UINT kAuthorCaption = 30253;
constexpr UINT kProfileCaption = 30254;
constexpr UINT kRotateCaption = 30256;
// Format numbers as KIMGetFormatFileNDAW returns them; the rotate step leaves files of other
// formats alone.
constexpr UINT kJpegFormat = 90, kTiffFormat = 30;

using FileStep = std::function<void(const std::wstring& path)>;

// One step over every file, with a progress window over the owner when there is one.
void RunStep(HWND owner, UINT caption, const std::vector<std::wstring>& files, const FileStep& step) {
  // May be null, and the step then runs over the files without a window and without a way to
  // cancel it.
  std::unique_ptr<CBrowseProgress> progress =
      OpenImportProgress(owner, caption, kStepStatusText, static_cast<int>(files.size()));
  for (const std::wstring& path : files) {
    // Asked between files, so a file that has been started is finished before the step ends.
    if (progress && progress->IsCancelled()) break;
    step(path);
    if (progress) progress->StepWithTextW(ImportNameOf(path).c_str());
  }
  if (progress) progress->DestroyWindow();
}

// The profile call fills size through its reference, so size may be tested only after it; an empty
// profile counts as none.
bool CameraProfileWanted() {
  int size = 0;
  return KimICMGetUseICM() != 0 && KimICMGetCameraProfile(size) != nullptr && size > 0;
}

// The modes of the copies, each with the owner's write right added for the steps.
std::vector<mode_t> MakeWritable(const std::vector<std::wstring>& files) {
  std::vector<mode_t> modes;
  for (const std::wstring& path : files) {
    struct stat info {};
    const std::string narrow = kp::WideToUtf8(path);
    // 0 marks a copy whose mode could not be read, and it is skipped here and in RestoreModes.
    // Otherwise the permission bits are kept: a read-only 0444 is remembered as such and becomes
    // 0644 for the steps.
    modes.push_back(::stat(narrow.c_str(), &info) == 0 ? info.st_mode & 07777 : 0);
    if (modes.back() != 0 && (modes.back() & S_IWUSR) == 0) ::chmod(narrow.c_str(), modes.back() | S_IWUSR);
  }
  return modes;
}

void RestoreModes(const std::vector<std::wstring>& files, const std::vector<mode_t>& modes) {
  // Entry i of modes belongs to file i, so both lists must keep the same order.
  for (size_t i = 0; i < files.size() && i < modes.size(); ++i) {
    if (modes[i] != 0) ::chmod(kp::WideToUtf8(files[i]).c_str(), modes[i]);
  }
}

}  // namespace

// The colour profile is no part of the request: it can make the steps necessary even when every
// switch of the request is off.
BOOL PostCopyStepsWanted(const DiskDeviceTransfer& request) {
  return request.rotate || request.authorOn || request.copyrightOn || CameraProfileWanted();
}

void RunPostCopySteps(HWND owner, const std::vector<std::wstring>& files, const DiskDeviceTransfer& request) {
  if (PostCopyStepsWanted(request)) {
    const std::vector<mode_t> modes = MakeWritable(files);
    if (request.rotate) {
      RunStep(owner, kRotateCaption, files, [](const std::wstring& path) {
        const UINT format = KIMGetFormatFileNDAW(path.c_str());
        // Source and target are the same path: the copy is turned in place.
        if (format == kJpegFormat || format == kTiffFormat) KimTransformByFlagW(path.c_str(), path.c_str(), 1, 1);
      });
    }
    if (request.authorOn || request.copyrightOn) {
      // Only the switched-on texts are written (an empty one as empty): the value of a switched-off
      // one, which the camera may have set, stays in the file.
      const int mask = (request.authorOn ? 1 : 0) | (request.copyrightOn ? 2 : 0);
      const wchar_t* author = request.authorText ? request.authorText : L"";
      const wchar_t* copyright = request.copyrightText ? request.copyrightText : L"";
      RunStep(owner, kAuthorCaption, files, [mask, author, copyright](const std::wstring& path) {
        KimSetAuthorAndCopyrightW(path.c_str(), mask, author, copyright);
      });
    }
    if (CameraProfileWanted()) {
      int size = 0;
      // This call sets size, so it has to come before the lambda below takes its copy of it.
      const BYTE* profile = KimICMGetCameraProfile(size);
      RunStep(owner, kProfileCaption, files,
              [profile, size](const std::wstring& path) { KimICMAddProfileToImage(path.c_str(), profile, size, 1); });
    }
    // Also reached after a Cancel, which only leaves the loop in RunStep, so copies do not stay
    // writable.
    RestoreModes(files, modes);
  }
  tagKdaContext* context = GetAppMediaContext();
  // Without a media context there is no cache to queue for; the copies themselves are finished by
  // now.
  if (context == nullptr) return;
  RunStep(owner, kPrefetchCaption, files,
          [context](const std::wstring& path) { KdaCachePrefetchImage(context, path.c_str(), nullptr); });
}
