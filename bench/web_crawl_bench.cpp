// SPDX-License-Identifier: GPL-3.0-or-later
// A crawl of a 1,000-page web site on 127.0.0.1 (a tree of ten links a page, a picture of its
// own and a shared one on each page, a link back to the start) by the web download dialog
// (klu_net_tool crawl) to depth 3, against wget -r to depth 4 on the same site (wget fetches a
// page's pictures one level below it). Both are whole processes saving the same pictures into a
// folder of their own; each reports its time, its peak resident memory and the pictures saved.
// The site is served by the download tests' loopback server. Run from the optimised build:
// build-release/bench/web_crawl_bench.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

namespace fs = std::filesystem;

const int kPages = BenchWork(1000, 12);
constexpr int kLinks = 10;
constexpr int kDepth = 3;
constexpr size_t kPictureBytes = 10000;

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Page i links pages i*10+1 .. i*10+10 (those that exist), so page 0 is the start and the
// pages below 1,000 lie at depths 0 to 3.
fs::path MakeSite() {
  const fs::path site = BenchFolder() / "site";
  fs::create_directories(site);
  std::mt19937 random(7);
  std::string bytes(kPictureBytes, '\0');
  for (int page = 0; page < kPages; ++page) {
    std::ostringstream html;
    html << "<html><body><a href=\"p0.htm\">start</a><img src=\"shared.jpg\"><img src=\"pic" << page << ".jpg\">";
    for (int link = page * kLinks + 1; link <= page * kLinks + kLinks && link < kPages; ++link) {
      html << "<a href=\"p" << link << ".htm\">" << link << "</a>";
    }
    html << "</body></html>";
    Write(site / ("p" + std::to_string(page) + ".htm"), html.str());
    for (char& byte : bytes) byte = static_cast<char>(random());
    Write(site / ("pic" + std::to_string(page) + ".jpg"), bytes);
  }
  Write(site / "shared.jpg", bytes);
  return site;
}

// The loopback server, started once, stopped at the end; its start address.
struct Server {
  pid_t pid = 0;
  std::string start;
};
pid_t started_server = 0;
Server& Site() {
  static Server server = [] {
    Server made;
    const fs::path site = MakeSite(), said = BenchFolder() / "server.out";
    std::vector<std::string> args{"python3", std::string(KELVO_SOURCE_DIR) + "/klu/net/tests/web_site_server.py",
                                  site.string()};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawnp(&made.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    for (int tries = 0; tries < 3000 && made.start.empty(); ++tries) {
      std::ifstream text(said);
      std::string word;
      int port = 0;
      if (text >> word >> port && word == "PORT") made.start = "http://127.0.0.1:" + std::to_string(port) + "/p0.htm";
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (made.start.empty()) std::abort();
    started_server = made.pid;
    return made;
  }();
  return server;
}

void StopSite() {
  if (started_server == 0) return;
  kill(started_server, SIGTERM);
  waitpid(started_server, nullptr, 0);
}

void Run(benchmark::State& state, const std::vector<std::string>& command, const fs::path& folder) {
  rusage usage{};
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    if (SpawnAndWait(command, true, &usage) != 0) state.SkipWithError("the crawl failed");
  }
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  int pictures = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) pictures += entry.is_regular_file() ? 1 : 0;
  state.counters["pictures"] = pictures;
}

void BM_WebDownloadDialog(benchmark::State& state) {
  const fs::path folder = BenchFolder() / "ours";
  Run(state, {ProgramBeside("klu_net_tool"), "crawl", Site().start, std::to_string(kDepth), folder.string()}, folder);
}

// wget exits 0 here: every linked file exists.
void BM_WgetPeer(benchmark::State& state) {
  const fs::path folder = BenchFolder() / "wget";
  Run(state,
      {"wget", "-q", "--no-proxy", "-e", "robots=off", "-r", "-l", std::to_string(kDepth + 1), "-nd", "-A",
       "jpg,jpeg,gif,png", "-P", folder.string(), Site().start},
      folder);
}

BENCHMARK(BM_WebDownloadDialog)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_WgetPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, StopSite); }
