// SPDX-License-Identifier: GPL-3.0-or-later
// The selection and preview controls on a real desktop: an image select list of six photos
// that ImageMagick makes, their thumbnails from the media services under their file names,
// with its labelled zoom strip, the tool bar preview with its icons, a bitmap static of the
// resource module, the Droste preview of a photo written by ImageMagick and an image preview
// window laying a photo that fades out to transparency (also ImageMagick's) over its window
// colour. Once every thumbnail is shown, a click through the X server on the list's larger
// button grows the cells one step, the thumbnails are shown again at the new size, a click on
// a thumbnail selects its cell, then the pointer rests on the smaller button until its tip
// shows; the program checks these and the composed corners and centre of the preview,
// photographs the screen and checks that the picture is not blank. Exits 0 only when every
// check passes.
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/media_events.h"
#include "klu/controls/bars/preview/ext_tool_bar_preview.h"
#include "klu/controls/lists/select/image_select_list.h"
#include "klu/controls/pictures/bitmap_static.h"
#include "klu/controls/pictures/droste_image_preview.h"
#include "klu/controls/pictures/ext_image_preview.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/gdi/blit.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

constexpr int kListId = 601, kBitmapId = 602, kOkId = 1;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 240;
constexpr int kPatience = 8;
constexpr int kMinColours = 32;
constexpr int kClickedCell = 3;
constexpr int kPhotoColours = 16;  // in the middle of a thumbnail; a placeholder text has a few

kp::ui::DialogSpec SelectTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 20;
  spec.y = 20;
  spec.cx = 420;
  spec.cy = 285;
  spec.title = L"Select images";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"", kListId, 0, 7, 7, 280, 205),
      kp::ui::DialogItem(L"Static", L"", kBitmapId, 0, 300, 7, 40, 30),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 360, 265, 50, 14),
  };
  return spec;
}

