// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/web_engine/src/engine_page.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "platform/win/text.h"

namespace kp::ui::web_engine {
namespace {

// How often, and how far apart, a picture of the page is taken again until it settles.
constexpr int kSettleTries = 20;
constexpr DWORD kSettleStepMs = 150;

// The view of every page; `page` is the EnginePage of its own context, and none once the page
// ended before its view (see ~EnginePage): the view then asks and answers nothing, follows no
// link and shows no menu.
constexpr char kViewSource[] = R"(
import QtQuick
import QtWebEngine
WebEngineView {
  Component.onCompleted: {
    settings.showScrollBars = page.scrollBars()
    settings.javascriptCanPaste = page.trusted()
    settings.javascriptCanAccessClipboard = page.trusted()
  }
  settings.localContentCanAccessRemoteUrls: false
  settings.focusOnNavigationEnabled: false
  onNavigationRequested: function(request) { if (page) page.navigationRequested(request); else request.reject() }
  onNewWindowRequested: function(request) { if (page) page.newWindowRequested() }
  onLoadingChanged: function(info) { if (page) page.loadingChanged(info.url, info.status, info.errorCode) }
  onTitleChanged: if (page) page.titleChanged(title)
  onLoadProgressChanged: if (page) page.progressChanged(loadProgress)
  onLinkHovered: function(hoveredUrl) { if (page) page.linkHovered(hoveredUrl) }
  onJavaScriptConsoleMessage: function(level, message, line, source) {
    if (page) page.consoleMessage(message, line, source)
  }
  onContextMenuRequested: function(request) { if (!page || !page.contextMenu()) request.accepted = true }
  function runScript(id, script) {
    runJavaScript(script, function(result) {
      if (page) page.scriptAnswered(id, JSON.stringify(result === undefined ? null : result))
    })
  }
}
)";

QQmlEngine& SharedEngine() {
  static QQmlEngine* const engine = new QQmlEngine(QCoreApplication::instance());  // goes with the application
  return *engine;
}

QUrl ToUrl(const std::wstring& text) { return QUrl(QString::fromStdWString(text)); }

std::wstring Wide(const QUrl& url) { return url.toString().toStdWString(); }

bool IsWebScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https";
}

// The origin of a web address: its scheme, host and port (the scheme's own port when it names
// none); empty for an address of any other scheme or without a host.
QUrl OriginOf(const QUrl& url) {
  if (!url.isValid() || !IsWebScheme(url) || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  QUrl origin;
  origin.setScheme(scheme);
  origin.setHost(url.host().toLower());
  origin.setPort(url.port(scheme == "https" ? 443 : 80));
  return origin;
}

// What the channel's script is: the transport's client side, shipped with the channel module.
QString ChannelScript() {
  QFile file(":/qtwebchannel/qwebchannel.js");
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Whether the address is a file under the folder (an absolute path; empty: no file is).
bool UnderFolder(const QUrl& url, const std::wstring& folder) {
  if (folder.empty() || !url.isLocalFile()) return false;
  const std::filesystem::path file = std::filesystem::path(url.toLocalFile().toStdString()).lexically_normal();
  const std::filesystem::path root = std::filesystem::path(WideToUtf8(folder)).lexically_normal();
  const auto [end, at] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return end == root.end() || (std::next(end) == root.end() && end->empty());
}

void Log(const char* what, const QUrl& url) {
  std::fprintf(stderr, "web page: %s %s\n", what, url.toString().toUtf8().constData());
}

}  // namespace

EnginePage::EnginePage(WebPageEvents& events, const WebPageOptions& options) : events_(events), options_(options) {
  context_ = new QQmlContext(SharedEngine().rootContext(), this);
  context_->setContextProperty("page", this);
  QQmlComponent component(&SharedEngine());
  component.setData(kViewSource, QUrl());
  view_ = qobject_cast<QQuickItem*>(component.create(context_));
  if (!view_) {
    std::fprintf(stderr, "web page: %s\n", component.errorString().toUtf8().constData());
    return;
  }
  window_ = new QQuickWindow;
  // The view stands between two edges of the window's tab order. The page's own order runs
  // inside the view, which the engine leaves for the next item as Tab passes its end.
  // The edges may outlive the page (see the destructor).
  const QPointer<EnginePage> self(this);
  before_ = new FocusEdge(window_->contentItem(), [self] {
    if (self && self->leaves) self->leaves(true);
  });
  // A plain page of local files has a profile of its own, off the record, where the suite's
  // schemes have no handlers.
  if (!options_.local_folder.empty()) {
    view_->setProperty("profile", QVariant::fromValue(new QQuickWebEngineProfile(view_)));
  }
  view_->setParentItem(window_->contentItem());
  view_->setParent(window_);
  view_->setActiveFocusOnTab(false);
  new FocusEdge(window_->contentItem(), [self] {
    if (self && self->leaves) self->leaves(false);
  });
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
    if (window && window == window_) TakeEntry();
  });
  const auto fit = [this] {
    if (window_ && view_) view_->setSize(window_->size());
  };
  connect(window_, &QWindow::widthChanged, this, fit);
  // The channel's transport goes into each document as it is made, so it stands from the start;
  // the bridge answers only the suite's own pages and a remote page of the one origin granted it.
  channel_ = std::make_unique<QQmlWebChannel>();
  bridge_ = std::make_unique<BridgeObject>([this](const QString& name, const QString& json) { BridgeCalled(name, json); });
  channel_->registerObject("kluHost", bridge_.get());
  view_->setProperty("webChannel", QVariant::fromValue(channel_.get()));
  connect(window_, &QWindow::heightChanged, this, fit);
}

