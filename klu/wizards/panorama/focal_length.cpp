// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/focal_length.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "kba/registry.h"

namespace {

// Settles a project's focal35 from its camera data and keeps the list of recent cameras that
// supplies missing crop factors. DetermineFocalLength looks the camera up through
// LoadRecentCameras and leaves the arithmetic to CalcFocal35, while SaveRecentCamera reorders the
// same list and writes it back. Cameras are matched by exact maker and model text, and the
// settings keys count from 1 while the arrays count from 0.
constexpr int kMinFocal35 = 10, kMaxFocal35 = 5000;

void RecentKey(int n, wchar_t* key, size_t size) { std::swprintf(key, size, L"%ls%i", L"Cameras\\Recent", n); }

// Copies the loaded text (truncated to the field) and frees it.
void TakeText(wchar_t* loaded, wchar_t* field, size_t size) {
  std::wcsncpy(field, loaded ? loaded : L"", size - 1);
  // wcsncpy writes no terminator when the text fills the space it is given.
  field[size - 1] = L'\0';
  KbaFreeLoadedStringW(loaded);
}

bool SameCamera(const sCameraInfo& a, const sCameraInfo& b) {
  return std::wcscmp(a.maker, b.maker) == 0 && std::wcscmp(a.model, b.model) == 0;
}

}  // namespace

void CalcFocal35(CPanoramaData* project) {
  const sCameraInfo& camera = project->camera;
  if (camera.cropFactor == 0) return;
  // Factor 160 and a 50 mm lens give 80; factor 160 and 5 mm give 8, which is raised to 10.
  const float focal = static_cast<float>(camera.cropFactor) * camera.focalLength / 100.0f;
  project->focal35 = std::clamp(static_cast<int>(std::lround(focal)), kMinFocal35, kMaxFocal35);
}

void DetermineFocalLength(CPanoramaData* project) {
  sCameraInfo& camera = project->camera;
  if (camera.flags & kCameraFocalRead) {
    // The 0 stands unless a remembered camera with a nonzero crop factor matches below.
    project->focal35 = 0;
    if ((camera.flags & kCameraMakerRead) && (camera.flags & kCameraModelRead)) {
      sCameraInfo recent[kRecentCameraCount];
      const int count = LoadRecentCameras(project, recent);
      const sCameraInfo* match = std::find_if(recent, recent + count, [&](const sCameraInfo& entry) {
        return SameCamera(entry, camera);
      });
      if (match != recent + count) {
        camera.cropFactor = match->cropFactor;
        CalcFocal35(project);
      }
    }
  }
  // Coming last, the stored value replaces any computed one, and it is not limited to 10..5000.
  if (camera.flags & kCameraFocal35Read) project->focal35 = static_cast<int>(std::lround(camera.focalLength35));
}

int LoadRecentCameras(CPanoramaData* /*project*/, sCameraInfo* entries) {
  int count = 0;
  for (int n = 1; n <= kRecentCameraCount; ++n) {
    wchar_t key[64];
    RecentKey(n, key, 64);
    sCameraInfo& entry = entries[count];
    TakeText(KbaLoadRegStringW(key, L"CameraModel", L"", 0), entry.model, 256);
    // The first empty model ends the list, so entries behind a gap are not read.
    if (entry.model[0] == L'\0') break;
    TakeText(KbaLoadRegStringW(key, L"CameraMaker", L"", 0), entry.maker, 256);
    entry.cropFactor = KbaLoadRegIntW(key, L"CropFactor", kDefaultCropFactor, 0, 0, 0);
    ++count;
  }
  return count;
}

void SaveRecentCamera(CPanoramaData* project) {
  sCameraInfo entries[kRecentCameraCount];
  int count = LoadRecentCameras(project, entries);
  const sCameraInfo* found = std::find_if(entries, entries + count, [&](const sCameraInfo& entry) {
    return SameCamera(entry, project->camera);
  });
  // The entries before the camera's old place (all of them when it is new) move one place down.
  int last = static_cast<int>(found - entries);
  // A new camera in a full list gives last = 4: entries 0 to 3 move down and the oldest is
  // overwritten. A camera found at place 2 moves only entries 0 and 1.
  if (found == entries + count) {
    count = std::min(count + 1, kRecentCameraCount);
    last = count - 1;
  }
  std::move_backward(entries, entries + last, entries + last + 1);
  entries[0] = project->camera;
  for (int n = 1; n <= count; ++n) {
    wchar_t key[64];
    RecentKey(n, key, 64);
    KbaSaveRegStringW(key, L"CameraMaker", entries[n - 1].maker, 0);
    KbaSaveRegStringW(key, L"CameraModel", entries[n - 1].model, 0);
    KbaSaveRegIntW(key, L"CropFactor", entries[n - 1].cropFactor, 0);
  }
}

void FormatCropFactor(int value, wchar_t* text) {
  std::swprintf(text, 32, L"%.2f", value / 100.0);
  const size_t length = std::wcslen(text);
  // Only one zero goes, so 200 reads "2.0".
  if (length >= 2 && text[length - 1] == L'0') text[length - 1] = L'\0';
}

int ParseCropFactor(const wchar_t* text) {
  // Rounding matters: 1.15 * 100 falls just below 115 in binary and would truncate to 114.
  return static_cast<int>(std::lround(std::wcstod(text, nullptr) * 100.0));
}
