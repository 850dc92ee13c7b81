// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Runs programs for the tests and keeps their files under one temporary root. SetTempRoot must
// come before MakeTempDir and LeaveSuperuserRights, which both work on the shared g_root.
// RunProgram builds the child's environment, drains its output and returns once it is reaped,
// while StartTiedProcess returns at once and leaves the child to StopProcess or
// WaitForProcessExit.
extern char** environ;

namespace kelvo::test {
namespace {

// Empty until SetTempRoot is called, and not locked, so it is to be set before other threads use
// it.
std::filesystem::path g_root;

std::filesystem::path EnvPath(const char* name) {
  const char* value = getenv(name);
  return value ? std::filesystem::path(value) : std::filesystem::path();
}

// The extra values are entered last and win: A=1 inherited and A=2 given leave only A=2. Entries
// are split at the first equals sign, so a value may contain more of them.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    const auto eq = text.find('=');
    if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [key, value] : extra) merged[key] = value;
  std::vector<std::string> result;
  for (const auto& [key, value] : merged) result.push_back(key + "=" + value);
  return result;
}

// Reads both pipes until the child closes them, so a chatty child never blocks.
void DrainPipes(int out_fd, int err_fd, std::string& out, std::string& err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open_count = 2;
  char buffer[4096];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up must lead to a read too: at the end of a pipe poll may report POLLHUP alone, and
      // it is the read returning 0 that closes the pipe and counts it off.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the closed pipe can keep its place in the array.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

void SetTempRoot(const std::filesystem::path& root) { g_root = root; }

const std::filesystem::path& TempRoot() { return g_root; }

std::filesystem::path MakeTempDir(const std::string& stem) {
  // One counter serves all stems, so first calls with "a" and "b" give a-0 and b-1; being atomic,
  // it also keeps threads apart.
  static std::atomic<int> counter{0};
  const auto dir = g_root / "cases" / (stem + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir;
}

bool LeaveSuperuserRights() {
  if (geteuid() != 0) return true;
  namespace fs = std::filesystem;
  constexpr uid_t kNobody = 65534;
  // The process's own folders (its home, runtime folder and cases) pass to the user it becomes,
  // and the folders above them (a parent test process's) let it through.
  std::error_code error;
  for (fs::path up = g_root.parent_path(); !error && up.has_relative_path(); up = up.parent_path()) {
    fs::permissions(up, fs::perms::others_exec, fs::perm_options::add, error);
  }
  // lchown changes a link itself and not its target, so files outside the root keep their owner.
  // The root is done here because the iterator below visits only what lies inside it.
  if (error || lchown(g_root.c_str(), kNobody, kNobody) != 0) return false;
  for (auto entry = fs::recursive_directory_iterator(g_root, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    if (lchown(entry->path().c_str(), kNobody, kNobody) != 0) return false;
  }
  // The order matters: after setuid the process may no longer change its groups. Called by the
  // superuser, setuid also replaces the saved id, so there is no way back.
  if (error || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) return false;
  prctl(PR_SET_DUMPABLE, 1);  // keeps the leak checker able to inspect this process
  return true;
}

std::filesystem::path BinDir() { return KELVO_BIN_DIR; }

std::filesystem::path TestBinDir() { return KELVO_TEST_DIR; }

std::filesystem::path SourceDir() { return EnvPath("KELVO_SOURCE_DIR"); }

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& extra_env,
                     const std::filesystem::path& cwd) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps stray pipe ends out of the child; the copies made by dup2 on 1 and 2 stay
  // open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const auto dir = cwd.empty() ? program.parent_path() : cwd;
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must not change before the spawn.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto env_text = MergedEnvironment(extra_env);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends have to go before draining, or the pipes would never report their end.
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    result.err = "cannot start " + program.string();
    return result;
  }
  DrainPipes(out_pipe[0], err_pipe[0], result.out, result.err);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal is reported as shells do it: SIGKILL, number 9, gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult CompileResources(const std::filesystem::path& dir, const std::string& script, const std::string& stem) {
  const std::filesystem::path source = dir / (stem + ".rc");
  WriteFileBytes(source, script);
  const std::filesystem::path compiler = TestBinDir().parent_path() / "host-tools" / "rc";
  return RunProgram(compiler, {"-o", (dir / (stem + ".res")).string(), source.string()});
}

static std::string PgmHeader(int width, int height) {
  return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

void WriteGreyPgm(const std::filesystem::path& path, const std::vector<uint8_t>& pixels, int width, int height) {
  WriteFileBytes(path, PgmHeader(width, height) + std::string(pixels.begin(), pixels.end()));
}

std::vector<uint8_t> ReadGreyPgm(const std::filesystem::path& path, int width, int height) {
  const std::string bytes = ReadFileBytes(path);
  const std::string header = PgmHeader(width, height);
  const size_t size = static_cast<size_t>(width) * height;
  // Accepts only the exact header WriteGreyPgm writes and the exact size: 4 by 2 pixels take 11
  // header bytes and 8 pixel bytes, 19 in all. Anything else gives an empty vector.
  if (bytes.size() != header.size() + size || bytes.compare(0, header.size(), header) != 0) return {};
  return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(header.size()), bytes.end());
}

int StartTiedProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra_env,
                     bool quiet) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> env_strings;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (!extra_env.count(text.substr(0, text.find('=')))) env_strings.push_back(text);
  }
  for (const auto& [name, value] : extra_env) env_strings.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  for (const std::string& entry : env_strings) envp.push_back(const_cast<char*>(entry.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  // The parent leaves here, also with -1 when fork fails.
  if (pid != 0) return pid;
  // Linux sends this signal when the thread that forked ends, so that thread must live as long as
  // the child is needed.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Catches a parent that died before the prctl call, for which no signal would come.
  if (getppid() != parent) _exit(127);
  if (quiet) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
  }
  // execve does not search PATH, so the first argument must be a path. If it fails, _exit ends the
  // child without running the exit handlers copied from the parent.
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

void StopProcess(int pid, int signal) {
  // kill takes 0 and negative ids as groups of processes, so a failed start must not get that far.
  if (pid <= 0) return;
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
}

int WaitForProcessExit(int pid, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // Any death by signal gives plain 128. The -1 after the deadline means no exit was seen, so a
    // child still running has yet to be reaped.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

}  // namespace kelvo::test
