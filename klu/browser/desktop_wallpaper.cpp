// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/desktop_wallpaper.h"

#include <cmath>
#include <filesystem>

#include "kba/image_scaling.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "klu/utils/window_placement.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/registry.h"

namespace {

// Loads a photo, resizes it if the placement asks for that, saves it as the suite's bitmap,
// records the placement in the registry and has the desktop show the file. SetDesktopWallpaper
// runs these steps in order and gives up with FALSE when loading, resizing or saving fails, at
// which point the registry is still unchanged. An empty path or placement 0 skips them and clears
// the wallpaper.
constexpr WORD kBmpFormat = 40;
constexpr WORD kSuperSampling = 3;
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// "TileWallpaper" and "WallpaperStyle" of each placement from 1 to 5.
constexpr const wchar_t* kTile[] = {L"0", L"1", L"0", L"0", L"0"};
// Both tables are indexed by placement - 1: placement 2 gives tile 1 and style 0, placement 3
// gives tile 0 and style 2. Placements 4 and 5 use the same values as centred, because their
// resizing is already in the bitmap.
constexpr const wchar_t* kStyle[] = {L"0", L"0", L"2", L"0", L"0"};

BOOL ShowWallpaper(const std::wstring& path) {
  return SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(path.c_str()),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

// The suite's bitmap file, its folder made; empty when the folder cannot be.
std::filesystem::path WallpaperFile() {
  const std::filesystem::path folder = std::filesystem::path(kp::shell::DataHomeFolder()) / "kelvo";
  std::error_code error;
  // The return value is also false for a folder that already exists, so only the error code tells
  // a failure.
  std::filesystem::create_directories(folder, error);
  if (error || kp::shell::DataHomeFolder().empty()) return {};
  return folder / "KLUWallPaper.bmp";
}

// The picture resized for the placement on the first monitor (made true colour first when it
// has a palette); false when a copy cannot be made.
bool ResizeForPlacement(KimImageRef& picture, int placement) {
  if (placement != kWallpaperReduced && placement != kWallpaperFitted) return true;
  RECT monitor{};
  GetMonitorRectByIndex(&monitor, 0, FALSE);
  const SIZE size = WallpaperSize({KIMWidth(picture.Get()), KIMHeight(picture.Get())},
                                  {monitor.right - monitor.left, monitor.bottom - monitor.top}, placement);
  // A picture that already has the target size skips both the colour conversion and the
  // resampling.
  if (size.cx == KIMWidth(picture.Get()) && size.cy == KIMHeight(picture.Get())) return true;
  // The argument is worked out before Reset runs, so the old picture is still held while the new
  // one is made from it.
  if (KIMbpp(picture.Get()) <= 8) picture.Reset(KimMakeTrueColor(picture.Get(), -1));
  if (picture.Get()) picture.Reset(KIMNewSizeImageEx(picture.Get(), size.cx, size.cy, kSuperSampling, nullptr));
  return picture.Get() != 0;
}

void WritePlacement(int placement) {
  // Keeps placement - 1 inside the five-entry tables.
  if (placement < 1 || placement > 5) return;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  for (const auto& [name, value] : {std::pair{L"TileWallpaper", kTile[placement - 1]},
                                    std::pair{L"WallpaperStyle", kStyle[placement - 1]}}) {
    // Each value is one digit and its terminator, hence the fixed size of two characters.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), 2 * sizeof(wchar_t));
  }
  RegCloseKey(key);
}

}  // namespace

SIZE WallpaperSize(SIZE photo, SIZE monitor, int placement) {
  const bool larger = photo.cx > monitor.cx || photo.cy > monitor.cy;
  // An 800x600 photo on a 1920x1080 monitor stays as it is when reduced, but becomes 1920x1440
  // when fitted.
  if (placement != kWallpaperFitted && !(placement == kWallpaperReduced && larger)) return photo;
  // Guards the divisions below against a zero side.
  if (photo.cx <= 0 || photo.cy <= 0) return photo;
  if (photo.cx >= photo.cy) {
    // Adding 0.5 rounds to the nearest pixel: 3001x2000 on a monitor 1920 wide gives 1279.57, so
    // the height becomes 1280 and not 1279.
    return {monitor.cx, static_cast<LONG>(static_cast<double>(photo.cy) * monitor.cx / photo.cx + 0.5)};
  }
  return {static_cast<LONG>(static_cast<double>(photo.cx) * monitor.cy / photo.cy + 0.5), monitor.cy};
}

BOOL SetDesktopWallpaper(const wchar_t* path, int placement) {
  if (!path || !*path || placement == kWallpaperNone) return ShowWallpaper(L"");
  KimImageRef picture(KIMLoadImageW(nullptr, path, nullptr, 0, 0));
  const std::filesystem::path file = WallpaperFile();
  if (!picture.Get() || file.empty() || !ResizeForPlacement(picture, placement)) return FALSE;
  if (!KIMSaveImageW(picture.Get(), file.wstring().c_str(), kBmpFormat, 1, 70, nullptr)) return FALSE;
  // Written before the desktop is told of the file, so that the new placement is in the registry
  // when the wallpaper changes.
  WritePlacement(placement);
  return ShowWallpaper(file.wstring());
}

std::wstring CurrentWallpaperPath() {
  wchar_t path[MAX_PATH * 4] = {};
  return SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH * 4, path, 0) ? std::wstring(path) : std::wstring();
}
