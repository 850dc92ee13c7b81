// SPDX-License-Identifier: GPL-3.0-or-later
// The stream and file loaders and the media explorer's fronts over them.
#include <new>

#include "kba/kba_error.h"
#include "kba/kim/load_context.h"
#include "kba/kim/older_loader.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/image_pixels.h"
#include "kba/runtime/last_error.h"
#include "platform/win/text.h"

namespace {

// Largest size of a preview that the stream loader asks its readers for.
constexpr int32_t kPreviewSize = 160;

// Flag words of the media explorer's fronts.
constexpr UINT kExplorerFlagsFull = 0xFFFF;
constexpr UINT kExplorerFlagsNoMetadata = 0x100FFFF;
constexpr UINT kExplorerKeepAlpha = 0x20000000;
constexpr UINT kExplorerLargePreviews = KIMLOAD_SCREEN_PREVIEW | KIMLOAD_VGA_PREVIEW;

bool IsMetadataOnly(UINT flags) { return KimHasAllFlags(flags, KIMLOAD_METADATA) && !(flags & KIMLOAD_PIXELS); }

// Formats that only the older file readers can read.
bool HasNoStreamReader(UINT format_id) {
  return format_id == kKimFormatWPG || format_id == kKimFormatMacPaint || format_id == kKimFormatTGA ||
         format_id == kKimFormatBMI;
}

// A load context for one call: whatever is still attached when it ends is released, the
// image included unless it was taken.
class LoadContext {
 public:
  explicit LoadContext(UINT flags) : context_{} { context_.flags = flags; }
  ~LoadContext() {
    KimFreeLoadContextData(&context_);
    KIMDeleteImage(context_.image);
  }
  LoadContext(const LoadContext&) = delete;
  LoadContext& operator=(const LoadContext&) = delete;

  tagKimLoadContext* operator->() { return &context_; }
  tagKimLoadContext* get() { return &context_; }
  HIMAGE TakeImage() {
    const HIMAGE image = context_.image;
    context_.image = 0;
    return image;
  }

 private:
  tagKimLoadContext context_;
};

// Context flags: format settings always; with automatic rotation a preview also reads the
// metadata that says how to turn it.
UINT ContextFlags(UINT flags) {
  UINT context_flags = flags | KIMLOAD_FORMAT_INFO;
  if (KimGetAutoRotateImage() && (flags & KIMLOAD_PREVIEW)) context_flags |= KIMLOAD_METADATA;
  return context_flags;
}

int32_t RunReader(UINT format_id, tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                  void* user) {
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(format_id));
  if (!entries || !entries->read) return kKbaWrongFormat;
  return entries->read(stream, context, progress, user);
}

HIMAGE LoadFromStream(tagSTREAMCB* stream, UINT hint, UINT flags, KimProgressCallback progress, void* user) {
  const UINT format_id = KimDetectFormat(hint, stream);
  if (!KimGetAllow16BitsPerChannel()) flags &= ~KIMLOAD_16BIT;
  if (IsMetadataOnly(flags) && (format_id == 0 || HasNoStreamReader(format_id))) return 0;

  LoadContext context(ContextFlags(flags));
  if (flags & KIMLOAD_PREVIEW) context->width = context->height = kPreviewSize;
  if (progress) progress(0, 100, user);
  int32_t result = RunReader(format_id, stream, context.get(), progress, user);
  KimLoadSideFiles(stream->name, format_id, context.get());
  const bool read = result == kKbaOk || result == kKimCodecNoImage;
  // A load gives pixels or fails: only a request without pixels gets an image without them.
  if (read && !context->image && (flags & KIMLOAD_PIXELS)) result = kKbaNoImageData;
  const bool metadata_request = KimHasAllFlags(context->flags, KIMLOAD_METADATA);
  if (read && metadata_request && !context->image && !(flags & KIMLOAD_PIXELS)) {
    context->image = KIMCreateEmptyImage();
  }
  if (context->image) KimMoveContextToImage(context.get(), context->image, format_id);
  const HIMAGE image = context.TakeImage();
  KbaSetLastError(result);
  return image;
}

