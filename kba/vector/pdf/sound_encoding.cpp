// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pdf/sound_encoding.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "kba/registry.h"
#include "platform/win/text.h"

// Turns a sound file into a temporary MP3 by running a command-line encoder and judging it by its
// exit code. ConvertSoundToMp3 reserves the output file first, then tries lame and, when that is
// not found or fails, ffmpeg on the same file. Both attempts pass through FindEncoder,
// SplitParameters and RunEncoder, whose true or false decides between handing the file out and
// going on. InstalledSoundEncoders supplies the folders and parameter texts these steps read.
extern char** environ;

namespace {

std::string Setting(const wchar_t* name, const wchar_t* fallback) {
  wchar_t* text = KbaLoadRegStringW(L"Preferences", name, fallback, 0);
  std::string value = text ? kp::WideToUtf8(text) : kp::WideToUtf8(fallback);
  KbaFreeLoadedStringW(text);
  return value;
}

// Runs a program with its output thrown away, in a process group of its own; true when it ended
// with exit code 0 before the deadline. At the deadline the whole group is ended and reaped.
bool RunEncoder(const std::filesystem::path& program, const std::vector<std::string>& words,
                std::chrono::milliseconds deadline) {
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  // argv holds pointers into these strings, so the whole list is copied before the first pointer
  // is taken and must not grow or go away until the spawn is done. The copies are also needed
  // because argv wants writable characters.
  std::vector<std::string> copies = words;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 gives the child a new group whose id is its own pid. The kill(-child) at the deadline
  // relies on this to reach the encoder and its helpers but not this program.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, name.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  for (;;) {
    // Returns 0 while the child still runs. The child is polled before the clock is read, so one
    // that has just ended still counts at the deadline; one ended by a signal fails WIFEXITED and
    // counts as failed.
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

std::optional<std::filesystem::path> FindEncoder(const SoundEncoders& encoders, const char* name) {
  for (const std::filesystem::path& folder : encoders.folders) {
    const std::filesystem::path candidate = folder / name;
    // X_OK also holds for a folder that may be searched, so a directory named like the encoder has
    // to be ruled out separately.
    if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (const char c : text) {
    // The cast keeps bytes above 127, as in UTF-8 names, from reaching isspace as negative values,
    // which it does not allow. Quotes are ordinary characters here: -b "1 2" gives the three words
    // -b, "1 and 2".
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

SoundEncoders InstalledSoundEncoders() {
  SoundEncoders encoders;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable link only /usr/bin is searched.
  if (!error) encoders.folders.push_back(program.parent_path());
  encoders.folders.emplace_back("/usr/bin");
  encoders.lame_parameters = Setting(L"lameParams", L"--preset medium");
  encoders.ffmpeg_parameters = Setting(L"ffmpegParams", L"-aq 4");
  return encoders;
}

std::optional<std::filesystem::path> ConvertSoundToMp3(const std::filesystem::path& sound,
                                                       const SoundEncoders& encoders) {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = (std::filesystem::path(folder && *folder ? folder : "/tmp") / "KLUXXXXXX.mp3").string();
  // The 4 is the length of ".mp3", and the six X must stand right before that suffix. The file
  // stays behind empty after the close, which keeps the name taken until an encoder writes to it.
  const int descriptor = mkstemps(pattern.data(), 4);
  if (descriptor < 0) return std::nullopt;
  close(descriptor);
  const std::filesystem::path target = pattern;
  // An absolute path is never taken for an option, whatever its name begins with.
  std::error_code error;
  const std::string input = std::filesystem::absolute(sound, error).string();
  if (const auto lame = FindEncoder(encoders, "lame")) {
    std::vector<std::string> words = SplitParameters(encoders.lame_parameters);
    words.push_back(input);
    words.push_back(target.string());
    // From here the file is the caller's to delete. Each encoder gets the full deadline, so with
    // the default 61 seconds a call can take about 122 when both hang.
    if (RunEncoder(*lame, words, encoders.deadline)) return target;
  }
  if (const auto ffmpeg = FindEncoder(encoders, "ffmpeg")) {
    std::vector<std::string> words{"-i", input, "-acodec", "libmp3lame"};
    // These words follow the input, so ffmpeg applies them to the output.
    for (std::string& word : SplitParameters(encoders.ffmpeg_parameters)) words.push_back(std::move(word));
    // The target already exists, so without -y ffmpeg would not overwrite it unasked.
    for (const char* word : {"-y", "-f", "mp3"}) words.emplace_back(word);
    words.push_back(target.string());
    if (RunEncoder(*ffmpeg, words, encoders.deadline)) return target;
  }
  std::filesystem::remove(target, error);
  return std::nullopt;
}
