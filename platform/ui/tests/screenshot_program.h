// SPDX-License-Identifier: GPL-3.0-or-later
// What the real-window programs share: dialog items, their main (one argument, the screenshot's path; 2 for
// a usage error or an exception) and ImageMagick's count of a screenshot's colours.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// A point of a control's client area in screen coordinates.
inline POINT ScreenPoint(HWND control, int x, int y) {
  POINT point{x, y};
  ClientToScreen(control, &point);
  return point;
}

// A window's text (up to 1023 characters).
inline std::wstring WindowTextOf(HWND hwnd) {
  wchar_t text[1024] = {};
  GetWindowTextW(hwnd, text, 1024);
  return text;
}

// One step of a script: the input it sends and the check that its effect has shown.
struct ScriptStep {
  const char* what;
  std::function<void()> send;
  std::function<bool()> done;
};

// Steps run one after the other on a timer's ticks: each step's input is sent, and sent
// again when its effect has not shown after `patience` ticks (the window may not have been
// on the screen yet); the script gives up after `max_ticks` ticks.
class StepScript {
 public:
  StepScript(int max_ticks, int patience) : max_ticks_(max_ticks), patience_(patience) {}

  void SetSteps(std::vector<ScriptStep> steps) { steps_ = std::move(steps); }

  // Runs one tick; false once every step is done or the ticks ran out.
  bool Tick() {
    if (++ticks_ > max_ticks_ || step_ >= steps_.size()) return false;
    const ScriptStep& step = steps_[step_];
    if (sent_ && step.done()) {
      ++step_;
      sent_ = false;
      return true;
    }
    if (!sent_ || ++waited_ > patience_) {
      step.send();
      sent_ = true;
      waited_ = 0;
    }
    return true;
  }

  // "no effect: <what>" for each step not done.
  std::vector<std::string> Unfinished() const {
    std::vector<std::string> failures;
    for (size_t i = step_; i < steps_.size(); ++i) failures.push_back(std::string("no effect: ") + steps_[i].what);
    return failures;
  }

 private:
  const int max_ticks_;
  const int patience_;
  std::vector<ScriptStep> steps_;
  size_t step_ = 0;
  bool sent_ = false;
  int ticks_ = 0;
  int waited_ = 0;
};

// The centre of a window on the screen, where the scripts point the mouse.
inline POINT CentreOf(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// What a program writes on its standard output, run without a shell (the arguments pass as
// they are); false when it cannot be started or does not end with status 0.
inline bool OutputOf(std::vector<std::string> command, std::string& output) {
  output.clear();
  int pipe_ends[2];
  if (command.empty() || pipe(pipe_ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof(buffer))) > 0;) output.append(buffer, static_cast<size_t>(got));
  close(pipe_ends[0]);
  int status = 0;
  return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The number of distinct colours of a picture, or of an area of it, as ImageMagick counts
// them; -1 when it cannot tell.
inline int ColoursOf(const std::string& png, const RECT* area = nullptr) {
  std::vector<std::string> command{"convert", png};
  if (area) {
    command.push_back("-crop");
    command.push_back(std::to_string(area->right - area->left) + "x" + std::to_string(area->bottom - area->top) + "+" +
                      std::to_string(area->left) + "+" + std::to_string(area->top));
  }
  for (const char* argument : {"-format", "%k", "info:"}) command.push_back(argument);
  std::string output;
  int colours = -1;
  if (!OutputOf(command, output) || std::sscanf(output.c_str(), "%d", &colours) != 1) return -1;
  return colours;
}

// Grabs the screen into `png` (making its folder) and adds to `failures` when that fails or
// the picture has fewer than `min_colours` colours (a blank screen has one or two).
inline void PhotographScreen(const std::string& png, int min_colours, std::vector<std::string>& failures) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(png).parent_path(), ignored);
  if (!kp::ui::qt_host::GrabScreenPng(png)) {
    failures.push_back("the screenshot could not be written to " + png);
    return;
  }
  const int colours = ColoursOf(png);
  if (colours < min_colours) {
    failures.push_back("the screenshot has " + std::to_string(colours) +
                       " colours (ImageMagick's convert must be installed)");
  }
}

