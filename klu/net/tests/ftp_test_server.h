// SPDX-License-Identifier: GPL-3.0-or-later
// The FTP server of this folder's tests on loopback (ftp_test_server.py over pyftpdlib), and a
// recorder of what the FTP client reports.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "klu/utils/tests/loopback_server.h"
#include "tests/support/test_support.h"

namespace klu::test {

constexpr char kFtpUser[] = "photographer";
constexpr char kFtpPassword[] = "s3cret-Pass";

// Serves `root` to the user above; `options` are the script's switches for odd behaviour.
inline bool StartFtpServer(LoopbackServer& server, const std::filesystem::path& root,
                           const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   (kelvo::test::SourceDir() / "klu/net/tests/ftp_test_server.py").string(),
                                   root.string(), kFtpUser, kFtpPassword};
  argv.insert(argv.end(), options.begin(), options.end());
  return server.Start(argv, "PORT ");
}

// Keeps every log line the client reports; answers cancel to the first progress value once
// `cancelOnProgress` is set.
struct ReportRecorder {
  std::vector<std::string> lines;
  bool cancelOnProgress = false;
  int progressReports = 0;

  static int Record(int code, const char* text, void* userData) {
    auto* recorder = static_cast<ReportRecorder*>(userData);
    if (text != nullptr && *text != '\0') recorder->lines.emplace_back(text);
    if (text != nullptr || code < 0) return 0;
    ++recorder->progressReports;
    return recorder->cancelOnProgress ? 1 : 0;
  }

  std::string Joined() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }
};

}  // namespace klu::test
