// SPDX-License-Identifier: GPL-3.0-or-later
// The finish page in the main wizard on the headless host, building a real disc through the
// render window with the outside tools: burn, then disc image, build once and hand the same
// DVD folder to two burners (a stand-in that records its burn project and runs a second); the
// work folder stays while they run and goes when the page is left after they have ended. A cancel in the render window leaves nothing built and no folder; a
// failing tool opens the build's log. The volume label and the comparison titles.
#include "kmo/app/finish_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/tests/language_module.h"
#include "kmo/app/main_wizard.h"
#include "kmo/app/render_dialog.h"
#include "kmo/engine/disc_scripts.h"
#include "kmo/engine/tests/sound_program.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace null_host = kp::ui::null_host;
namespace fs = std::filesystem;

// A script into the folder under the name, made whole under another name first.
void InstallScript(const fs::path& folder, const std::string& name, const std::string& text) {
  // The temporary stream closes at the end of its statement, so the text is complete before the
  // mode is set and the file renamed. The rename stays within one folder and swaps the name in a
  // single step, so a program looking it up finds a whole, executable script. The process id keeps
  // two test processes from writing the same part file.
  fs::create_directories(folder);
  const fs::path part = folder / (name + ".part" + std::to_string(::getpid()));
  std::ofstream(part) << text;
  fs::permissions(part, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::rename(part, folder / name);
}

// The error code form of the iterator makes a folder that does not exist read as empty instead of
// throwing. The order of the entries is unspecified, so callers count them or sort what they
// derive from them.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) files.push_back(entry.path().string());
  return files;
}

