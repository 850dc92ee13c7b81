// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a filter chain over files, as the batch dialog would, and says how each file went; or,
// with --store, keeps the chain under a registry key where the filter dialog finds it.
// Usage: filter_chain_driver (--chain "<text>" | --key <registry key>) [--root <registry root>]
//        [--store <registry key>] file...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_queue.h"
#include "platform/win/text.h"

int main(int argc, char** argv) {
  std::wstring chain, key, store;
  std::string root = "Software\\KelvoFilterDriver";
  std::vector<std::wstring> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--chain" && i + 1 < argc) {
      chain = kp::Utf8ToWide(argv[++i]);
    } else if (arg == "--key" && i + 1 < argc) {
      key = kp::Utf8ToWide(argv[++i]);
    } else if (arg == "--store" && i + 1 < argc) {
      store = kp::Utf8ToWide(argv[++i]);
    } else if (arg == "--root" && i + 1 < argc) {
      root = argv[++i];
    } else {
      files.push_back(kp::Utf8ToWide(arg));
    }
  }
  if (chain.empty() == key.empty()) {
    std::fprintf(stderr, "usage: %s (--chain <text> | --key <key>) [--root <root>] [--store <key>] file...\n",
                 argv[0]);
    return 2;
  }
  KbaInit();
  KdaInit();
  KbaSetRegRoot(root.c_str());
  int failures = 0;
  {
    CFilterQueue queue;
    if (!key.empty()) {
      queue.LoadChain(key.c_str(), 0);
    } else if (!LoadChainText(queue, chain)) {
      std::fprintf(stderr, "the chain names an unknown kind or a malformed setting\n");
      failures = 1;
    }
    if (!store.empty() && failures == 0) queue.SaveChain(store.c_str());
    const FilterRunResult run = RunChainOverFiles(queue, files);
    for (size_t i = 0; i < files.size(); ++i) {
      std::printf("%d %s\n", run.saveResults[i], kp::WideToUtf8(files[i]).c_str());
      if (run.saveResults[i] == 0 || run.saveResults[i] == 3) ++failures;
    }
    if (run.pendingMovesCommitted == 0) ++failures;
  }
  KdaDone();
  KbaDone();
  return failures == 0 ? 0 : 1;
}
