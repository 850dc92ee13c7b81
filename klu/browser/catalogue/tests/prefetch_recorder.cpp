// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/catalogue/tests/prefetch_recorder.h"

#include <mutex>
#include <utility>

#include "kba/cache_manager.h"
#include "platform/win/text.h"

namespace {

// Guards both variables below, since hand-overs may arrive on a worker thread while the test
// thread reads or resets them.
std::mutex g_lock;
std::vector<prefetch_recorder::Prefetch> g_taken;
std::function<void()> g_hold;

}  // namespace

namespace prefetch_recorder {

void Reset() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_taken.clear();
  g_hold = nullptr;
}

std::vector<Prefetch> Taken() {
  std::lock_guard<std::mutex> guard(g_lock);
  // A copy made under the lock, so the caller can go through it while further hand-overs are
  // recorded.
  return g_taken;
}

void HoldNext(std::function<void()> hold) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_hold = std::move(hold);
}

}  // namespace prefetch_recorder

// Takes the place of the media library's entry point in this program.
extern "C" HRESULT KdaCachePrefetchImage(tagKdaContext* context, const wchar_t* path, HIMAGE* thumbnail) {
  std::function<void()> hold;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Taking the hold also clears it, so it runs for one hand-over only.
    hold = std::exchange(g_hold, nullptr);
  }
  // Runs without the lock: std::mutex is not recursive, and a hold that called Taken() would
  // otherwise block forever.
  if (hold) hold();
  std::lock_guard<std::mutex> guard(g_lock);
  g_taken.push_back({context, kp::WideToUtf8(path)});
  if (thumbnail != nullptr) *thumbnail = 0;
  return S_OK;
}
