// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/screen_capture_settings.h"

#include <string>

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"
#include "klu/utils/text_helpers.h"

namespace {

// Builds the controller's capture record from the values under the last used key. Each value is
// read on its own with a default, some are converted on the way, and strings are copied into the
// record's fixed buffers.
constexpr int kGifFormat = 20, kWpgFormat = 50;

int LoadInt(const wchar_t* name, int def) { return KbaLoadRegIntW(kScreenCaptureLastUsedKey, name, def, 0, 0, 0); }

std::wstring LoadString(const wchar_t* name, const wchar_t* def) {
  return LoadRegString(kScreenCaptureLastUsedKey, name, def);
}

}  // namespace

ScreenCaptureSettings LoadLastUsedScreenCaptureSettings(const wchar_t* currentFolder) {
  // Zeroing the record also leaves nameDialogOpen at 0, which no read below sets.
  ScreenCaptureSettings settings{};
  // This flag and the next are stored in the opposite sense: OpenEditor 0 or missing gives
  // toEditor 1, and OpenEditor 1 gives 0.
  settings.toEditor = LoadInt(L"OpenEditor", 0) == 0 ? 1 : 0;
  settings.askName = LoadInt(L"NameAsk", 0) == 0 ? 1 : 0;
  settings.includeCursor = KbaLoadRegBOOLW(kScreenCaptureLastUsedKey, L"IncludeCursor", 0, 0);
  SafeWcsNCpy(settings.prefix, LoadString(L"Prefix", L"").c_str(), MAX_PATH);
  settings.start = LoadInt(L"Start", 0);
  settings.step = LoadInt(L"Step", 1);
  settings.digits = LoadInt(L"Digits", 3);
  settings.browseToFolder = KbaLoadRegBOOLW(kScreenCaptureLastUsedKey, L"BrowseToCustomFolder", 0, 0);
  settings.onTimer = KbaLoadRegBOOLW(kScreenCaptureLastUsedKey, L"OnTimer", 0, 0);
  settings.timerInterval = KbaLoadRegFloatW(kScreenCaptureLastUsedKey, L"TimerInterval", 1.0f, 0, 0, 0);
  settings.format = LoadInt(L"Format", 100);
  settings.compressionType = LoadInt(L"CompressionType", 0);
  settings.compressionQuality = LoadInt(L"CompressionQuality", 0);
  settings.colorConfig = LoadInt(L"ColorConfig", 0);
  settings.flags = LoadInt(L"Flags", 0);
  settings.extendedInfo = LoadInt(L"ExtendedInfo", 0);
  // Needs format to be read already. Without a stored BitDepth, format 20 or 50 gets 8 bits, and
  // the default format 100 gets 24.
  const bool palettedFormat = settings.format == kGifFormat || settings.format == kWpgFormat;
  settings.bitDepth = LoadInt(L"BitDepth", palettedFormat ? 8 : 24);
  settings.palette = LoadInt(L"Palette", 0);
  settings.dithering = LoadInt(L"Dithering", 0);
  std::wstring folder = LoadString(L"UserFolder", currentFolder ? currentFolder : L"");
  // An empty folder stays empty, since a separator alone would name the root.
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  SafeWcsNCpy(settings.folder, folder.c_str(), MAX_PATH);
  return settings;
}
