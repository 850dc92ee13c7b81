// SPDX-License-Identifier: GPL-3.0-or-later
// The exported metafile functions: metafile DCs made and closed, and the metafiles' bytes.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/emf_format.h"
#include "platform/gdi/src/metafile_player.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/wmf_format.h"
#include "platform/win/file_replace.h"
#include "platform/win/src/kernel_handles.h"
#include "platform/win/text.h"

using kp::gdi::DeviceContext;
using kp::kernel::Guarded;

namespace {

// A closed metafile: its bytes, in the object table as OBJ_METAFILE or OBJ_ENHMETAFILE.
class Metafile final : public kp::gdi::Object {
 public:
  Metafile(DWORD type, std::vector<BYTE> bytes) : type_(type), bytes_(std::move(bytes)) {}
  DWORD Type() const override { return type_; }
  int Describe(int, void*) const override { return 0; }
  // The bytes do not change after construction, as nothing here hands them out writable. The
  // reference lasts only as long as the object, so callers hold the shared pointer from the lookup
  // while they read.
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  DWORD type_;
  std::vector<BYTE> bytes_;
};

// Makes the DC around a recorder and puts it in the object table. A null path and an empty one
// both mean a metafile kept in memory. The path is only noted here; the file itself is written by
// Close.
HDC InsertDC(std::unique_ptr<kp::gdi::MetafileRecorder> recorder, LPCWSTR file) {
  if (file && *file) recorder->SetFile(kp::WideToUtf8(file));
  auto dc = DeviceContext::CreateMetafile(std::move(recorder));
  return dc ? static_cast<HDC>(kp::gdi::InsertObject(std::move(dc))) : nullptr;
}

// Closes a metafile DC of `dc_type`: the metafile of `type`, written to the DC's file when it
// has one; the DC is deleted either way.
HGDIOBJ Close(HDC handle, DWORD dc_type, DWORD type) {
  const auto dc = kp::gdi::LookupDC(handle);
  // The kind is checked before anything is taken from the DC, so closing a DC with the wrong one
  // of the two close functions fails and leaves its recording going.
  if (!dc || !dc->Recorder() || dc->Recorder()->DcType() != dc_type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The recorder is taken out first because it must outlive the handle, which is removed before
  // the bytes are finished. From here on there is no way back: a later failure cannot be retried
  // on the same DC.
  const std::unique_ptr<kp::gdi::MetafileRecorder> recorder = dc->TakeRecorder();
  kp::gdi::RemoveObject(handle);
  std::vector<BYTE> bytes = recorder->Finish();
  if (!recorder->File().empty()) {
    // A view, not a copy, so the bytes may be moved into the Metafile only after the file has been
    // written.
    const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The result is an errno value, 0 for success, turned into a Win32 code for the caller. On
    // failure no metafile handle is made either, so the recorded picture is dropped.
    if (const int failed = kp::ReplaceFileContent(recorder->File(), content); failed != 0) {
      SetLastError(kp::Win32ErrorFromErrno(failed));
      return nullptr;
    }
  }
  return kp::gdi::InsertObject(std::make_shared<Metafile>(type, std::move(bytes)));
}

// Both kinds of metafile share one class, so the lookup alone would accept either; the type test
// keeps DeleteMetaFile from removing an enhanced metafile and the reverse.
BOOL Delete(HGDIOBJ handle, DWORD type) {
  const auto metafile = kp::gdi::LookupObjectAs<Metafile>(handle);
  if (!metafile || metafile->Type() != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return kp::gdi::RemoveObject(handle) ? TRUE : FALSE;
}

// Null `data` asks for the length and ignores `size`. Nothing is copied in part: for 300 bytes, a
// `size` of 200 gives 0 with ERROR_INSUFFICIENT_BUFFER, while 400 copies 300 and returns 300.
UINT CopyBytes(HGDIOBJ handle, DWORD type, UINT size, void* data) {
  const auto metafile = kp::gdi::LookupObjectAs<Metafile>(handle);
  if (!metafile || metafile->Type() != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const std::vector<BYTE>& bytes = metafile->Bytes();
  if (!data) return static_cast<UINT>(bytes.size());
  if (size < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(data));
  return static_cast<UINT>(bytes.size());
}

// The two strings of a description with their NULs and the final one.
std::u16string DescriptionStrings(LPCWSTR description) {
  // A null description gives an empty text with no NULs at all. Otherwise the caller must supply
  // two terminated strings, since the loop reads on past the first NUL even when the first string
  // is empty. "App\0Pic\0" becomes 3 + 1 + 3 + 1 units and the final NUL, 9 in all.
  std::u16string text;
  if (!description) return text;
  for (int part = 0; part < 2; ++part) {
    // A character above 0xFFFF does not fit one 16-bit unit and is replaced by U+FFFD, so the text
    // keeps one unit per character.
    for (; *description; ++description) text.push_back(static_cast<char16_t>(*description <= 0xFFFF ? *description : 0xFFFD));
    text.push_back(u'\0');
    ++description;
  }
  text.push_back(u'\0');
  return text;
}


// A handle of a copy of metafile bytes of `type`, cut to the length the metafile names; null
// (ERROR_INVALID_DATA) for bytes that are not a sound metafile of that type.
HGDIOBJ Adopt(DWORD type, std::span<const BYTE> bytes) {
  const std::optional<size_t> length =
      type == OBJ_ENHMETAFILE ? kp::gdi::emf::SoundLength(bytes) : kp::gdi::wmf::SoundLength(bytes);
  if (!length) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return kp::gdi::InsertObject(std::make_shared<Metafile>(type, std::vector<BYTE>(bytes.begin(), bytes.begin() + *length)));
}

// The shared pointer returned keeps the bytes alive through an enumeration, even if the callback
// deletes the metafile's handle meanwhile.
std::shared_ptr<const Metafile> Find(HGDIOBJ handle, DWORD type) {
  auto metafile = kp::gdi::LookupObjectAs<Metafile>(handle);
  if (!metafile || metafile->Type() != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return metafile;
}

// The objects an enumeration's records create; those left at its end are deleted. An enhanced
// metafile's entry 0 is the metafile itself (`metafile`), a Windows metafile's an object slot.
class EnumerationTable {
 public:
  // At least one entry is made, because entry 0 is written below even when the metafile names no
  // objects. Ownership starts after the metafile's own handle: with 3 entries and a metafile,
  // entries 1 and 2 are deleted at the end; with a null metafile, entries 0 to 2 are.
  EnumerationTable(size_t entries, HGDIOBJ metafile)
      : entries_(std::max<size_t>(entries, 1)), owned_from_(metafile ? 1 : 0) {
    entries_[0] = metafile;
  }
  ~EnumerationTable() {
    for (size_t i = owned_from_; i < entries_.size(); ++i) {
      // Entries can be null where no record created an object or where one was deleted again and
      // its slot cleared.
      if (entries_[i]) DeleteObject(entries_[i]);
    }
  }
  EnumerationTable(const EnumerationTable&) = delete;
  EnumerationTable& operator=(const EnumerationTable&) = delete;
  // HANDLETABLE is declared as an array of handles, so the vector's storage can stand for it. The
  // vector is never resized, which keeps this pointer valid for the whole enumeration.
  HANDLETABLE* Table() { return reinterpret_cast<HANDLETABLE*>(entries_.data()); }
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<HGDIOBJ> entries_;
  size_t owned_from_;
};

// The DC's state saved for the length of an enumeration.
class SavedState {
 public:
  // Level 0 stands for "nothing saved", both without a DC and when SaveDC fails; Failed() tells
  // the two apart.
  explicit SavedState(HDC dc) : dc_(dc), level_(dc ? SaveDC(dc) : 0) {}
  ~SavedState() {
    // Restoring to the noted level, rather than one step back, also drops levels that played
    // records saved and did not restore.
    if (level_) RestoreDC(dc_, level_);
  }
  SavedState(const SavedState&) = delete;
  SavedState& operator=(const SavedState&) = delete;
  bool Failed() const { return dc_ && !level_; }

 private:
  HDC dc_;
  int level_;
};

BOOL EnumerateEnh(HDC dc, HENHMETAFILE handle, ENHMFENUMPROC callback, LPVOID data, const RECT* rect) {
  const auto metafile = Find(handle, OBJ_ENHMETAFILE);
  if (!metafile) return FALSE;
  // The rectangle is needed only with a DC. Without one the records are just handed to the
  // callback and nothing is placed.
  if (!callback || (dc && !rect)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<BYTE>& bytes = metafile->Bytes();
  // The layout is used without a test, which relies on how a Metafile comes about: from Adopt,
  // after SoundLength accepted the bytes, or from a recorder in Close. Another way of making one
  // must keep to bytes that ReadLayout accepts.
  const kp::gdi::emf::Layout layout = *kp::gdi::emf::ReadLayout(bytes);
  EnumerationTable table(layout.handles, handle);
  // Declared after the table on purpose of order: locals are destroyed in reverse, so the DC's
  // state is restored, and the records' objects deselected with it, before the table deletes those
  // objects.
  const SavedState saved(dc);
  if (saved.Failed()) return FALSE;
  std::optional<kp::gdi::MetafilePlacement> placement;
  if (dc) {
    // The rectangle in the DC's device units, where the placement puts the picture.
    RECT device = *rect;
    // The RECT is read as two points, left-top and right-bottom. The conversion comes before the
    // placement is made, so it uses the mapping the caller set up.
    LPtoDP(dc, reinterpret_cast<POINT*>(&device), 2);
    // The 32-bit value at offset 4 of a record is its size in bytes, so the placement gets the
    // header record alone.
    placement.emplace(dc, std::span<const BYTE>(bytes).first(kp::gdi::emf::U32(bytes.data(), 4)), device);
  }
  for (const size_t offset : layout.records) {
    const auto* record = reinterpret_cast<const ENHMETARECORD*>(bytes.data() + offset);
    // A callback returning 0 ends the walk and makes the answer FALSE; the locals still clean up
    // on that way out.
    if (!callback(dc, table.Table(), record, table.Count(), reinterpret_cast<LPARAM>(data))) return FALSE;
  }
  return TRUE;
}

// Unlike EnumerateEnh, this neither saves the DC's state nor places the picture, so what the
// records set in the DC is still set afterwards.
BOOL EnumerateWin(HDC dc, HMETAFILE handle, MFENUMPROC callback, LPARAM data) {
  const auto metafile = Find(handle, OBJ_METAFILE);
  if (!metafile) return FALSE;
  if (!callback) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The records are handed out writable, as the callback's type has it: a copy.
  std::vector<BYTE> bytes = metafile->Bytes();
  // The layout is read once, before the first callback. A callback that rewrites its record
  // changes only this copy and does not shift the offsets of the records after it.
  const kp::gdi::wmf::Layout layout = *kp::gdi::wmf::ReadLayout(bytes);
  EnumerationTable table(layout.objects, nullptr);
  for (const size_t offset : layout.records) {
    auto* record = reinterpret_cast<METARECORD*>(bytes.data() + offset);
    if (!callback(dc, table.Table(), record, table.Count(), data)) return FALSE;
  }
  return TRUE;
}

// Play callbacks: every record is played; the first failure is kept as the answer.
int PlayEnhCallback(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM failed) {
  if (!PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles))) *reinterpret_cast<bool*>(failed) = true;
  // The answer is 1 even after a failure, so the enumeration goes on to the remaining records; the
  // failure travels only through the flag.
  return 1;
}

int PlayWinCallback(HDC dc, HANDLETABLE* table, METARECORD* record, int handles, LPARAM failed) {
  if (!PlayMetaFileRecord(dc, table, record, static_cast<UINT>(handles))) *reinterpret_cast<bool*>(failed) = true;
  return 1;
}

// No value means no path or a file that could not be opened. An empty file gives an empty vector
// instead, which is left for Adopt to judge.
std::optional<std::vector<BYTE>> FileBytes(LPCWSTR file) {
  if (!file) return std::nullopt;
  std::ifstream in(kp::WideToUtf8(file), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" KPLATFORM_API HDC CreateMetaFileW(LPCWSTR file) {
  return Guarded<HDC>(nullptr, [&] { return InsertDC(kp::gdi::CreateWmfRecorder(file && *file), file); });
}

extern "C" KPLATFORM_API HMETAFILE CloseMetaFile(HDC dc) {
  return Guarded<HMETAFILE>(nullptr, [&] { return static_cast<HMETAFILE>(Close(dc, OBJ_METADC, OBJ_METAFILE)); });
}

extern "C" KPLATFORM_API BOOL DeleteMetaFile(HMETAFILE metafile) {
  return Guarded<BOOL>(FALSE, [&] { return Delete(metafile, OBJ_METAFILE); });
}

extern "C" KPLATFORM_API UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data) {
  return Guarded<UINT>(0, [&] { return CopyBytes(metafile, OBJ_METAFILE, size, data); });
}

extern "C" KPLATFORM_API HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description) {
  return Guarded<HDC>(nullptr, [&]() -> HDC {
    // A memory DC answers for the screen.
    HDC device = reference ? reference : CreateCompatibleDC(nullptr);
    const SIZE pixels{GetDeviceCaps(device, HORZRES), GetDeviceCaps(device, VERTRES)};
    const SIZE millimetres{GetDeviceCaps(device, HORZSIZE), GetDeviceCaps(device, VERTSIZE)};
    // Only the DC made here is deleted; the caller's reference stays its own.
    if (!reference) DeleteDC(device);
    if (pixels.cx <= 0 || millimetres.cx <= 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // Without a frame the recorder gets an empty optional rather than an empty rectangle, so the
    // two cases stay distinct.
    std::optional<RECT> picture;
    if (frame) picture = *frame;
    return InsertDC(kp::gdi::CreateEmfRecorder(picture, pixels, millimetres, DescriptionStrings(description)), file);
  });
}

extern "C" KPLATFORM_API HENHMETAFILE CloseEnhMetaFile(HDC dc) {
  return Guarded<HENHMETAFILE>(nullptr, [&] {
    return static_cast<HENHMETAFILE>(Close(dc, OBJ_ENHMETADC, OBJ_ENHMETAFILE));
  });
}

extern "C" KPLATFORM_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  return Guarded<BOOL>(FALSE, [&] { return Delete(metafile, OBJ_ENHMETAFILE); });
}

extern "C" KPLATFORM_API UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data) {
  return Guarded<UINT>(0, [&] { return CopyBytes(metafile, OBJ_ENHMETAFILE, size, data); });
}

extern "C" KPLATFORM_API HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  return Guarded<HENHMETAFILE>(nullptr, [&]() -> HENHMETAFILE {
    if (!data) return nullptr;
    return static_cast<HENHMETAFILE>(Adopt(OBJ_ENHMETAFILE, std::span<const BYTE>(data, size)));
  });
}

extern "C" KPLATFORM_API HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  return Guarded<HMETAFILE>(nullptr, [&]() -> HMETAFILE {
    if (!data) return nullptr;
    return static_cast<HMETAFILE>(Adopt(OBJ_METAFILE, std::span<const BYTE>(data, size)));
  });
}