// A visible owner for the modal dialogs a program's script drives: the dialog's loop names
// the dialog in WM_ENTERIDLE while it waits, and the owner's timer gives the script its
// ticks. A script has a `dialog` field (null until the dialog is known) and a `Tick()`.
struct ScriptedDialogTarget {
  HWND* dialog = nullptr;
  std::function<void()> tick;
};

class ScriptedDialogOwner {
 public:
  explicit ScriptedDialogOwner(UINT tick_ms) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &ScriptedDialogOwner::Proc;
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    hwnd_ = CreateWindowExW(0, kClassName, L"Photos", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 700, 500, nullptr,
                            nullptr, nullptr, nullptr);
    if (!hwnd_) throw std::runtime_error("the owner window could not be made");
    SetTimer(hwnd_, kTimer, tick_ms, nullptr);
  }
  ~ScriptedDialogOwner() {
    driven_ = {};
    DestroyWindow(hwnd_);
  }
  ScriptedDialogOwner(const ScriptedDialogOwner&) = delete;
  ScriptedDialogOwner& operator=(const ScriptedDialogOwner&) = delete;

  HWND hwnd() const { return hwnd_; }

  // The script the dialog's handle and the ticks go to from now on.
  template <typename Script>
  void Drive(Script& script) {
    driven_ = ScriptedDialogTarget{&script.dialog, [&script] { script.Tick(); }};
  }

 private:
  static constexpr wchar_t kClassName[] = L"ScriptedDialogOwner";
  static constexpr UINT_PTR kTimer = 1;
  static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENTERIDLE && driven_.dialog && !*driven_.dialog) *driven_.dialog = reinterpret_cast<HWND>(lParam);
    if (message == WM_TIMER && wParam == kTimer && driven_.tick) driven_.tick();
    return DefWindowProcW(window, message, wParam, lParam);
  }

  static inline ScriptedDialogTarget driven_;
  HWND hwnd_ = nullptr;
};

// A dialog that starts its script when it opens and hands it the ticks of the script's timer; a program's
// dialog derives from it for the notifications its script also wants.
template <typename Script>
class ScriptTimerDialog : public CDialog {
 public:
  ScriptTimerDialog(Script& script, UINT_PTR timer) : script_(script), timer_(timer) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    script_.Start(m_hWnd);
    return TRUE;
  }

 protected:
  Script& script() const { return script_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_TIMER) return CDialog::WindowProc(message, wParam, lParam);
    if (wParam == timer_) script_.Tick();
    return 0;
  }

 private:
  Script& script_;
  const UINT_PTR timer_;
};

// Runs `dialog` modally from `spec` on the desktop host with the standard controls
// registered, then prints the script's failures (and a dialog that did not end with IDOK)
// with the program's name; answers 0 when there are none, else 1.
inline int RunScriptedDialog(const char* name, CDialog& dialog, const kp::ui::DialogSpec& spec,
                             const std::function<std::vector<std::string>()>& script_failures) {
  if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
  const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(spec);
  if (!dialog.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()))) {
    throw std::runtime_error("the dialog template was refused");
  }
  const INT_PTR result = dialog.DoModal();
  std::vector<std::string> failures = script_failures();
  if (result != IDOK) failures.push_back("the dialog ended with " + std::to_string(result));
  for (const std::string& failure : failures) std::fprintf(stderr, "%s: %s\n", name, failure.c_str());
  return failures.empty() ? 0 : 1;
}

// Runs `run` with the screenshot path of the command line and answers its exit status.
inline int RunScreenshotProgram(int argc, char** argv, const char* name, int (*run)(const std::string&)) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <screenshot.png>\n", argv[0]);
    return 2;
  }
  try {
    // The screenshot's folder is there from the start: some programs read the screen back
    // through that file before their first photograph.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(argv[1]).parent_path(), ignored);
    return run(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 2;
  }
}
