// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/fault_report_module.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/win/buffer_copy.h"

namespace kba::runtime {
namespace {

// One line of /proc/self/maps: "start-end perms offset major:minor inode path".
struct MapsLine {
  uintptr_t start = 0;
  uintptr_t end = 0;
  bool readable = false;
  uintptr_t file_offset = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  const char* path = nullptr;  // points into the line while it is read; empty for anonymous memory
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint64_t ParseNumber(const char*& at, int base) {
  uint64_t value = 0;
  for (int digit = HexDigit(*at); digit >= 0 && digit < base; digit = HexDigit(*++at))
    value = value * base + digit;
  return value;
}

void SkipSpaces(const char*& at) {
  while (*at == ' ') ++at;
}

bool ParseMapsLine(const char* text, MapsLine* line) {
  const char* at = text;
  line->start = ParseNumber(at, 16);
  if (*at++ != '-') return false;
  line->end = ParseNumber(at, 16);
  SkipSpaces(at);
  line->readable = *at == 'r';
  while (*at && *at != ' ') ++at;
  SkipSpaces(at);
  line->file_offset = ParseNumber(at, 16);
  SkipSpaces(at);
  const uint64_t major = ParseNumber(at, 16);
  if (*at++ != ':') return false;
  line->device = major << 32 | ParseNumber(at, 16);
  SkipSpaces(at);
  line->inode = ParseNumber(at, 10);
  SkipSpaces(at);
  line->path = at;
  return true;
}

// Reads the maps line by line; `visit` answers true to stop. Lines longer than the buffer
// (paths near PATH_MAX) are skipped whole.
template <typename Visit>
void ForEachMapsLine(Visit visit) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[8192];
  size_t filled = 0;
  bool skipping = false;
  for (;;) {
    const ssize_t got = read(fd, buffer + filled, sizeof buffer - 1 - filled);
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
    size_t begin = 0;
    for (char* newline; (newline = static_cast<char*>(std::memchr(buffer + begin, '\n', filled - begin)));) {
      *newline = '\0';
      const bool stop = !skipping && visit(buffer + begin);
      skipping = false;
      begin = static_cast<size_t>(newline - buffer) + 1;
      if (stop) {
        close(fd);
        return;
      }
    }
    if (begin == 0 && filled == sizeof buffer - 1) {
      skipping = true;
      begin = filled;
    }
    std::memmove(buffer, buffer + begin, filled - begin);
    filled -= begin;
  }
  close(fd);
}

// Finds the module start and the path of the file mapping that holds the address.
// The module's base is the mapping at file offset 0 of the file mapped most recently.
bool FindModule(uintptr_t address, MapsLine* module, char* path, size_t path_capacity) {
  bool found = false;
  MapsLine latest;
  ForEachMapsLine([&](const char* text) {
    MapsLine line;
    if (!ParseMapsLine(text, &line) || line.path[0] != '/') return false;
    if (line.file_offset == 0) latest = line;
    if (address < line.start || address >= line.end) return false;
    found = line.inode != 0 && latest.inode == line.inode && latest.device == line.device;
    if (found) {
      *module = latest;
      kp::CopyTerminatedUtf8(line.path, path, path_capacity);
    }
    return true;
  });
  return found;
}

bool IsElfHeader(const Elf64_Ehdr* header) {
  return std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64 &&
         header->e_phentsize == sizeof(Elf64_Phdr);
}

// Finds the loadable segment that covers the address; the segment's end counts as inside.
bool FindSegment(const MapsLine& module, uintptr_t address, FaultLocation* location) {
  const size_t mapped = module.end - module.start;
  if (!module.readable || mapped < sizeof(Elf64_Ehdr)) return false;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(module.start);
  if (!IsElfHeader(header)) return false;
  if (header->e_phoff > mapped || header->e_phnum > (mapped - header->e_phoff) / sizeof(Elf64_Phdr)) return false;
  const auto* segments = reinterpret_cast<const Elf64_Phdr*>(module.start + header->e_phoff);
  uintptr_t bias = 0;
  bool first = true;
  uint32_t number = 0;
  for (size_t i = 0; i < header->e_phnum; ++i) {
    const Elf64_Phdr& segment = segments[i];
    if (segment.p_type != PT_LOAD) continue;
    // The first loadable segment is mapped at the module's start, rounded down to its page.
    if (first) bias = module.start - (segment.p_vaddr & ~static_cast<uintptr_t>(getpagesize() - 1));
    first = false;
    ++number;
    const uintptr_t relative = address - bias;
    const uint64_t size = segment.p_memsz > segment.p_filesz ? segment.p_memsz : segment.p_filesz;
    if (relative < segment.p_vaddr || relative - segment.p_vaddr > size) continue;
    location->section = number;
    location->offset = static_cast<uint32_t>(relative - segment.p_vaddr);
    return true;
  }
  return false;
}

}  // namespace

void CopyFileName(const char* path, char* buffer, size_t capacity) {
  const char* slash = std::strrchr(path, '/');
  kp::CopyTerminatedUtf8(slash ? slash + 1 : path, buffer, capacity);
}

bool LocateCodeAddress(const void* address, FaultLocation* location) {
  if (!address) return false;
  const auto where = reinterpret_cast<uintptr_t>(address);
  MapsLine module;
  char path[4096];
  if (!FindModule(where, &module, path, sizeof path)) return false;
  if (!FindSegment(module, where, location)) return false;
  CopyFileName(path, location->module, sizeof location->module);
  return true;
}

}  // namespace kba::runtime