// Drives a modal wizard from inside its own message loop. DoModal blocks, so a test hands over its
// actions beforehand as pairs of condition and action, and idle callbacks work through them one
// after another.
class FinishPage : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    // The registry root carries the name of this test's temporary folder, so settings of another
    // run do not leak in.
    KbaSetRegRoot(root_.c_str());
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(-1, -1, 100, 0);
    // Work folders land below the test's own folder, which lets the cancel test look for leftovers
    // in dir_/tmp.
    setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    fs::create_directories(dir_ / "tmp");
    kmo_test::InstallSoundProgram(dir_ / "tools");
    setenv("KMO_TEST_BURNS", (dir_ / "burns").c_str(), 1);
    fs::create_directories(dir_ / "burns");
    burns_ = dir_ / "burns";
    // Stands in for the desktop's opener: it writes its first argument into the file "opened", so
    // a test can see which path was handed over.
    InstallScript(dir_ / "tools", "xdg-open", "#!/bin/sh\necho \"$1\" > \"$KMO_TEST_BURNS/opened\"\n");
    SKmoProject& project = wizard_.Project();
    project.bInterlaced = 0;
    project.cMenuTitle = L"Summer 2026: the lake";
    SKmoSlideshow& show = project.slideshows[0];
    show.rcMenuHighlight = {100, 100, 300, 200};
    for (int k = 0; k < 2; ++k) {
      const fs::path picture = dir_ / ("p" + std::to_string(k) + ".png");
      // The build reads real picture files, so two are made here. Their short times, 0.6 with a
      // transition of 0.2, keep the built show brief.
      std::system(("convert -size 320x240 gradient:orange-navy " + picture.string()).c_str());
      SKmoImageFile& image = project.AddImageFile(0, kp::Utf8ToWide(picture.string()), 768, 576);
      image.dImageUserLength = 0.6;
      image.dTransitionDuration = 0.2;
    }
    project.UpdateTiming(0, false);
    project.UpdateTimeline(0);
  }
  void TearDown() override {
    theThemeManager.Release();
    KbaDone();
  }

  // Runs the wizard on its finish page; each step runs once its condition holds, checked
  // whenever the wizard or a window it shows waits for input.
  void Run(std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps) {
    steps_ = std::move(steps);
    // Queued ahead of DoModal, since nothing after that call runs until the wizard closes. Index 3
    // is the finish page.
    null_host::WhenIdle([this] { ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 3, 0); });
    Next();
    wizard_.DoModal();
  }
  void Next() {
    // An idle callback runs once, so this one queues itself again at its end. At most one action
    // runs per callback, and the next condition is not looked at before that action has returned.
    null_host::WhenIdle([this] {
      if (step_ == steps_.size()) {
        // The end of a run: the project is marked unmodified, Cancel is posted, and returning
        // without another Next leaves no callback behind.
        wizard_.Project().bModified = 0;
        ::PostMessageW(wizard_.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      if (!steps_[step_].first()) {
        // The conditions wait for real processes and files, so a short real sleep keeps the
        // polling from using up the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        steps_[step_++].second();
      }
      Next();
    });
  }
  // The cast holds only while the finish page is the active one. Steps that have moved to page 2
  // must not call this.
  CKmoPFinish* Page() { return static_cast<CKmoPFinish*>(wizard_.GetActivePage()); }
  // The burner's stand-in: the burn project kept, and a program that runs for a second as a
  // burner reading the folder would.
  static BOOL RecordBurn(const BurnDataJob* data, const BurnVideoJob& video, CProcess& process) {
    // The counter is static and runs on across the tests of one process, so tests rely on the
    // number of files and their content, not on their names.
    static int count = 0;
    std::ofstream(burns_ / ("burn" + std::to_string(++count) + ".xml")) << kp::WideToUtf8(BuildBurnProjectXml(data, video));
    process.strProgram = L"/bin/sleep";
    process.strArguments = L"1";
    return SUCCEEDED(process.Start());
  }
  // Static because RecordBurn is passed as a plain function pointer and has no fixture object to
  // ask.
  static inline fs::path burns_;
  // Posted, not sent: the step returns at once and Next gets queued. A sent click would hold the
  // step inside the handler for as long as a window it opens stays up, and no later step could act
  // on that window.
  void Click(int id) { ::PostMessageW(Page()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static bool Always() { return true; }
  // The render window in front with Cancel enabled.
  static HWND RunningRenderWindow() {
    // There may be no active window at all, and the caption alone is not enough: until Cancel is
    // enabled the result is null, so a test does not cancel too early.
    const HWND active = ::GetActiveWindow();
    const HWND cancel = active ? ::GetDlgItem(active, IDCANCEL) : nullptr;
    wchar_t caption[64] = {};
    if (active) ::GetWindowTextW(active, caption, 64);
    return std::wstring(caption) == L"Building the disc" && cancel && ::IsWindowEnabled(cancel) ? active : nullptr;
  }
  bool WizardInFront() const { return ::GetActiveWindow() == wizard_.m_hWnd; }

  // Members are built in the order of declaration: root_ takes its name from dir_, and the
  // headless host has to exist before the wizard does.
  const fs::path dir_ = kelvo::test::MakeTempDir("kmo-finish");
  const std::string root_ = "Software\\KmoFinishTest\\" + dir_.filename().string();
  null_host::Scope host_;
  const KluLanguageModule texts_;
  CKmoMainWizard wizard_;
  std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
  size_t step_ = 0;
};

TEST_F(FinishPage, BurnThenImageBuildOnceForTwoBurnersAndLeavingRemovesTheFolder) {
  std::wstring folder;
  std::chrono::steady_clock::time_point started;
  Run({{Always,
        [&] {
          Page()->m_pfnStartBurner = &RecordBurn;
          Click(CKmoPFinish::kBurnId);
        }},
       {[&] { return Page()->IsBuilt() && WizardInFront(); },
        [&] {
          // Remembered after the first build, so that the later steps can tell whether the disc
          // image reused it.
          folder = Page()->WorkFolder();
          Click(CKmoPFinish::kImageId);
        }},
       {[&] { return FilesIn(dir_ / "burns").size() == 2; },
        [&] {
          EXPECT_EQ(Page()->WorkFolder(), folder) << "one build for both";
          EXPECT_TRUE(fs::exists(fs::path(kp::WideToUtf8(folder)) / "DVD" / "VIDEO_TS" / "VIDEO_TS.IFO"));
          ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 2, 0);
        }},
       {Always,
        [&] {
          EXPECT_TRUE(fs::exists(kp::WideToUtf8(folder))) << "kept while its burners read it";
          started = std::chrono::steady_clock::now();
        }},
       {[&] { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(1500); },
        [&] { ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 3, 0); }},
       {Always, [&] { ::SendMessageW(wizard_.m_hWnd, PSM_SETCURSEL, 2, 0); }},
       {Always, [&] { EXPECT_FALSE(fs::exists(kp::WideToUtf8(folder))) << "gone once they have ended"; }}});
  // Guards the checks below: with an empty name the search for source_path would not test the work
  // folder.
  ASSERT_FALSE(folder.empty());
  std::vector<int> images;
  for (const std::string& file : FilesIn(dir_ / "burns")) {
    std::ifstream in(file);
    const std::string project((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(project.find("mode=\"dvd\""), std::string::npos) << project;
    EXPECT_NE(project.find("source_path=\"" + kp::WideToUtf8(folder) + "/DVD\""), std::string::npos) << project;
    // The colon and the blank after it each become an underscore, hence the two in a row before
    // THE.
    EXPECT_NE(project.find("volume_label=\"SUMMER_2026__THE_LAKE\""), std::string::npos) << project;
    images.push_back(project.find("save_iso=\"1\"") != std::string::npos);
  }
  // The files arrive in no fixed order, so the flags are sorted: 0 for the burn, 1 for the disc
  // image.
  std::sort(images.begin(), images.end());
  EXPECT_EQ(images, (std::vector<int>{0, 1})) << "one burn and one disc image";
}

TEST_F(FinishPage, ACancelledBuildLeavesNothingBuiltAndNoFolder) {
  Run({{Always,
        [&] {
          // Installed although only a build is asked for: a burner started by mistake would leave
          // a file, which the last check would find.
          Page()->m_pfnStartBurner = &RecordBurn;
          Click(CKmoPFinish::kBuildId);
        }},
       {[&] { return RunningRenderWindow() != nullptr; },
        [&] { ::PostMessageW(RunningRenderWindow(), WM_COMMAND, IDCANCEL, 0); }},
       {[&] { return WizardInFront(); },
        [&] {
          EXPECT_FALSE(Page()->IsBuilt());
          EXPECT_TRUE(FilesIn(dir_ / "tmp").empty()) << "the cancelled build's folder is gone";
        }}});
  EXPECT_TRUE(FilesIn(dir_ / "burns").empty());
}

TEST_F(FinishPage, AFailedBuildOpensItsLog) {
  InstallScript(dir_ / "broken", "dvdauthor", "#!/bin/sh\necho 'authoring went wrong' >&2\nexit 1\n");
  // The failing dvdauthor comes first in the search path and hides the real one, while the
  // remaining tools are still found behind it.
  setenv("PATH", ((dir_ / "broken").string() + ":" + std::getenv("PATH")).c_str(), 1);
  Run({{Always,
        [&] {
          Page()->m_pfnStartBurner = &RecordBurn;
          Click(CKmoPFinish::kBurnId);
        }},
       {[&] { return fs::exists(dir_ / "burns" / "opened"); },
        [&] {
          EXPECT_FALSE(Page()->IsBuilt());
          // Two reads: "opened" holds the path of the log, and the log at that path holds what the
          // failing tool wrote to its error output.
          std::ifstream opened(dir_ / "burns" / "opened");
          std::string log;
          std::getline(opened, log);
          std::ifstream text(log);
          const std::string content((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
          EXPECT_NE(content.find("authoring went wrong"), std::string::npos) << "the tools write into the log";
        }}});
  EXPECT_EQ(FilesIn(dir_ / "burns").size(), 1u) << "only the opened log: no burner after a failure";
}

TEST(VolumeLabel, IsTheMenuTitleInTheAllowedCharacters) {
  EXPECT_EQ(MakeVolumeLabel(L"Summer 2026: the lake"), L"SUMMER_2026__THE_LAKE");
  EXPECT_EQ(MakeVolumeLabel(L""), L"DVD");
  // Forty letters are cut to 32, and an empty title above falls back to DVD.
  EXPECT_EQ(MakeVolumeLabel(std::wstring(40, L'a')), std::wstring(32, L'A'));
}

TEST(ComparisonTitles, CopyTheFirstSlideshowWithEachSetting) {
  auto project = std::make_unique<SKmoProject>();
  project->slideshows[0].cName = L"Lake";
  project->slideshows[0].images.emplace_back().cImageFileName = L"/p/a.jpg";
  PrepareComparisonTitles(*project);
  for (int i = 0; i < 8; ++i) {
    const SKmoSlideshow& slot = project->slideshows[static_cast<size_t>(i)];
    // The eight slots count through two interlace settings times four filter settings. Slot 5
    // gives 5 / 4 = 1 and 5 % 4 = 1, so its name is "6: I/L AF1".
    EXPECT_EQ(slot.iInterlaced, i / 4);
    EXPECT_EQ(slot.iAntiflickering, i % 4);
    ASSERT_EQ(slot.images.size(), 1u);
    EXPECT_EQ(slot.images.front().cImageFileName, L"/p/a.jpg");
    EXPECT_EQ(slot.cName, std::to_wstring(i + 1) + (i < 4 ? L": PROG AF" : L": I/L AF") + std::to_wstring(i % 4));
  }
  EXPECT_EQ(project->slideshows[kKmoMenuSlot].iAntiflickering, 3);
}

}  // namespace
