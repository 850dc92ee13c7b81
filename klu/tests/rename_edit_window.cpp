// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place rename edit on a real desktop over a real photo: the program clicks into the
// edit through the X server, puts a name with a slash on the desktop's clipboard and pastes it
// with Ctrl+V through the X server; the edit keeps the photo's name and its balloon says why,
// and the screen is photographed with the balloon. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/shell/rename/rename_file_edit.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/com/unknown.h"
#include "platform/ui/tests/clipboard_put.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

// Handed to the script together with the tick limit below: 400 ticks of 100 ms come to about 40
// seconds.
constexpr UINT kTickMs = 100;
constexpr int kMaxTicks = 400;
constexpr int kPatience = 30;
constexpr int kMinColours = 8;
// X key symbols, not Windows virtual key codes, because the keys go in through the X server.
constexpr unsigned kKeyV = 0x76;
constexpr unsigned kControl = 0xFFE3;
constexpr wchar_t kPasted[] = L"Holiday/../../2024.jpg";

// Parent window of the edit, which also drives the test: each tick advances the script, and the
// last one collects the results and ends the message loop.
class RenameFrame : public ScriptedWindow<CWnd> {
 public:
  RenameFrame(std::string screenshot, std::wstring refused)
      : screenshot_(std::move(screenshot)), refused_(std::move(refused)), script_(kMaxTicks, kPatience) {}

  CRenameFileEdit edit;

  // Call once the edit exists and its rename has begun, since the steps use the edit's window and
  // expect a name in it.
  void Start() {
    // The first step also waits until no window holds the mouse capture, so the click is over
    // before the next step selects text. Ctrl+V goes to whichever window has the keyboard, hence
    // the focus check.
    script_.SetSteps({
        {"a click puts the keyboard in the edit", [this] { kp::ui::qt_host::FakeClick(CentreOf(edit.m_hWnd)); },
         [this] { return ::GetFocus() == edit.m_hWnd && ::GetCapture() == nullptr; }},
        {"Ctrl+V pastes a name with slashes, which the edit refuses with its balloon",
         [this] {
           // With the whole name selected, an accepted paste would replace it, which the name
           // check in Finish would catch.
           edit.SetSel(0, -1);
           if (!PutTextOnClipboard(kPasted, m_hWnd)) failures_.push_back("the clipboard took no text");
           kp::ui::qt_host::FakeKey(kKeyV, kControl);
         },
         [this] { return edit.balloonText() == refused_; }},
    });
    StartTicks(kTickMs);
  }

  std::vector<std::string> Failures() const { return failures_; }

 protected:
  void OnScriptTick() override {
    if (!script_.Tick()) Finish();
  }

 private:
  void Finish() {
    // Stopped first, so that no further tick can enter Finish again.
    StopTicks();
    std::vector<std::string> unfinished = script_.Unfinished();
    failures_.insert(failures_.end(), unfinished.begin(), unfinished.end());
    wchar_t text[300] = {};
    ::GetWindowTextW(edit.m_hWnd, text, 300);
    // Must match the file name Run gives the photo, extension included.
    if (std::wstring(text) != L"IMG_2041.jpg") failures_.push_back("the edit's name changed");
    // Taken while the edit still exists, as its balloon has to be in the picture.
    PhotographScreen(screenshot_, kMinColours, failures_);
    edit.DestroyWindow();
    DestroyWindow();
    ::PostQuitMessage(0);
  }

  const std::string screenshot_;
  const std::wstring refused_;
  StepScript script_;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  // Declared before the session and the frame, so it is destroyed after both.
  const window_program::ScratchFolder scratch("kelvo-rename-edit-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoRenameEditWindow", .media = true, .scheme = 0, .language = true});
  const std::wstring photo = window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 7),
                                                            scratch.path() / "IMG_2041.jpg");
  wchar_t refused[512] = {};
  LoadStringW(AfxGetResourceHandle(), IDS_RENAME_BAD_CHARACTER, refused, 512);
  RenameFrame frame(screenshot, refused);
  window_program::CreateFrameWindow(frame, L"Rename", POINT{200, 160}, SIZE{520, 220});
  if (!frame.edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{30, 40, 330, 66}, &frame, 1028)) {
    throw std::runtime_error("the rename edit could not be made");
  }
  kp::ComPtr<IKdaItem> item;
  // Attach takes over the returned reference without adding one.
  item.Attach(KdaCreateShellItem(session.media(), photo.c_str(), 0));
  if (!item || FAILED(frame.edit.BeginRename(item.Get()))) throw std::runtime_error("the rename did not begin");
  frame.Start();
  // Returns after Finish posts the quit message; the failures are plain members of the frame and
  // outlive its window.
  window_program::RunMessageLoop(frame.m_hWnd);
  return window_program::ReportFailures("rename_edit_window", frame.Failures());
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "rename_edit_window", Run); }
