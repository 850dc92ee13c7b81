// SPDX-License-Identifier: GPL-3.0-or-later
// A page of the web engine: a Qt Quick window holding a web view, driven for the window layer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/ui/host_qt/src/native_child.h"
#include "platform/ui/web_page.h"

class QQmlContext;
class QQmlWebChannel;

namespace kp::ui::web_engine {

// What the page's bridge object hands to the owner; the page reaches it through the channel.
class BridgeObject final : public QObject {
  Q_OBJECT
 public:
  explicit BridgeObject(std::function<void(const QString&, const QString&)> call) : call_(std::move(call)) {}
  // The page's call through the global of that name, with its arguments as a JSON array text.
  Q_INVOKABLE void call(const QString& name, const QString& json_arguments) { call_(name, json_arguments); }

 private:
  std::function<void(const QString&, const QString&)> call_;
};

// An item beside the view in its window's tab order: Tab or Shift+Tab reaches it as the
// focus leaves the page.
class FocusEdge final : public QQuickItem {
 public:
  FocusEdge(QQuickItem* parent, std::function<void()> reached) : QQuickItem(parent), reached_(std::move(reached)) {
    setActiveFocusOnTab(true);
  }

 protected:
  void focusInEvent(QFocusEvent* event) override;

 private:
  std::function<void()> reached_;
};

class EnginePage final : public QObject, public WebPage, public qt_host::NativeFocus {
  Q_OBJECT
 public:
  EnginePage(WebPageEvents& events, const WebPageOptions& options);
  ~EnginePage() override;

  // Null when the view could not be made.
  QQuickWindow* Window() const { return window_.data(); }

  void LoadHtml(std::string_view html, const std::wstring& base) override;
  void Navigate(const std::wstring& url) override;
  bool HasDocument() const override { return has_document_; }
  std::wstring Url() const override;
  std::wstring Title() const override;
  bool Busy() const override;
  void RunScript(const std::wstring& script, std::function<void(ScriptAnswer)> answer) override;
  bool ExposeBridge(const std::wstring& name) override;
  bool ExposeBridgeToOrigin(const std::wstring& name, const std::wstring& origin) override;
  bool Grab(PagePicture* picture) override;
  void Enter(Entry entry) override;

  // From the view's handlers.
  Q_INVOKABLE bool scrollBars() const { return options_.scroll_bars; }
  Q_INVOKABLE bool trusted() const { return options_.trusted; }
  Q_INVOKABLE bool contextMenu() const { return options_.context_menu; }
  Q_INVOKABLE void navigationRequested(QObject* request);
  Q_INVOKABLE void newWindowRequested();
  Q_INVOKABLE void loadingChanged(const QUrl& url, int status, int error_code);
  Q_INVOKABLE void consoleMessage(const QString& message, int line, const QString& source);
  Q_INVOKABLE void titleChanged(const QString& title);
  Q_INVOKABLE void progressChanged(int progress);
  Q_INVOKABLE void linkHovered(const QUrl& url);
  Q_INVOKABLE void scriptAnswered(int id, const QVariant& json);

 private:
  bool CurrentPageIsOwn() const;
  bool CurrentPageIsGranted(const QString& name) const;
  void InstallBridge(const std::wstring& name);
  void TakeEntry();
  void BridgeCalled(const QString& name, const QString& json_arguments);

  // A call from one of the view's handlers, for its length: the page's owner may end the page
  // from an event that such a call reports, and the view must then outlive its handler.
  class HandlerCall;

  WebPageEvents& events_;
  const WebPageOptions options_;
  QPointer<QQuickWindow> window_;
  QQmlContext* context_ = nullptr;  // the view's, where `page` is this page
  QQuickItem* view_ = nullptr;
  int handler_calls_ = 0;  // the calls from the view's handlers under way
  QQuickItem* before_ = nullptr;
  std::optional<Entry> entry_;  // how the focus enters once the window has the desktop's focus
  std::unique_ptr<QQmlWebChannel> channel_;
  std::unique_ptr<BridgeObject> bridge_;
  std::map<int, std::function<void(ScriptAnswer)>> scripts_;
  int next_script_ = 1;
  bool has_document_ = false;
  bool loading_ = false;
  bool loading_html_ = false;
  QUrl html_base_;
  // The one remote origin whose pages may call the bridge, and the global they call it through.
  struct RemoteGrant {
    QUrl origin;
    QString name;
  };
  std::optional<RemoteGrant> remote_grant_;
};

}  // namespace kp::ui::web_engine
