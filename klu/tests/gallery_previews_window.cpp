// SPDX-License-Identifier: GPL-3.0-or-later
// The template authors' tool of the web gallery wizard on a real desktop with the real web
// engine, over a folder of three photos made by ImageMagick and a copy of the suite's template
// without its pictures. Through the X server (xdotool) Next takes the photos to the template
// page (photographed); a double click on the template's description while Ctrl, Alt and Shift
// are held opens the folder picker at the folder stored last, and OK there makes the template's
// sample gallery in its own folder of the chosen one and renders its index, off the screen, into
// the template's three pictures, after which the template page is shown again. The pictures
// have their sizes, show more than one colour, and the large one stands beside headless
// Chromium's picture of the same index at the same size (PSNR). The page the pictures come
// from is a plain one: it gets no bridge to its window and follows no link to a file outside
// its gallery's folder. Exits 0 only when every check passes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/publish/publish_wizards.h"
#include "klu/publish/simple_browser.h"
#include "klu/tests/scripted_wizard.h"
#include "klu/tests/window_program.h"
#include "platform/com/unknown.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
// The two engines' default fonts and the JPEG coding keep the pictures about 31 dB apart; a page
// of the background colour alone stands 24.5 dB from Chromium's, one that lacks two of the three
// photos 25.4 dB.
constexpr double kMinPsnr = 28.0;

bool Exec(const std::vector<std::string>& command) {
  std::string ignored;
  return OutputOf(command, ignored);
}

std::string Sibling(const std::string& shot, const std::string& name) {
  return (fs::path(shot).parent_path() / name).string();
}

class WizardWindow : public ScriptedWizard<CHtmlPublishWizard> {
 public:
  WizardWindow(std::string screenshot, tagKdaContext* context, IUnknown* folder, const fs::path& templates,
               fs::path picture)
      : ScriptedWizard(std::move(screenshot), IDCANCEL, nullptr, 0, kHtmlPublishKey, 3, context, folder, 0, 0),
        picture_(std::move(picture)) {
    m_templatePage.SetCataloguePattern(kp::Utf8ToWide((templates / "*.KHT").string()));
  }

 private:
  HWND Description() { return ::GetDlgItem(m_templatePage.m_hWnd, CHtmlPublishTemplate::kDescriptionId); }
  // The folder picker: the active window when it is not the wizard.
  HWND Picker() {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && active != m_hWnd && ::IsWindowVisible(active) ? active : nullptr;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDCANCEL) {
      if (const HWND picker = Picker()) ::EndDialog(picker, IDCANCEL);
    }
    return ScriptedWizard::OnCommand(wParam, lParam);
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the image page lists the three photos ticked", [] {},
         [this] { return On(&m_imagePage) && m_imagePage.GetCheckedCount() == 3; }},
        {"Next takes them to the template page with the template copy selected", NextFrom(&m_imagePage),
         [this] { return On(&m_templatePage) && m_templatePage.GetSelectedTemplate() != nullptr; }},
        PhotographStep(),
        {"a plain double click on the description does nothing",
         [this] {
           const POINT p = CentreOf(Description());
           Exec({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "--repeat", "2",
                 "--delay", "60", "1"});
         },
         [this] { return Picker() == nullptr && ::GetActiveWindow() == m_hWnd; }},
        {"a double click on it with Ctrl, Alt and Shift held opens the folder picker",
         [this] {
           const POINT p = CentreOf(Description());
           Exec({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "keydown", "ctrl", "keydown",
                 "alt", "keydown", "shift", "click", "--repeat", "2", "--delay", "60", "1", "keyup", "shift", "keyup",
                 "alt", "keyup", "ctrl"});
         },
         [this] { return Picker() != nullptr; }},
        {"OK on the picker renders the template's pictures and shows the template page again",
         [this] {
           if (const HWND picker = Picker()) ClickOnScreen(CentreOf(::GetDlgItem(picker, IDOK)));
         },
         [this] { return fs::exists(picture_) && On(&m_templatePage) && Picker() == nullptr; }},
    };
  }

  fs::path picture_;
};

// The addresses the page was asked to go to, as its window hears of them.
class PlainPageFrame : public CWnd {
 public:
  std::vector<std::wstring> asked, completed;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const auto* record = reinterpret_cast<const SimpleBrowser::Notification*>(lParam);
      if (record->hdr.code == SimpleBrowser::BeforeNavigate2 && record->url) asked.push_back(record->url);
      if (record->hdr.code == SimpleBrowser::DocumentComplete && record->url) completed.push_back(record->url);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The sample index in a page made for its folder, as the pictures are made: it shows there, but
// gets no bridge, and a photo outside the folder is not shown.
void CheckPlainPage(const fs::path& index, const fs::path& outside, std::vector<std::string>& failures) {
  PlainPageFrame frame;
  window_program::CreateFrameWindow(frame, L"plain page", POINT{40, 40}, SIZE{500, 400});
  SimpleBrowser browser(SimpleBrowser::SBF_NOSCROLL);
  browser.SetLocalFolder(kp::Utf8ToWide(index.parent_path().string()));
  if (!browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 480, 360}, &frame, 1)) {
    failures.push_back("the plain page could not be made");
    return;
  }
  const std::wstring shown = L"file://" + kp::Utf8ToWide(index.string());
  browser.Navigate(kp::Utf8ToWide(index.string()).c_str());
  if (!kp::ui::WaitWithMessages(
          [&] { return std::find(frame.completed.begin(), frame.completed.end(), shown) != frame.completed.end(); },
          30000)) {
    failures.push_back("the plain page did not show the sample index");
  }
  if (browser.ExposeHostObject(frame.m_hWnd)) failures.push_back("the plain page got the bridge");
  const std::wstring away = L"file://" + kp::Utf8ToWide(outside.string());
  browser.Navigate(away.c_str());
  kp::ui::WaitWithMessages([&] { return std::find(frame.asked.begin(), frame.asked.end(), away) != frame.asked.end(); },
                           10000);
  const auto still = browser.GetScriptValue(L"location", L"href");
  if (!still || still->find(L"index.html") == std::wstring::npos) {
    failures.push_back("the plain page followed a link out of its folder: " + kp::WideToUtf8(still.value_or(L"")));
  }
  frame.DestroyWindow();
}

