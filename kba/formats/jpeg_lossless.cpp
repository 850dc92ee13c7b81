// SPDX-License-Identifier: GPL-3.0-or-later
// The lossless JPEG rewrites: one decompressor reads the source's coefficients, one compressor
// writes them (moved for a rotation or flip) with the source's segments, filtered or with one
// segment put in, and nothing is compressed again.
#include "kba/formats/jpeg_lossless.h"

#include <cstdio>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/formats/jpeg_lossless_transform.h"
#include "kba/formats/jpeg_segments.h"
#include "kba/formats/jpeg_writer.h"
#include "kba/kim/file_replacement.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"

namespace {

constexpr int32_t kRewriteFailed = -1;
constexpr unsigned kWholeSegment = 0xFFFF;
constexpr int kLargestTransformCode = static_cast<int>(KimJpegTransform::kTransverse);

// Runs a rewrite's body; any failure, an exception included, becomes -1. The result is stored
// as the thread's error code.
template <typename Body>
int RunRewrite(Body&& body) noexcept {
  int32_t code = kRewriteFailed;
  try {
    code = body() == kKbaOk ? kKbaOk : kRewriteFailed;
  } catch (...) {
    code = kRewriteFailed;
  }
  return KimFinishStreamCodec(code);
}

// The decompressor over the source stream and the compressor over the target stream.
class RewriteSession {
 public:
  int32_t Open(tagSTREAMCB* source, tagSTREAMCB* target) {
    if (!source || !target) return kRewriteFailed;
    if (source_.Create() != kKbaOk || target_.Create() != kKbaOk) return kRewriteFailed;
    target_.info().mem->max_memory_to_use = source_.info().mem->max_memory_to_use;
    return Guarded([&] {
      KimJpegStreamSource(&source_.info(), source);
      KimJpegStreamDestination(&target_.info(), target);
    });
  }

  // Runs the body with the error exits of both sides guarded; the body follows the rules of
  // KimJpegGuarded.
  template <typename Body>
  int32_t Guarded(Body&& body) {
    int32_t target_code = kKbaOk;
    const int32_t source_code =
        KimJpegGuarded(source_.errors(), [&] { target_code = KimJpegGuarded(target_.errors(), body); });
    return source_code != kKbaOk ? source_code : target_code;
  }

  j_decompress_ptr source() { return &source_.info(); }
  j_compress_ptr target() { return &target_.info(); }

