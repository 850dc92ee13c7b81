// SPDX-License-Identifier: GPL-3.0-or-later
// The selection and preview controls on a real desktop: an image select list of six cells,
// the tool bar preview with its icons, a bitmap static of the resource module and the Droste
// preview of a photo written by ImageMagick. A click through the X server on the list's
// larger button grows the cells one step; the program checks it, photographs the screen and
// checks that the picture is not blank. Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "klu/controls/bars/preview/ext_tool_bar_preview.h"
#include "klu/controls/lists/select/image_select_list.h"
#include "klu/controls/pictures/bitmap_static.h"
#include "klu/controls/pictures/droste_image_preview.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr int kListId = 601, kBitmapId = 602, kOkId = 1;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 120;
constexpr int kPatience = 8;
constexpr int kMinColours = 32;

kp::ui::DialogSpec SelectTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 20;
  spec.y = 20;
  spec.cx = 420;
  spec.cy = 250;
  spec.title = L"Select images";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"", kListId, 0, 7, 7, 280, 170),
      kp::ui::DialogItem(L"Static", L"", kBitmapId, 0, 300, 7, 40, 30),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 360, 230, 50, 14),
  };
  return spec;
}

class SelectDialog : public ScriptedDialog<CDialog> {
 public:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    list.CreateFromPlaceholder(this, kListId, FALSE);
    for (const wchar_t* name : {L"Harbour", L"Market", L"Dunes", L"Lighthouse", L"Pier", L"Bridge"})
      list.AddItem(NewExtListItem(name), FALSE, FALSE);
    list.SetItemCheck(1, 1);
    list.RecalcLayout();
    bitmap.SubclassDlgItem(kBitmapId, this);
    bitmap.SetBitmap(4031, RGB(0, 255, 0));
    RECT client{};
    GetClientRect(&client);
    toolBar.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 10, client.bottom - 80, 420, 40, m_hWnd, nullptr);
    toolBar.SetAppearance(100, 0, 0, 0);
    droste.Create(this, RECT{460, 70, 620, 190});
    droste.SetImage(photo);
    StartTicks(kTickMs);
    script.SetSteps({
        {"a click on the list's larger button",
         [this] {
           const HWND button = ::GetDlgItem(list.ToolBar().m_hWnd, kImageSelectLarger);
           RECT r{};
           ::GetClientRect(button, &r);
           kp::ui::qt_host::FakeClick(ScreenPoint(button, r.right / 2, r.bottom / 2));
         },
         [this] { return list.GetItemSize().cx == 126 && !::GetCapture(); }},
    });
    return TRUE;
  }
  void Finish() {
    StopTicks();
    failures = script.Unfinished();
    if (!::GetDlgItem(list.ToolBar().m_hWnd, kImageSelectLarger)) failures.push_back("the larger button is missing");
    PhotographScreen(screenshot, kMinColours, failures);
    EndDialog(IDOK);
  }

  std::string screenshot;
  HIMAGE photo = 0;
  std::vector<std::string> failures;
  CImageSelectListCtrl list;
  CBitmapStatic bitmap;
  CExtToolBarPreview toolBar;
  CDrosteImagePreview droste;

 protected:
  void OnScriptTick() override { if (!script.Tick()) Finish(); }

 private:
  StepScript script{kMaxTicks, kPatience};
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("kelvo-select-controls-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSelectControls", .scheme = 3, .language = true});
  CKluCoordinator coordinator;
  SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
  theToolBarLayouts.Init();
  int result = 0;
  {
    SelectDialog dialog;
    dialog.screenshot = screenshot;
    dialog.photo = window_program::LoadPicture(
        window_program::ConvertPicture({"rose:", "-resize", "200x130!"}, scratch.path() / "rose.png"));
    result = RunScriptedDialog("select_controls_window", dialog, SelectTemplate(), [&] { return dialog.failures; });
    KIMDeleteImage(dialog.photo);
  }
  SetShellObjects({});
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "select_controls_window", Run); }