class EnginePage::HandlerCall {
 public:
  explicit HandlerCall(EnginePage* page) : page_(page) { ++page->handler_calls_; }
  ~HandlerCall() {
    if (page_) --page_->handler_calls_;
  }
  HandlerCall(const HandlerCall&) = delete;
  HandlerCall& operator=(const HandlerCall&) = delete;

 private:
  QPointer<EnginePage> page_;
};

EnginePage::~EnginePage() {
  scripts_.clear();
  if (handler_calls_ == 0 || !window_) {
    delete window_.data();
    return;
  }
  // Ended from an event that one of the view's handlers reported: the view goes once that
  // handler has returned, hidden, without this page and with its own context and channel.
  window_->hide();
  context_->setContextProperty("page", QVariant());
  context_->setParent(window_);
  if (channel_) {
    channel_->deregisterObject(bridge_.get());
    channel_.release()->setParent(window_);
  }
  window_->deleteLater();
}

void FocusEdge::focusInEvent(QFocusEvent* event) {
  QQuickItem::focusInEvent(event);
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) reached_();
}

void EnginePage::Enter(Entry entry) {
  entry_ = entry;
  if (QGuiApplication::focusWindow() == window_) TakeEntry();
}

// The view takes the focus: at the page's first or last link or field, which the engine chooses
// when the focus comes by Tab or Shift+Tab, else where the page had it. Its item loses the focus
// first, so that the engine hears of the entry even when it had the focus before.
void EnginePage::TakeEntry() {
  if (!entry_ || !view_) return;
  const Entry entry = *std::exchange(entry_, std::nullopt);
  QQuickItem* const focus = window_->activeFocusItem();
  const bool inside = focus && (focus == view_ || view_->isAncestorOf(focus));
  if (entry == Entry::kKept) {
    if (!inside) view_->forceActiveFocus(Qt::OtherFocusReason);
    return;
  }
  before_->forceActiveFocus(Qt::OtherFocusReason);
  view_->forceActiveFocus(entry == Entry::kFirst ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void EnginePage::LoadHtml(std::string_view html, const std::wstring& base) {
  if (!view_) return;
  loading_html_ = true;
  html_base_ = ToUrl(base);
  QMetaObject::invokeMethod(view_, "loadHtml", Q_ARG(QString, QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()))),
                            Q_ARG(QUrl, html_base_));
}