extern "C" KPLATFORM_API HENHMETAFILE GetEnhMetaFileW(LPCWSTR file) {
  return Guarded<HENHMETAFILE>(nullptr, [&]() -> HENHMETAFILE {
    const std::optional<std::vector<BYTE>> bytes = FileBytes(file);
    if (!bytes) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    return static_cast<HENHMETAFILE>(Adopt(OBJ_ENHMETAFILE, *bytes));
  });
}

extern "C" KPLATFORM_API HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC, const METAFILEPICT* picture) {
  return Guarded<HENHMETAFILE>(nullptr, [&]() -> HENHMETAFILE {
    // The length is forced to 0 for null data, so the span never claims bytes behind a null
    // pointer.
    const std::span<const BYTE> bytes(data, data ? size : 0);
    if (!data || !kp::gdi::wmf::SoundLength(bytes)) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    std::optional<RECT> frame;
    // In these two mapping modes positive extents give the picture's size in hundredths of a
    // millimetre: 2540 by 1270 is a frame of 25.4 by 12.7 mm. Zero or negative extents name no
    // size, and the conversion then runs without a frame.
    if (picture && (picture->mm == MM_ANISOTROPIC || picture->mm == MM_ISOTROPIC) && picture->xExt > 0 && picture->yExt > 0) {
      frame = RECT{0, 0, picture->xExt, picture->yExt};
    }
    // The converted bytes pass the same check as bytes from a caller. Adopt copies them, so the
    // temporary may end with this statement.
    return static_cast<HENHMETAFILE>(Adopt(OBJ_ENHMETAFILE, kp::gdi::wmf::ToEnhanced(bytes, frame)));
  });
}