std::string Output(const std::vector<std::string>& command) {
  std::string text;
  OutputOf(command, text);
  return text;
}

void CheckSize(const fs::path& picture, const std::string& size, std::vector<std::string>& failures) {
  const std::string found = Output({"identify", "-format", "%wx%h", picture.string()});
  if (found != size) failures.push_back(picture.filename().string() + " is " + found + ", not " + size);
}

// Headless Chromium's picture of the index at the capture's size, beside ours.
void CompareWithChromium(const fs::path& index, const fs::path& full, const std::string& png,
                         std::vector<std::string>& failures) {
  fs::remove(png);
  std::vector<std::string> command{"chromium", "--headless", "--disable-gpu", "--hide-scrollbars",
                                   "--window-size=960,1134", "--screenshot=" + png, "file://" + index.string()};
  if (geteuid() == 0) command.insert(command.begin() + 1, "--no-sandbox");
  Exec(command);
  double deviation = 0, psnr = 0;
  if (std::sscanf(Output({"identify", "-format", "%[fx:standard_deviation]", full.string()}).c_str(), "%lf",
                  &deviation) != 1 ||
      deviation < 0.05) {
    failures.push_back("the rendered page is blank (deviation " + std::to_string(deviation) + ")");
  }
  // compare writes its measure to the error stream.
  const std::string measure =
      Output({"sh", "-c", "compare -metric PSNR '" + full.string() + "' '" + png + "' null: 2>&1"});
  std::fprintf(stderr, "gallery_previews_window: PSNR beside Chromium %s dB\n", measure.c_str());
  if (std::sscanf(measure.c_str(), "%lf", &psnr) != 1 || psnr < kMinPsnr) {
    failures.push_back("the rendered page differs from Chromium's: PSNR " + measure);
  }
}

int RunWizard(const std::string& screenshot) {
  std::vector<std::string> failures;
  const window_program::ScratchFolder scratch("kelvo_gallery_previews_window");
  ::setenv("XDG_DATA_HOME", (scratch.path() / "data").c_str(), 1);
  const fs::path photos = scratch.path() / "photos", samples = scratch.path() / "samples",
                 templates = scratch.path() / "templates", copy = templates / "Simple.KHT";
  fs::create_directories(photos);
  fs::create_directories(samples);
  fs::create_directories(templates);
  fs::copy(KELVO_GALLERY_TEMPLATE, copy, fs::copy_options::recursive);
  fs::remove(copy / "preview.jpg");
  fs::remove(copy / "icon.jpg");
  for (int i = 0; i < 3; ++i) {
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 21 + i),
                                   photos / ("photo" + std::to_string(i + 1) + ".jpg"));
  }
  const fs::path full = templates / "Simple.KHT.full.jpg";
  {
    const window_program::Session session(
        {.registryRoot = "Software\\KelvoGalleryPreviewsWindow", .media = true, .scheme = 0, .language = true});
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaSaveRegStringW(kHtmlPublishKey, L"cLastPath", kp::Utf8ToWide(samples.string()).c_str(), 0);
    IUnknown* handle = KdaFolderOpenFromPathW(session.media(), kp::Utf8ToWide(photos.string()).c_str());
    if (handle != nullptr) {
      KdaFolderForceRescan(handle);
      kp::ComPtr<IKdaFolder> folder;
      handle->QueryInterface(IID_IKdaFolder, folder.PutVoid());
      if (folder) folder->CheckForEvents();
    }
    {
      WizardWindow window(screenshot, session.media(), handle, templates, copy / "icon.jpg");
      window.DoModal();
      failures = window.failures;
    }
    CheckPlainPage(samples / "Simple.KHT" / "index.html", photos / "photo1.jpg", failures);
    if (handle != nullptr) KdaFolderClose(handle);
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  const fs::path index = samples / "Simple.KHT" / "index.html";
  if (!fs::exists(full) || !fs::exists(index)) {
    failures.push_back("no sample gallery or no rendered picture");
    return window_program::ReportFailures("gallery_previews_window", failures);
  }
  CheckSize(full, "960x1134", failures);
  CheckSize(copy / "preview.jpg", "320x378", failures);
  CheckSize(copy / "icon.jpg", "42x50", failures);
  fs::copy_file(full, Sibling(screenshot, "gallery_preview_full.jpg"), fs::copy_options::overwrite_existing);
  CompareWithChromium(index, full, Sibling(screenshot, "gallery_preview_chromium.png"), failures);
  return window_program::ReportFailures("gallery_previews_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  kp::ui::qt_host::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "gallery_previews_window", RunWizard);
}