// Closes a file stream when the load ends.
class FileStream {
 public:
  FileStream() : stream_{} {}
  ~FileStream() { Close(); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool Open(const wchar_t* path, int32_t offset) { return KimOpenFileStream(path, L"rb", offset, &stream_, 0) != 0; }
  void Close() {
    if (stream_.read) KimCloseFileStream(&stream_, 0);
  }
  tagSTREAMCB* get() { return &stream_; }

  // True when nothing follows the current position.
  bool AtEnd() {
    const uint32_t position = stream_.tell(&stream_);
    stream_.seek(&stream_, 0, 2);
    const uint32_t end = stream_.tell(&stream_);
    stream_.seek(&stream_, static_cast<int32_t>(position), 0);
    return position == end;
  }

 private:
  tagSTREAMCB stream_;
};

HIMAGE LoadFromFile(const wchar_t* path, int32_t offset, UINT format_id, UINT flags, HWND parent,
                    KimProgressCallback progress, void* user) {
  if (format_id == 0 && offset == 0) format_id = KIMGetFormatFileNDAW(path);
  if (IsMetadataOnly(flags) && HasNoStreamReader(format_id)) return 0;

  FileStream stream;
  if (!stream.Open(path, offset)) {
    KbaSetLastError(kKbaCannotOpen);
    return 0;
  }
  if (stream.AtEnd()) {
    stream.Close();
    KbaSetLastError(kKbaNoImageData);
    return 0;
  }
  HIMAGE image = KimLoadImageFromStream(stream.get(), format_id, flags, parent, progress, user);
  const int32_t error = KbaGetLastError();
  stream.Close();
  if (!image && KimOlderReadersMayRetry(error) && (flags & KIMLOAD_PIXELS)) {
    image = KIMLoadImageOffsetW(parent, path, 0, nullptr, 0, 0);
  }
  KbaSetLastError(image ? kKbaOk : error);
  return image;
}

UINT ExplorerFlags(int switch_a, int switch_b) {
  const UINT base = switch_a ? kExplorerFlagsFull : kExplorerFlagsNoMetadata;
  return switch_b ? base | kExplorerKeepAlpha : base;
}

// The media explorer's flags: the embedded-preview choices gated by the preview settings.
UINT ExplorerFileFlags(UINT flags, int switch_a, int switch_b) {
  flags |= ExplorerFlags(switch_a, switch_b);
  const bool both_previews = (flags & (kExplorerLargePreviews | KIMLOAD_PIXELS)) ==
                             (kExplorerLargePreviews | KIMLOAD_PIXELS);
  const UINT screen_preview = KIMLOAD_SCREEN_PREVIEW | KIMLOAD_PIXELS;
  if (both_previews || (flags & screen_preview) == screen_preview || (flags & KIMLOAD_PREVIEW)) {
    flags |= KIMLOAD_PLAIN_MEMORY;
  }
  if (!KimGetUseLargePreview()) flags &= ~kExplorerLargePreviews;
  if (!KimGetUseFullScreenPreview() && !both_previews) flags &= ~KIMLOAD_SCREEN_PREVIEW;
  return flags | KIMLOAD_METADATA | KIMLOAD_PIXELS;
}

HIMAGE ExplorerLoad(const wchar_t* path, HWND parent, int switch_a, int switch_b, UINT flags,
                    KimProgressCallback progress, void* user) {
  const HIMAGE image = KimLoadImageFromFileW(path, 0, 0, ExplorerFileFlags(flags, switch_a, switch_b), parent,
                                             progress, user);
  if (image && KimImageHasNoPixels(image)) {
    KIMDeleteImage(image);
    return 0;
  }
  return image;
}

// Runs a loader body; a failed allocation or any other exception gives no image and its
// error code.
template <typename Body>
HIMAGE Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    KbaSetLastError(kKbaOutOfMemory);
  } catch (...) {
    KbaSetLastError(kKbaFailed);
  }
  return 0;
}

HIMAGE BadArgument() {
  KbaSetLastError(kKbaBadArgument);
  return 0;
}

}  // namespace

HIMAGE KimLoadImageFromStream(tagSTREAMCB* stream, UINT format_id, UINT flags, HWND, KimProgressCallback progress,
                              void* user) {
  if (!stream) return BadArgument();
  return Guarded([&] { return LoadFromStream(stream, format_id, flags, progress, user); });
}

HIMAGE KdaLoadImageFromStream(tagSTREAMCB* stream, UINT format_id, HWND parent, int switch_a, int switch_b,
                              int switch_c) {
  const UINT flags = ExplorerFlags(switch_a, switch_b) | (switch_c ? KIMLOAD_PLAIN_MEMORY : 0);
  return KimLoadImageFromStream(stream, format_id, flags, parent, nullptr, nullptr);
}

HIMAGE KimLoadImageFromFileW(const wchar_t* path, int32_t offset, UINT format_id, UINT flags, HWND parent,
                             KimProgressCallback progress, void* user) {
  if (!path) return BadArgument();
  return Guarded([&] { return LoadFromFile(path, offset, format_id, flags, parent, progress, user); });
}

HIMAGE KimLoadImageFromFileA(const char* path, int32_t offset, UINT format_id, UINT flags, HWND parent,
                             KimProgressCallback progress, void* user) {
  if (!path) return BadArgument();
  return Guarded([&] {
    return KimLoadImageFromFileW(kp::Utf8ToWide(path).c_str(), offset, format_id, flags, parent, progress, user);
  });
}

HIMAGE KdaLoadImageW(const wchar_t* path, HWND parent, int switch_a, int switch_b, UINT flags,
                     KimProgressCallback progress, void* user) {
  return Guarded([&] { return ExplorerLoad(path, parent, switch_a, switch_b, flags, progress, user); });
}

HIMAGE KdaLoadImageA(const char* path, HWND parent, int switch_a, int switch_b, UINT flags,
                     KimProgressCallback progress, void* user) {
  if (!path) return BadArgument();
  return Guarded([&] {
    return KdaLoadImageW(kp::Utf8ToWide(path).c_str(), parent, switch_a, switch_b, flags, progress, user);
  });
}
