// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of 100,000 files opened in the browser's folder: select all, invert and deselect, each
// with the folder's change reports delivered and the browser's selection record read (as the
// commands' update handlers read it after the change), against a plain std::vector<bool> of the
// same size filled, flipped and cleared in the same run; the selection record evaluated from
// scratch is timed on its own. Best of five; prints milliseconds and ours/peer. The goal is under
// 100 ms for each step. Run from the optimised build: build-rel/bench/select_all_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/frame/tests/quiet_folder_owner.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kItems = BenchWork(100000, 1000);
const int kRounds = BenchWork(5, 1);

double BestMs(const std::function<void()>& work) { return BestOfMs(kRounds, work); }

void MakeFolder(const fs::path& folder) {
  fs::create_directories(folder);
  for (int i = 0; i < kItems; ++i) {
    std::ofstream(folder / ("IMG_" + std::to_string(i) + (i % 5 ? ".jpg" : ".png"))) << 'x';
  }
}

// Volatile so the peer's work is not optimised away.
volatile bool g_sink = false;

}  // namespace

int main() {
  const fs::path folder = BenchFolder() / "many";
  MakeFolder(folder);
  KdaInit();
  double record = 0, selectAll = 0, invert = 0, deselect = 0, peerFill = 0, peerFlip = 0, peerClear = 0;
  int listed = 0;
  {
    kp::ui::null_host::Scope host;
    tagKdaContext* context = KdaContextCreate_V6W(0, 0);
    QuietFolderOwner owner;
    CBrowserFolder browser(&owner);
    browser.Attach(context);
    browser.OpenPathText(0, kp::Utf8ToWide(folder.string()).c_str(), nullptr);
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while ((KdaFolderGetItemCount(browser.GetFolderHandle()) < kItems || !browser.GetFolder()->IsComplete()) &&
           Clock::now() < deadline) {
      KdaCheckForEvents(0);
    }
    listed = KdaFolderGetItemCount(browser.GetFolderHandle());

    // Each step starts from the state that makes it change every item; the reset is not timed.
    auto timed = [&](const std::function<void()>& prepare, const std::function<void()>& step) {
      double best = 1e30;
      for (int round = 0; round < kRounds; ++round) {
        prepare();
        KdaCheckForEvents(0);
        browser.GetSelectionCaps();
        const auto start = Clock::now();
        step();
        KdaCheckForEvents(0);
        g_sink = browser.GetSelectionCaps().capsSelected != 0;
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      return best;
    };
    selectAll = timed([&] { browser.DeselectAll(); }, [&] { browser.SelectAll(); });
    invert = timed([&] { browser.SelectAll(); }, [&] { browser.InvertSelection(); });
    deselect = timed([&] { browser.SelectAll(); }, [&] { browser.DeselectAll(); });
    browser.SelectAll();
    KdaCheckForEvents(0);
    SelectionCaps caps;
    record = BestMs([&] { ComputeSelectionCaps(browser.GetFolder(), nullptr, &caps); });
    browser.CloseFolder();
    KdaContextClose(context);
  }
  KdaDone();

  std::vector<bool> bits(kItems);
  peerFill = BestMs([&] {
    bits.assign(kItems, true);
    g_sink = bits[kItems / 2];
  });
  peerFlip = BestMs([&] {
    bits.flip();
    g_sink = bits[kItems / 3];
  });
  peerClear = BestMs([&] {
    bits.assign(kItems, false);
    g_sink = bits[kItems / 4];
  });

  std::printf("browser folder of %d files (%d listed), best of %d, milliseconds (goal under 100 each)\n", kItems,
              listed, kRounds);
  std::printf("  the selection record from scratch (every item asked) %9.3f\n", record);
  std::printf("  select all      %9.3f   std::vector<bool> fill  %9.4f   ours/peer %8.0f\n", selectAll, peerFill,
              selectAll / peerFill);
  std::printf("  invert          %9.3f   std::vector<bool> flip  %9.4f   ours/peer %8.0f\n", invert, peerFlip,
              invert / peerFlip);
  std::printf("  deselect all    %9.3f   std::vector<bool> clear %9.4f   ours/peer %8.0f\n", deselect, peerClear,
              deselect / peerClear);
  return 0;
}
