// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/web_engine/src/schemes.h"

#include <QBuffer>
#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "platform/ui/web_page.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

namespace kp::ui::web_engine {
namespace {

constexpr WORD kHtmlResource = 23;

// The pages of the resource modules: res://<module>/<number> is the module's HTML resource of
// that number; any other name is an empty page (the address of pages written from memory).
class ResourceHandler final : public QWebEngineUrlSchemeHandler {
 public:
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    QByteArray bytes;
    bool number = false;
    const int id = url.path().mid(1).toInt(&number);
    if (number) {
      const HMODULE module = GetModuleHandleW(url.host().toStdWString().c_str());
      const auto data = module ? kp::FindResourceData(module, kHtmlResource, static_cast<WORD>(id)) : std::nullopt;
      if (!data) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
      }
      bytes = QByteArray(reinterpret_cast<const char*>(data->data()), static_cast<qsizetype>(data->size()));
    }
    auto* const buffer = new QBuffer(job);
    buffer->setData(bytes);
    job->reply("text/html", buffer);
  }
};

void Register(const char* name, QWebEngineUrlScheme::Syntax syntax, QWebEngineUrlScheme::Flags flags) {
  QWebEngineUrlScheme scheme(name);
  scheme.setSyntax(syntax);
  scheme.setFlags(flags);
  QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace

void RegisterSchemes() {
  // Only the suite's own pages may load these: a remote page reaches none of them.
  const QWebEngineUrlScheme::Flags own = QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme;
  Register(kResourceScheme, QWebEngineUrlScheme::Syntax::Host,
           own | QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
  Register(kActionScheme, QWebEngineUrlScheme::Syntax::Path, own);
  Register(kMenuScheme, QWebEngineUrlScheme::Syntax::Path, own);
}

void InstallSchemeHandlers() {
  static ResourceHandler* const resources = new ResourceHandler;
  static const bool installed = [] {
    QQuickWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kResourceScheme, resources);
    return true;
  }();
  (void)installed;
}

}  // namespace kp::ui::web_engine
