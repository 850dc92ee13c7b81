// SPDX-License-Identifier: GPL-3.0-or-later
// The host object in a remote page on a real desktop with the real web engine, over pages that
// web servers of the program serve on the loopback interface: it goes only into a page of the
// one origin it is granted for (scheme, host and port), whose texts and positions reach the
// owner; a call through another name is refused; once the page goes to another origin, the
// object is gone, a call made through the engine's channel is refused, and the grant stays
// ended when the view comes back. Photographed; exits 0 only when every check passes.
#include <QFile>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "klu/publish/simple_browser.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/page_steps_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{640, 480};
constexpr RECT kBrowserPlace{20, 20, 600, 420};

// The remote page: colours enough for the photograph, and a way to leave for another address.
std::string RemotePage(const std::wstring& elsewhere) {
  return "<html><body style='margin:0;height:100%;background:linear-gradient(90deg,#204080,#f0c040)'>"
         "<h1>A remote map page</h1><script>function leave(){ location.href = '" +
         kp::WideToUtf8(elsewhere) + "' }</script></body></html>";
}

class BridgeFrame : public PageStepsFrame {
 public:
  using PageStepsFrame::PageStepsFrame;
  SimpleBrowser browser{SimpleBrowser::SBF_NOSCROLL};
  std::vector<std::wstring> texts;      // the texts the page handed to the owner
  std::vector<double> positions;        // the positions, latitude then longitude
  int documents = 0;

  std::wstring Ask(const std::wstring& expression) {
    const auto answer = browser.CallScript(nullptr, L"eval", {kp::ui::JsonString(expression)});
    return answer ? *answer : L"(none)";
  }
  bool Handed(const std::wstring& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
  bool At(const std::wstring& address) const { return documents > 0 && browser.GetLocationURL() == address; }
  void Open(const std::wstring& address) {
    documents = 0;
    browser.Navigate(address.c_str());
  }

  // Calls the engine's bridge object through its channel, past the page's global, as any
  // script of the page may, with `text` as the call's one argument under the global's name
  // `name`; the page notes "answered" once the host has taken the call.
  void CallThroughChannel(const std::wstring& name, const std::wstring& text) {
    QFile file(":/qtwebchannel/qwebchannel.js");
    const QString client = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    Ask(L"(function(){" + client.toStdWString() + L"\nwindow.answered=false;" +
        L"new QWebChannel(qt.webChannelTransport,function(ch){ch.objects.kluHost.call(" + kp::ui::JsonString(name) +
        L",JSON.stringify([" + kp::ui::JsonString(text) + L"]),function(){window.answered=true})});return true})()");
  }
  bool ChannelAnswered() { return Ask(L"window.answered===true") == L"true"; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == SimpleBrowser::kHostObjectMessage && lParam == 0xFF) {
      texts.emplace_back(reinterpret_cast<const wchar_t*>(wParam));
      return 0;
    }
    if (message == SimpleBrowser::kHostObjectMessage && lParam == 0) {
      const auto* const pair = reinterpret_cast<const double*>(wParam);
      positions.insert(positions.end(), {pair[0], pair[1]});
      return 0;
    }
    if (message == WM_NOTIFY) {
      const auto* const record = reinterpret_cast<const SimpleBrowser::Notification*>(lParam);
      if (record->hdr.hwndFrom == browser.m_hWnd && record->hdr.code == SimpleBrowser::DocumentComplete) ++documents;
    }
    return PageStepsFrame::WindowProc(message, wParam, lParam);
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoRemoteBridgeWindow", .media = false, .scheme = 0, .language = true});
  std::vector<std::string> failures;
  {
    const LoopbackPageServer other(RemotePage(L"about:blank"));
    const LoopbackPageServer granted(RemotePage(other.Address()));
    const std::wstring grantedOrigin = granted.Address();
    // The same host and port under the other web scheme.
    const std::wstring otherScheme = L"https" + grantedOrigin.substr(4);
    BridgeFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Remote bridge", kFramePlace, kFrameSize);
    bool created = false;
    frame.SetSteps({
        {"the browser window shows the remote page",
         [&] {
           // Sent again when the page is slow to come, the step keeps the browser it made.
           if (!created) created = frame.browser.Create(WS_CHILD | WS_VISIBLE, kBrowserPlace, &frame, 100);
           if (created) frame.Open(grantedOrigin);
         },
         [&] { return created && frame.At(grantedOrigin); }},
        {"the host object stays out of the page for another port, another scheme, and the suite's own form",
         [&] {
           created = !frame.browser.ExposeHostObject(frame.m_hWnd, other.Address().c_str()) &&
                     !frame.browser.ExposeHostObject(frame.m_hWnd, otherScheme.c_str()) &&
                     !frame.browser.ExposeHostObject(frame.m_hWnd);
         },
         [&] { return created && frame.Ask(L"typeof KLUTest") == L"\"undefined\""; }},
        {"the page's own origin gets the host object, whose text and position reach the owner",
         [&] {
           created = frame.browser.ExposeHostObject(frame.m_hWnd, (grantedOrigin + L"maps/page?x=1").c_str());
           frame.Ask(L"KLUTest('Loc: 48.5 16.25');KLUTest({latNum:-33.875,lonNum:151.25});true");
         },
         [&] {
           return created && frame.Handed(L"Loc: 48.5 16.25") && frame.positions.size() >= 2 &&
                  frame.positions[0] == -33.875 && frame.positions[1] == 151.25;
         }},
        {"a call through another name is refused, and no other name goes into the page",
         [&] {
           kp::ui::WebPage* const page = frame.browser.GetDocument();
           created = page && !page->ExposeBridgeToOrigin(L"Other", grantedOrigin);
           frame.CallThroughChannel(L"Other", L"wrong name");
         },
         [&] {
           return created && frame.ChannelAnswered() && !frame.Handed(L"wrong name") &&
                  frame.Ask(L"typeof Other") == L"\"undefined\"";
         }},
        {"the same call through the host object's name reaches the owner",
         [&] { frame.CallThroughChannel(L"KLUTest", L"right name"); },
         [&] { return frame.ChannelAnswered() && frame.Handed(L"right name"); }},
        {"the page leaves for another origin, which has no host object",
         [&] {
           frame.documents = 0;
           frame.Ask(L"leave();true");
         },
         [&] {
           return frame.At(other.Address()) && frame.Ask(L"typeof KLUTest") == L"\"undefined\"" &&
                  !frame.browser.ExposeHostObject(frame.m_hWnd, grantedOrigin.c_str());
         }},
        {"a call of the other origin's page through the channel is refused",
         [&] { frame.CallThroughChannel(L"KLUTest", L"after leaving"); },
         [&] { return frame.ChannelAnswered() && !frame.Handed(L"after leaving"); }},
        {"back at the granted origin, the ended grant lets no call through",
         [&] { frame.Open(grantedOrigin); },
         [&] {
           if (!frame.At(grantedOrigin)) return false;
           if (frame.Ask(L"window.answered===undefined") == L"true") frame.CallThroughChannel(L"KLUTest", L"back again");
           return frame.ChannelAnswered() && !frame.Handed(L"back again");
         }},
    });
    failures = frame.Run(true);
    frame.DestroyWindow();
  }
  return window_program::ReportFailures("klu_remote_bridge_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "klu_remote_bridge_window", Run);
}