 private:
  KimJpegDecompressor source_;
  KimJpegCompressor target_;  // destroyed first: it writes arrays from the source's pool
};

void SaveSegments(j_decompress_ptr source, bool comments) {
  if (comments) jpeg_save_markers(source, JPEG_COM, kWholeSegment);
  for (int n = 0; n < 16; ++n) jpeg_save_markers(source, JPEG_APP0 + n, kWholeSegment);
}

void CopySegment(j_compress_ptr target, const jpeg_marker_struct& saved) {
  jpeg_write_marker(target, saved.marker, saved.data, saved.data_length);
}

// The marker copier of the transforms: every saved segment in file order except JFIF and
// Adobe headers that the library wrote itself and the suite's signature segment.
void CopySegments(j_decompress_ptr source, j_compress_ptr target) {
  for (jpeg_saved_marker_ptr saved = source->marker_list; saved; saved = saved->next) {
    if (target->write_JFIF_header && KimJpegSavedIs<KimJpegIsJfifHeader>(*saved)) continue;
    if (target->write_Adobe_marker && KimJpegSavedIs<KimJpegIsAdobeMarker>(*saved)) continue;
    if (KimJpegSavedIs<KimJpegIsSuiteSegment>(*saved)) continue;
    CopySegment(target, *saved);
  }
}

int32_t Transform(tagSTREAMCB* source, tagSTREAMCB* target, KimJpegTransform transform, bool copy_segments) {
  RewriteSession session;
  if (session.Open(source, target) != kKbaOk) return kRewriteFailed;
  KimJpegCoefficientTransform plan(transform);
  return session.Guarded([&] {
    j_decompress_ptr in = session.source();
    j_compress_ptr out = session.target();
    if (copy_segments) SaveSegments(in, true);
    jpeg_read_header(in, TRUE);
    plan.RequestWorkspace(in);
    jvirt_barray_ptr* source_arrays = jpeg_read_coefficients(in);
    jpeg_copy_critical_parameters(in, out);
    jpeg_write_coefficients(out, plan.AdjustParameters(out, source_arrays));
    CopySegments(in, out);
    plan.Execute(in, source_arrays);
    jpeg_finish_compress(out);
    jpeg_finish_decompress(in);
  });
}

// One segment (or group of segments) that a rewrite puts into the file in place of the
// file's own of that kind.
struct Insertion {
  // The file's own segments of that kind.
  bool (*existing)(int marker, const BYTE* data, size_t length) = nullptr;
  // Keep them (and then add nothing when there are any), or drop them.
  bool keepExisting = false;
  // Write the new one.
  bool insert = false;
  // The new one goes before the first segment of this marker or above.
  int beforeMarker = 0;
  void (*write)(j_compress_ptr target, const BYTE* data, uint32_t size) = nullptr;
  const BYTE* data = nullptr;
  uint32_t size = 0;
};

bool AnySaved(j_decompress_ptr source, bool (*test)(int, const BYTE*, size_t)) {
  for (jpeg_saved_marker_ptr saved = source->marker_list; saved; saved = saved->next) {
    if (test(saved->marker, saved->data, saved->data_length)) return true;
  }
  return false;
}

// Walks the saved segments in file order: the new segment goes before the first one of its
// place; the first JFIF or Adobe header that the library wants to write is replaced by the
// library's own headers (`headers`); the file's segments of the inserted kind are dropped
// unless kept; every other segment is copied.
void WriteWithInsertion(j_decompress_ptr source, j_compress_ptr target, const Insertion& insertion,
                        const std::vector<KimJpegSegment>& headers, bool jfif, bool adobe) {
  bool inserted = !insertion.insert || (insertion.keepExisting && AnySaved(source, insertion.existing));
  bool headers_pending = jfif || adobe;
  for (jpeg_saved_marker_ptr saved = source->marker_list; saved; saved = saved->next) {
    if (!inserted && saved->marker >= insertion.beforeMarker) {
      insertion.write(target, insertion.data, insertion.size);
      inserted = true;
    }
    const bool library_header = (jfif && KimJpegSavedIs<KimJpegIsJfifHeader>(*saved)) ||
                                (adobe && KimJpegSavedIs<KimJpegIsAdobeMarker>(*saved));
    if (headers_pending && library_header) {
      KimJpegWriteSegments(target, headers);
      headers_pending = false;
      continue;
    }
    if (!insertion.keepExisting && insertion.existing(saved->marker, saved->data, saved->data_length)) continue;
    CopySegment(target, *saved);
  }
  if (!inserted) insertion.write(target, insertion.data, insertion.size);
}

int32_t RewriteWithInsertion(tagSTREAMCB* source, tagSTREAMCB* target, const Insertion& insertion) {
  RewriteSession session;
  if (session.Open(source, target) != kKbaOk) return kRewriteFailed;
  j_decompress_ptr in = session.source();
  j_compress_ptr out = session.target();
  bool jfif = false;
  bool adobe = false;
  const int32_t code = session.Guarded([&] {
    SaveSegments(in, false);
    jpeg_read_header(in, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(in);
    jpeg_copy_critical_parameters(in, out);
    // Only SOI is written now; the library's headers go where the file had its own.
    jfif = out->write_JFIF_header;
    adobe = out->write_Adobe_marker;
    out->write_JFIF_header = FALSE;
    out->write_Adobe_marker = FALSE;
    jpeg_write_coefficients(out, arrays);
  });
  if (code != kKbaOk) return code;
  const std::vector<KimJpegSegment> headers = KimJpegLibraryHeaders(*out, jfif, adobe);
  return session.Guarded([&] {
    WriteWithInsertion(in, out, insertion, headers, jfif, adobe);
    jpeg_finish_compress(out);
    jpeg_finish_decompress(in);
  });
}

void WriteFromPdfMark(j_compress_ptr target, const BYTE* data, uint32_t size) {
  jpeg_write_marker(target, JPEG_APP0 + 14, data, size);
}

// Rewrites the file at `path` with the mark set or cleared, through a temporary file beside it
// that replaces it only when complete.
bool ReplaceWithMark(const wchar_t* path, int set) {
  const auto rewrite = [&](const wchar_t* temporary) {
    tagSTREAMCB source{};
    tagSTREAMCB target{};
    if (!KimOpenFileStream(path, L"rb", 0, &source, 1)) return false;
    if (!KimOpenFileStream(temporary, L"wb", 0, &target, 1)) {
      KimCloseFileStream(&source, 1);
      return false;
    }
    bool written = KimRewriteJpegFromPDFMark(&source, &target, set) == kKbaOk;
    // What the C library still buffers must reach the file before it replaces the original.
    written = written && std::fflush(static_cast<FILE*>(target.handle)) == 0;
    KimCloseFileStream(&target, 1);
    KimCloseFileStream(&source, 1);
    return written;
  };
  return KimReplaceFileContent(path, rewrite) == KimReplaceResult::kReplaced;
}

}  // namespace

int KimTransformJpegLossless(tagSTREAMCB* source, tagSTREAMCB* target, int transform) {
  return RunRewrite([&] {
    if (transform < 0 || transform > kLargestTransformCode) return kRewriteFailed;
    return Transform(source, target, static_cast<KimJpegTransform>(transform), true);
  });
}

int KimCopyJpegWithoutMarkers(tagSTREAMCB* source, tagSTREAMCB* target) {
  return RunRewrite([&] { return Transform(source, target, KimJpegTransform::kNone, false); });
}

int KimRewriteJpegFromPDFMark(tagSTREAMCB* source, tagSTREAMCB* target, int set) {
  return RunRewrite([&] {
    Insertion mark;
    mark.existing = &KimJpegIsFromPdfMark;
    mark.keepExisting = set != 0;
    mark.insert = set != 0;
    mark.beforeMarker = JPEG_APP0 + 14;
    mark.write = &WriteFromPdfMark;
    mark.data = reinterpret_cast<const BYTE*>(kKimJpegFromPdfMark.data());
    mark.size = static_cast<uint32_t>(kKimJpegFromPdfMark.size());
    return RewriteWithInsertion(source, target, mark);
  });
}

int KimEmbedJpegICCProfile(tagSTREAMCB* source, tagSTREAMCB* target, const BYTE* profile, uint32_t size, int keep) {
  return RunRewrite([&] {
    Insertion chunks;
    chunks.existing = &KimJpegIsIccChunk;
    chunks.keepExisting = keep != 0;
    chunks.insert = profile != nullptr;
    chunks.beforeMarker = JPEG_APP0 + 2;
    chunks.write = &KimWriteJpegICCProfile;
    chunks.data = profile;
    chunks.size = size;
    return RewriteWithInsertion(source, target, chunks);
  });
}

int KimSetJpegFromPDF(const wchar_t* path, int set) {
  if (!path || KIMGetFormatFileNDAW(path) != kKimFormatJPEG) return 0;
  KimFileSyncWriteStart();
  bool replaced = false;
  try {
    replaced = ReplaceWithMark(path, set);
  } catch (...) {
    replaced = false;
  }
  KimFileSyncAccessEnd();
  return replaced ? 1 : 0;
}
