// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded browser window on a real desktop with the real web engine, which the first page
// loads (it is not mapped before): a page written into it shows its colour on the screen (read
// back from the X server); a click on a button of the page reaches the owner through the bridge,
// and the owner's answer changes the page (read back from the page); the page follows its
// window when the window moves, is made smaller, hides and shows again; a click in the page gives it the keyboard's focus; while a modal dialog runs
// over the window, the page takes neither the click nor the keys sent to it through the X server,
// which reach the dialog, and takes the next click once the dialog has ended; the old write method
// writes into the document in place; a written page shows the viewer's current preview through
// the in-memory image scheme, and a picture the page asks while the preview is still being made
// appears when it is made (their colours read back from the X server); a remote page, served by
// a web server of the program on the loopback interface, reaches neither the bridge, nor the
// suite's links, nor the in-memory images. Photographed; exits 0 only when every check passes.
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
#include "klu/tests/page_steps_frame.h"
#include "klu/tests/screen_colour.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"
#include "tests/support/shared_objects.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{640, 480};
constexpr RECT kBrowserPlace{20, 20, 420, 320};
constexpr RECT kMovedPlace{200, 120, 600, 420};
constexpr char kRed[] = "srgb(255,0,0)";
constexpr char kLime[] = "srgb(0,255,0)";
constexpr char kYellow[] = "srgb(255,255,0)";
// The web engine's own library, which the first page loads.
constexpr char kEngineLibrary[] = "libQt6WebEngineCore.so.6";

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

// A page whose button notes where each click hit it, above a field.
constexpr wchar_t kClickPage[] =
    L"<html><body style='margin:0;background:#ff0000'><script>var clicks=[]</script>"
    L"<button id='b' style='position:absolute;left:0;top:0;width:120px;height:40px' "
    L"onclick=\"clicks.push(event.clientX);KLUTest('clicked')\">Ask</button>"
    L"<input id='field' style='position:absolute;left:0;top:60px'></body></html>";

// Where the modal dialog's steps click the button: while the dialog is open, and after it ended.
constexpr int kClickDuringModal = 30;
constexpr int kClickAfterModal = 90;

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

class PageFrame : public PageStepsFrame {
 public:
  using PageStepsFrame::PageStepsFrame;
  SimpleBrowser browser{SimpleBrowser::SBF_TRUSTED | SimpleBrowser::SBF_NOSCROLL};
  std::wstring handed;
  std::vector<std::wstring> navigations;  // the addresses of the browser's BeforeNavigate2
  int documents = 0;
  static constexpr UINT kModalMessage = WM_APP + 40;
  HWND modal = nullptr;  // the modal dialog while it runs
  int modals = 0;
  // A second browser window, which this owner ends when the document of `endAt` completes in it.
  std::unique_ptr<SimpleBrowser> ending;
  std::wstring endAt;
  bool ended = false;

