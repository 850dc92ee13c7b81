// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded browser window on a real desktop with the real web engine: a page written into
// it shows its colour on the screen (read back from the X server); a click on a button of the
// page reaches the owner through the bridge, and the owner's answer changes the page (read back
// from the page); the page follows its window when the window moves; the old write method
// writes into the document in place; a written page shows the viewer's current preview through
// the in-memory image scheme, and a picture the page asks while the preview is still being made
// appears when it is made (their colours read back from the X server); a remote page, served by
// a web server of the program on the loopback interface, reaches neither the bridge, nor the
// suite's links, nor the in-memory images. Photographed; exits 0 only when every check passes.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/media_events.h"
#include "klu/publish/memory_image_protocol.h"
#include "klu/publish/simple_browser.h"
#include "klu/shell/shell_helpers.h"
#include "klu/viewer/preview_image_cache.h"
#include "klu/viewer/shared_preview.h"
#include "klu/tests/loopback_page_server.h"
#include "klu/tests/screen_colour.h"
#include "klu/tests/scripted_frame.h"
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
constexpr RECT kBrowserPlace{20, 20, 420, 320};
constexpr RECT kMovedPlace{200, 120, 600, 420};
constexpr char kRed[] = "srgb(255,0,0)";
constexpr char kLime[] = "srgb(0,255,0)";
constexpr char kYellow[] = "srgb(255,255,0)";

// A red page with a button at its top left that hands a text to the owner, and an answer line.
constexpr wchar_t kPage[] =
    L"<html><body style='margin:0;background:#ff0000'>"
    L"<button id='b' style='position:absolute;left:0;top:0;width:120px;height:40px' "
    L"onclick=\"KLUTest('clicked')\">Ask</button>"
    L"<p id='answer' style='position:absolute;top:60px'>none</p>"
    L"<script>function setAnswer(t){document.getElementById('answer').innerText=t}</script>"
    L"</body></html>";

// A page of the suite that shows the current preview within 160 x 160 at its top left.
constexpr wchar_t kPreviewPage[] =
    L"<html><body style='margin:0;background:#ffffff'>"
    L"<img id='preview' src='memimg://PreviewImage(160)' style='position:absolute;left:0;top:0'>"
    L"</body></html>";

// Puts a second picture of the preview below the first one.
constexpr wchar_t kAddPicture[] =
    L"\"(function(){var i=document.createElement('img');i.id='later';i.src='memimg://previewimage(100)/later.bmp';"
    L"i.style.cssText='position:absolute;left:0;top:180px';document.body.appendChild(i);return true})()\"";

// A remote page that tries the bridge, a link of the suite and an in-memory image as soon as it loads.
constexpr char kRemotePage[] =
    "<html><body style='background:#0000ff;color:white'><h1>A remote page</h1><p>Served on the loopback interface.</p>"
    "<img id='m' src='memimg://PreviewImage(160)'><script>"
    "try { KLUTest('remote') } catch (e) {}"
    "setTimeout(function(){ location.href = 'action://Remote' }, 10)"
    "</script></body></html>";

POINT BrowserPoint(HWND browser, int x, int y) {
  POINT point{x, y};
  ::ClientToScreen(browser, &point);
  return point;
}

class PageFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;
  SimpleBrowser browser{SimpleBrowser::SBF_TRUSTED | SimpleBrowser::SBF_NOSCROLL};
  std::wstring handed;
  std::vector<std::wstring> navigations;  // the addresses of the browser's BeforeNavigate2
  int documents = 0;

  // The natural width of the page's picture, as the page's JSON text.
  std::wstring PictureWidth(const wchar_t* id) {
    const auto width = browser.CallScript(
        nullptr, L"eval", {kp::ui::JsonString(L"(function(){var i=document.getElementById('" + std::wstring(id) +
                                              L"');return i&&i.complete?i.naturalWidth:-1})()")});
    return width ? *width : L"(none)";
  }

  std::wstring Answer() {
    SimpleBrowser::Element element;
    std::wstring text;
    if (FAILED(browser.GetElementById(L"answer", &element)) || element.IsNull()) return L"(none)";
    element.GetInnerText(&text);
    return text;
  }

 protected:
  // The steps wait for the page inside the message loop: no step starts inside another.
  void OnScriptTick() override {
    if (in_step_) return;
    in_step_ = true;
    ScriptedFrame::OnScriptTick();
    in_step_ = false;
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == SimpleBrowser::kHostObjectMessage && lParam == 0xFF) {
      handed = reinterpret_cast<const wchar_t*>(wParam);
      browser.CallScript(nullptr, L"setAnswer", {kp::ui::JsonString(L"the owner saw " + handed)});
      return 0;
    }
    if (message == WM_NOTIFY) {
      const auto* const record = reinterpret_cast<const SimpleBrowser::Notification*>(lParam);
      if (record->hdr.hwndFrom == browser.m_hWnd && record->hdr.code == SimpleBrowser::BeforeNavigate2) {
        navigations.push_back(record->url);
      }
      if (record->hdr.hwndFrom == browser.m_hWnd && record->hdr.code == SimpleBrowser::DocumentComplete) ++documents;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  bool in_step_ = false;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoWebPageWindow", .media = true, .scheme = 0, .language = true});
  std::vector<std::string> failures;
  // The viewer's shared preview over two photos of one colour each, made by ImageMagick.
  std::string folder = (std::filesystem::temp_directory_path() / "web_page_window.XXXXXX").string();
  if (!mkdtemp(folder.data())) return window_program::ReportFailures("klu_web_page_window", {"no scratch folder"});
  const std::filesystem::path lime = std::filesystem::path(folder) / "lime.png";
  const std::filesystem::path yellow = std::filesystem::path(folder) / "yellow.png";
  const std::string make = "convert -size 640x480 xc:#00ff00 PNG24:" + lime.string() +
                           " && convert -size 300x600 xc:#ffff00 PNG24:" + yellow.string();
  if (std::system(make.c_str()) != 0) return window_program::ReportFailures("klu_web_page_window", {"convert failed"});
  CKluCoordinator coordinator;
  RegisterSharedPreview();
  coordinator.AttachMediaContext(session.media());
  SetShellObjects(KluShellObjects{nullptr, &coordinator, nullptr, nullptr});
  RegisterMemoryImageProtocol();
  CKluPreviewImageCache* const cache = coordinator.GetPreviewImageCache();
  // Delivers the media layer's work; true once the current preview is made.
  const auto previewMade = [cache] {
    KdaCheckForEvents(0);
    return cache && cache->GetCurrent() && !cache->GetCurrent()->pending;
  };
  {
    const LoopbackPageServer server(kRemotePage);
    PageFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Web page", kFramePlace, kFrameSize);
    bool created = false;
    frame.SetSteps({
        {"the browser window is made and shows the page written into it",
         [&] {
           created = frame.browser.Create(WS_CHILD | WS_VISIBLE, kBrowserPlace, &frame, 100);
           if (created) frame.browser.WriteHtml(kPage);
           if (created) frame.browser.ExposeHostObject(frame.m_hWnd);
         },
         [&] { return created && frame.Answer() == L"none" && frame.browser.GetLocationURL().starts_with(L"res://"); }},
        {"the page's colour is on the screen", [] {},
         [&] { return IsScreenColour(kRed, BrowserPoint(frame.browser.m_hWnd, 300, 250)); }},
        {"a click on the page's button reaches the owner, whose answer changes the page",
         [&] { qt::FakeClick(BrowserPoint(frame.browser.m_hWnd, 60, 20)); },
         [&] { return frame.handed == L"clicked" && frame.Answer() == L"the owner saw clicked"; }},
        {"the page follows its window when the window moves",
         [&] {
           ::MoveWindow(frame.browser.m_hWnd, kMovedPlace.left, kMovedPlace.top, kMovedPlace.right - kMovedPlace.left,
                        kMovedPlace.bottom - kMovedPlace.top, TRUE);
         },
         [&] {
           POINT left{kBrowserPlace.left + 10, kBrowserPlace.top + 80};
           ::ClientToScreen(frame.m_hWnd, &left);
           return IsScreenColour(kRed, BrowserPoint(frame.browser.m_hWnd, 390, 290)) && !IsScreenColour(kRed, left);
         }},
        {"the old write method writes into the current document, text of every script intact",
         [&] { frame.browser.WriteHtmlOld(L"<p id='answer'>old \u00e9\u4e2d \U0001F600</p>"); },
         [&] {
           return frame.Answer() == L"old \u00e9\u4e2d \U0001F600" && frame.browser.GetLocationURL().starts_with(L"res://");
         }},
        {"a photo becomes the viewer's current preview",
         [&] { cache->RequestFile(lime.wstring().c_str()); }, previewMade},
        {"a written page shows the current preview through the in-memory image scheme",
         [&] { frame.browser.WriteHtml(kPreviewPage); },
         [&] {
           return frame.PictureWidth(L"preview") == L"160" &&
                  IsScreenColour(kLime, BrowserPoint(frame.browser.m_hWnd, 80, 60));
         }},
        {"a picture asked while the next preview is being made appears when it is made",
         [&] {
           cache->RequestFile(yellow.wstring().c_str());
           frame.browser.CallScript(nullptr, L"eval", {kAddPicture});
         },
         [&] {
           return previewMade() && frame.PictureWidth(L"later") == L"50" &&
                  IsScreenColour(kYellow, BrowserPoint(frame.browser.m_hWnd, 25, 230));
         }},
        {"a remote page reaches neither the bridge, nor the suite's links, nor the in-memory images",
         [&] {
           frame.handed.clear();
           frame.documents = 0;
           frame.browser.Navigate(server.Address().c_str());
         },
         [&] {
           if (frame.documents == 0 || frame.browser.GetLocationURL() != server.Address()) return false;
           const auto bridge = frame.browser.CallScript(nullptr, L"eval", {L"\"typeof KLUTest\""});
           const bool suiteLink = std::any_of(frame.navigations.begin(), frame.navigations.end(),
                                              [](const std::wstring& url) { return url.starts_with(L"action:"); });
           return bridge == L"\"undefined\"" && frame.handed.empty() && frame.PictureWidth(L"m") == L"0" &&
                  !frame.browser.ExposeHostObject(frame.m_hWnd) && !suiteLink;
         }},
    });
    failures = frame.Run(true);
    frame.DestroyWindow();
  }
  UnregisterMemoryImageProtocol();
  SetShellObjects(KluShellObjects{});
  coordinator.DetachMediaContext();
  std::filesystem::remove_all(folder);
  return window_program::ReportFailures("klu_web_page_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "klu_web_page_window", Run);
}
