// SPDX-License-Identifier: GPL-3.0-or-later
// Faults inside the guards of the media services and of the image library; tests run it
// beside a logfile.ini. The first argument picks the fault:
//   media    a request of the media worker reads an inaccessible page while it is served
//   resize   a resize, rotation or perspective warp faults in the fault-guard hook as soon
//   rotate   as the image library's guard stands
//   warp
// The registered callback prints "callback <class>" on standard output; the process ends by
// the fault's signal.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "kba/imageops/ipl/perspective.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/imageops/ipl/rotation.h"
#include "kba/kim.h"
#include "kba/media/media_worker.h"
#include "kba/media_context.h"
#include "kba/media_events.h"
#include "kba/runtime.h"
#include "kba/runtime/fault_guard_hook.h"

namespace {

void PrintCallback(Kba::EAVCode code, void*) {
  const char line[] = {'c', 'a', 'l', 'l', 'b', 'a', 'c', 'k', ' ', static_cast<char>('0' + code), '\n'};
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, sizeof line);
}

__attribute__((noinline)) int ReadInaccessible() {
  volatile const char* page =
      static_cast<const char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  return page[16];
}

__attribute__((noinline)) void FaultingWork(tagKdaContext*, void*, void*, BOOL* busy) { *busy = ReadInaccessible(); }

void Drop(tagKdaContext*, KdaOperation*, void*) {}

HRESULT Ignore(void*, tagKdaContext*, int32_t, KdaOperation*, void*) { return S_OK; }

__attribute__((noinline)) void FaultInImageLibrary(Kba::EAVCode code) {
  if (code == Kba::EAVImageLibrary) std::printf("read %d\n", ReadInaccessible());
}

int Media() {
  if (KdaInit() != 1) return 3;
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  KdaNotify* notify = context ? KdaNotifyCreateFromCallback(context, Ignore, nullptr) : nullptr;
  if (!notify || !KdaThreadSubmit(context, notify, 0, nullptr, nullptr, FaultingWork, Drop, Drop)) return 3;
  std::this_thread::sleep_for(std::chrono::seconds(10));
  return 4;  // the worker never ran the request
}

int ImageLibrary(const std::string& call) {
  const HIMAGE source = KIMCreateImage(16, 16, 24);
  const HIMAGE destination = KIMCreateImage(8, 8, 24);
  kba::runtime::SetFaultGuardHook(FaultInImageLibrary);
  if (call == "resize") IPLResize(source, destination, 8, 8, 0, 0);
  if (call == "rotate") IPLRotate(source, KIMCreateImage(16, 16, 24), 0.5, 0.0, 0.0, 1);
  if (call == "warp") IPLShiftAndRotateCrop(source, 1.0, 1.0, 0.5);
  return 4;  // no guard stood
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  KbaInit();
  Kba::ErSetREAVCallBack(PrintCallback, nullptr);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (!Kba::ErInstallFaultHandler()) return 5;
  const std::string mode = argv[1];
  return mode == "media" ? Media() : ImageLibrary(mode);
}
