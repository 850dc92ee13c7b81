// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/text_warm_up.h"

#include <cstddef>
#include <iterator>
#include <utility>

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

// The interface fonts of the look. First the look's dialog font, which the main frame measures
// first (its figures size the tool bars' value fields), so that this measurement does not wait
// while the thread prepares the others; then the message font and its bold form, and the dialog
// font; and the sizes the main frame's first text takes: the module buttons' large bold message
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
  Measure(dc, theThemeManager.CreateDialogFont(0, FALSE, FALSE, FALSE));
  for (const LOGFONTW& font : {nonClient.lfMessageFont, bold, dialog}) Measure(dc, CreateFontIndirectW(&font));
  Measure(dc, theThemeManager.CreateLargeUIFont(TRUE));
  Measure(dc, theThemeManager.CreateDialogFont(-14, FALSE, FALSE, FALSE));
  DeleteDC(dc);
}

// The thread's start: it takes back the processors it was kept from, when they are known.
void* RunWarmUp(void* processors) {
  if (processors) sched_setaffinity(0, sizeof(cpu_set_t), static_cast<const cpu_set_t*>(processors));
  WarmUp();
  return nullptr;
}

// Keeps a new thread off the caller's processor while the process may use another.
void AvoidTheCallersProcessor(const cpu_set_t& processors, pthread_attr_t& attributes) {
  const int current = sched_getcpu();
  if (current < 0) return;
  cpu_set_t others = processors;
  CPU_CLR(current, &others);
  if (CPU_COUNT(&others) > 0) pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
}

}  // namespace

void TextWarmUp::Start() {
  if (thread_) return;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  const bool known = sched_getaffinity(0, sizeof processors_, &processors_) == 0;
  if (known) AvoidTheCallersProcessor(processors_, attributes);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, RunWarmUp, known ? &processors_ : nullptr) == 0) thread_ = thread;
  pthread_attr_destroy(&attributes);
}

void TextWarmUp::Wait() {
  if (thread_) pthread_join(*std::exchange(thread_, std::nullopt), nullptr);
}
