// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands' loop with the browser's own windows on a real desktop: a click changes
// three real files one by one, two of them read-only. The progress window counts over the
// frame while the read-only question names the first read-only file; the screen is
// photographed, the question's apply-to-all box and No are clicked, and the loop ends with
// only the writable file changed and its progress window gone. Exits 0 only when every check
// passes.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kRunId = 401;
constexpr UINT kCaption = 30536;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{520, 320};

class LoopFrame : public ScriptedFrame {
 public:
  LoopFrame(std::string screenshot, std::vector<std::wstring> paths)
      : ScriptedFrame(std::move(screenshot)), paths(std::move(paths)), prompts(this, kCaption, 0) {}
  CButton run;
  std::vector<std::wstring> paths;
  CBrowserFileLoopPrompts prompts;
  // Written by WindowProc around the loop. The loop runs inside a message handler, so the steps
  // read these to tell a loop waiting at its question from one that has finished.
  bool running = false, ended = false;
  // Starts as a result other than kDone, so the last step cannot pass before the loop has set it.
  PerFileLoopEnd end = PerFileLoopEnd::kRefused;

  HWND Question() const { return window_program::OpenMessageBox(m_hWnd, COverwriteReadonlyFileDlg::kNoId); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The loop's windows handle messages while it runs, so another click on the button could
    // arrive here before it returns; running keeps a second loop from starting inside the first.
    if (message == WM_COMMAND && LOWORD(wParam) == kRunId && HIWORD(wParam) == BN_CLICKED && !running) {
      running = true;
      end = RunPerFileLoop(paths, {false, true, true}, prompts, [](const std::wstring& wide) {
        // Adds one byte, so a file's size tells whether the loop changed it: 1 byte untouched, 2
        // changed once.
        std::ofstream(kp::WideToUtf8(wide), std::ios::app) << "+";
        return true;
      });
      running = false;
      ended = true;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_file_loop_prompts_window");
  std::vector<std::wstring> paths;
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
    std::ofstream(scratch.path() / name, std::ios::binary) << "x";
    paths.push_back(kp::Utf8ToWide((scratch.path() / name).string()));
  }
  ::chmod((scratch.path() / "2.jpg").c_str(), 0444);
  ::chmod((scratch.path() / "3.jpg").c_str(), 0444);
  // Reads the size from disk at each call, so a check sees what the loop has written so far.
  const auto size = [&](const char* name) { return fs::file_size(scratch.path() / name); };
  const window_program::Session session({.registryRoot = "Software\\KelvoFileLoopPromptsWindow", .scheme = 0,
                                         .language = true});
  std::vector<std::string> failures;
  {
    // The frame gets its own copy of the paths; the list here is still needed by the check that
    // looks for paths[1] in the question.
    LoopFrame frame(screenshot, paths);
    window_program::CreateFrameWithButton(frame, L"Kelvo Lumiva 13 x64", kFramePlace, kFrameSize, frame.run,
                                          L"Change the files", kRunId);
    const auto box = [&] { return ::GetDlgItem(frame.Question(), COverwriteReadonlyFileDlg::kApplyToAllId); };
    frame.SetSteps({
        {"a click runs the loop until the first read-only file's question, the progress counting behind it",
         [&] { qt::FakeClick(CentreOf(frame.run.m_hWnd)); },
         [&] {
           const HWND progress = frame.prompts.Progress().m_hWnd;
           // The state caught mid-loop: 1.jpg has grown to 2 bytes, the count stands at the second
           // of three files and the question names paths[1], the first read-only one. running is
           // still true because the handler has not returned.
           return frame.running && frame.Question() && size("1.jpg") == 2 && progress &&
                  ::IsWindowVisible(progress) && ItemText(progress, CBrowseProgress::kStatusId) == L"File 2/3" &&
                  ItemText(frame.Question(), COverwriteReadonlyFileDlg::kMessageId).find(paths[1]) !=
                      std::wstring::npos &&
                  !::GetCapture();
         }},
        {"the apply-to-all box ticked",
         [&] {
           // A click toggles the box, so it goes again only while the box is not yet ticked; a
           // blind repeat could clear it.
           if (::SendMessageW(box(), BM_GETCHECK, 0, 0) != BST_CHECKED) qt::FakeClick(CentreOf(box()));
         },
         [&] { return ::SendMessageW(box(), BM_GETCHECK, 0, 0) == BST_CHECKED && !::GetCapture(); }},
        {"the screen photographed with the question open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_question.png"); }, [] { return true; }},
        {"No leaves both read-only files alone and the loop ends",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.Question(), COverwriteReadonlyFileDlg::kNoId))); },
         [&] {
           // One No settles both read-only files because the box was ticked: 3.jpg must bring up
           // no second question, and both stay at 1 byte. The frame must also be enabled again and
           // the progress window destroyed, not merely hidden.
           return frame.ended && !frame.Question() && frame.end == PerFileLoopEnd::kDone && size("2.jpg") == 1 &&
                  size("3.jpg") == 1 && !frame.prompts.Progress().m_hWnd && frame.IsWindowEnabled();
         }},
    });
    failures = frame.Run(true);
  }
  return window_program::ReportFailures("klu_file_loop_prompts_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_loop_prompts_window", Run); }
