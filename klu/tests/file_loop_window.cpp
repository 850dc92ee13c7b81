// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file loop of the file commands on a real desktop: a click changes three real files
// one by one; the operation refuses the second file once, so the abort, retry or ignore
// question names it, is photographed and answered with a click on Retry, after which every
// file is changed and the frame takes input again. Exits 0 only when every check passes.

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/plugins/file_loop_questions.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "klu/shell/files/file_access.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kRunId = 401;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{420, 240};

// The questions of the loop: the real failure question over the frame; no shortcuts or
// read-only files take part here.
class FramePrompts : public IPerFileLoopPrompts {
 public:
  explicit FramePrompts(HWND owner) : owner_(owner) {}
  bool ConfirmShortcuts() override { return true; }
  void BeginProgress(size_t) override {}
  bool StepProgress() override { return true; }
  void EndProgress() override {}
  int AskReadOnly(const std::wstring&, bool, bool*) override { return IDYES; }
  int AskAbortRetryIgnore(const std::wstring& path) override { return ::AskAbortRetryIgnore(owner_, path); }
  int AskFileAccess(const std::wstring& path) override { return AskFileAccessError(owner_, path.c_str()); }

 private:
  HWND owner_;
};

class LoopFrame : public ScriptedFrame {
 public:
  LoopFrame(std::string screenshot, std::vector<std::wstring> paths)
      : ScriptedFrame(std::move(screenshot)), paths(std::move(paths)) {}
  CButton run;
  std::vector<std::wstring> paths;
  bool running = false;
  PerFileLoopEnd end = PerFileLoopEnd::kRefused;

  HWND Question() const { return window_program::OpenMessageBox(m_hWnd, IDRETRY); }
  std::wstring QuestionText() const { return window_program::OpenMessageBoxText(m_hWnd); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Not again while it runs: the loop's question lets clicks reach the frame's button.
    if (message == WM_COMMAND && LOWORD(wParam) == kRunId && HIWORD(wParam) == BN_CLICKED && !running) {
      running = true;
      FramePrompts prompts(m_hWnd);
      int refusals = 1;
      end = RunPerFileLoop(paths, {false, true, true}, prompts, [&](const std::wstring& wide) {
        const fs::path path = kp::WideToUtf8(wide);
        if (path.filename() == "2.jpg" && refusals-- > 0) return false;
        std::ofstream(path, std::ios::app) << "+";
        return true;
      });
      running = false;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_file_loop_window");
  const fs::path folder = scratch.path();
  std::vector<std::wstring> paths;
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
    std::ofstream(folder / name, std::ios::binary) << "x";
    paths.push_back(kp::Utf8ToWide((folder / name).string()));
  }
  const auto changed = [&] {
    int count = 0;
    for (const std::wstring& path : paths) count += fs::file_size(kp::WideToUtf8(path)) == 2;
    return count;
  };
  const window_program::Session session({.registryRoot = "Software\\KelvoFileLoopWindow", .scheme = 0,
                                         .language = true});
  std::vector<std::string> failures;
  {
    LoopFrame frame(screenshot, paths);
    window_program::CreateFrameWindow(frame, L"Kelvo Lumiva 13 x64", kFramePlace, kFrameSize);
    if (!frame.run.Create(L"Change the files", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 20, 200, 50}, &frame,
                          kRunId)) {
      throw std::runtime_error("the button could not be made");
    }
    frame.SetSteps({
        {"a click runs the loop until the refused file's question",
         [&] {
           if (!frame.running) qt::FakeClick(CentreOf(frame.run.m_hWnd));
         },
         [&] {
           return frame.running && frame.Question() && changed() == 1 &&
                  frame.QuestionText().find(paths[1]) != std::wstring::npos;
         }},
        {"the screen photographed with the question open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_question.png"); }, [] { return true; }},
        {"Retry changes the refused file and the loop goes on to the end",
         [&] {
           if (const HWND question = frame.Question()) qt::FakeClick(CentreOf(::GetDlgItem(question, IDRETRY)));
         },
         [&] {
           return !frame.running && !frame.Question() && frame.end == PerFileLoopEnd::kDone && changed() == 3 &&
                  frame.IsWindowEnabled() && !::GetCapture();
         }},
    });
    failures = frame.Run(true);
  }
  return window_program::ReportFailures("klu_file_loop_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_loop_window", Run); }