namespace {

// The enhanced metafile's frame in the pixels of the device its header names; none for a
// header without millimetres.
std::optional<RECT> FrameInDevicePixels(const std::vector<BYTE>& bytes) {
  namespace emf = kp::gdi::emf;
  // The fields below are read at fixed offsets, so the length is tested first.
  if (bytes.size() < emf::kHeaderMinimum) return std::nullopt;
  const RECT frame = emf::Rect(bytes.data(), emf::kHeaderFrame);
  const int64_t pixels_x = emf::I32(bytes.data(), emf::kHeaderDevice);
  const int64_t pixels_y = emf::I32(bytes.data(), emf::kHeaderDevice + 4);
  const int64_t millimetres_x = emf::I32(bytes.data(), emf::kHeaderMillimetres);
  const int64_t millimetres_y = emf::I32(bytes.data(), emf::kHeaderMillimetres + 4);
  if (millimetres_x <= 0 || millimetres_y <= 0) return std::nullopt;
  // The frame is in hundredths of a millimetre, hence the factor 100. On a device 1920 pixels and
  // 508 mm wide, 2540 becomes 2540 * 1920 / 50800 = 96 pixels. Multiplying first, in 64 bits,
  // keeps the precision; the division truncates towards zero.
  const auto x = [&](LONG v) { return static_cast<LONG>(v * pixels_x / (millimetres_x * 100)); };
  const auto y = [&](LONG v) { return static_cast<LONG>(v * pixels_y / (millimetres_y * 100)); };
  return RECT{x(frame.left), y(frame.top), x(frame.right), y(frame.bottom)};
}

}  // namespace

