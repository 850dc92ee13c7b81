// SPDX-License-Identifier: GPL-3.0-or-later
// Publishing a web site beside its peers, in the same run, against FTP servers on loopback
// (pyftpdlib, each run into an empty folder of its own): uploading 1,000 small files with the
// synchronisation engine beside lftp's mirror -R; a resync of 5,000 files in 200 folders when
// nothing changed beside lftp's mirror -R --only-newer; and the publishing pass's checksum
// check over a site of 5,000 files beside md5sum reading the same files.
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "klu/net/tests/windowed_sync_engine.h"
#include "klu/publish/html/script_engine.h"
#include "klu/publish/site_regeneration.h"
#include "klu/publish/site_state_file.h"
#include "klu/utils/tests/loopback_server.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
constexpr char kUser[] = "publisher";
constexpr char kPassword[] = "bench-Pass1";
constexpr int kSmallFiles = 1000, kSiteFiles = 5000, kSiteFolders = 200;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// `count` files of a few hundred bytes each, spread over `folders` folders.
fs::path MakeTree(const std::string& name, int count, int folders) {
  const fs::path root = BenchFolder() / name;
  if (fs::exists(root)) return root;
  for (int i = 0; i < count; ++i) {
    const fs::path folder = folders > 1 ? root / ("f" + std::to_string(i % folders)) : root;
    Write(folder / ("page" + std::to_string(i) + ".html"), "<html>" + std::string(200 + i % 300, 'x') + "</html>");
  }
  return root;
}

// One FTP server on loopback serving an empty folder to the bench's user.
struct Server {
  explicit Server(const std::string& name) : root(BenchFolder() / name) {
    fs::remove_all(root);
    fs::create_directories(root);
    running = server.Start({"/usr/bin/python3", KELVO_BENCH_FTP_SERVER, root.string(), kUser, kPassword}, "PORT ");
  }
  std::string Url() const { return "ftp://127.0.0.1:" + std::to_string(server.port()); }
  fs::path root;
  klu::test::LoopbackServer server;
  bool running = false;
};

// The engine on a window of the headless host, set to send the local folder to the server.
struct Engine : WindowedSyncEngine {
  Engine(const fs::path& local, int port) {
    StartThreads();
    m_settings[0].kind = 0;
    m_settings[0].host = Wide(local);
    m_settings[1].kind = 1;
    m_settings[1].host = L"127.0.0.1";
    m_settings[1].port = port;
    m_settings[1].user = kp::Utf8ToWide(kUser);
    m_settings[1].password = kp::Utf8ToWide(kPassword);
    m_settings[1].startFolder = L"site";
  }
  // One whole synchronisation; false when a side failed.
  bool Run() { return Synchronize(std::chrono::hours(2)) && m_sideStates[0].error == 0 && m_sideStates[1].error == 0; }
};

std::vector<std::string> Lftp(const Server& server, const std::string& mirror) {
  return {"lftp", "-u", std::string(kUser) + "," + kPassword, "-e",
          "set ftp:ssl-allow no; " + mirror + "; quit", server.Url()};
}

void UploadSmallFiles(benchmark::State& state) {
  const kp::ui::null_host::Scope host;
  const fs::path local = MakeTree("small", kSmallFiles, 1);
  for (auto _ : state) {
    state.PauseTiming();
    auto server = std::make_unique<Server>("upload-ours");
    Engine engine(local, server->server.port());
    state.ResumeTiming();
    if (!server->running || !engine.Run()) state.SkipWithError("the upload failed");
  }
}
BENCHMARK(UploadSmallFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

void UploadSmallFilesLftpPeer(benchmark::State& state) {
  const fs::path local = MakeTree("small", kSmallFiles, 1);
  for (auto _ : state) {
    state.PauseTiming();
    auto server = std::make_unique<Server>("upload-lftp");
    state.ResumeTiming();
    if (SpawnAndWait(Lftp(*server, "mirror -R " + local.string() + " site"), true) != 0) {
      state.SkipWithError("lftp failed");
    }
  }
}
BENCHMARK(UploadSmallFilesLftpPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

void ResyncUnchangedSite(benchmark::State& state) {
  const kp::ui::null_host::Scope host;
  const fs::path local = MakeTree("site", kSiteFiles, kSiteFolders);
  Server server("resync-ours");
  Engine engine(local, server.server.port());
  if (!server.running || !engine.Run()) state.SkipWithError("the first upload failed");
  for (auto _ : state) {
    if (!engine.Run()) state.SkipWithError("the resync failed");
  }
}
BENCHMARK(ResyncUnchangedSite)->Unit(benchmark::kMillisecond)->Iterations(1);

void ResyncUnchangedSiteLftpPeer(benchmark::State& state) {
  const fs::path local = MakeTree("site", kSiteFiles, kSiteFolders);
  Server server("resync-lftp");
  const std::string mirror = "mirror -R --only-newer " + local.string() + " site";
  if (!server.running || SpawnAndWait(Lftp(server, mirror), true) != 0) state.SkipWithError("the first upload failed");
  for (auto _ : state) {
    if (SpawnAndWait(Lftp(server, mirror), true) != 0) state.SkipWithError("lftp failed");
  }
}
BENCHMARK(ResyncUnchangedSiteLftpPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

// The site's output recorded in a gallery's state file, as the last generation left it.
std::wstring SiteStateFile(std::vector<std::wstring>& files) {
  const fs::path local = MakeTree("site", kSiteFiles, kSiteFolders);
  for (const auto& entry : fs::recursive_directory_iterator(local)) {
    if (entry.is_regular_file()) files.push_back(Wide(entry.path()));
  }
  const std::wstring state = Wide(BenchFolder() / "state" / "album.ini");
  fs::create_directories(BenchFolder() / "state");
  WriteSiteGeneratedFiles(state, L"1", files, {}, [] { return true; }, [](int) {});
  return state;
}

void ChecksumPassOverSite(benchmark::State& state) {
  std::vector<std::wstring> files;
  const std::wstring stateFile = SiteStateFile(files);
  for (auto _ : state) {
    std::vector<std::wstring> generated;
    std::list<SSpecialFile> rules;
    if (CheckSiteGeneratedFiles(stateFile, L"1", generated, rules, SitePassSink{}) != SiteCheck::kMatches) {
      state.SkipWithError("the site's output did not match");
    }
  }
}
BENCHMARK(ChecksumPassOverSite)->Unit(benchmark::kMillisecond)->Iterations(5);

void ChecksumPassMd5sumPeer(benchmark::State& state) {
  const fs::path local = MakeTree("site", kSiteFiles, kSiteFolders);
  const std::vector<std::string> command = {"sh", "-c", "find '" + local.string() + "' -type f -print0 | xargs -0 md5sum"};
  for (auto _ : state) {
    if (SpawnAndWait(command, true) != 0) state.SkipWithError("md5sum failed");
  }
}
BENCHMARK(ChecksumPassMd5sumPeer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
