// SPDX-License-Identifier: GPL-3.0-or-later
// The journal watch window on a real desktop over the real change journal: the program posts
// a removal, a rename and an addition of files in a scratch folder as the suite's writers do,
// waits until the window's once-a-second poll shows them newest first, clicks the rename line
// through the X server (XTEST) and checks that it is selected, then photographs the screen
// and checks that the picture is not blank. Exits 0 only when every check passes.
// The journal and the settings live in folders of the program's own.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "klu/shell/messages/journal_watch_window.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 160;
constexpr int kPatience = 12;
constexpr int kMinColours = 8;

class WatchWindow : public ScriptedWindow<CKluJournalWatchWnd> {
 public:
  WatchWindow(const fs::path& folder, std::string screenshot)
      : removed_(Wide(folder / "harbour.jpg")),
        renamed_(Wide(folder / "IMG_0412.jpg")),
        newName_(Wide(folder / "lighthouse at dusk.jpg")),
        added_(Wide(folder / "IMG_0413.jpg")),
        screenshot_(std::move(screenshot)),
        script_(kMaxTicks, kPatience) {}

  void Start() {
    script_.SetSteps({
        {"post three changes to the journal", [this] { PostChanges(); }, [this] { return List().GetCount() == 3; }},
        {"click the rename line", [this] { kp::ui::qt_host::FakeClick(RowCentre(1)); },
         [this] { return List().GetCurSel() == 1 && ::GetCapture() == nullptr; }},
    });
    StartTicks(kTickMs);
  }

  std::vector<std::string> Failures() const { return failures_; }

 protected:
  void OnScriptTick() override {
    if (!script_.Tick()) Finish();
  }

 private:
  static std::wstring Wide(const fs::path& path) { return path.wstring(); }

  void PostChanges() {
    if (posted_) return;  // a retried step waits for the next poll instead
    posted_ = true;
    KluJournalNotifyRemoveFileOrFolder(removed_.c_str(), 0, nullptr);
    KluJournalNotifyRenameFileOrFolder(renamed_.c_str(), newName_.c_str(), nullptr);
    KluJournalNotifyChangeOrAddFileOrFolder(added_.c_str(), 0, nullptr);
  }

  POINT RowCentre(int row) {
    RECT item{};
    List().GetItemRect(row, &item);
    return ScreenPoint(List().m_hWnd, item.left + 40, (item.top + item.bottom) / 2);
  }

  void Finish() {
    StopTicks();
    failures_ = script_.Unfinished();
    const std::vector<std::wstring> expected = {L"ChangeOrAdd...file://" + added_,
                                                L"Rename...file://" + renamed_ + L", file://" + newName_,
                                                L"Remove...file://" + removed_};
    for (int i = 0; i < List().GetCount() && i < 3; ++i) {
      CString line;
      List().GetText(i, line);
      if (std::wstring(line.GetString()) != expected[static_cast<size_t>(i)]) {
        failures_.push_back("line " + std::to_string(i) + " is not the expected change");
      }
    }
    if (failures_.empty()) PhotographScreen(screenshot_, kMinColours, failures_);
    DestroyWindow();
    ::PostQuitMessage(0);
  }

  const std::wstring removed_, renamed_, newName_, added_;
  const std::string screenshot_;
  StepScript script_;
  bool posted_ = false;
  std::vector<std::string> failures_;
};

// Points the variable at a new folder of the scratch folder (with the given permissions).
void PointFolder(const char* variable, const fs::path& folder, fs::perms permissions) {
  fs::create_directories(folder);
  fs::permissions(folder, permissions);
  setenv(variable, folder.c_str(), 1);
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("kelvo-journal-watch-window");
  // A journal and settings of the program's own, so no other program's changes reach the window.
  PointFolder("XDG_RUNTIME_DIR", scratch.path() / "runtime", fs::perms::owner_all);
  PointFolder("XDG_CONFIG_HOME", scratch.path() / "config", fs::perms::owner_all);
  const window_program::Session session({.registryRoot = "Software\\KelvoJournalWatchWindow"});
  WatchWindow window(scratch.path() / "photos", screenshot);
  if (!window.Create(nullptr)) throw std::runtime_error("the journal watch window could not be made");
  window.Start();
  window_program::RunMessageLoop();
  return window_program::ReportFailures("journal_watch_window", window.Failures());
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "journal_watch_window", Run); }