extern "C" KPLATFORM_API UINT GetWinMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data, INT, HDC) {
  return Guarded<UINT>(0, [&]() -> UINT {
    // The first call measures and the second fills. A handle that is not an enhanced metafile
    // measures 0, leaving the vector empty and the error from CopyBytes in place.
    std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    if (bytes.empty() || GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data()) != bytes.size()) {
      return 0;
    }
    const std::optional<RECT> picture = FrameInDevicePixels(bytes);
    if (!picture) {
      SetLastError(ERROR_INVALID_DATA);
      return 0;
    }
    HDC dc = CreateMetaFileW(nullptr);
    if (!dc) return 0;
    // The conversion is done by playing: the enhanced records draw into a Windows metafile DC,
    // which records them anew in its own form. This happens on each call, also when the caller
    // only asks for the size.
    const BOOL played = PlayEnhMetaFile(dc, metafile, &*picture);
    // Closed before `played` is looked at, so the DC is gone even when playing failed.
    const HMETAFILE windows = CloseMetaFile(dc);
    if (!windows) return 0;
    // `size` and `data` go through unchanged, so null `data` gives the length here too.
    const UINT copied = played ? GetMetaFileBitsEx(windows, size, data) : 0;
    DeleteMetaFile(windows);
    return copied;
  });
}

