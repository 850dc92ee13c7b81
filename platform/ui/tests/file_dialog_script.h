// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs that drive an open dialog share: a folder of photos made with ImageMagick, the script
// that finds the dialog among its owner's ticks, clicks rows of its file list and Open after photographing the
// screen, and the small owner dialog whose timer drives the script.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

// One photo of a folder: its name below the folder and ImageMagick's picture for it.
struct PhotoToMake {
  const char* name;
  const char* image;
};

// A folder of small photos (160x120) made with ImageMagick's convert below the temporary folder, removed again
// when the object goes.
class PhotoFolder {
 public:
  PhotoFolder(const std::string& prefix, std::initializer_list<PhotoToMake> photos)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {
    for (const PhotoToMake& photo : photos) {
      std::filesystem::create_directories((path_ / photo.name).parent_path());
      if (!Convert({"-size", "160x120", photo.image, (path_ / photo.name).string()})) {
        throw std::runtime_error(std::string("convert could not make ") + photo.name);
      }
    }
  }
  ~PhotoFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PhotoFolder(const PhotoFolder&) = delete;
  PhotoFolder& operator=(const PhotoFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  // Runs ImageMagick's convert with the arguments; true when it succeeded.
  static bool Convert(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    std::string program = "convert";
    argv.push_back(program.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "convert", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  const std::filesystem::path path_;
};

// A script that drives a file dialog run from its owner's first tick. The program's script says in RunDialog
// which steps to take (BeginSteps), runs the dialog, notes what had no effect (EndSteps) and checks the answer.
class FileDialogScript {
 public:
  static constexpr UINT_PTR kTickTimer = 1;

  FileDialogScript(std::string screenshot, std::filesystem::path photos)
      : screenshot_(std::move(screenshot)), photos_(std::move(photos)) {}
  virtual ~FileDialogScript() = default;

  void Start(HWND owner) {
    owner_ = owner;
    SetTimer(owner, kTickTimer, kTickMs, nullptr);
  }

  // The owner's ticks: the first runs the dialog, the later ones (inside its loop) drive it.
  void Tick() {
    if (!running_) {
      running_ = true;
      RunDialog();
      EndDialog(owner_, IDOK);
      return;
    }
    if (++ticks_ > kMaxTicks) return GiveUp();
    if (dialog_ == nullptr) dialog_ = FindDialog();
    if (dialog_ != nullptr) runner_.Tick();
  }

  std::vector<std::string> Failures() const { return failures_; }

 protected:
  // Runs the dialog modally with the owner as its parent and checks what it answers.
  virtual void RunDialog() = 0;

  void BeginSteps(std::vector<ScriptStep> steps) { runner_.SetSteps(std::move(steps)); }
  // After the dialog has closed: the last step sees it closed, and the steps without effect are failures.
  void EndSteps() {
    dialog_closed_ = true;
    runner_.Tick();
    KillTimer(owner_, kTickTimer);
    for (const std::string& failure : runner_.Unfinished()) failures_.push_back(failure);
  }

  void Fail(std::string failure) { failures_.push_back(std::move(failure)); }
  HWND owner() const { return owner_; }
  bool dialog_closed() const { return dialog_closed_; }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  // The folder of photos, or a name in it.
  std::wstring Photos(const wchar_t* name = nullptr) const {
    const std::wstring folder = kp::Utf8ToWide(photos_.string());
    return name ? folder + L"/" + name : folder;
  }

  // The row of the file list that shows `name`, or -1.
  int RowOf(const wchar_t* name) const {
    const HWND list = Item(kFileListId);
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[512] = {};
      LVITEMW cell{};
      cell.pszText = text;
      cell.cchTextMax = 512;
      SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
      if (std::wstring(text) == name) return i;
    }
    return -1;
  }

  // Clicks the label of a row of the file list, near its left end.
  void ClickRow(int index) const {
    const HWND list = Item(kFileListId);
    RECT row{};
    row.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    kp::ui::qt_host::FakeClick(ScreenPoint(list, row.left + 8, (row.top + row.bottom) / 2));
  }

  // Photographs the screen the first time, then clicks Open.
  void ClickOpen() {
    if (!photographed_) {
      photographed_ = true;
      PhotographScreen(screenshot_, kMinColours, failures_);
    }
    kp::ui::qt_host::FakeClick(CentreOf(Item(IDOK)));
  }

 private:
  static constexpr UINT kTickMs = 250;
  static constexpr int kMaxTicks = 240;
  static constexpr int kPatience = 8;
  static constexpr int kMinColours = 16;

  HWND FindDialog() const {
    const HWND active = GetActiveWindow();
    return active != nullptr && active != owner_ && GetDlgItem(active, kFileListId) ? active : nullptr;
  }

  void GiveUp() {
    failures_.push_back("the script ran out of time");
    if (dialog_ != nullptr) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
  }

  const std::string screenshot_;
  const std::filesystem::path photos_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  bool running_ = false;
  bool photographed_ = false;
  bool dialog_closed_ = false;
  StepScript runner_{kMaxTicks, kPatience};
  int ticks_ = 0;
  std::vector<std::string> failures_;
};

// Runs the script from a small owner dialog titled `title` on the desktop host; the program's exit status.
inline int RunFileDialogScript(const char* name, const wchar_t* title, FileDialogScript& script) {
  ScriptTimerDialog<FileDialogScript> owner(script, FileDialogScript::kTickTimer);
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
  spec.x = 4;
  spec.y = 4;
  spec.cx = 120;
  spec.cy = 30;
  spec.title = title;
  return RunScriptedDialog(name, owner, spec, [&] { return script.Failures(); });
}
