// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/print_server.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/test_support.h"

namespace kelvo::test {

namespace {

// Lays out a complete CUPS setup in one folder, runs cupsd on it as a child process and drives it
// through the CUPS command-line programs. The constructor makes the folders, writes both
// configuration files, sets CUPS_SERVER and starts the daemon, then polls it before adding queues.
// Client finds the server through that environment variable, while the logs are read straight from
// disk. The destructor stops the daemon and restores the variable, so objects whose lives overlap
// must be destroyed in reverse order of their making.
constexpr const char* kGenericPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

// Every request is allowed without a login: the socket lies in the test's own folder.
std::string SchedulerConf(const std::filesystem::path& socket) {
  return "Listen " + socket.string() +
         "\n"
         "LogLevel info\n"
         "Browsing No\n"
         "WebInterface No\n"
         "DefaultAuthType None\n"
         "MaxJobs 0\n"
         "PreserveJobHistory Yes\n"
         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n";
}

// Every folder and log of the scheduler lies inside the test's folder. A scheduler started by
// the superuser runs its filters as the user named here, so the folder is handed to it.
std::string FilesConf(const std::filesystem::path& folder, const std::string& user) {
  const auto in = [&](const char* name) { return (folder / name).string(); };
  return "FileDevice Yes\n"
         "ServerRoot " +
         in("conf") + "\n" + "CacheDir " + in("cache") + "\n" + "StateDir " + in("state") + "\n" + "RequestRoot " +
         in("spool") + "\n" + "TempDir " + in("tmp") + "\n" + "AccessLog " + in("log") + "/access_log\n" + "ErrorLog " +
         in("log") + "/error_log\n" + "PageLog " + in("log") + "/page_log\n" + "User " + user + "\n" +
         "Sandboxing Relaxed\n";
}

// getpwuid returns null for a user id without a password entry; the name is then root.
std::string CurrentUser() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_name : "root";
}

// Calls `ready` about every 50 ms for up to 120 seconds. The deadline is tested only between
// calls, so a slow `ready` can overrun it.
template <class Ready>
bool WaitFor(Ready&& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

PrintServer::PrintServer(const std::filesystem::path& folder, const std::vector<std::string>& queues)
    : folder_(folder), socket_((folder / "run" / "cups.sock").string()) {
  for (const char* sub : {"conf", "cache", "state", "spool", "tmp", "log", "run", "out"}) {
    std::filesystem::create_directories(folder_ / sub);
  }
  // The superuser's scheduler hands its filters to an unprivileged user, who must reach the
  // folder; a scheduler started by anyone else runs everything as that user.
  const std::string user = getuid() == 0 ? "lp" : CurrentUser();
  if (getuid() == 0) {
    // Goes up from the folder and stops before the root: for /tmp/a/b it changes /tmp/a/b, /tmp/a
    // and /tmp.
    for (std::filesystem::path at = folder_; !at.empty() && at != at.root_path(); at = at.parent_path()) {
      std::filesystem::permissions(at, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    }
    for (const char* sub : {"out", "tmp"}) {
      std::filesystem::permissions(folder_ / sub, std::filesystem::perms::all, std::filesystem::perm_options::replace);
    }
  }
  WriteText(folder_ / "conf" / "cupsd.conf", SchedulerConf(socket_));
  WriteText(folder_ / "conf" / "cups-files.conf", FilesConf(folder_, user));
  // The value is copied before setenv replaces it, and the flag tells an unset variable from one
  // set to nothing.
  if (const char* previous = std::getenv("CUPS_SERVER")) {
    had_previous_server_ = true;
    previous_server_ = previous;
  }
  // Must come before any child starts, since each gets the environment as it is at that moment.
  setenv("CUPS_SERVER", socket_.c_str(), 1);
  // The scheduler writes to its own logs, never to the test's output.
  pid_ = StartTiedProcess({"/usr/sbin/cupsd", "-f", "-c", (folder_ / "conf" / "cupsd.conf").string(), "-s",
                           (folder_ / "conf" / "cups-files.conf").string()},
                          {}, true);
  if (pid_ <= 0) {
    ADD_FAILURE() << "cupsd could not be started";
    return;
  }
  // An early exit of cupsd also ends the wait with true, but sets pid_ to -1, which is why the
  // check below tests both. The child is reaped here, so the destructor must not signal its old
  // id.
  const bool up = WaitFor([&] {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    return Client("lpstat", {"-r"}).find("scheduler is running") != std::string::npos;
  });
  if (!up || pid_ <= 0) {
    ADD_FAILURE() << "cupsd did not answer:\n" << ErrorLog();
    return;
  }
  for (const std::string& queue : queues) {
    // A queue that cannot be added fails the test, but the remaining ones are still tried.
    const RunResult added = RunProgram(
        "/usr/sbin/lpadmin", {"-p", queue, "-E", "-v", "file://" + OutputPath(queue).string(), "-P", kGenericPdfPpd});
    EXPECT_EQ(added.exit_code, 0) << "lpadmin " << queue << ": " << added.err;
  }
  if (!queues.empty()) {
    const RunResult chosen = RunProgram("/usr/sbin/lpadmin", {"-d", queues.front()});
    EXPECT_EQ(chosen.exit_code, 0) << chosen.err;
  }
}

PrintServer::~PrintServer() {
  // Does nothing when pid_ is -1; otherwise it returns once the daemon has ended.
  StopProcess(pid_);
  if (had_previous_server_) {
    setenv("CUPS_SERVER", previous_server_.c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
}

std::filesystem::path PrintServer::OutputPath(const std::string& queue) const {
  return folder_ / "out" / (queue + ".pdf");
}

std::string PrintServer::Client(const std::string& program, const std::vector<std::string>& args) const {
  // Looks in /usr/bin first and falls back to /usr/sbin, where the administration programs may
  // lie. Only standard output is passed on, not the exit code or the error text.
  const std::filesystem::path in_bin = "/usr/bin/" + program;
  return RunProgram(std::filesystem::exists(in_bin) ? in_bin : std::filesystem::path("/usr/sbin/" + program), args).out;
}

bool PrintServer::WaitUntilIdle() const {
  return WaitFor([&] { return Client("lpstat", {"-o"}).empty(); });
}

std::string PrintServer::ErrorLog() const { return ReadFileBytes(folder_ / "log" / "error_log"); }

std::string PrintServer::PageLog() const { return ReadFileBytes(folder_ / "log" / "page_log"); }

}  // namespace kelvo::test
