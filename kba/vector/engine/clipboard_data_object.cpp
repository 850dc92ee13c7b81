// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's data object: page data as a packet stream, also offered as one file, both as
// the descriptor and contents that a data object describes a file by and as a real file on
// the disk for the desktop, which knows only files that exist. The object belongs to the
// thread that made it: a hidden window of that thread runs the calls of other threads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "kba/media/clipboard_formats.h"
#include "kba/media/data_object.h"
#include "kba/vector_clipboard.h"
#include "platform/com/guid.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"
#include "platform/win/global_memory.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

// The stream header: its size, whether the stream is a symbol, and the length of header,
// entries and packets together.
constexpr size_t kHeaderSize = 92;
constexpr size_t kSymbolOffset = 44;
constexpr size_t kTotalOffset = 56;
constexpr size_t kExtensionLength = 4;  // ".kvd" or ".kvs"
constexpr size_t kDiskNameBytes = 255;  // the longest file name a Linux file system takes

UINT StreamFormat() {
  static const UINT format = RegisterClipboardFormatW(kKvdClipboardFormatName);
  return format;
}

FORMATETC GlobalFormat(UINT format) {
  return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

uint32_t U32At(const uint8_t* bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The stream as set: its bytes, as many as its header's total says but never more than the
// block holds, and whether it is a symbol.
struct StreamView {
  const uint8_t* bytes;
  size_t length;
  bool symbol;
};

// Puts a new movable block holding the bytes into the medium, for the receiver to free.
HRESULT HandBlock(STGMEDIUM* medium, const void* bytes, size_t size) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  void* memory = block ? GlobalLock(block) : nullptr;
  if (!memory) {
    if (block) GlobalFree(block);
    return E_OUTOFMEMORY;
  }
  std::memcpy(memory, bytes, size);
  GlobalUnlock(block);
  *medium = STGMEDIUM{};
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  return S_OK;
}

// The braced text form of a new random GUID.
std::wstring NewGuidText() {
  std::random_device source;
  uint32_t words[4];
  for (uint32_t& word : words) word = source();
  GUID guid{};
  std::memcpy(&guid, words, sizeof guid);
  guid.Data3 = static_cast<uint16_t>((guid.Data3 & 0x0FFF) | 0x4000);       // version 4
  guid.Data4[0] = static_cast<uint8_t>((guid.Data4[0] & 0x3F) | 0x80);      // the standard variant
  wchar_t text[CHARS_IN_GUID];
  StringFromGUID2(guid, text, CHARS_IN_GUID);
  return text;
}

// The name as a name of the disk: no folder separator, cut at a character to the length a
// file system takes, the extension kept.
std::string DiskName(const std::wstring& name) {
  std::string base = kp::WideToUtf8(std::wstring_view(name).substr(0, name.size() - kExtensionLength));
  std::replace(base.begin(), base.end(), '/', '_');
  size_t cut = std::min(base.size(), kDiskNameBytes - kExtensionLength);
  while (cut > 0 && cut < base.size() && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  base.resize(cut);
  return base + kp::WideToUtf8(std::wstring_view(name).substr(name.size() - kExtensionLength));
}

// Writes all the bytes; false with the last error set.
bool WriteAll(int file, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(file, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      kp::SetLastErrorFromErrno();
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The last error as a result, a failure even when no error was set.
HRESULT LastErrorResult() {
  const DWORD code = GetLastError();
  return code ? HRESULT_FROM_WIN32(code) : E_FAIL;
}

// ---- The thread's window ----

constexpr wchar_t kWindowClass[] = L"{3C1E64B0-8B0F-4E0B-9D1E-6A1F0C2D5B7E}";
constexpr UINT kRunCall = WM_USER + 1;  // lParam: the ThreadCall to run
constexpr UINT kDestroy = WM_USER + 2;  // the object is gone

// A call made on the window's thread; `ran` tells it from a window that went away meanwhile.
struct ThreadCall {
  std::function<HRESULT()> call;
  HRESULT result = E_UNEXPECTED;
  bool ran = false;
};

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunCall) {
    auto* call = reinterpret_cast<ThreadCall*>(lParam);
    call->result = call->call();
    call->ran = true;
    return 0;
  }
  if (message == kDestroy) {
    DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A hidden window of the calling thread; null when it cannot be made.
HWND NewThreadWindow() {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = WindowProc;
    window_class.lpszClassName = kWindowClass;
    return RegisterClassW(&window_class) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, kWindowClass, nullptr, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

bool OnWindowThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

class CEngineDataObject final : public Kda::CDataObject {
 public:
  explicit CEngineDataObject(HWND window) : window_(window) {}

  ~CEngineDataObject() override {
    RemoveFile();
    if (!IsWindow(window_)) return;  // its thread has ended
    if (OnWindowThread(window_)) {
      DestroyWindow(window_);
    } else {
      PostMessageW(window_, kDestroy, 0, 0);
    }
  }

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    return OnOwnThread(DV_E_FORMATETC, [&] { return MadeOrKeptData(format, medium); });
  }
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
    return OnOwnThread(DV_E_FORMATETC, [&] { return Kda::CDataObject::GetDataHere(format, medium); });
  }
  HRESULT QueryGetData(FORMATETC* format) override {
    return OnOwnThread(S_FALSE, [&] { return Find(format) ? S_OK : S_FALSE; });
  }
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    return OnOwnThread(E_OUTOFMEMORY, [&] { return Kda::CDataObject::SetData(format, medium, release); });
  }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override {
    if (!enumerator) return E_INVALIDARG;
    *enumerator = nullptr;
    return OnOwnThread(E_FAIL, [&] { return Kda::CDataObject::EnumFormatEtc(direction, enumerator); });
  }

 protected:
  // A stream set also puts the formats that show it as a file, answered on request.
  HRESULT Store(FORMATETC* format, STGMEDIUM* medium) override {
    const bool stream = format && medium && format->cfFormat == StreamFormat();
    if (!format || !medium || stream) RemoveFile();  // it holds the stream that goes
    const HRESULT hr = Kda::CDataObject::Store(format, medium);
    if (FAILED(hr) || !stream) return hr;
    for (const UINT made : {KdaFormats().fileContents, KdaFormats().fileDescriptor, CF_HDROP}) {
      Entry entry{GlobalFormat(made), STGMEDIUM{}, false};
      entry.medium.tymed = TYMED_HGLOBAL;
      if (const HRESULT kept = Keep(entry); FAILED(kept)) return kept;
    }
    return S_OK;
  }

 private:
  // Runs the call on the window's thread, sent there from another one, which waits; `gone`
  // when the window went away with its thread.
  template <typename Call>
  HRESULT OnOwnThread(HRESULT gone, Call call) {
    if (OnWindowThread(window_)) return call();
    try {
      ThreadCall sent{call};
      SendMessageW(window_, kRunCall, 0, reinterpret_cast<LPARAM>(&sent));
      return sent.ran ? sent.result : gone;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT MadeOrKeptData(FORMATETC* format, STGMEDIUM* medium) {
    const Entry* entry = medium ? Find(format) : nullptr;
    if (!entry || entry->owned) return Kda::CDataObject::GetData(format, medium);
    try {
      const UINT made = entry->format.cfFormat;
      if (made == KdaFormats().fileContents) return Contents(medium);
      if (made == KdaFormats().fileDescriptor) return Descriptor(medium);
      return FileDrop(medium);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  // Calls `use` with the stream while it is locked; E_FAIL for a block too short to hold the
  // header, else the stream request's error.
  template <typename Use>
  HRESULT WithStream(Use use) {
    FORMATETC request = GlobalFormat(StreamFormat());
    STGMEDIUM stream{};
    if (const HRESULT hr = Kda::CDataObject::GetData(&request, &stream); hr != S_OK) return hr;
    HRESULT hr = E_FAIL;
    const size_t size = GlobalSize(stream.hGlobal);
    if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(stream.hGlobal))) {
      if (size >= kHeaderSize) {
        // The header's total comes with the data and may claim more than the block holds.
        const size_t length = std::min<size_t>(U32At(bytes, kTotalOffset), size);
        hr = use(StreamView{bytes, length, U32At(bytes, kSymbolOffset) != 0});
      }
      GlobalUnlock(stream.hGlobal);
    }
    ReleaseStgMedium(&stream);
    return hr;
  }

  HRESULT Contents(STGMEDIUM* medium) {
    return WithStream([&](const StreamView& stream) { return HandBlock(medium, stream.bytes, stream.length); });
  }

  HRESULT Descriptor(STGMEDIUM* medium) {
    return WithStream([&](const StreamView& stream) {
      FILEGROUPDESCRIPTORW group{};
      group.cItems = 1;
      FILEDESCRIPTORW& file = group.fgd[0];
      file.dwFlags = FD_FILESIZE;
      file.nFileSizeLow = static_cast<DWORD>(stream.length);
      const std::wstring name = FileName(stream);
      std::copy(name.begin(), name.end(), file.cFileName);
      return HandBlock(medium, &group, sizeof group);
    });
  }

  // A file list naming the stream's file, written on the first request.
  HRESULT FileDrop(STGMEDIUM* medium) {
    if (path_.empty()) {
      if (const HRESULT hr = WithStream([&](const StreamView& stream) { return WriteFile(stream); }); FAILED(hr)) {
        return hr;
      }
    }
    const std::wstring path = kp::Utf8ToWide(path_);
    std::vector<uint8_t> block(sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t), 0);
    const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, TRUE};
    std::memcpy(block.data(), &header, sizeof header);
    std::memcpy(block.data() + sizeof header, path.data(), path.size() * sizeof(wchar_t));
    return HandBlock(medium, block.data(), block.size());
  }

  // The object's CF_TEXT up to its terminator, else a new GUID's text form, cut so that with
  // the extension it fits a descriptor's name field.
  std::wstring FileName(const StreamView& stream) {
    std::wstring name;
    FORMATETC request = GlobalFormat(CF_TEXT);
    STGMEDIUM text{};
    if (Kda::CDataObject::GetData(&request, &text) == S_OK) {
      if (const auto* chars = static_cast<const char*>(GlobalLock(text.hGlobal))) {
        name = kp::Utf8ToWide(std::string_view(chars, strnlen(chars, GlobalSize(text.hGlobal))));
        GlobalUnlock(text.hGlobal);
      }
      ReleaseStgMedium(&text);
    }
    if (name.empty()) name = NewGuidText();
    name.resize(std::min<size_t>(name.size(), MAX_PATH - 1 - kExtensionLength));
    return name + (stream.symbol ? L".kvs" : L".kvd");
  }

  // Writes the stream into a new file, alone in a new folder that only this user can enter.
  HRESULT WriteFile(const StreamView& stream) {
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / "kelvo-clip-XXXXXX").string();
    if (error || !mkdtemp(folder.data())) {
      kp::SetLastErrorFromErrno();
      return LastErrorResult();
    }
    const std::string path = folder + '/' + DiskName(FileName(stream));
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) kp::SetLastErrorFromErrno();
    const bool written = file >= 0 && WriteAll(file, stream.bytes, stream.length);
    const bool closed = file >= 0 && ::close(file) == 0;
    if (file >= 0 && written && !closed) kp::SetLastErrorFromErrno();
    if (!written || !closed) {
      const HRESULT hr = LastErrorResult();
      if (file >= 0) ::unlink(path.c_str());
      ::rmdir(folder.c_str());
      return hr;
    }
    folder_ = folder;
    path_ = path;
    return S_OK;
  }

  void RemoveFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
    path_.clear();
    folder_.clear();
  }

  HWND window_;          // of the thread that made the object
  std::string folder_;  // the stream's file and its folder, once written
  std::string path_;
};

}  // namespace

HRESULT KvdCreateDataObject(IDataObject** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  const HWND window = NewThreadWindow();
  if (!window) return E_OUTOFMEMORY;
  const HRESULT hr = Kda::MakeDataObject<CEngineDataObject>(out, window);
  if (FAILED(hr)) DestroyWindow(window);
  return hr;
}
