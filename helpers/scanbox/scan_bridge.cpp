// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/scanbox/scan_bridge.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "helpers/scanbox/bridge_protocol.h"
#include "helpers/scanbox/page_file.h"
#include "helpers/scanbox/sane_session.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace scanbox {
namespace {

// How long a page or the source list may take to be taken; how often the greeter is looked
// for; how long a scan still running at the end is waited for.
constexpr DWORD kDeliveryTimeoutMs = 120000, kListTimeoutMs = 20000;
constexpr auto kWatchPeriod = std::chrono::milliseconds(500);
constexpr auto kEndWait = std::chrono::seconds(3);
// A bridge that nobody greets this long after it started ends: the program that started it
// found another bridge's window instead, or gave up waiting.
constexpr auto kGreetingWait = std::chrono::seconds(30);

struct BridgeState {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::string> jobs;  // devices to scan a page of, in order
  bool listed = false, scanning = false, closing = false, ended = false;
  std::vector<ScannerDevice> devices;
  std::string lastDevice;
  HWND window = nullptr;
  HWND notify = nullptr;  // the greeter's window, a window of another process
  pid_t greeter = 0;
};

BridgeState& State() {
  static BridgeState* const state = new BridgeState;
  return *state;
}

std::vector<BYTE> Utf16(const std::string& text) {
  const std::string bytes = kp::WideToUtf16LEBytes(kp::Utf8ToWide(text), false);
  return {bytes.begin(), bytes.end()};
}

// The device labels, each ended by 0xFF, as many as fit the list.
std::vector<BYTE> SourceNames(const std::vector<ScannerDevice>& devices) {
  std::vector<BYTE> names;
  for (const ScannerDevice& device : devices) {
    if (names.size() + device.label.size() + 1 > kSourceListBytes) break;
    names.insert(names.end(), device.label.begin(), device.label.end());
    names.push_back(0xFF);
  }
  return names;
}

// Hands the page to the greeter's window; the file is removed afterwards whatever came of it
// (a window that took the page removed it already).
void Deliver(const ScannedPage& page) {
  const auto folder = PageFolder();
  const std::string name = folder ? WritePageFile(*folder, page) : std::string();
  if (name.empty()) {
    std::fprintf(stderr, "scanbox: the page could not be written\n");
    return;
  }
  HWND notify;
  {
    const std::lock_guard<std::mutex> hold(State().lock);
    notify = State().notify;
  }
  if (!kp::ui::ipc::SendToPeer(notify, kImageFile, 0, 0, Utf16(name), kDeliveryTimeoutMs)) {
    std::fprintf(stderr, "scanbox: the page was not taken (%u)\n", static_cast<unsigned>(GetLastError()));
  }
  unlink((*folder + "/" + name).c_str());
}

bool GreeterGone(pid_t greeter) { return greeter != 0 && kill(greeter, 0) != 0 && errno == ESRCH; }

// The SANE thread: lists the devices, then scans a page for each job until the bridge closes.
// It closes the bridge once the greeter has ended, or when no greeter came.
void Work() {
  BridgeState& state = State();
  const auto started = std::chrono::steady_clock::now();
  SaneSession session;
  std::vector<ScannerDevice> devices = session.Devices();
  std::unique_lock<std::mutex> hold(state.lock);
  state.devices = std::move(devices);
  state.listed = true;
  while (!state.closing) {
    if (state.jobs.empty()) {
      state.wake.wait_for(hold, kWatchPeriod);
      const bool ungreeted = state.greeter == 0 && std::chrono::steady_clock::now() - started > kGreetingWait;
      if (ungreeted || GreeterGone(state.greeter)) PostMessageW(state.window, kClose, 0, 0);
      continue;
    }
    const std::string device = state.jobs.front();
    state.jobs.pop_front();
    state.scanning = true;
    hold.unlock();
    std::string error;
    const auto page = session.Scan(device, error);
    if (page) {
      Deliver(*page);
    } else {
      std::fprintf(stderr, "scanbox: %s: %s\n", device.c_str(), error.c_str());
    }
    hold.lock();
    state.scanning = false;
  }
  state.ended = true;
  state.wake.notify_all();
}

void Queue(const std::string& device) {
  BridgeState& state = State();
  state.jobs.push_back(device);
  state.lastDevice = device;
  state.wake.notify_all();
}

LRESULT OnHello(LPARAM notify) {
  BridgeState& state = State();
  const std::lock_guard<std::mutex> hold(state.lock);
  const auto sender = static_cast<pid_t>(kp::ui::ipc::ReceivedSenderProcess());
  if (state.greeter != 0 && state.greeter != sender) return 0;
  state.greeter = sender;
  state.notify = kp::ui::ipc::PeerWindowHandle(nullptr, static_cast<uint64_t>(notify));
  return 0;
}

// Hands the source names to the asker's window; 1 once it took them.
LRESULT OnSourceList(WPARAM window) {
  const HWND target = kp::ui::ipc::PeerWindowHandle(nullptr, static_cast<uint64_t>(window));
  std::vector<BYTE> names;
  {
    const std::lock_guard<std::mutex> hold(State().lock);
    names = SourceNames(State().devices);
  }
  if (!target) return 0;
  return kp::ui::ipc::SendToPeer(target, kSourceNames, 0, 0, names, kListTimeoutMs) ? 1 : 0;
}

LRESULT BridgeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  BridgeState& state = State();
  switch (message) {
    case kHello:
      return OnHello(lParam);
    case kSourceList:
      return OnSourceList(wParam);
    case kClose:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  const std::lock_guard<std::mutex> hold(state.lock);
  switch (message) {
    case kSourcesAvailable:
      return state.listed ? static_cast<LRESULT>(state.devices.size()) : -1;
    case kAcquire:
      if (wParam < state.devices.size()) Queue(state.devices[wParam].name);
      return 0;
    case kActivate:
      if (wParam == 0 && !state.lastDevice.empty() && !state.scanning && state.jobs.empty()) Queue(state.lastDevice);
      return 0;
    case kReady:
      return !state.scanning && state.jobs.empty() ? 1 : 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND MakeWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = BridgeProc;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, kWindowClass, L"scanbox", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Tells the SANE thread to end and waits a little for it: a backend that hangs keeps it, and
// then the process ends without it.
bool EndWork(std::thread& worker) {
  BridgeState& state = State();
  std::unique_lock<std::mutex> hold(state.lock);
  state.closing = true;
  state.jobs.clear();
  state.wake.notify_all();
  if (!state.wake.wait_for(hold, kEndWait, [&] { return state.ended; })) return false;
  hold.unlock();
  worker.join();
  return true;
}

}  // namespace

int RunBridge() {
  DeclareMessages();
  const HWND window = MakeWindow();
  State().window = window;
  std::thread worker(Work);
  if (!window || !kp::ui::ipc::PublishWindowClass(kWindowClass)) {
    std::fprintf(stderr, "scanbox: the bridge window cannot be offered (%u)\n", static_cast<unsigned>(GetLastError()));
    if (!EndWork(worker)) _exit(2);
    return 2;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(window);
  if (!EndWork(worker)) _exit(0);
  return 0;
}

}  // namespace scanbox