void EnginePage::Navigate(const std::wstring& url) {
  if (view_) view_->setProperty("url", ToUrl(url));
}

std::wstring EnginePage::Url() const { return view_ ? Wide(view_->property("url").toUrl()) : std::wstring(); }

std::wstring EnginePage::Title() const {
  return view_ ? view_->property("title").toString().toStdWString() : std::wstring();
}

bool EnginePage::Busy() const { return view_ && view_->property("loading").toBool(); }

void EnginePage::RunScript(const std::wstring& script, std::function<void(ScriptAnswer)> answer) {
  if (!view_) {
    answer(std::nullopt);
    return;
  }
  const int id = next_script_++;
  scripts_[id] = std::move(answer);
  QMetaObject::invokeMethod(view_, "runScript", Q_ARG(QVariant, id), Q_ARG(QVariant, QString::fromStdWString(script)));
}

void EnginePage::scriptAnswered(int id, const QVariant& json) {
  const HandlerCall call(this);
  const auto found = scripts_.find(id);
  if (found == scripts_.end()) return;
  auto answer = std::move(found->second);
  scripts_.erase(found);
  answer(json.toString().toStdWString());
}

// Out of sight, the engine draws its next frame only once the last one was taken: the picture
// is taken again until two in a row agree.
bool EnginePage::Grab(PagePicture* picture) {
  if (!window_ || !picture) return false;
  QImage image = window_->grabWindow();
  for (int i = 0; i < kSettleTries && window_; ++i) {
    WaitWithMessages([] { return false; }, kSettleStepMs);
    if (!window_) return false;
    QImage next = window_->grabWindow();
    if (next == image) break;
    image = std::move(next);
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return false;
  picture->width = image.width();
  picture->height = image.height();
  picture->pixels.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(&picture->pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width())], image.constScanLine(y),
                static_cast<size_t>(image.width()) * sizeof(uint32_t));
  }
  return true;
}

// A plain page of local files is never the suite's own, wherever its folder lies.
bool EnginePage::CurrentPageIsOwn() const { return view_ && options_.local_folder.empty() && IsOwnContent(Url()); }

bool EnginePage::CurrentPageIsGranted(const QString& name) const {
  return view_ && remote_grant_ && name == remote_grant_->name &&
         OriginOf(view_->property("url").toUrl()) == remote_grant_->origin;
}

bool EnginePage::ExposeBridge(const std::wstring& name) {
  if (!view_ || !has_document_ || !CurrentPageIsOwn()) return false;
  InstallBridge(name);
  return true;
}

bool EnginePage::ExposeBridgeToOrigin(const std::wstring& name, const std::wstring& origin) {
  const QUrl wanted = OriginOf(ToUrl(origin));
  const QString global = QString::fromStdWString(name);
  if (!view_ || !has_document_ || global.isEmpty() || wanted.isEmpty() ||
      OriginOf(view_->property("url").toUrl()) != wanted) {
    return false;
  }
  if (remote_grant_ && remote_grant_->name != global) return false;
  remote_grant_ = RemoteGrant{wanted, global};
  InstallBridge(name);
  return true;
}

void EnginePage::InstallBridge(const std::wstring& name) {
  const QString global = QString::fromStdWString(JsonString(name));
  // Calls made before the channel is up wait in a queue; the default value reads the name.
  const QString script = "(function(){" + ChannelScript() +
                         "\nvar queue = [], host = null;"
                         "var f = function(){ var a = JSON.stringify(Array.prototype.slice.call(arguments));"
                         " if (host) host.call(" + global + ", a); else queue.push(a); };"
                         "f.toString = function(){ return " + global + "; };"
                         "window[" + global + "] = f;"
                         "if (typeof qt === 'undefined' || !qt.webChannelTransport) return false;"
                         "new QWebChannel(qt.webChannelTransport, function(ch){ host = ch.objects.kluHost;"
                         " queue.forEach(function(a){ host.call(" + global + ", a); }); queue = []; });"
                         "return true; })()";
  RunScript(script.toStdWString(), [](ScriptAnswer) {});
}

