// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's open dialog in a real window on the desktop, started in the remembered folder of
// photos that the program makes with ImageMagick, driven by input that goes through the X
// server: a photo's row is clicked and then Open. Each step's input is sent again when its effect
// has not shown after a while. The screen is photographed before Open; the program checks the
// path the dialog answers, the file type offered first and what the caller's key remembers, and
// exits 0 only when every check passes.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kbadlgs/open_save_dialogs.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/combobox.h"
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
constexpr wchar_t kKey[] = L"OpenSaveDlgs\\WindowTestOpen";
constexpr wchar_t kChosen[] = L"harbour.png";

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

// Photos in JPEG, PNG and TIFF, a text file that the formats do not offer, and a subfolder.
fs::path MakePhotos() {
  const fs::path folder = fs::temp_directory_path() / ("open-dialog-photos-" + std::to_string(getpid()));
  fs::create_directories(folder / "Trips");
  const struct {
    const char* name;
    const char* image;
  } photos[] = {{"beach.jpg", "gradient:skyblue-khaki"}, {"forest.jpg", "plasma:darkgreen-olive"},
                {"harbour.png", "gradient:navy-lightgrey"}, {"scan.tif", "gradient:white-sienna"},
                {"Trips/snow.jpg", "gradient:white-lightblue"}};
  for (const auto& photo : photos) {
    if (!Convert({"-size", "160x120", photo.image, (folder / photo.name).string()})) {
      throw std::runtime_error(std::string("convert could not make ") + photo.name);
    }
  }
  std::FILE* notes = std::fopen((folder / "notes.txt").c_str(), "w");
  if (notes) std::fclose(notes);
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
  std::wstring Photos(const wchar_t* name = nullptr) const {
    const std::wstring folder = kp::Utf8ToWide(photos_.string());
    return name ? folder + L"/" + name : folder;
  }

  HWND FindDialog() const {
    const HWND active = GetActiveWindow();
    return active != nullptr && active != owner_ && GetDlgItem(active, kFileListId) ? active : nullptr;
  }

  void RunDialog() {
    running_ = true;
    runner_.SetSteps({
        {"look at the folder and the file types", [this] { LookAtDialog(); }, [this] { return looked_; }},
        {"click the photo's row", [this] { ClickPhoto(); },
         [this] { return WindowTextOf(Item(kFileNameId)) == kChosen; }},
        {"photograph and click Open", [this] { ClickOpen(); }, [this] { return dialog_closed_; }},
    });
    KbaSaveRegStringW(kKey, L"InitPath", (Photos() + L"/").c_str(), 0);
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    const int answer = OsdDoOpenDialogW(OSD_RASTER_FORMATS | OSD_VECTOR_FORMATS, kKey, owner_, nullptr, buffer.data(),
                                        MAX_PATH);
    dialog_closed_ = true;
    runner_.Tick();
    KillTimer(owner_, kTickTimer);
    for (const std::string& failure : runner_.Unfinished()) failures_.push_back(failure);
    if (answer != IDOK) {
      failures_.push_back("the dialog answered no file");
    } else if (buffer.data() != Photos(kChosen)) {
      failures_.push_back("the dialog answered " + kp::WideToUtf8(buffer.data()));
    }
    CheckRemembered();
    EndDialog(owner_, IDOK);
  }

  void LookAtDialog() {
    looked_ = true;
    if (WindowTextOf(Item(kFolderFieldId)) != Photos()) {
      failures_.push_back("the dialog started in " + kp::WideToUtf8(WindowTextOf(Item(kFolderFieldId))));
    }
    const HWND types = Item(kFileTypeId);
    wchar_t first[256] = {};
    if (SendMessageW(types, CB_GETLBTEXTLEN, 0, 0) < 256) SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    if (std::wstring(first).rfind(L"All supported formats", 0) != 0) {
      failures_.push_back("the first file type is " + kp::WideToUtf8(first));
    }
    if (SendMessageW(types, CB_GETCURSEL, 0, 0) != 0) failures_.push_back("the first file type is not chosen");
    if (RowOf(L"notes.txt") >= 0) failures_.push_back("a text file is listed among the photos");
    for (const wchar_t* photo : {L"beach.jpg", L"forest.jpg", L"harbour.png", L"scan.tif"}) {
      if (RowOf(photo) < 0) failures_.push_back("the photo " + kp::WideToUtf8(photo) + " is not listed");
    }
  }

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

  void ClickPhoto() {
    const HWND list = Item(kFileListId);
    RECT row{};
    row.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(RowOf(kChosen)), reinterpret_cast<LPARAM>(&row));
    kp::ui::qt_host::FakeClick(ScreenPoint(list, row.left + 8, (row.top + row.bottom) / 2));
  }

  void ClickOpen() {
    if (!photographed_) {
      photographed_ = true;
      PhotographScreen(screenshot_, kMinColours, failures_);
    }
    kp::ui::qt_host::FakeClick(CentreOf(Item(IDOK)));
  }

  void CheckRemembered() {
    wchar_t* folder = KbaLoadRegStringW(kKey, L"InitPath", L"", 0);
    if (folder != Photos() + L"/") failures_.push_back("the remembered folder is " + kp::WideToUtf8(folder));
    KbaFreeLoadedStringW(folder);
    if (KbaLoadRegIntW(kKey, L"OpenFilter", 0, 0, 0, 0) != 1) failures_.push_back("the remembered file type is not 1");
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
  bool looked_ = false;
  bool photographed_ = false;
  bool dialog_closed_ = false;
  StepScript runner_{kMaxTicks, kPatience};
  int ticks_ = 0;
  std::vector<std::string> failures_;
};

// The window whose ticks drive the script while the dialog runs.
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
  KbaSetRegRoot("Software\\Kelvo\\OpenDialogWindow");
  KbaInit();
  const fs::path photos = MakePhotos();
  Script script(screenshot, photos);
  OwnerDialog owner(script);
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
  spec.x = 4;
  spec.y = 4;
  spec.cx = 120;
  spec.cy = 30;
  spec.title = L"Editor";
  const int status = RunScriptedDialog("open_dialog_window", owner, spec, [&] { return script.Failures(); });
  KbaDeleteRegKeyW(nullptr, kKey);
  KbaDone();
  std::error_code ignored;
  fs::remove_all(photos, ignored);
  return status;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "open_dialog_window", Run); }
