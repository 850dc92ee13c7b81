// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's desktop wallpaper commands: the focused photo as the wallpaper in one of five
// placements, and the wallpaper removed after a question naming it.
#include "klu/browser/browser_frame.h"
#include "klu/browser/desktop_wallpaper.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/sysmetrics.h"

namespace {

constexpr UINT kRemoveWallpaperCommand = 10117;
constexpr UINT kRemoveQuestion = 31662, kNotChangedText = 31663;

// The placement of a wallpaper command; 0 for other commands.
int PlacementOf(UINT id) {
  switch (id) {
    case 10116: return kWallpaperCentred;
    case 10121: return kWallpaperTiled;
    case 10119: return kWallpaperStretched;
    case 10118: return kWallpaperReduced;
    case 10120: return kWallpaperFitted;
    default: return 0;
  }
}

}  // namespace

BOOL CKluBrowser::OnWallpaperCommand(UINT id) {
  if (id == kRemoveWallpaperCommand) {
    const std::wstring question = LoadTextFilled(kRemoveQuestion, {CurrentWallpaperPath()});
    if (AppMessageBox(GetSafeHwnd(), question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) != IDYES) return TRUE;
    if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(L""), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
      AppMessageBoxId(GetSafeHwnd(), kNotChangedText, MB_OK | MB_ICONERROR, -1);
    }
    return TRUE;
  }
  const int placement = PlacementOf(id);
  if (placement == 0) return FALSE;
  const std::wstring path = GetFocusedFilePath();
  if (path.empty()) return TRUE;
  if (!SetDesktopWallpaper(path.c_str(), placement)) AppMessageBoxId(GetSafeHwnd(), kNotChangedText, MB_OK | MB_ICONERROR, -1);
  return TRUE;
}
