// SPDX-License-Identifier: GPL-3.0-or-later
// The running instance on a real desktop under a window manager: "klu /panorama" ends with 0
// without staying; the program starts, and a later "klu /v photo.jpg" (a path relative to its
// own folder) hands the photo to it and ends with 0 at once; the first instance, still running,
// shows the photo in a new viewer tab, which the screenshot photographs. Without a running
// instance the same start runs as one itself. The programs run with user folders of their own.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "klu/browser/communication_window.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMinColours = 8;

// Starts the program in the folder; 0 when it could not be started.
pid_t Start(const std::vector<std::string>& command, const fs::path& folder) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? 0 : child;
}

// Waits up to `seconds` for the condition, looking ten times a second.
bool WaitFor(int seconds, const std::function<bool()>& condition) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

// The exit code of a program that ends within `seconds`; -1 when it did not (it is then killed).
int ExitCodeWithin(pid_t child, int seconds) {
  int status = 0;
  if (!WaitFor(seconds, [&] { return waitpid(child, &status, WNOHANG) == child; })) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Stop(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGTERM);
  if (ExitCodeWithin(child, 10) == -1) std::fprintf(stderr, "running_instance_window: a program did not end\n");
}

// User folders of the programs' own below a fresh folder, as the test main makes them for tests.
fs::path MakeUserFolders() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvo-instance-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  const fs::path root = pattern;
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_CONFIG_HOME", "home/.config"},
                                                         {"XDG_DATA_HOME", "home/.local/share"},
                                                         {"XDG_CACHE_HOME", "home/.cache"},
                                                         {"XDG_RUNTIME_DIR", "runtime"},
                                                         {"TMPDIR", "tmp"}};
  for (const auto& [variable, folder] : folders) {
    fs::create_directories(root / folder);
    setenv(variable, (root / folder).c_str(), 1);
  }
  chmod((root / "runtime").c_str(), 0700);
  return root;
}

std::vector<std::string> Run(const std::string& screenshot) {
  std::vector<std::string> failures;
  const fs::path root = MakeUserFolders();
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  if (ExitCodeWithin(Start({"convert", "-size", "320x200", "gradient:orange-navy", "photo.jpg"}, photos), 60) != 0) {
    return {"ImageMagick's convert did not make the photo"};
  }
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();

  const pid_t manager = Start({"openbox"}, root);
  const kp::ui::qt_host::Scope desktop;
  const int panorama = ExitCodeWithin(Start({klu, "/panorama"}, photos), 120);
  if (panorama != 0) failures.push_back("the panorama start ended with " + std::to_string(panorama) + ", not 0");
  const pid_t first = Start({klu}, photos);
  if (!WaitFor(120, [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
    failures.push_back("the first instance's communication window was not found");
  } else {
    const int code = ExitCodeWithin(Start({klu, "/v", "photo.jpg"}, photos), 60);
    if (code != 0) failures.push_back("the later start ended with " + std::to_string(code) + ", not 0");
    int status = 0;
    if (waitpid(first, &status, WNOHANG) != 0) failures.push_back("the first instance ended");
    // The viewer tab paints once the first instance has handled the hand-off; give it a moment.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    PhotographScreen(screenshot, kMinColours, failures);
  }
  Stop(first);
  const pid_t alone = Start({klu, "/v", "photo.jpg"}, photos);
  if (!WaitFor(120, [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
    failures.push_back("without a running instance, the viewer start did not run as one");
  }
  Stop(alone);
  Stop(manager);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <screenshot.png>\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> failures = Run(argv[1]);
  for (const std::string& failure : failures) std::fprintf(stderr, "running_instance_window: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}