extern "C" KPLATFORM_API BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC callback, LPVOID data,
                                              const RECT* rect) {
  return Guarded<BOOL>(FALSE, [&] { return EnumerateEnh(dc, metafile, callback, data, rect); });
}

extern "C" KPLATFORM_API BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record,
                                                    UINT handles) {
  return Guarded<BOOL>(FALSE, [&] {
    return kp::gdi::PlayEnhRecord(dc, table, reinterpret_cast<const BYTE*>(record), handles) ? TRUE : FALSE;
  });
}

extern "C" KPLATFORM_API BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    bool failed = false;
    // FALSE comes either from an enumeration that could not run or from any record that failed to
    // play. In the second case the other records have still been drawn.
    if (!EnumerateEnh(dc, metafile, PlayEnhCallback, &failed, rect)) return FALSE;
    return failed ? FALSE : TRUE;
  });
}

extern "C" KPLATFORM_API BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC callback, LPARAM data) {
  return Guarded<BOOL>(FALSE, [&] { return EnumerateWin(dc, metafile, callback, data); });
}

extern "C" KPLATFORM_API BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT handles) {
  return Guarded<BOOL>(FALSE, [&] {
    return kp::gdi::wmf::PlayRecord(dc, table, reinterpret_cast<const BYTE*>(record), handles) ? TRUE : FALSE;
  });
}

extern "C" KPLATFORM_API BOOL PlayMetaFile(HDC dc, HMETAFILE metafile) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    bool failed = false;
    if (!EnumerateWin(dc, metafile, PlayWinCallback, reinterpret_cast<LPARAM>(&failed))) return FALSE;
    return failed ? FALSE : TRUE;
  });
}
