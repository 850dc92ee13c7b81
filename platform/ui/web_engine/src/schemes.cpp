// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/web_engine/src/schemes.h"

#include <QBuffer>
#include <QPointer>
#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <memory>

#include "platform/com/hresult.h"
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

// The address as the page wrote it. The engine's address type refuses the parentheses that
// the in-memory images' names hold where it expects a host ("PreviewImage(160)") and then keeps
// the address only in its error text, quoted after "source was".
std::wstring RequestAddress(const QUrl& url) {
  if (url.isValid()) return url.toString().toStdWString();
  const QString error = url.errorString();
  static const QString kSource = QStringLiteral("source was \"");
  const qsizetype start = error.indexOf(kSource);
  if (start < 0) return {};
  const qsizetype from = start + kSource.size();
  const qsizetype end = error.indexOf(u'"', from);  // the engine escapes quotes inside addresses
  return end < 0 ? std::wstring() : error.mid(from, end - from).toStdWString();
}

// One request of an in-memory image: the program's request, read out whole when its content
// is there and handed to the engine's job. It ends after the job (the engine's), never inside
// a call of the program's request.
class MemoryImageReply final : public QObject, public kp::ui::SchemeRequestSink {
 public:
  MemoryImageReply(QWebEngineUrlRequestJob* job, std::unique_ptr<kp::ui::SchemeRequest> request)
      : job_(job), request_(std::move(request)) {
    connect(job, &QObject::destroyed, this, &QObject::deleteLater);
  }
  ~MemoryImageReply() override { request_->Terminate(); }

  void Start() {
    const HRESULT result = request_->Start(RequestAddress(job_->requestUrl()), this);
    if (FAILED(result) && result != E_PENDING) Fail();
  }

  void ReportData(size_t length) override {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(length));
    char chunk[16384];
    HRESULT result = S_OK;
    while (result == S_OK) {
      size_t count = 0;
      result = request_->Read(chunk, sizeof chunk, &count);
      bytes.append(chunk, static_cast<qsizetype>(count));
    }
    if (FAILED(result) || !job_ || answered_) return Fail();
    answered_ = true;
    auto* const buffer = new QBuffer(job_);
    buffer->setData(bytes);
    job_->reply(mime_, buffer);
  }
  void ReportMimeType(const char* mime) override { mime_ = mime; }
  void ReportResult(HRESULT result) override {
    if (FAILED(result)) Fail();
  }

 private:
  void Fail() {
    if (!job_ || answered_) return;
    answered_ = true;
    job_->fail(QWebEngineUrlRequestJob::UrlNotFound);
  }

  QPointer<QWebEngineUrlRequestJob> job_;
  std::unique_ptr<kp::ui::SchemeRequest> request_;
  QByteArray mime_;
  bool answered_ = false;
};

// The in-memory images. The scheme is a local one: the engine refuses it to remote pages (and
// says so in the page's console, which the page's log shows), so only the suite's own pages ask.
class MemoryImageHandler final : public QWebEngineUrlSchemeHandler {
 public:
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    std::unique_ptr<kp::ui::SchemeRequest> request = kp::ui::CreateSchemeRequest(kMemoryImageScheme);
    if (!request) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    (new MemoryImageReply(job, std::move(request)))->Start();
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
  // A path address keeps the case and the parentheses of the pictures' names as written.
  Register(kMemoryImageScheme, QWebEngineUrlScheme::Syntax::Path, own);
  Register(kActionScheme, QWebEngineUrlScheme::Syntax::Path, own);
  Register(kMenuScheme, QWebEngineUrlScheme::Syntax::Path, own);
}

void InstallSchemeHandlers() {
  static ResourceHandler* const resources = new ResourceHandler;
  static MemoryImageHandler* const images = new MemoryImageHandler;
  static const bool installed = [] {
    QQuickWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kResourceScheme, resources);
    QQuickWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kMemoryImageScheme, images);
    return true;
  }();
  (void)installed;
}

}  // namespace kp::ui::web_engine
