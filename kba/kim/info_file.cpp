// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/info_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win/stdio_files.h"

namespace {

thread_local KimInfoFileScope* current_scope = nullptr;

// The block that a stream's buffer reads at once.
constexpr size_t kHeadBytes = BUFSIZ;

// One reader's view of the held file: the scope that reads it and the reader's position.
struct View {
  KimInfoFileScope* scope;
  int64_t position;
};

ssize_t ViewRead(void* cookie, char* buffer, size_t count) {
  View& view = *static_cast<View*>(cookie);
  const ssize_t read = view.scope->Read(buffer, count, view.position);
  if (read > 0) view.position += read;
  return read;
}

int ViewSeek(void* cookie, off64_t* offset, int origin) {
  View& view = *static_cast<View*>(cookie);
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return -1;
  const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? view.position : view.scope->Size();
  if (base + *offset < 0) return -1;
  view.position = base + *offset;
  *offset = view.position;
  return 0;
}

int ViewClose(void* cookie) {
  delete static_cast<View*>(cookie);
  return 0;
}

}  // namespace

KimInfoFileScope::KimInfoFileScope(const wchar_t* path) : outer_(current_scope) {
  // A scope of the same path further out serves this one's openings already.
  if (!path || (outer_ && outer_->path_ == path)) return;
  file_ = _wfsopen(path, L"rb", _SH_DENYWR);
  struct stat status {};
  if (file_ && fstat(fileno(file_), &status) != 0) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!file_) return;
  path_ = path;
  size_ = status.st_size;
  current_scope = this;
}

KimInfoFileScope::~KimInfoFileScope() {
  if (!file_) return;
  current_scope = outer_;
  std::fclose(file_);
}

bool KimInfoFileScope::Holds(const wchar_t* path) {
  return current_scope && path && current_scope->path_ == path;
}

FILE* KimInfoFileScope::Reopen(const wchar_t* path) {
  if (!Holds(path)) return nullptr;
  View* view = new (std::nothrow) View{current_scope, 0};
  if (!view) return nullptr;
  FILE* file = fopencookie(view, "r", cookie_io_functions_t{ViewRead, nullptr, ViewSeek, ViewClose});
  if (!file) delete view;
  return file;
}

bool KimInfoFileScope::LoadHead() {
  if (head_loaded_) return true;
  try {
    head_.resize(kHeadBytes);
  } catch (...) {
    return false;
  }
  const ssize_t read = pread(fileno(file_), head_.data(), head_.size(), 0);
  if (read < 0) return false;
  head_.resize(static_cast<size_t>(read));
  head_loaded_ = true;
  return true;
}

ssize_t KimInfoFileScope::Read(char* buffer, size_t count, int64_t position) {
  if (position >= static_cast<int64_t>(kHeadBytes) || !LoadHead()) return pread(fileno(file_), buffer, count, position);
  // A head shorter than a block ends where the file ends.
  const auto at = static_cast<size_t>(position);
  if (at >= head_.size()) return 0;
  const size_t served = std::min(count, head_.size() - at);
  std::memcpy(buffer, head_.data() + at, served);
  return static_cast<ssize_t>(served);
}