class SelectDialog : public ScriptedDialog<CDialog> {
 public:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    list.CreateFromPlaceholder(this, kListId, FALSE);
    for (const std::filesystem::path& path : photos) {
      list.AddItem(NewExtListItem(path.wstring().c_str()), FALSE, FALSE);
      list.SetItemFile(list.GetItemCount() - 1, path.filename().wstring().c_str());
    }
    list.SetItemCheck(1, 0);
    list.RecalcLayout();
    bitmap.SubclassDlgItem(kBitmapId, this);
    bitmap.SetBitmap(4031, RGB(0, 255, 0));
    RECT client{};
    GetClientRect(&client);
    toolBar.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 10, client.bottom - 80, 420, 40, m_hWnd, nullptr);
    toolBar.SetAppearance(100, 0, 0, 0);
    droste.Create(this, RECT{460, 70, 620, 190});
    droste.SetImage(photo);
    preview.Create(this, RECT{460, 205, 620, 335});
    preview.SetImage(fading, TRUE, TRUE);
    StartTicks(kTickMs);
    script.SetSteps({
        {"every thumbnail shown", [this] { list.Invalidate(FALSE); }, [this] { return ThumbnailsShown(); }},
        // Each click grows the cells one more step: sent again only while they have not grown.
        {"a click on the list's larger button",
         [this] {
           if (list.GetItemSize().cx >= 126) return;
           const HWND button = ::GetDlgItem(list.ToolBar().m_hWnd, kImageSelectLarger);
           RECT r{};
           ::GetClientRect(button, &r);
           kp::ui::qt_host::FakeClick(ScreenPoint(button, r.right / 2, r.bottom / 2));
         },
         [this] { return list.GetItemSize().cx == 126 && !::GetCapture(); }},
        {"the thumbnails shown at the larger size", [this] { list.Invalidate(FALSE); },
         [this] { return ThumbnailsShown(); }},
        {"a click on the lighthouse's thumbnail selects it",
         [this] {
           const RECT box = list.GetImageRect(kClickedCell);
           kp::ui::qt_host::FakeClick(ScreenPoint(list.m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2));
         },
         [this] {
           return list.GetCurSel() == kClickedCell && list.IsItemSelected(kClickedCell) && list.GetSelectedCount() == 1 &&
                  !::GetCapture();
         }},
        {"the pointer resting on the smaller button",
         [this] {
           const HWND button = ::GetDlgItem(list.ToolBar().m_hWnd, kImageSelectSmaller);
           RECT r{};
           ::GetClientRect(button, &r);
           kp::ui::qt_host::FakeMouse(ScreenPoint(button, r.right / 2, r.bottom / 2), 0, false);
         },
         [this] { return ShownTip() == L"Zoom out"; }},
    });
    return TRUE;
  }
  void Finish() {
    StopTicks();
    failures = script.Unfinished();
    if (!::GetDlgItem(list.ToolBar().m_hWnd, kImageSelectLarger)) failures.push_back("the larger button is missing");
    CheckComposedPreview();
    PhotographScreen(screenshot, kMinColours, failures);
    EndDialog(IDOK);
  }

  // Every cell in view has its thumbnail, and the middle of its image box shows a photo.
  bool ThumbnailsShown() {
    const int last = list.GetLastVisibleIndex();
    if (last < list.GetItemCount() - 1) return false;  // the six cells fit at both sizes
    const HDC dc = ::GetDC(list.m_hWnd);
    bool shown = true;
    for (int i = list.GetTopIndex(); shown && i <= last; ++i) {
      const RECT box = list.GetImageRect(i);
      const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
      std::set<COLORREF> colours;
      for (int dy = -8; dy < 8; ++dy) {
        for (int dx = -8; dx < 8; ++dx) colours.insert(::GetPixel(dc, x + dx, y + dy));
      }
      shown = list.GetItem(i)->thumbnail && static_cast<int>(colours.size()) >= kPhotoColours;
    }
    ::ReleaseDC(list.m_hWnd, dc);
    return shown;
  }
  // The tool bar tip's text while it is shown, else empty.
  std::wstring ShownTip() {
    CToolTipCtrl& tip = list.ToolBar().GetToolTip();
    if (!tip.m_hWnd || !::IsWindowVisible(tip.m_hWnd)) return L"";
    wchar_t text[80]{};
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.lpszText = text;
    if (!tip.SendMessage(TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&info))) return L"";
    return text;
  }
  // The faded photo's corners show the window colour through, its centre the photo.
  void CheckComposedPreview() {
    RECT client{};
    preview.GetClientRect(&client);
    const RECT shown = CExtImagePreview::PictureRect(client, KIMWidth(fading), KIMHeight(fading));
    const COLORREF window = theThemeManager.GetColorScheme(FALSE)->clrWindow;
    const HDC dc = ::GetDC(preview.m_hWnd);
    const COLORREF corner = ::GetPixel(dc, shown.left + 1, shown.top + 1);
    const COLORREF centre = ::GetPixel(dc, (shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    ::ReleaseDC(preview.m_hWnd, dc);
    if (corner != window) failures.push_back("the preview's clear corner does not show the window colour");
    if (centre == window) failures.push_back("the preview's centre does not show the photo");
  }

  std::string screenshot;
  std::vector<std::filesystem::path> photos;
  HIMAGE photo = 0;
  HIMAGE fading = 0;
  std::vector<std::string> failures;
  CImageSelectListCtrl list;
  CBitmapStatic bitmap;
  CExtToolBarPreview toolBar;
  CDrosteImagePreview droste;
  CExtImagePreview preview;

 protected:
  void OnScriptTick() override {
    KdaCheckForEvents(0);
    if (!script.Tick()) Finish();
  }

 private:
  StepScript script{kMaxTicks, kPatience};
};

// Six photos to pick from, two of them upright.
std::vector<std::filesystem::path> SelectPhotos(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  int seed = 11;
  for (const char* name : {"harbour", "market", "dunes", "lighthouse", "pier", "bridge"}) {
    const std::string size = seed % 3 == 0 ? "300x400" : "480x360";
    paths.emplace_back(window_program::ConvertPicture(window_program::PlasmaPhoto(size, seed++),
                                                      folder / (std::string(name) + ".jpg")));
  }
  return paths;
}

// The rose fading from its opaque centre to clear corners, read back with its alpha.
HIMAGE FadingPhoto(const std::filesystem::path& folder) {
  const std::wstring path = window_program::ConvertPicture(
      {"rose:", "-resize", "150x100!", "(", "-size", "150x100", "radial-gradient:white-black", ")", "-alpha", "off",
       "-compose", "copy_opacity", "-composite", "-define", "png:color-type=6"},
      folder / "fading.png");
  const HIMAGE image =
      KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_KEEP_ALPHA, nullptr, nullptr, nullptr);
  if (!image) throw std::runtime_error("the fading photo did not load");
  return image;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("kelvo-select-controls-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSelectControls", .media = true, .scheme = 3, .language = true});
  CKluCoordinator coordinator;
  SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
  // This program stands for the application whose media context the select list asks.
  SetAppMediaContext(session.media());
  theToolBarLayouts.Init();
  int result = 0;
  {
    SelectDialog dialog;
    dialog.screenshot = screenshot;
    dialog.photos = SelectPhotos(scratch.path());
    dialog.photo = window_program::LoadPicture(
        window_program::ConvertPicture({"rose:", "-resize", "200x130!"}, scratch.path() / "rose.png"));
    dialog.fading = FadingPhoto(scratch.path());
    result = RunScriptedDialog("select_controls_window", dialog, SelectTemplate(), [&] { return dialog.failures; });
    KIMDeleteImage(dialog.fading);
    KIMDeleteImage(dialog.photo);
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "select_controls_window", Run); }
