// SPDX-License-Identifier: GPL-3.0-or-later
// Reports faults as a program of the suite does; tests run it beside a logfile.ini. The
// first argument picks what happens after the library has started:
//   fault           reads an inaccessible page inside a codec guard
//   wild            jumps to an address that belongs to no module, inside a codec guard
//   codec           saves an image as BMP through the format table; the writer's progress
//                   callback reads an inaccessible page
//   overflow        recurses until the stack runs out, outside any guard
//   report C O      reports exception code C (hex) at offset O (hex) from this program's base
//   heap            reports an access violation at an address in the heap
//   view            copies out of a mapped file that was cut short, then ends normally
// The registered callback prints "callback <class> <user text>" on standard output.
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "platform/win/file_mapping.h"

extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace {

char g_user_text[] = "probe";

// Runs inside the fault handler: only write(2).
void PrintCallback(Kba::EAVCode code, void* user) {
  char line[64] = "callback ";
  size_t length = std::strlen(line);
  line[length++] = static_cast<char>('0' + code);
  line[length++] = ' ';
  const char* text = static_cast<const char*>(user);
  while (*text && length + 2 < sizeof line) line[length++] = *text++;
  line[length++] = '\n';
  [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, length);
}

void* InaccessiblePage() {
  return mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

int Report(DWORD code, const void* address) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = code;
  record.ExceptionAddress = const_cast<void*>(address);
  EXCEPTION_POINTERS pointers{&record, nullptr};
  const int result = Kba::ErReportExternalAccessViolation(Kba::EAVMediaServices, code, &pointers);
  std::printf("result %d\n", result);
  return 0;
}

int Fault() {
  Kba::ErFaultGuard guard(Kba::EAVCodecs);
  volatile const char* page = static_cast<const char*>(InaccessiblePage());
  std::printf("read %d\n", page[16]);
  return 0;
}

int Wild() {
  Kba::ErFaultGuard guard(Kba::EAVCodecs);
  auto* target = reinterpret_cast<void (*)()>(InaccessiblePage());
  target();
  return 0;
}

int ReadInaccessible(int, int, void*) {
  volatile const char* page = static_cast<const char*>(InaccessiblePage());
  return page[16];
}

// No guard of its own: the format table's entry guards the writer, and the callback runs
// inside it.
int FaultInCodec() {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatBMP;
  KimSaveImageToFileW(L"codec.bmp", image, &settings, nullptr, ReadInaccessible, nullptr);
  std::printf("saved\n");
  return 0;
}

// Recurses until the stack runs out: every frame hands its own address on, so no frame
// can be reused, and the mark it copies never matches.
int Recurse(volatile char* previous) {
  volatile char frame[512];
  frame[0] = previous[0];
  if (frame[0] == 0x7F) return 0;
  return Recurse(frame) + frame[1];
}

// The copy's own SIGBUS handler is installed by its first use, before the fault handler,
// so the fault handler has to pass the signal on for the copy to recover.
int CutView() {
  const std::string path = "cut_view.bin";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ftruncate(fd, 8192) != 0) return 3;
  void* view = mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) return 3;
  char copy[16];
  if (!kp::CopyFromView(copy, view, sizeof copy)) return 4;
  if (!Kba::ErInstallFaultHandler()) return 5;
  if (ftruncate(fd, 0) != 0) return 3;
  const bool copied = kp::CopyFromView(copy, static_cast<const char*>(view) + 4096, sizeof copy);
  std::printf("%s\n", copied ? "copied" : "recovered");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  KbaInit();
  Kba::ErSetREAVCallBack(PrintCallback, g_user_text);
  const std::string mode = argv[1];
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (mode == "view") return CutView();
  if (!Kba::ErInstallFaultHandler()) return 5;
  if (mode == "fault") return Fault();
  if (mode == "wild") return Wild();
  if (mode == "codec") return FaultInCodec();
  if (mode == "overflow") {
    volatile char start[2] = {1, 0};
    return Recurse(start);
  }
  if (mode == "report" && argc == 4) {
    const auto* base = reinterpret_cast<const char*>(&__ehdr_start);
    return Report(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 16)), base + std::strtoul(argv[3], nullptr, 16));
  }
  if (mode == "heap") {
    const auto block = std::make_unique<char[]>(64);
    return Report(EXCEPTION_ACCESS_VIOLATION, block.get() + 8);
  }
  return 2;
}
