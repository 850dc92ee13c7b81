// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/text_warm_up.h"

#include <cstddef>
#include <iterator>

#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/sysmetrics.h"

namespace {

// Letters of the main bar's and the panels' captions.
constexpr wchar_t kSample[] = L"ManagerViewerEditorFolderNavigatorPreviewInfoOrganizeCalendarFilter 0123456789";

// Measures the sample in the font made for it, which it then deletes.
void Measure(HDC dc, HFONT made) {
  if (made == nullptr) return;
  const HGDIOBJ previous = SelectObject(dc, made);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SIZE size{};
  GetTextExtentPoint32W(dc, kSample, static_cast<int>(std::size(kSample) - 1), &size);
  SelectObject(dc, previous);
  DeleteObject(made);
}

// The interface fonts of the look: the message font and its bold form, and the dialog font;
// and the sizes the main frame's first text takes: the module buttons' large bold message
// font and the panel list's larger dialog font.
void WarmUp() {
  NONCLIENTMETRICSW nonClient{};
  nonClient.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, nonClient.cbSize, &nonClient, 0)) return;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  LOGFONTW bold = nonClient.lfMessageFont;
  bold.lfWeight = FW_BOLD;
  LOGFONTW dialog{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof dialog, &dialog);
  for (const LOGFONTW& font : {nonClient.lfMessageFont, bold, dialog}) Measure(dc, CreateFontIndirectW(&font));
  Measure(dc, theThemeManager.CreateLargeUIFont(TRUE));
  Measure(dc, theThemeManager.CreateDialogFont(-14, FALSE, FALSE, FALSE));
  DeleteDC(dc);
}

}  // namespace

void TextWarmUp::Start() {
  if (!thread_.joinable()) thread_ = std::thread(WarmUp);
}

void TextWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}
