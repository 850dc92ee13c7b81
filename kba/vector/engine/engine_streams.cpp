// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's streams: one stream object over a medium, a file or a global memory block.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kba/orv_stream.h"
#include "kba/orv_unknown.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kMemoryStep = 0x8000;

// Where a stream's bytes live.
class StreamMedium {
 public:
  virtual ~StreamMedium() = default;
  virtual HRESULT Read(void* buffer, uint32_t size, uint32_t* count) = 0;
  virtual HRESULT Write(const void* data, uint32_t size, uint32_t* count) = 0;
  virtual HRESULT Seek(int32_t offset, uint32_t origin, int32_t* position) = 0;
  // S_OK at the end, S_FALSE before it.
  virtual HRESULT IsAtEnd() = 0;
};

void SetCount(uint32_t* count, uint32_t value) {
  if (count) *count = value;
}

// A file through its descriptor. A written file is made beside its path and takes the path's
// place at Commit; until then, and when the stream goes without one, the path keeps what it had.
class FileMedium final : public StreamMedium {
 public:
  ~FileMedium() override {
    if (fd_ >= 0) ::close(fd_);
    if (!pending_.empty()) ::unlink(pending_.c_str());
  }

  bool OpenForReading(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
  }

  // A new file in the target's folder, with the target's permissions when it exists.
  bool OpenForWriting(const std::string& path) {
    std::string pending = path + ".XXXXXX";
    const int fd = ::mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat existing {};
    const mode_t umask_bits = ::umask(0);
    ::umask(umask_bits);
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~umask_bits;
    if (::fchmod(fd, mode) != 0) {
      ::close(fd);
      ::unlink(pending.c_str());
      return false;
    }
    fd_ = fd;
    target_ = path;
    pending_ = std::move(pending);
    return true;
  }

  bool Writes() const { return !target_.empty(); }

  HRESULT Commit() {
    if (pending_.empty()) return target_.empty() ? E_INVALIDARG : S_OK;
    if (::fsync(fd_) != 0 || ::rename(pending_.c_str(), target_.c_str()) != 0) return E_FAIL;
    pending_.clear();
    return S_OK;
  }

  HRESULT Read(void* buffer, uint32_t size, uint32_t* count) override {
    SetCount(count, 0);
    if (fd_ < 0) return E_UNEXPECTED;
    size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
      if (got < 0) return E_FAIL;
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    SetCount(count, static_cast<uint32_t>(done));
    return done == size ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* data, uint32_t size, uint32_t* count) override {
    SetCount(count, 0);
    if (fd_ < 0) return E_UNEXPECTED;
    size_t done = 0;
    while (done < size) {
      const ssize_t put = ::write(fd_, static_cast<const char*>(data) + done, size - done);
      if (put < 0) return E_FAIL;
      done += static_cast<size_t>(put);
    }
    SetCount(count, static_cast<uint32_t>(done));
    return S_OK;
  }

  HRESULT Seek(int32_t offset, uint32_t origin, int32_t* position) override {
    if (position) *position = -1;
    if (origin > 2) return E_INVALIDARG;
    if (fd_ < 0) return E_UNEXPECTED;
    static constexpr int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t now = ::lseek(fd_, offset, kWhence[origin]);
    // A position the stream's 32 bits cannot tell is refused, not cut short.
    if (now < 0 || now > std::numeric_limits<int32_t>::max()) return E_FAIL;
    if (position) *position = static_cast<int32_t>(now);
    return S_OK;
  }

  HRESULT IsAtEnd() override {
    struct stat status {};
    const off_t now = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    if (now < 0 || ::fstat(fd_, &status) != 0) return E_FAIL;
    return now >= status.st_size ? S_OK : S_FALSE;
  }

 private:
  int fd_ = -1;
  std::string target_;   // the path a written file goes to
  std::string pending_;  // the file written until it takes the target's place
};

// A movable global memory block, locked while the medium has it. Reads are bounded by the
// block, seeks by the data written.
class MemoryMedium final : public StreamMedium {
 public:
  ~MemoryMedium() override {
    if (block_) {
      GlobalUnlock(block_);
      GlobalFree(block_);
    }
  }

  // Takes the block (all of it counts as data), or makes an empty one of 32 KB.
  bool Open(HGLOBAL block) {
    const bool own = block == nullptr;
    if (own) block = GlobalAlloc(GMEM_MOVEABLE, kMemoryStep);
    if (!block) return false;
    base_ = static_cast<BYTE*>(GlobalLock(block));
    if (!base_) {
      if (own) GlobalFree(block);
      return false;
    }
    block_ = block;
    capacity_ = GlobalSize(block);
    end_ = own ? 0 : capacity_;
    return true;
  }

  HGLOBAL Detach() {
    if (!block_) return nullptr;
    GlobalUnlock(block_);
    base_ = nullptr;
    capacity_ = end_ = current_ = 0;
    return std::exchange(block_, nullptr);
  }

  HRESULT Read(void* buffer, uint32_t size, uint32_t* count) override {
    SetCount(count, 0);
    if (!block_ || uint64_t{current_} + size > capacity_) return E_FAIL;
    std::memcpy(buffer, base_ + current_, size);
    current_ += size;
    SetCount(count, size);
    return S_OK;
  }

  HRESULT Write(const void* data, uint32_t size, uint32_t* count) override {
    SetCount(count, 0);
    if (!block_) return E_FAIL;
    if (uint64_t{current_} + size >= capacity_ && FAILED(Grow(size))) return E_FAIL;
    std::memcpy(base_ + current_, data, size);
    current_ += size;
    if (current_ > end_) end_ = current_;
    SetCount(count, size);
    return S_OK;
  }