// Each call is checked as it comes: the page may have gone elsewhere since the bridge went in.
void EnginePage::BridgeCalled(const QString& name, const QString& json_arguments) {
  if (!CurrentPageIsOwn() && !CurrentPageIsGranted(name)) {
    Log("refused a bridge call from", view_->property("url").toUrl());
    return;
  }
  const QJsonArray arguments = QJsonDocument::fromJson(json_arguments.toUtf8()).array();
  std::vector<std::wstring> texts;
  for (const QJsonValue& argument : arguments) {
    const QJsonDocument one(QJsonArray{argument});
    QString text = QString::fromUtf8(one.toJson(QJsonDocument::Compact));
    texts.push_back(text.mid(1, text.size() - 2).toStdWString());  // the value inside [ ]
  }
  events_.BridgeCall(texts);
}

void EnginePage::navigationRequested(QObject* object) {
  const HandlerCall call(this);
  auto* const request = qobject_cast<QWebEngineNavigationRequest*>(object);
  if (!request) return;
  const QUrl url = request->url();
  const bool top = request->isMainFrame();
  if (top && loading_html_ && (url.scheme() == "data" || url == html_base_)) {
    loading_html_ = false;
    return;
  }
  const std::wstring text = Wide(url);
  const bool own_link = IsOwnContent(text);
  // The plain page's own files are followed like web pages.
  if (UnderFolder(url, options_.local_folder)) {
    QPointer<EnginePage> self(this);
    const bool cancel = events_.BeforeNavigate(text, L"", top, {}, L"");
    if (cancel && self) request->reject();
    return;
  }
  // An address of a scheme the engine does not load (a page telling its window something, such
  // as a picked position) is told to the window and never followed.
  if (!IsWebScheme(url) && !own_link && top) {
    events_.BeforeNavigate(text, L"", top, {}, L"");
    request->reject();
    return;
  }
  // Remote pages reach no content of the suite and no other scheme; the suite's own pages
  // reach the web as well.
  if (!(IsWebScheme(url) || (own_link && (CurrentPageIsOwn() || !has_document_)))) {
    Log("refused the navigation to", url);
    request->reject();
    return;
  }
  QPointer<EnginePage> self(this);
  const bool cancel = events_.BeforeNavigate(text, L"", top, {}, L"");
  if (cancel && self) request->reject();
}



void EnginePage::newWindowRequested() {
  const HandlerCall call(this);
  events_.NewWindow();
}

void EnginePage::loadingChanged(const QUrl& url, int status, int error_code) {
  const HandlerCall call(this);
  QPointer<EnginePage> self(this);
  switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      // A page of another origin ends the remote grant, even should the view come back later.
      if (remote_grant_ && OriginOf(url) != remote_grant_->origin) remote_grant_.reset();
      loading_ = true;
      events_.DownloadBegin();
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      has_document_ = true;
      loading_ = false;
      events_.NavigateComplete(Wide(url));
      if (self) events_.DocumentComplete(Wide(url));
      if (self) events_.DownloadComplete();
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
      loading_ = false;
      events_.NavigateError(Wide(url), L"", error_code);
      if (self) events_.DownloadComplete();
      break;
    default:
      loading_ = false;
      events_.DownloadComplete();
  }
}

void EnginePage::consoleMessage(const QString& message, int line, const QString& source) {
  std::fprintf(stderr, "web page: %s:%d: %s\n", source.toUtf8().constData(), line, message.toUtf8().constData());
}

void EnginePage::titleChanged(const QString& title) {
  const HandlerCall call(this);
  events_.TitleChange(title.toStdWString());
}

void EnginePage::progressChanged(int progress) {
  const HandlerCall call(this);
  events_.ProgressChange(progress, 100);
}

void EnginePage::linkHovered(const QUrl& url) {
  const HandlerCall call(this);
  events_.StatusTextChange(Wide(url));
}

}  // namespace kp::ui::web_engine
