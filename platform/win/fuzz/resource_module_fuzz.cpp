// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the module loader as a file and reads every string and resource
// the loader accepts, builds the menus, accelerator tables and dialogs it holds and follows
// its version block: a hostile resource module must be refused or read within its bounds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/accelerators.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/version_info.h"

namespace {

// An in-memory file that the loader opens by its /proc path.
class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("resource_module_fuzz", MFD_CLOEXEC)) {
    for (size_t done = 0; fd_ >= 0 && done < size;) {
      const ssize_t written = write(fd_, data + done, size - done);
      if (written <= 0) break;
      done += static_cast<size_t>(written);
    }
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  std::wstring path() const { return L"/proc/self/fd/" + std::to_wstring(fd_); }

 private:
  int fd_;
};

void ReadStrings(HMODULE module, UINT first_id) {
  wchar_t buffer[64];
  char narrow[64];
  for (UINT id = first_id; id < first_id + 32; ++id) {
    LoadStringW(module, id, buffer, 64);
    LoadStringA(module, id, narrow, 64);
    const wchar_t* lasting = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&lasting), 0);
    if (length > 0 && lasting[length] != L'\0') __builtin_trap();
  }
}

void ReadResources(HMODULE module) {
  for (WORD type : {RT_MENU, RT_DIALOG, RT_STRING, RT_ACCELERATOR, RT_RCDATA, RT_DLGINIT}) {
    for (WORD name = 0; name < 8; ++name) {
      const auto data = kp::FindResourceData(module, type, name);
      // Touch every byte, so that a span reaching outside the file shows up under the sanitizer.
      unsigned sum = 0;
      if (data) {
        for (std::byte b : *data) sum += std::to_integer<unsigned>(b);
      }
      asm volatile("" : : "r"(sum));
    }
  }
}

// Builds each menu, accelerator table and dialog the module names, walks the menu and copies
// the table.
void ReadTemplates(HMODULE module) {
  for (WORD name = 0; name < 8; ++name) {
    if (HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(name))) {
      wchar_t text[64];
      for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
      DestroyMenu(menu);
    }
    if (HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(name))) {
      ACCEL entries[16];
      CopyAcceleratorTableW(table, entries, 16);
      DestroyAcceleratorTable(table);
    }
    if (HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(name), nullptr, nullptr, 0)) DestroyWindow(dialog);
  }
}

// Copies the version block (whole and cut short) and follows the usual paths in it.
void ReadVersion(const std::wstring& path) {
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  if (!size) return;
  for (const DWORD length : {size, size / 2}) {
    std::vector<unsigned char> block(length);
    if (length == 0 || !GetFileVersionInfoW(path.c_str(), 0, length, block.data())) continue;
    void* value = nullptr;
    UINT units = 0;
    for (const wchar_t* sub : {L"\\", L"\\VarFileInfo\\Translation", L"\\StringFileInfo\\040904b0\\FileVersion",
                               L"\\Nothing\\Here"}) {
      VerQueryValueW(block.data(), sub, &value, &units);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // ELF files go to the system's dynamic linker, which is not ours to fuzz.
  if (size >= 4 && std::memcmp(data, "\x7F" "ELF", 4) == 0) return 0;
  const MemoryFile file(data, size);
  if (!file.ok()) return 0;
  HMODULE module = LoadLibraryW(file.path().c_str());
  if (!module) return 0;
  // The first two string blocks, and the two blocks from the name of the first entry.
  ReadStrings(module, 0);
  const UINT first_name = size >= 20 ? data[18] | data[19] << 8 : 1;
  ReadStrings(module, first_name > 0 ? (first_name - 1) * 16 : 0);
  ReadResources(module);
  ReadTemplates(module);
  ReadVersion(file.path());
  FreeLibrary(module);
  return 0;
}
