// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/tiff/page_output_format.h"

#include <iterator>

#include "kba/registry.h"
#include "klu/acquire/tiff/tiff_dialog_steps.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/shell/shell_helpers.h"

// Moves one output format between the registry, the fields and the format dialog. Load and Save
// use the same value names, so a caller that passes its own formatName must pass it to both, or
// the format id is read from a value Save did not write. Choose presets the dialog from the fields
// and changes them only after OK. Name and Extension look up the current format id on each call,
// so they follow a Load or a Choose at once.
void PageOutputFormat::Load(const wchar_t* key, const wchar_t* formatName, int defaultFormat) {
  info.format_id = static_cast<UINT>(LoadSettingInt(key, formatName, defaultFormat));
  info.compression = static_cast<UINT>(LoadSettingInt(key, L"CompressionType", 0));
  info.quality = LoadSettingInt(key, L"CompressionQuality", 0);
  info.mode = static_cast<UINT>(LoadSettingInt(key, L"ColorConfig", 0));
  info.flags = static_cast<UINT>(LoadSettingInt(key, L"Flags", 0));
  bitDepth = LoadSettingInt(key, L"BitDepth", 24);
  palette = LoadSettingInt(key, L"Palette", 0);
  dithering = LoadSettingInt(key, L"Dithering", 0);
}

void PageOutputFormat::Save(const wchar_t* key, const wchar_t* formatName) const {
  KbaSaveRegIntW(key, formatName, static_cast<int>(info.format_id), 0);
  KbaSaveRegIntW(key, L"CompressionType", static_cast<int>(info.compression), 0);
  KbaSaveRegIntW(key, L"CompressionQuality", static_cast<int>(info.quality), 0);
  KbaSaveRegIntW(key, L"ColorConfig", static_cast<int>(info.mode), 0);
  KbaSaveRegIntW(key, L"Flags", static_cast<int>(info.flags), 0);
  KbaSaveRegIntW(key, L"BitDepth", bitDepth, 0);
  KbaSaveRegIntW(key, L"Palette", palette, 0);
  KbaSaveRegIntW(key, L"Dithering", dithering, 0);
}

bool PageOutputFormat::Choose(CWnd* parent) {
  CFormatSelectDlg dialog(parent);
  dialog.formatId = static_cast<int>(info.format_id);
  dialog.formatInfo = info;
  dialog.colorMode = bitDepth;
  dialog.palette = palette;
  dialog.dithering = dithering;
  if (dialog.DoModal() != IDOK) return false;
  info = dialog.formatInfo;
  // The struct copied back carries a format_id of its own, so the id chosen in the dialog is set
  // after it; in the other order the copy would overwrite it.
  info.format_id = static_cast<UINT>(dialog.formatId);
  bitDepth = dialog.colorMode;
  palette = dialog.palette;
  dithering = dialog.dithering;
  return true;
}

std::wstring PageOutputFormat::Name() const {
  std::wstring name;
  GetExportFormatName(name, info.format_id);
  return name;
}

std::wstring PageOutputFormat::Extension() const {
  wchar_t extension[32] = {};
  GetExportFormatExtension(extension, static_cast<int>(std::size(extension)), info.format_id);
  return extension;
}
