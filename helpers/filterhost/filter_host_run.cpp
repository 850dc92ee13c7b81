// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/filterhost/filter_host_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "helpers/filterhost/filter_progress.h"
#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/kpi_plugin.h"
#include "klu/editor/filter_host.h"
#include "klu/wizards/plugin_exchange_bitmap.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/ipc.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// The filter's parameter block holds sizes in 16 bits on the published interface's hosts:
// larger images are refused rather than handed on in part.
constexpr int kMaxSide = 32767;

HIMAGE ReadExchangeImage(const std::string& path) {
  return path.empty() ? 0 : PluginExchangeBitmap::LoadImage(kp::Utf8ToWide(path).c_str());
}

// Replaces the destination file with the image; false when it cannot be written whole.
bool WriteExchangeImage(const std::string& path, HIMAGE image) {
  return PluginExchangeBitmap::SaveImage(kp::Utf8ToWide(path).c_str(), image);
}

// The editor's progress window: found by its class and the title "<editor's process>:<number>".
HWND ProgressWindowOf(int32_t number) {
  if (number == 0) return nullptr;
  kp::ui::ipc::DeclareMessage(WM_KLU_PLUGIN_PROGRESS, 0);
  const std::string title = std::to_string(getppid()) + ":" + std::to_string(number);
  return FindWindowW(kFilterHostProgressClass, kp::Utf8ToWide(title).c_str());
}

// The system's colour dialog, opened fully from black with sixteen white custom colours, on a
// desktop host started for it; 0 when the user declines or no desktop can be opened.
int32_t PickFilterColour(void* /*user*/, int32_t /*kind*/, int32_t* red, int32_t* green, int32_t* blue) {
  static std::optional<kp::ui::qt_host::Scope> desktop;
  try {
    if (!desktop) desktop.emplace();
  } catch (const std::runtime_error&) {
    return 0;
  }
  COLORREF custom[16];
  std::fill(std::begin(custom), std::end(custom), 0x00FFFFFF);
  CHOOSECOLORW choice{};
  choice.lStructSize = sizeof choice;
  choice.rgbResult = 0;
  choice.lpCustColors = custom;
  choice.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!ChooseColorW(&choice)) return 0;
  *red = GetRValue(choice.rgbResult);
  *green = GetGValue(choice.rgbResult);
  *blue = GetBValue(choice.rgbResult);
  return 1;
}

// The filter rectangle: the whole image when all four sides are -1, else as given when it
// lies inside the image (an inverted one is handed on and gets no pixels).
bool FilterRectangle(const HostArguments& a, HIMAGE image, RECT* rect) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  if (a.maskrectLeft == -1 && a.maskrectTop == -1 && a.maskrectRight == -1 && a.maskrectBottom == -1) {
    *rect = RECT{0, 0, width, height};
    return true;
  }
  *rect = RECT{a.maskrectLeft, a.maskrectTop, a.maskrectRight, a.maskrectBottom};
  const auto inside = [](int32_t value, int limit) { return value >= 0 && value <= limit; };
  return inside(rect->left, width) && inside(rect->right, width) && inside(rect->top, height) &&
         inside(rect->bottom, height);
}

int ExitCodeOf(HRESULT answer) {
  switch (answer) {
    case S_FALSE: return kFilterHostCancelled;
    case E_INVALIDARG: return kFilterHostBadArguments;
    case E_OUTOFMEMORY: return kFilterHostNoMemory;
    default: return kFilterHostFilterFailed;
  }
}

struct PlugInCloser {
  void operator()(KPIPlugInState* state) const { KPIClosePlugIn(state); }
};

}  // namespace

int RunHost(const HostArguments& arguments) {
  const KimImageRef source(ReadExchangeImage(arguments.srcPath));
  if (!source.Get() || KIMbpp(source.Get()) == 8) return kFilterHostCancelled;
  const KimImageRef mask(ReadExchangeImage(arguments.maskPath));
  if (!mask.Get() || KIMWidth(mask.Get()) != KIMWidth(source.Get()) || KIMHeight(mask.Get()) != KIMHeight(source.Get())) {
    return kFilterHostCancelled;
  }
  if (KIMbpp(mask.Get()) != 8) return kFilterHostBadArguments;
  RECT rect{};
  if (KIMWidth(source.Get()) > kMaxSide || KIMHeight(source.Get()) > kMaxSide ||
      !FilterRectangle(arguments, source.Get(), &rect)) {
    return kFilterHostBadArguments;
  }
  KPIPlugInState* opened = nullptr;
  if (KPIOpenPlugIn(&opened, arguments.pluginPath.c_str()) != S_OK) return kFilterHostCancelled;
  const std::unique_ptr<KPIPlugInState, PlugInCloser> plugin(opened);
  if (KPIEnumFilter(plugin.get()) != S_OK) return kFilterHostCancelled;

  const HWND progressWindow = ProgressWindowOf(arguments.progressHwnd);
  FilterProgress progress(progressWindow ? FilterProgress::Post([progressWindow](uint32_t done, uint32_t total) {
    PostMessageW(progressWindow, WM_KLU_PLUGIN_PROGRESS, done, static_cast<LPARAM>(total));
  })
                                         : FilterProgress::Post());
  const KPIHostCallbacks callbacks{16, &progress, PostFilterProgress, PickFilterColour};
  HIMAGE filtered = 0;
  const HRESULT answer = KPIApplyFilter(plugin.get(), nullptr, source.Get(), &rect, mask.Get(), &filtered, &callbacks);
  const KimImageRef result(filtered);
  if (answer != S_OK) return ExitCodeOf(answer);
  // A result that cannot be written is no result.
  return WriteExchangeImage(arguments.destPath, result.Get()) ? kFilterHostDone : kFilterHostCancelled;
}
