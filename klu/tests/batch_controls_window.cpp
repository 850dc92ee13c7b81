// SPDX-License-Identifier: GPL-3.0-or-later
// The batch controls on a real desktop: a name template editor, the thumbnail column of a
// batch of pictures that ImageMagick makes (previews from the media services in the
// background, one missing file), an image preview window and a static picture. Through the X
// server a name with a slash is typed into the editor and the second thumbnail is clicked;
// the program checks that the slash was dropped, that the click made the second file current
// and that the preview window took its picture, and photographs the window. Exits 0 only when
// every check passes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/runtime.h"
#include "klu/controls/batch/ext_bitmap_view.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "klu/controls/pictures/static_picture.h"
#include "klu/controls/templates/template_editors.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/run_quietly.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kNameId = 401;
constexpr UINT kViewId = 402;
constexpr UINT_PTR kTickTimer = 7;
constexpr UINT kTickMs = 100;
constexpr int kMaxTicks = 900;
constexpr int kPatience = 30;
constexpr int kMinColours = 200;
constexpr int kPictures = 6;
constexpr int kMissing = 2;  // the place of a file that does not exist
constexpr POINT kFramePlace{20, 20};
constexpr SIZE kFrameSize{520, 380};

std::vector<std::wstring> MakePictures(const fs::path& folder) {
  std::vector<std::wstring> paths;
  for (int i = 0; i < kPictures; ++i) {
    const fs::path path = folder / ("photo" + std::to_string(i + 1) + ".jpg");
    if (!RunQuietly({"convert", "-size", i % 2 ? "300x400" : "480x360", "-seed", std::to_string(i + 5),
                     "plasma:fractal", "-blur", "0x2", path.string()})) {
      throw std::runtime_error("ImageMagick's convert could not make " + path.string());
    }
    paths.push_back(path.wstring());
  }
  paths.insert(paths.begin() + kMissing, (folder / "missing.jpg").wstring());
  if (!RunQuietly({"convert", "rose:", "-resize", "120x90!", (folder / "rose.png").string()})) {
    throw std::runtime_error("ImageMagick's convert could not make the rose");
  }
  return paths;
}

class BatchFrame : public CWnd {
 public:
  BatchFrame(StepScript& script, std::string screenshot) : script_(script), screenshot_(std::move(screenshot)) {}
  CNameTemplateCombo name;
  CExtBitmapView view;
  CExtImagePreview preview;
  CImage picture{FALSE};
  std::vector<std::string> failures;
  HIMAGE shown = 0;  // the preview the window last took, for the check

  bool AllPreviewsIn() {
    for (int i = view.GetFirstVisible(); i < view.GetVisibleEnd(); ++i) {
      const CExtBitmapView::FileItem* item = view.GetFileItem(i);
      if (item->pendingRequest || (item->previewExpected && !item->preview)) return false;
    }
    return true;
  }
  POINT ThumbnailCentre(int index) {
    const RECT r = view.GetItemRect(index);
    return ScreenPoint(view.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Finish() {
    ::KillTimer(m_hWnd, kTickTimer);
    for (const std::string& failure : script_.Unfinished()) failures.push_back(failure);
    if (view.GetFileItem(kMissing)->previewExpected) failures.push_back("the missing file still expects a preview");
    PhotographScreen(screenshot_, kMinColours, failures);
    ::PostQuitMessage(0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kTickTimer) {
      KdaCheckForEvents(0);
      if (!script_.Tick()) Finish();
      return 0;
    }
    if (message == kBitmapViewMessage && wParam == kBitmapViewFileCurrent) {
      const auto* item = reinterpret_cast<const CExtBitmapView::FileItem*>(lParam);
      preview.SetImage(item->preview, TRUE, FALSE);
      shown = item->preview;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  StepScript& script_;
  const std::string screenshot_;
};

int Run(const std::string& screenshot) {
  KbaInit();
  if (KdaInit() != 1) throw std::runtime_error("the media services did not start");
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  // This program stands for the application whose media context the thumbnail view asks.
  SetAppMediaContext(context);
  kp::ui::qt_host::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
  theThemeManager.Initialize(0, 0, 100, 0);
  const HMODULE texts =
      LoadLibraryW((fs::read_symlink("/proc/self/exe").parent_path() / "KLURes.res").wstring().c_str());
  AfxSetResourceHandle(texts);
  const fs::path folder = fs::temp_directory_path() / ("batch-controls-window-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::vector<std::wstring> pictures = MakePictures(folder);
  StepScript script(kMaxTicks, kPatience);
  std::vector<std::string> failures;
  {
    BatchFrame frame(script, screenshot);
    if (!frame.CreateEx(0, nullptr, L"Batch", WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, kFramePlace.x,
                        kFramePlace.y, kFrameSize.cx, kFrameSize.cy, nullptr, nullptr)) {
      throw std::runtime_error("the window could not be made");
    }
    if (!frame.name.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, RECT{130, 10, 500, 200}, &frame,
                           kNameId)) {
      throw std::runtime_error("the name editor could not be made");
    }
    frame.name.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
    frame.name.LimitText(kTemplateTextLimit);
    frame.name.SubclassEdit();
    if (!frame.view.Create(L"View", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 120, 340}, &frame, kViewId)) {
      throw std::runtime_error("the thumbnail view could not be made");
    }
    std::vector<const wchar_t*> names;
    for (const std::wstring& p : pictures) names.push_back(p.c_str());
    frame.view.SetFiles(nullptr, names.data(), names.data(), static_cast<int>(names.size()));
    if (!frame.preview.Create(&frame, RECT{130, 50, 390, 250})) throw std::runtime_error("no preview window");
    if (!frame.picture.Create(L"", WS_CHILD | WS_VISIBLE, RECT{400, 50, 500, 125}, &frame, 403)) {
      throw std::runtime_error("no static picture");
    }
    frame.picture.SetImage(KimLoadImageFromFileW((folder / "rose.png").wstring().c_str(), 0, 0, KIMLOAD_PIXELS,
                                                 nullptr, nullptr, nullptr));
    const HWND edit = frame.name.GetEditWindow();
    script.SetSteps({
        {"every preview arrived", [&] { frame.view.Invalidate(FALSE); }, [&] { return frame.AllPreviewsIn(); }},
        {"a click puts the focus into the name editor",
         [&] {
           const POINT at = CentreOf(edit);
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] { return ::GetFocus() == edit; }},
        {"a slash typed into the name is dropped", [&] { qt::FakeTyping(L"IMG/{N}"); },
         [&] { return WindowTextOf(edit) == L"IMG{N}"; }},
        {"a click on the second thumbnail makes it current and shows its picture",
         [&] {
           const POINT at = frame.ThumbnailCentre(1);
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] {
           return frame.view.GetCurSel() == 1 && frame.shown && frame.shown == frame.view.GetFileItem(1)->preview &&
                  frame.preview.GetImage() != 0;
         }},
    });
    ::SetTimer(frame.m_hWnd, kTickTimer, kTickMs, nullptr);
    MSG msg{};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    failures = frame.failures;
  }
  theThemeManager.Release();
  AfxSetResourceHandle(nullptr);
  if (texts) FreeLibrary(texts);
  SetAppMediaContext(nullptr);
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  fs::remove_all(folder);
  for (const std::string& failure : failures) std::fprintf(stderr, "klu_batch_controls_window: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_batch_controls_window", Run); }
