// SPDX-License-Identifier: GPL-3.0-or-later
// A gallery script that asks the user for its files, on the desktop under a virtual X server:
// the open dialog of LoadString gets a typed name and Enter, the picture object's save dialog
// gets a typed path with an upper-case extension and Enter, and SaveString's save dialog is
// cancelled with a click. Input goes through the X server; both dialogs are photographed. The
// program checks what the script read and wrote and exits 0 only when every check passes.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "klu/publish/html/script_engine.h"
#include "klu/publish/html/tests/log_sink.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kReturn = 0xFF0D;
constexpr int kMinColours = 16;

// A template folder and an output folder of their own, removed at the end.
class Folders {
 public:
  Folders() : root_(fs::temp_directory_path() / ("script-file-dialog-" + std::to_string(getpid()))) {
    fs::create_directories(root_ / "template");
    fs::create_directories(root_ / "output");
  }
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;
  fs::path Template() const { return root_ / "template"; }
  fs::path Output() const { return root_ / "output"; }

 private:
  const fs::path root_;
};

class Script {
 public:
  static constexpr UINT_PTR kTickTimer = 1;

  Script(std::string screenshot, const Folders& folders) : screenshot_(std::move(screenshot)), folders_(folders) {}

  void Start(HWND owner) {
    owner_ = owner;
    SetTimer(owner, kTickTimer, 250, nullptr);
  }

  // The first tick runs the gallery script; the later ones, inside its dialogs' loops, drive them.
  void Tick() {
    if (running_) {
      if (!runner_.Tick() && !finished_) GiveUp();
      return;
    }
    running_ = true;
    runner_.SetSteps(Steps());
    RunGallery();
    finished_ = true;
    runner_.Tick();
    KillTimer(owner_, kTickTimer);
    for (const std::string& failure : runner_.Unfinished()) failures_.push_back(failure);
    EndDialog(owner_, IDOK);
  }

  std::vector<std::string> Failures() const { return failures_; }

 private:
  std::wstring Picture() const { return kp::Utf8ToWide((folders_.Output() / "framed.PNG").string()); }

  std::vector<ScriptStep> Steps() {
    return {
        {"type notes.txt into the open dialog", [this] { Type(L"Open", L"notes.txt"); },
         [this] { return NameIs(L"Open", L"notes.txt"); }},
        {"photograph the open dialog and press Enter", [this] { PhotographAndPress(L"Open", "-open"); },
         [this] { return Current(L"Open") == nullptr; }},
        {"type the picture's path into the save dialog", [this] { Type(L"Save As", Picture().c_str()); },
         [this] { return NameIs(L"Save As", Picture().c_str()); }},
        {"photograph the save dialog and press Enter", [this] { PhotographAndPress(L"Save As", "-save"); },
         [this] { return Current(L"Save As") != typed_in_; }},
        {"click Cancel in the second save dialog", [this] { ClickCancel(); }, [this] { return finished_; }},
    };
  }

  // The file dialog with the caption that is active now, or null.
  HWND Current(const wchar_t* caption) const {
    const HWND active = GetActiveWindow();
    if (active == nullptr || active == owner_ || GetDlgItem(active, kFileListId) == nullptr) return nullptr;
    return WindowTextOf(active) == caption ? active : nullptr;
  }

  bool NameIs(const wchar_t* caption, const wchar_t* name) const {
    const HWND dialog = Current(caption);
    return dialog != nullptr && WindowTextOf(GetDlgItem(dialog, kFileNameId)) == name;
  }

  // Puts the focus into the name field with a click, then types the name there.
  void Type(const wchar_t* caption, const wchar_t* name) {
    const HWND dialog = Current(caption);
    if (dialog == nullptr) return;
    const HWND field = GetDlgItem(dialog, kFileNameId);
    if (GetFocus() != field) {
      kp::ui::qt_host::FakeClick(ScreenPoint(field, 10, 6));
      return;
    }
    typed_in_ = dialog;
    SetWindowTextW(field, L"");
    kp::ui::qt_host::FakeTyping(name);
  }