  // The page's script answer to `expression` as its JSON text, "(none)" without one.
  std::wstring Ask(const std::wstring& expression) {
    const auto answer = browser.CallScript(nullptr, L"eval", {kp::ui::JsonString(expression)});
    return answer ? *answer : L"(none)";
  }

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
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kModalMessage) {
      ++modals;
      // The box is found as the active window once its loop runs.
      ::MessageBoxW(m_hWnd, L"A modal dialog over the page.", L"Modal", MB_OK);
      modal = nullptr;
      return 0;
    }
    if (message == SimpleBrowser::kHostObjectMessage && lParam == 0xFF) {
      handed = reinterpret_cast<const wchar_t*>(wParam);
      browser.CallScript(nullptr, L"setAnswer", {kp::ui::JsonString(L"the owner saw " + handed)});
      return 0;
    }
    if (message == WM_NOTIFY) {
      const auto* const record = reinterpret_cast<const SimpleBrowser::Notification*>(lParam);
      if (ending && record->hdr.hwndFrom == ending->m_hWnd && record->hdr.code == SimpleBrowser::DocumentComplete &&
          record->url && record->url == endAt) {
        ending->DestroyWindow();
        ending.reset();
        ended = true;
        return 0;
      }
      if (record->hdr.hwndFrom == browser.m_hWnd && record->hdr.code == SimpleBrowser::BeforeNavigate2) {
        navigations.push_back(record->url);
      }
      if (record->hdr.hwndFrom == browser.m_hWnd && record->hdr.code == SimpleBrowser::DocumentComplete) ++documents;
    }
    return PageStepsFrame::WindowProc(message, wParam, lParam);
  }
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
    bool engineBefore = true;
    frame.SetSteps({
        {"the browser window is made and shows the page written into it, the web engine loaded with it",
         [&] {
           // Sent again when the page is slow to come, the step keeps the browser it made.
           if (!created) {
             engineBefore = kelvo::test::SharedObjectMapped(kEngineLibrary);
             created = frame.browser.Create(WS_CHILD | WS_VISIBLE, kBrowserPlace, &frame, 100);
           }
           if (created) frame.browser.WriteHtml(kPage);
           if (created) frame.browser.ExposeHostObject(frame.m_hWnd);
         },
         [&] {
           return !engineBefore && kelvo::test::SharedObjectMapped(kEngineLibrary) && created &&
                  frame.Answer() == L"none" && frame.browser.GetLocationURL().starts_with(L"res://");
         }},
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
        {"the page follows its window when the window is made smaller",
         [&] { ::SetWindowPos(frame.browser.m_hWnd, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER); },
         [&] {
           return IsScreenColour(kRed, BrowserPoint(frame.browser.m_hWnd, 190, 140)) &&
                  !IsScreenColour(kRed, BrowserPoint(frame.browser.m_hWnd, 300, 250));
         }},
        {"the page hides with its window", [&] { ::ShowWindow(frame.browser.m_hWnd, SW_HIDE); },
         [&] { return !IsScreenColour(kRed, BrowserPoint(frame.browser.m_hWnd, 190, 140)); }},
        {"the page shows again at its window's whole size",
         [&] {
           ::SetWindowPos(frame.browser.m_hWnd, nullptr, 0, 0, kMovedPlace.right - kMovedPlace.left,
                          kMovedPlace.bottom - kMovedPlace.top, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
         },
         [&] { return IsScreenColour(kRed, BrowserPoint(frame.browser.m_hWnd, 390, 290)); }},
        {"a click gives the page's field the keyboard's focus, and the window keeps the activation",
         [&] {
           frame.handed.clear();
           frame.browser.WriteHtml(kClickPage);
           frame.browser.ExposeHostObject(frame.m_hWnd);
           qt::FakeClick(BrowserPoint(frame.browser.m_hWnd, 20, 70));
         },
         [&] {
           return frame.Ask(L"document.hasFocus()&&document.activeElement.id") == L"\"field\"" &&
                  ::GetActiveWindow() == frame.m_hWnd && ::GetFocus() == ::GetWindow(frame.browser.m_hWnd, GW_CHILD);
         }},
        {"a modal dialog runs over the window",
         [&] {
           if (frame.modals == 0) ::PostMessageW(frame.m_hWnd, PageFrame::kModalMessage, 0, 0);
         },
         [&] {
           const HWND active = ::GetActiveWindow();
           if (frame.modals == 1 && active && active != frame.m_hWnd && !::IsWindowEnabled(frame.m_hWnd)) frame.modal = active;
           return frame.modal != nullptr;
         }},
        {"a click on the page's button and a key while the dialog runs do not reach the page",
         [&] {
           qt::FakeClick(BrowserPoint(frame.browser.m_hWnd, kClickDuringModal, 20));
           qt::FakeKey('q');
         },
         [&] { return ::GetActiveWindow() == frame.modal && ::IsWindow(frame.modal); }},
        {"the dialog photographed over the page",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_modal.png"); }, [] { return true; }},
        {"Escape reaches the dialog and ends it",
         [&] {
           if (frame.modal) qt::FakeKey(XK_Escape);
         },
         [&] { return frame.modal == nullptr && ::IsWindowEnabled(frame.m_hWnd); }},
        {"once it ended the page takes the next click, and none before it",
         [&] {
           if (frame.Ask(L"clicks.length") == L"0") qt::FakeClick(BrowserPoint(frame.browser.m_hWnd, kClickAfterModal, 20));
         },
         [&] {
           return frame.Ask(L"clicks.length") != L"0" &&
                  frame.Ask(L"JSON.stringify(clicks)") == L"\"[" + std::to_wstring(kClickAfterModal) + L"]\"" &&
                  frame.Ask(L"document.getElementById('field').value") == L"\"\"" && frame.handed == L"clicked";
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
        {"a second browser window, which its owner ends as its document completes, goes without a fault",
         [&] {
           // Sent again while the page has not come, the step keeps its browser.
           if (!frame.ending) {
             frame.ending = std::make_unique<SimpleBrowser>(SimpleBrowser::SBF_NOSCROLL);
             if (!frame.ending->Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 150}, &frame, 101)) return;
           }
           frame.endAt = server.Address();
           frame.ending->Navigate(server.Address().c_str());
         },
         [&] { return frame.ended; }},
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
