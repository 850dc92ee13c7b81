// SPDX-License-Identifier: GPL-3.0-or-later
// The open dialog in a real window on the desktop, in a folder of photos the program makes
// with ImageMagick, driven by input that goes through the X server: a folder row is clicked
// and Enter opens it, the Up button goes back, a double click opens it again, Up, the details
// view is chosen, a name is typed into the file name field, and Open is clicked. Each step's input is sent again when its
// effect has not shown after a while. The screen is photographed before Open; the program
// checks the path the dialog answers and exits 0 only when every check passes.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 240;
constexpr int kPatience = 8;
constexpr int kMinColours = 16;
constexpr wchar_t kTyped[] = L"beach.jpg";

// Runs ImageMagick's convert with the arguments; true when it succeeded.
bool Convert(std::vector<std::string> arguments) {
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

// A few small photos: gradients and plasma in JPEG and PNG, one in a subfolder.
fs::path MakePhotos() {
  const fs::path folder = fs::temp_directory_path() / ("file-dialog-photos-" + std::to_string(getpid()));
  fs::create_directories(folder / "Trips");
  const struct {
    const char* name;
    const char* image;
  } photos[] = {{"beach.jpg", "gradient:skyblue-khaki"}, {"forest.jpg", "gradient:darkgreen-olive"},
                {"harbour.png", "gradient:navy-lightgrey"}, {"Trips/snow.jpg", "gradient:white-lightblue"}};
  for (const auto& photo : photos) {
    if (!Convert({"-size", "160x120", photo.image, (folder / photo.name).string()})) {
      throw std::runtime_error(std::string("convert could not make ") + photo.name);
    }
  }
  return folder;
}

class Script {
 public:
  Script(std::string screenshot, fs::path photos) : screenshot_(std::move(screenshot)), photos_(std::move(photos)) {}

  void Start(HWND owner) {
    owner_ = owner;
    SetTimer(owner, kTickTimer, kTickMs, nullptr);
  }

  // The owner's ticks: the first runs the dialog, the later ones (inside its loop) drive it.
  void Tick() {
    if (!running_) return RunDialog();
    if (++ticks_ > kMaxTicks) return GiveUp();
    if (dialog_ == nullptr) dialog_ = FindDialog();
    if (dialog_ != nullptr) runner_.Tick();
  }

  std::vector<std::string> Failures() const { return failures_; }

 private:
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  std::wstring Photos(const char* below = nullptr) const {
    return kp::Utf8ToWide((below ? photos_ / below : photos_).string());
  }

  HWND FindDialog() const {
    const HWND active = GetActiveWindow();
    return active != nullptr && active != owner_ && GetDlgItem(active, kFileListId) ? active : nullptr;
  }

  void RunDialog() {
    running_ = true;
    runner_.SetSteps({
        {"click the folder Trips and press Enter", [this] { OpenTrips(); },
         [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos("Trips"); }},
        {"click Up", [this] { kp::ui::qt_host::FakeClick(CentreOf(Item(kFolderUpId))); },
         [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos(); }},
        {"double-click the folder Trips", [this] { DoubleClickTrips(); },
         [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos("Trips"); }},
        {"click Up again", [this] { kp::ui::qt_host::FakeClick(CentreOf(Item(kFolderUpId))); },
         [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos(); }},
        {"click Details", [this] { kp::ui::qt_host::FakeClick(CentreOf(Item(kDetailsViewId))); },
         [this] { return (GetWindowLongW(Item(kFileListId), GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT; }},
        {"type the name", [this] { TypeName(); }, [this] { return WindowTextOf(Item(kFileNameId)) == kTyped; }},
        {"photograph and click Open", [this] { ClickOpen(); }, [this] { return dialog_closed_; }},
    });
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    const std::wstring folder = Photos();
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner_;
    request.lpstrFilter = L"Photos (*.jpg;*.png)\0*.jpg;*.png\0All files\0*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = buffer.data();
    request.nMaxFile = MAX_PATH;
    request.lpstrInitialDir = folder.c_str();
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const BOOL chosen = GetOpenFileNameW(&request);
    dialog_closed_ = true;
    runner_.Tick();
    KillTimer(owner_, kTickTimer);
    for (const std::string& failure : runner_.Unfinished()) failures_.push_back(failure);
    const std::wstring expected = Photos("beach.jpg");
    if (!chosen) {
      failures_.push_back("the dialog answered no file (error " + std::to_string(CommDlgExtendedError()) + ")");
    } else if (buffer.data() != expected) {
      failures_.push_back("the dialog answered " + kp::WideToUtf8(buffer.data()));
    }
    EndDialog(owner_, IDOK);
  }

  // Folders come first: the first row is Trips.
  POINT TripsRow() const {
    const HWND list = Item(kFileListId);
    RECT row{};
    row.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    return ScreenPoint(list, row.left + 8, (row.top + row.bottom) / 2);
  }

  // The click and the key reach the dialog in the order the server sends them.
  void OpenTrips() {
    kp::ui::qt_host::FakeClick(TripsRow());
    kp::ui::qt_host::FakeKey(0xFF0D);  // Return
  }

  void DoubleClickTrips() {
    kp::ui::qt_host::FakeClick(TripsRow());
    kp::ui::qt_host::FakeClick(TripsRow());
  }

  void TypeName() {
    const HWND name = Item(kFileNameId);
    if (GetFocus() != name) {
      kp::ui::qt_host::FakeClick(ScreenPoint(name, 10, 6));
      return;
    }
    SetWindowTextW(name, L"");
    kp::ui::qt_host::FakeTyping(kTyped);
  }

  void ClickOpen() {
    if (!photographed_) {
      photographed_ = true;
      PhotographScreen(screenshot_, kMinColours, failures_);
    }
    kp::ui::qt_host::FakeClick(CentreOf(Item(IDOK)));
  }

  void GiveUp() {
    failures_.push_back("the script ran out of time");
    if (dialog_ != nullptr) PostMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
  }

  const std::string screenshot_;
  const fs::path photos_;
  HWND owner_ = nullptr;
  HWND dialog_ = nullptr;
  bool running_ = false;
  bool photographed_ = false;
  bool dialog_closed_ = false;
  StepScript runner_{kMaxTicks, kPatience};
  int ticks_ = 0;
  std::vector<std::string> failures_;
};

// The window the dialog is owned by: a small dialog whose ticks drive the script.
class OwnerDialog : public CDialog {
 public:
  explicit OwnerDialog(Script& script) : script_(script) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    script_.Start(m_hWnd);
    return TRUE;
  }
  void OnTimer(UINT_PTR id) {
    if (id == kTickTimer) script_.Tick();
  }

 private:
  Script& script_;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  const fs::path photos = MakePhotos();
  Script script(screenshot, photos);
  OwnerDialog owner(script);
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
  spec.x = 4;
  spec.y = 4;
  spec.cx = 120;
  spec.cy = 30;
  spec.title = L"Photos";
  const int status = RunScriptedDialog("file_dialog_window", owner, spec, [&] { return script.Failures(); });
  std::error_code ignored;
  fs::remove_all(photos, ignored);
  return status;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "file_dialog_window", Run); }