  // Photographs the dialog the first time (the screenshot's name with the suffix), then
  // presses Enter.
  void PhotographAndPress(const wchar_t* caption, const char* suffix) {
    if (Current(caption) == nullptr) return;
    if (photographed_.insert(suffix).second) {
      PhotographScreen(screenshot_.substr(0, screenshot_.rfind(".png")) + suffix + ".png", kMinColours, failures_);
    }
    kp::ui::qt_host::FakeKey(kReturn);
  }

  void ClickCancel() {
    const HWND dialog = Current(L"Save As");
    if (dialog != nullptr && dialog != typed_in_) kp::ui::qt_host::FakeClick(CentreOf(GetDlgItem(dialog, IDCANCEL)));
  }

  void GiveUp() {
    failures_.push_back("the script ran out of time");
    for (const wchar_t* caption : {L"Open", L"Save As"}) {
      if (const HWND dialog = Current(caption)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  }

  // The gallery script: reads the typed file, saves a picture where the user says, and writes
  // nothing when the user cancels. The dialogs start in the current folder, the template's.
  void RunGallery() {
    std::ofstream(folders_.Template() / "notes.txt") << "typed and read";
    std::ofstream(folders_.Template() / "main.js")
        << "function GenerateAlbum(templateFolder, outputFolder) {\n"
           "  var text = LoadString('', DLG_SHOW_DIALOG);\n"
           "  var picture = new CImage();\n"
           "  picture.CreateNew(40, 30, RGBColor(30, 90, 200), 255);\n"
           "  var saved = picture.SaveAs('picture.jpg', JPGformat, 90, DLG_SHOW_DIALOG);\n"
           "  SaveString(outputFolder + 'cancelled.html', text, DLG_SHOW_DIALOG);\n"
           "  return text + '|' + saved;\n"
           "}\n"
           "INIT_OK;\n";
    fs::current_path(folders_.Template());
    script_test::LogSink sink;
    CHTMLEngine engine;
    engine.SetMessageBox([&](HWND, const std::wstring& text, UINT, const std::wstring&) {
      failures_.push_back("a message box: " + kp::WideToUtf8(text));
      return IDOK;
    });
    if (!engine.LoadTemplate(kp::Utf8ToWide(folders_.Template().string()), &sink)) {
      failures_.push_back("the template did not load: " + kp::WideToUtf8(sink.log));
      return;
    }
    const std::wstring result = engine.GenerateAlbum({}, L"", kp::Utf8ToWide(folders_.Output().string()) + L"/",
                                                     65001, owner_, FALSE, SAlbum(), L"");
    engine.DestroyRuntime();
    Check(result, kp::WideToUtf8(sink.log));
  }

  void Check(const std::wstring& result, const std::string& log) {
    if (result != L"typed and read|true") failures_.push_back("the script answered " + kp::WideToUtf8(result) + "\n" + log);
    std::string format;
    if (!OutputOf({"identify", "-format", "%m %wx%h", (folders_.Output() / "framed.PNG").string()}, format) ||
        format != "PNG 40x30") {
      failures_.push_back("the chosen picture file holds \"" + format + "\"");
    }
    if (fs::exists(folders_.Output() / "cancelled.html")) failures_.push_back("the cancelled save wrote its file");
  }

  const std::string screenshot_;
  const Folders& folders_;
  HWND owner_ = nullptr;
  HWND typed_in_ = nullptr;
  bool running_ = false;
  bool finished_ = false;
  std::set<std::string> photographed_;
  StepScript runner_{240, 8};
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  KbaInit();
  const HMODULE texts = LoadLibraryW(L"KLURes.res");
  if (texts == nullptr) throw std::runtime_error("the resource module KLURes.res is missing");
  AfxSetResourceHandle(texts);
  const fs::path start = fs::current_path();
  const Folders folders;
  Script script(screenshot, folders);
  ScriptTimerDialog<Script> owner(script, Script::kTickTimer);
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME;
  spec.x = 4;
  spec.y = 4;
  spec.cx = 120;
  spec.cy = 30;
  spec.title = L"Gallery";
  const int status = RunScriptedDialog("script_file_dialog_window", owner, spec, [&] { return script.Failures(); });
  fs::current_path(start);
  AfxSetResourceHandle(nullptr);
  FreeLibrary(texts);
  KbaDone();
  return status;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "script_file_dialog_window", Run); }
