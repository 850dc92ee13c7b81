// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/web_pages.h"

#include <dlfcn.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPointer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/src/desktop_host.h"
#include "platform/ui/host_qt/src/native_child.h"
#include "platform/ui/host_qt/src/web_engine_entry.h"
#include "platform/ui/web_page.h"

// Qt's own setter of the process's share context (exported by Qt's GUI library, which its web
// engine calls too); Qt makes that context only at the application's start.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace kp::ui::qt_host {
namespace {

std::atomic<bool> g_shows_pages{false};
WebEngineCreatePageFn g_create_page = nullptr;

// The engine's library beside this one, else by the loader's search.
void* LoadEngine() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadEngine), &info) && info.dli_fname) {
    const auto beside = std::filesystem::path(info.dli_fname).parent_path() / kWebEngineLibrary;
    if (void* const library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
  }
  return dlopen(kWebEngineLibrary, RTLD_NOW | RTLD_LOCAL);
}

QOpenGLContext* g_share_context = nullptr;

// The context that the pages' OpenGL contexts share with, which the engine asks for. Qt makes
// one at the application's start when asked to; made here, with the first page, a start loads
// no OpenGL driver for it. Under the leak checker what the driver keeps to its unloading is not
// counted, as at the application's start.
bool MakeShareContext() {
#if defined(__SANITIZE_ADDRESS__)
  const __lsan::ScopedDisabler driver_start;
#endif
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(QSurfaceFormat::defaultFormat());
  if (!context->create()) {
    std::fprintf(stderr, "web pages cannot be shown: no OpenGL context\n");
    return false;
  }
  g_share_context = context.release();
  qt_gl_set_global_share_context(g_share_context);
  return true;
}

void EndShareContext() {
  qt_gl_set_global_share_context(nullptr);
  delete std::exchange(g_share_context, nullptr);
}

// The engine is mapped, and its schemes registered, when the first page is made: a start maps
// none of its libraries. The first call decides; false when pages cannot be shown.
bool LoadEngineOnce() {
  static const bool loaded = [] {
    if (!g_shows_pages || !MakeShareContext()) return false;
    void* const library = LoadEngine();
    if (!library) {
      std::fprintf(stderr, "web pages cannot be shown: %s\n", dlerror());
      return false;
    }
    auto prepare = reinterpret_cast<WebEnginePrepareFn>(dlsym(library, kWebEnginePrepare));
    auto create = reinterpret_cast<WebEngineCreatePageFn>(dlsym(library, kWebEngineCreatePage));
    if (!prepare || !create) return false;
    prepare();
    // The engine's objects, made from here on, end after the application, whose end reaches them;
    // the share context ends before the application, while the display it was made on is open.
    std::atexit(EndApplication);
    std::atexit(EndShareContext);
    g_create_page = create;
    return true;
  }();
  return loaded;
}

// A page of the engine in its native child window; the window leaves the host's care first.
class DesktopPage final : public WebPage {
 public:
  DesktopPage(std::unique_ptr<WebPage> page, QWindow* window) : page_(std::move(page)), window_(window) {}
  ~DesktopPage() override {
    if (window_) DetachNativeChild(*window_);
    // The OpenGL driver the page drew through stays for the display's end.
    KeepLoadedLibraries();
  }
  void LoadHtml(std::string_view html, const std::wstring& base) override { page_->LoadHtml(html, base); }
  void Navigate(const std::wstring& url) override { page_->Navigate(url); }
  bool HasDocument() const override { return page_->HasDocument(); }
  std::wstring Url() const override { return page_->Url(); }
  std::wstring Title() const override { return page_->Title(); }
  bool Busy() const override { return page_->Busy(); }
  void RunScript(const std::wstring& script, std::function<void(ScriptAnswer)> answer) override {
    page_->RunScript(script, std::move(answer));
  }
  bool ExposeBridge(const std::wstring& name) override { return page_->ExposeBridge(name); }
  bool ExposeBridgeToOrigin(const std::wstring& name, const std::wstring& origin) override {
    return page_->ExposeBridgeToOrigin(name, origin);
  }
  bool Grab(PagePicture* picture) override { return page_->Grab(picture); }

 private:
  std::unique_ptr<WebPage> page_;
  QPointer<QWindow> window_;
};

class DesktopWebPages final : public WebPageHost {
 public:
  explicit DesktopWebPages(DesktopHost& host) : host_(host) {}

  std::unique_ptr<WebPage> CreatePage(HWND child, WebPageEvents& events, const WebPageOptions& options) override {
    if (!host_.OnHostThread() || !LoadEngineOnce()) return nullptr;
    QWindow* window = nullptr;
    NativeFocus* focus = nullptr;
    std::unique_ptr<WebPage> page(g_create_page(&events, &options, &window, &focus));
    if (!page || !window) return nullptr;
    if (!AttachNativeChild(host_, child, *window, true, focus, options.drawn_out_of_sight)) return nullptr;
    return std::make_unique<DesktopPage>(std::move(page), window);
  }

 private:
  DesktopHost& host_;
};

std::unique_ptr<DesktopWebPages> g_pages;
WebPageHost* g_pages_before = nullptr;

}  // namespace

void ShowsWebPages() { g_shows_pages = true; }


void InstallDesktopWebPages(DesktopHost& host) {
  if (g_pages) return;
  g_pages = std::make_unique<DesktopWebPages>(host);
  g_pages_before = SetWebPageHost(g_pages.get());
}

void RemoveDesktopWebPages() {
  if (!g_pages) return;
  SetWebPageHost(g_pages_before);
  g_pages.reset();
}

}  // namespace kp::ui::qt_host
