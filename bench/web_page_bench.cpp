// SPDX-License-Identifier: GPL-3.0-or-later
// Showing a page: a small program of ours that starts, shows a page file in the embedded
// browser window, waits until the page is loaded and has answered a script (its first frame is
// then drawn) and ends, timed as a whole process beside chromium's headless screenshot of the
// same file, both in the same run; then the second page in the same process, and the memory
// the engine adds to the program. Run under a display (tools/with-xvfb).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_spawn.h"
#include "klu/publish/simple_browser.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr DWORD kPageWait = 30000;

// The resident memory of this process in kilobytes.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

class CountingBrowser : public SimpleBrowser {
 public:
  CountingBrowser() : SimpleBrowser(SBF_NOSCROLL) {}
  unsigned documents = 0;

 protected:
  void OnDocumentComplete(const wchar_t* url) override {
    ++documents;
    SimpleBrowser::OnDocumentComplete(url);
  }
};

// Shows the page and waits until it is loaded and answers; false after the wait's end.
bool ShowPage(CountingBrowser& browser, const std::wstring& path) {
  const unsigned before = browser.documents;
  browser.Navigate(path.c_str());
  if (!kp::ui::WaitWithMessages([&] { return browser.documents > before; }, kPageWait)) return false;
  return browser.GetScriptValue(nullptr, L"innerWidth").has_value();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The child: shows the page (twice with --second) and prints the second page's time and the
// memory added by the engine.
int Show(const std::wstring& page, bool second) {
  kp::ui::qt_host::ShowsWebPages();
  const kp::ui::qt_host::Scope desktop;
  const long before = ResidentKb();
  CWnd frame;
  if (!frame.CreateEx(0, nullptr, L"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr)) return 3;
  CountingBrowser browser;
  if (!browser.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 780, 560}, &frame, 1)) return 4;
  if (!ShowPage(browser, page)) return 5;
  if (second) {
    const auto start = Clock::now();
    if (!ShowPage(browser, page)) return 6;
    std::printf("second page in the same process: %.3f s\n", Seconds(Clock::now() - start));
    std::printf("memory the engine adds to the program: %ld MB\n", (ResidentKb() - before) / 1024);
  }
  frame.DestroyWindow();
  return 0;
}

// The host's start alone, with or without the engine a program that shows pages loads there;
// prints its seconds.
int Start(bool pages) {
  const auto start = Clock::now();
  if (pages) kp::ui::qt_host::ShowsWebPages();
  const kp::ui::qt_host::Scope desktop;
  std::printf("%.4f\n", Seconds(Clock::now() - start));
  return 0;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double TimeProcess(const std::vector<std::string>& arguments) {
  const auto start = Clock::now();
  const int status = SpawnAndWait(arguments, true);
  if (status != 0) std::fprintf(stderr, "%s ended with status %d\n", arguments.front().c_str(), status);
  return Seconds(Clock::now() - start);
}

// The seconds a child's host start printed.
double StartSeconds(const std::string& self, const char* mode) {
  FILE* const pipe = popen((self + " " + mode + " 2>/dev/null").c_str(), "r");
  if (!pipe) return 0;
  double seconds = 0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  pclose(pipe);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's sandbox refuses to start as root, as CI's machines run; the children inherit
  // the setting. A user's own runs keep the sandbox.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  if (argc == 3 && std::string(argv[1]) == "--show") return Show(fs::path(argv[2]).wstring(), false);
  if (argc == 2 && std::string(argv[1]) == "--start") return Start(false);
  if (argc == 2 && std::string(argv[1]) == "--start-pages") return Start(true);
  if (argc == 3 && std::string(argv[1]) == "--second") return Show(fs::path(argv[2]).wstring(), true);
  // Beside the program, where the suite's own pages lie (a page elsewhere is refused).
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const fs::path folder = fs::path(self).parent_path() / "web_page_bench_pages";
  fs::create_directories(folder);
  const fs::path page = folder / "page.html";
  std::ofstream(page) << "<html><body style='font:20px sans-serif'><h1>A page</h1><p>Shown and timed.</p>"
                         "<img src='data:image/gif;base64,R0lGODlhAQABAAAAACw='></body></html>";
  std::vector<double> ours, peer;
  for (int run = 0; run < kRuns; ++run) {
    ours.push_back(TimeProcess({self, "--show", page.string()}));
    peer.push_back(TimeProcess({"chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                "--screenshot=" + (folder / "peer.png").string(), "--window-size=800,600",
                                "file://" + page.string()}));
  }
  std::printf("a page file shown by a whole process, median of %d: ours %.3f s, chromium --headless %.3f s\n", kRuns,
              Median(ours), Median(peer));
  std::vector<double> plain, pages;
  for (int run = 0; run < kRuns; ++run) {
    plain.push_back(StartSeconds(self, "--start"));
    pages.push_back(StartSeconds(self, "--start-pages"));
  }
  std::printf("the host's start, median of %d: %.3f s without the web engine, %.3f s with it\n", kRuns, Median(plain),
              Median(pages));
  return SpawnAndWait({self, "--second", page.string()}, false) == 0 ? 0 : 1;
}
