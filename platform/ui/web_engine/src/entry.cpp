// SPDX-License-Identifier: GPL-3.0-or-later
// The library's entry points, looked up by name by the desktop host.
#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <memory>

#include "platform/ui/host_qt/src/web_engine_entry.h"
#include "platform/ui/web_engine/src/engine_page.h"
#include "platform/ui/web_engine/src/schemes.h"

extern "C" __attribute__((visibility("default"))) void KelvoWebEnginePrepare() {
  // The suite's pages are plain documents, drawn without the GPU: the engine's in-process GPU
  // thread otherwise still drew as the program ended, after the windows' OpenGL had gone, and
  // the program crashed at its end.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--disable-gpu")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --disable-gpu");
  // The host loads this library with the first page, after the application object exists and
  // after it made the share context; the engine's own start-up call, which is for programs that
  // start it before their application, is not made.
  kp::ui::web_engine::RegisterSchemes();
}

extern "C" __attribute__((visibility("default"))) kp::ui::WebPage* KelvoWebEngineCreatePage(
    kp::ui::WebPageEvents* events, const kp::ui::WebPageOptions* options, QWindow** window,
    kp::ui::qt_host::NativeFocus** focus) {
  kp::ui::web_engine::InstallSchemeHandlers();
  auto page = std::make_unique<kp::ui::web_engine::EnginePage>(*events, *options);
  if (!page->Window()) return nullptr;
  *window = page->Window();
  *focus = page.get();
  return page.release();
}