  HRESULT Seek(int32_t offset, uint32_t origin, int32_t* position) override {
    if (origin > 2) return E_INVALIDARG;
    const int64_t from = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(current_) : static_cast<int64_t>(end_);
    const int64_t target = from + offset;
    if (target < 0 || target > static_cast<int64_t>(end_) || target > std::numeric_limits<int32_t>::max()) {
      return E_FAIL;
    }
    current_ = static_cast<size_t>(target);
    if (position) *position = static_cast<int32_t>(target);
    return S_OK;
  }

  HRESULT IsAtEnd() override { return current_ == end_ ? S_OK : S_FALSE; }

 private:
  // Grows the block by whole steps beyond what `size` more bytes need.
  HRESULT Grow(uint32_t size) {
    const uint64_t wanted = uint64_t{capacity_} + (size & ~(kMemoryStep - 1)) + kMemoryStep;
    if (wanted > std::numeric_limits<uint32_t>::max()) return E_OUTOFMEMORY;
    GlobalUnlock(block_);
    const bool grown = GlobalReAlloc(block_, static_cast<size_t>(wanted), 0) != nullptr;
    base_ = static_cast<BYTE*>(GlobalLock(block_));
    if (!grown) return E_OUTOFMEMORY;
    capacity_ = static_cast<size_t>(wanted);
    return S_OK;
  }

  HGLOBAL block_ = nullptr;
  BYTE* base_ = nullptr;
  size_t capacity_ = 0;
  size_t end_ = 0;  // of the data
  size_t current_ = 0;
};

// Starts with no reference: its maker takes the first ones.
class COrvStream final : public COrvUnknown<IOrvStream, IID_IOrvStream> {
 public:
  explicit COrvStream(std::unique_ptr<StreamMedium> medium) : medium_(std::move(medium)) {}

  HRESULT Read(void* buffer, uint32_t size, uint32_t* count) override {
    if (!buffer && size > 0) return E_INVALIDARG;
    return medium_ ? medium_->Read(buffer, size, count) : E_UNEXPECTED;
  }
  HRESULT Write(const void* data, uint32_t size, uint32_t* count) override {
    if (!data && size > 0) return E_INVALIDARG;
    return medium_ ? medium_->Write(data, size, count) : E_UNEXPECTED;
  }
  HRESULT Seek(int32_t offset, uint32_t origin, int32_t* position) override {
    return medium_ ? medium_->Seek(offset, origin, position) : E_UNEXPECTED;
  }
  HRESULT Tell(int32_t* position) override { return Seek(0, 1, position); }

  HRESULT Control(uint32_t code, void*, void*) override {
    switch (code) {
      case kOrvStreamIsAtEnd:
        return medium_ ? medium_->IsAtEnd() : E_UNEXPECTED;
      case kOrvStreamPushPosition: {
        int32_t position = 0;
        if (const HRESULT told = Tell(&position); FAILED(told)) return told;
        positions_.push_back(position);
        return S_OK;
      }
      case kOrvStreamPopPosition: {
        if (positions_.empty()) return E_FAIL;
        const int32_t position = positions_.back();
        positions_.pop_back();
        return Seek(position, 0, nullptr);
      }
      default:
        return S_FALSE;
    }
  }

  StreamMedium* Medium() const { return medium_.get(); }

 private:
  std::unique_ptr<StreamMedium> medium_;
  std::vector<int32_t> positions_;
};

// Our stream behind an interface pointer: only streams of this library are ever handed out.
COrvStream* OwnStream(IOrvStream* stream) { return static_cast<COrvStream*>(stream); }

template <class Open>
HRESULT FileStream(const wchar_t* path, IOrvStream** stream, Open open) {
  if (!path || !stream) return E_INVALIDARG;
  *stream = nullptr;
  try {
    auto medium = std::make_unique<FileMedium>();
    if (!open(*medium, kp::WideToUtf8(path))) return E_FAIL;
    *stream = new COrvStream(std::move(medium));
    (*stream)->AddRef();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

HRESULT KvdCreateFileStream(const wchar_t* path, IOrvStream** stream) {
  return FileStream(path, stream, [](FileMedium& medium, const std::string& file) { return medium.OpenForWriting(file); });
}

HRESULT KvdOpenFileStream(const wchar_t* path, IOrvStream** stream) {
  return FileStream(path, stream, [](FileMedium& medium, const std::string& file) { return medium.OpenForReading(file); });
}

HRESULT KvdCommitFileStream(IOrvStream* stream) {
  auto* file = stream ? dynamic_cast<FileMedium*>(OwnStream(stream)->Medium()) : nullptr;
  return file && file->Writes() ? file->Commit() : E_INVALIDARG;
}

HRESULT KvdOpenStreamOnHGlobal(IOrvStream** stream, HGLOBAL block, IOrvStream** second) {
  if (!stream || !second) return E_INVALIDARG;
  *stream = *second = nullptr;
  try {
    auto medium = std::make_unique<MemoryMedium>();
    if (!medium->Open(block)) return E_OUTOFMEMORY;
    auto* opened = new COrvStream(std::move(medium));
    opened->AddRef();
    opened->AddRef();
    *stream = *second = opened;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT KvdGetHGlobalInStream(IOrvStream* stream, HGLOBAL* block) {
  if (!stream) return E_INVALIDARG;
  if (block) {
    auto* memory = dynamic_cast<MemoryMedium*>(OwnStream(stream)->Medium());
    *block = memory ? memory->Detach() : nullptr;
  }
  stream->Release();
  return S_OK;
}
