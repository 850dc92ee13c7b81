// SPDX-License-Identifier: GPL-3.0-or-later
// The batch controls on a real desktop: a name template editor, the thumbnail column of a
// batch of pictures that ImageMagick makes (previews from the media services in the
// background, one missing file), an image preview window and a static picture. Through the X
// server a name with a slash is typed into the editor and the second thumbnail is clicked;
// the program checks that the slash was dropped, that the click made the second file current
// and that the preview window took its picture, and photographs the window. Exits 0 only when
// every check passes.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/controls/batch/ext_bitmap_view.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "klu/controls/pictures/static_picture.h"
#include "klu/controls/templates/template_editors.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kNameId = 401;
constexpr UINT kViewId = 402;
constexpr int kPictures = 6;
constexpr int kMissing = 2;  // the place of a file that does not exist
constexpr POINT kFramePlace{20, 20};
constexpr SIZE kFrameSize{520, 380};

std::vector<std::wstring> MakePictures(const fs::path& folder) {
  std::vector<std::wstring> paths = window_program::MakePhotoSeries(folder, kPictures, 5, 2);
  paths.insert(paths.begin() + kMissing, (folder / "missing.jpg").wstring());
  window_program::ConvertPicture({"rose:", "-resize", "120x90!"}, folder / "rose.png");
  return paths;
}

class BatchFrame : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;
  CNameTemplateCombo name;
  CExtBitmapView view;
  CExtImagePreview preview;
  CImage picture{FALSE};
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

 protected:
  void Check() override {
    if (view.GetFileItem(kMissing)->previewExpected) failures_.push_back("the missing file still expects a preview");
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kBitmapViewMessage && wParam == kBitmapViewFileCurrent) {
      const auto* item = reinterpret_cast<const CExtBitmapView::FileItem*>(lParam);
      preview.SetImage(item->preview, TRUE, FALSE);
      shown = item->preview;
      return 0;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("batch-controls-window");
  const window_program::Session session({.registryRoot = "Software\\KelvoBatchControlsWindow", .media = true,
                                         .scheme = 0, .language = true});
  // This program stands for the application whose media context the thumbnail view asks.
  SetAppMediaContext(session.media());
  const fs::path& folder = scratch.path();
  const std::vector<std::wstring> pictures = MakePictures(folder);
  std::vector<std::string> failures;
  {
    BatchFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Batch", kFramePlace, kFrameSize);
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
    frame.picture.SetImage(window_program::LoadPicture(folder / "rose.png"));
    const HWND edit = frame.name.GetEditWindow();
    frame.SetSteps({
        {"every preview arrived", [&] { frame.view.Invalidate(FALSE); }, [&] { return frame.AllPreviewsIn(); }},
        {"a click puts the focus into the name editor",
         [&] {
           const POINT at = CentreOf(edit);
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [&] { return ::GetFocus() == edit; }},
        // Typed over the whole field, so that typing it again gives the same name.
        {"a slash typed into the name is dropped",
         [&] {
           ::SendMessageW(edit, EM_SETSEL, 0, -1);
           qt::FakeTyping(L"IMG/{N}");
         },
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
    failures = frame.Run();
  }
  SetAppMediaContext(nullptr);
  return window_program::ReportFailures("klu_batch_controls_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_batch_controls_window", Run); }
