// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's file commands on a real desktop: three photos made by ImageMagick in a slide
// show under the viewer's rebar, whose commands go to the window as they go to the viewer.
// Through the X server the rebar's Delete button is clicked and the delete dialog's Delete
// button confirms; the photo must go into the trash and the show must step to the next photo,
// with the strip holding the two left. Photographed there. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/dialogs/delete/delete_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/slide_show_wnd.h"
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_rebar.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
namespace cmd = viewer_command;

constexpr SIZE kFrameSize{900, 640};

// The rebar is given this frame as its notify window, so a tool button's command arrives in
// WindowProc, which runs it on the slide show; the steps in Run then poll the show and the busy
// flag.
class ViewerFrame : public ScriptedFrame {
 public:
  explicit ViewerFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)), show(FALSE) {}
  CKluSlideShow show;
  CViewerReBar rebar;
  // Handed by address to RunViewerImageCommand. The steps expect it nonzero while the delete
  // dialog is open and zero once the command has ended.
  BOOL busy = 0;

  // Places the rebar along the top and the show below it.
  bool Lay() {
    RECT client{};
    GetClientRect(&client);
    // The show starts at this same height, so the two never overlap: with buttons 32 high the bar
    // covers 0 to 40 and the show begins at 40.
    const int barHeight = rebar.GetButtonHeight() + 8;
    if (!rebar.CreateBars(RECT{0, 0, client.right, barHeight}, this, CViewerReBar::kControlId)) return false;
    rebar.SetNotifyWindow(this);
    rebar.ShowWindow(SW_SHOW);
    return show.Create(this, RECT{0, barHeight, client.right, client.bottom}, 1);
  }
  HWND DeleteButton() { return rebar.GetMainToolBar().GetToolButton(cmd::kDelete)->m_hWnd; }
  std::wstring ShownName() {
    CKluPreviewImageCache::Entry* entry = show.GetCurrentEntry();
    // The name stays empty while the entry is pending or the preview control still holds another
    // record, so a step cannot pass on a photo that is current but not yet displayed.
    if (!entry || entry->pending || show.GetPreviewCtrl().GetRecord() != &entry->record) return L"";
    return fs::path(entry->filePath).filename().wstring();
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A nonzero lParam marks a command sent by a control, with its id in the low word of wParam.
    // Menu and accelerator commands, and those RunViewerImageCommand does not take, go on to the
    // base class.
    if (message == WM_COMMAND && lParam != 0) {
      BOOL save = FALSE;
      if (RunViewerImageCommand(show, LOWORD(wParam), &busy, &save)) return 0;
    }
    if (message == WM_DESTROY) rebar.DestroyWindow();
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

// The delete dialog while it is open over the frame.
HWND OpenDeleteDialog(const ViewerFrame& frame) {
  // The frame itself can be the active window, so another window counts only if it holds the
  // dialog's Delete button.
  const HWND active = ::GetActiveWindow();
  return active && active != frame.m_hWnd && ::GetDlgItem(active, CFileDeleteDlg::kDeleteId) ? active : nullptr;
}

bool InTrash(const fs::path& path) {
  std::string listed;
  // The leading space and the line end make the whole path match, not just a part of a longer one.
  // A failed trash-list counts as not found.
  return OutputOf({"trash-list"}, listed) && listed.find(" " + path.string() + "\n") != std::string::npos;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_viewer_commands_window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoViewerCommandsWindow", .media = true, .scheme = 0, .language = true});
  std::vector<fs::path> photos;
  for (int i = 0; i < 3; ++i) {
    photos.push_back(scratch.path() / ("harbour" + std::to_string(i + 1) + ".jpg"));
    window_program::ConvertPicture(window_program::PlasmaPhoto("1600x1067", 40 + i), photos.back());
  }
  ViewerImageList list;
  for (const fs::path& photo : photos) {
    ViewerImageEntry entry;
    wcsncpy(entry.path, photo.wstring().c_str(), MAX_PATH - 1);
    if (KluCreateShellPathFromPath(entry.path, &entry.pathObject) != S_OK) throw std::runtime_error("no path object");
    list.Append(entry);
  }
  SlideShowSettings settings;
  // The stored settings are loaded first, so that the values assigned below win over them.
  LoadSlideShowSettings(L"Dialogs\\Viewer\\LastUsed", settings, TRUE, FALSE);
  settings.ShowPreviewPane = TRUE;
  settings.UseEffects = FALSE;
  settings.NoScreenSaver = FALSE;
  settings.BgColor = RGB(24, 24, 28);
  CKluCoordinator coordinator;

  std::vector<std::string> failures;
  {
    // The show is given the addresses of the list, the settings and the coordinator, so the frame
    // lives in an inner block and goes before them.
    ViewerFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Viewer", POINT{40, 40}, kFrameSize);
    CKluSlideShow& show = frame.show;
    if (!frame.Lay() || !show.Init(session.media(), &coordinator, FALSE)) {
      throw std::runtime_error("the viewer's parts cannot be made");
    }
    ::ShowWindow(show.m_hWnd, SW_SHOW);
    show.Attach(&list, &settings, nullptr);
    frame.SetSteps({
        {"the first photo shows under the rebar", [] {}, [&] { return frame.ShownName() == L"harbour1.jpg"; }},
        {"a click on the rebar's Delete button through the X server opens the delete dialog",
         [&] { qt::FakeClick(CentreOf(frame.DeleteButton())); },
         [&] { return OpenDeleteDialog(frame) != nullptr && frame.busy; }},
        {"the dialog's Delete button confirms: the photo goes into the trash and the next one shows",
         [&] {
           if (const HWND dialog = OpenDeleteDialog(frame)) {
             qt::FakeClick(CentreOf(::GetDlgItem(dialog, CFileDeleteDlg::kDeleteId)));
           }
         },
         [&] {
           // A missing file alone could also mean a permanent delete, hence the look into the
           // trash. Of three photos, harbour2 and harbour3 remain; harbour2 is now first and is
           // expected at index 1, so the index counts from one.
           return !OpenDeleteDialog(frame) && !frame.busy && !fs::exists(photos[0]) && InTrash(photos[0]) &&
                  frame.ShownName() == L"harbour2.jpg" && show.GetImageCount() == 2 && show.GetCurrentIndex() == 1 &&
                  ::IsWindowVisible(show.GetThumbStrip().m_hWnd) && show.GetThumbStrip().entries.Count() == 2;
         }},
        {"the mouse moved off the bar", [] { qt::FakeMouse(POINT{20, 20}, 0, false); }, [] { return true; }},
    });
    failures = frame.Run();
    // The child window goes before its parent; the rebar follows when the frame receives
    // WM_DESTROY.
    show.DestroyWindow();
    frame.DestroyWindow();
  }
  // Emptied only after the show that was attached to it is gone.
  list.RemoveAll();
  return window_program::ReportFailures("klu_viewer_commands_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_viewer_commands_window", Run); }
