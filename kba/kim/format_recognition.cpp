// SPDX-License-Identifier: GPL-3.0-or-later
// The format of a file from its name and from its content: the extension lookup, the
// signature check of the first ten bytes and the probe through the stream readers.
#include "kba/kim/format_recognition.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "kba/kim/file_access_scopes.h"
#include "kba/kim/format_table.h"
#include "kba/kim/load_context.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "platform/win/activation_context.h"
#include "platform/win/stdio_files.h"
#include "platform/win/text.h"

namespace {

// Two ways of recognising a file meet here, and in both of them 0 means not recognised.
// KIMGetFormatFileOffsetW takes the extension's format as a guess and lets the leading bytes
// confirm, replace or clear it. KimGetFileFormatW instead opens a stream and asks the codec
// readers through KimDetectFormat, falling back on the extension when they recognise nothing.
// KimGateRawFormat is applied to the extension and signature results, so a camera RAW id can turn
// into 0 in either.
constexpr size_t kSignatureBytes = 10;
using Signature = std::array<unsigned char, kSignatureBytes>;

// The order in which the readers are asked when no format is named.
constexpr std::array<UINT, 17> kProbeOrder = {kKimFormatBMP, kKimFormatJPEG, kKimFormatPNG, kKimFormatGIF,
                                              kKimFormatTIFF, kKimFormatICO, kKimFormatPSD, kKimFormatMDM,
                                              kKimFormatPSP, kKimFormatPCX, kKimFormatPCD, kKimFormatCRW,
                                              kKimFormatDNG, kKimFormatRAW, kKimFormatJP2, kKimFormatRAF,
                                              kKimFormatRWZ};

// Guesses that the signature check keeps as they are: formats without a short signature.
constexpr std::array<UINT, 17> kTrustedGuesses = {kKimFormatPCD, kKimFormatPSD, kKimFormatMDM, kKimFormatRAW,
                                                  kKimFormatPSP, kKimFormatJP2, kKimFormatDNG, kKimFormatCRW,
                                                  kKimFormatRAF, kKimFormatHDP, kKimFormatPNM, kKimFormatWBMP,
                                                  kKimFormatX3F, kKimFormatRWZ, kKimFormatMPO, kKimFormatCS1,
                                                  kKimFormatJXR};

// Fails when fewer than ten bytes follow the offset, so a shorter file has no signature at all,
// even if its first bytes would match.
bool ReadSignature(const wchar_t* path, int32_t offset, Signature& bytes) {
  KimFileSyncReadScope sync;
  kp::OwnedFile file(KimFOpenW(path, L"rb"));
  if (!file || std::fseek(file.get(), offset, SEEK_SET) != 0) return false;
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

// The length is passed because prefixes such as the ICO one contain zero bytes; it must not exceed
// kSignatureBytes.
bool StartsWith(const Signature& bytes, const char* prefix, size_t length) {
  return std::memcmp(bytes.data(), prefix, length) == 0;
}

bool Contains(const auto& ids, UINT id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The rules of the signature check, the first that applies giving the format.
UINT FormatOfSignature(const Signature& b, UINT guess, int32_t offset) {
  if (StartsWith(b, "KelvoBMIa", 9)) return kKimFormatBMI;
  if (StartsWith(b, "\x89PNG\r\n\x1A\n", 8)) return kKimFormatPNG;
  if (StartsWith(b, "\xFF\xD8\xFF", 3)) return kKimFormatJPEG;
  // A first byte of 0x0A is also a plain line feed, so this weak test counts only together with a
  // PCX guess.
  if (b[0] == 0x0A && static_cast<signed char>(b[1]) < 6 && guess == kKimFormatPCX) return kKimFormatPCX;
  if (StartsWith(b, "GIF", 3)) return kKimFormatGIF;
  // A DICOM file opens with a 128-byte preamble that may hold a TIFF header, so the guess has to
  // be kept before the TIFF test.
  if (guess == kKimFormatDICOM) return kKimFormatDICOM;
  if (StartsWith(b, "II\x2A", 3) || StartsWith(b, "MM\x00", 3)) return kKimFormatTIFF;
  if (StartsWith(b, "BM", 2)) return kKimFormatBMP;
  if (StartsWith(b, "\xFFWPC", 4) && guess == kKimFormatWPG) return kKimFormatWPG;
  if (StartsWith(b, "\x00\x00\x01\x00", 4)) return kKimFormatICO;
  // Must stay after the ICO test, whose signature starts with a zero byte too.
  if (guess == kKimFormatMacPaint && b[0] == 0) return kKimFormatMacPaint;
  // Reached when no signature above matched: a file guessed as PSD that starts with "GIF" has
  // already been answered as GIF.
  if (Contains(kTrustedGuesses, guess)) return guess;
  // Header-less data embedded in another file is taken as Targa.
  if (guess == kKimFormatTGA || offset > 0) return kKimFormatTGA;
  // A guess such as BMP whose signature is absent ends here at offset 0.
  return 0;
}

// The format that one stream reader reports, or nothing when it has no reader or fails.
std::optional<UINT> ProbeReader(UINT format_id, tagSTREAMCB* stream) {
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(format_id));
  if (!entries || !entries->read) return std::nullopt;
  tagKimLoadContext context = {};
  context.flags = KIMLOAD_FORMAT_INFO;
  const int32_t result = entries->read(stream, &context, nullptr, nullptr);
  // Runs before the result is tested, so data left in the context by a failed reader is released
  // too.
  KimFreeLoadContextData(&context);
  if (result < 0) return std::nullopt;
  return static_cast<UINT>(context.formatId);
}

}  // namespace

UINT KimFormatFromExtension(const wchar_t* path) {
  if (!path) return 0;
  const KimPathExtension split = KimSplitExtension(path);
  if (split.wildcard_name) return 0;
  return KimGateRawFormat(KimFormatOfExtension(split.extension));
}

UINT KIMGetFormatFileNDAW(const wchar_t* path) { return KimFormatFromExtension(path); }

// Unlike KimFormatFromExtension this applies no gate, so ".nef" gives the RAW id in any operating
// mode, and "*.jpg" gives JPEG. It searches the description records, so it answers 0 until they
// are built.
UINT KIMGetFormatFileExtW(const wchar_t* path) {
  if (!path || std::wstring_view(path) == L"*") return 0;
  const std::wstring extension = KimSplitExtension(path).extension;
  const auto records = KimFormatDescriptions();
  const auto found = std::find_if(records.rbegin(), records.rend(), [&extension](const KimFormatEnumRecord& record) {
    // Records are empty before the build; without the first test a path without extension would
    // match one of them.
    return record.extension[0] != L'\0' && extension == record.extension;
  });
  return found == records.rend() ? 0 : found->format_id;
}

UINT KIMGetFormatFileExt(const char* path) {
  if (!path) return 0;
  return KIMGetFormatFileExtW(kp::Utf8ToWide(path).c_str());
}

// The id is both input and output: the guess goes in, the gated result comes out. An unreadable
// file clears even a good guess.
void KimCheckFormatSignature(UINT* format_id, const wchar_t* path, int32_t offset) {
  if (!format_id) return;
  Signature bytes = {};
  if (!path || !ReadSignature(path, offset, bytes)) {
    *format_id = 0;
    return;
  }
  *format_id = KimGateRawFormat(FormatOfSignature(bytes, *format_id, offset));
}

UINT KIMGetFormatFileOffsetW(const wchar_t* path, int32_t offset) {
  UINT format_id = KimFormatFromExtension(path);
  // An unknown extension at offset 0 stays 0 without the file being opened.
  if (format_id != 0 || offset != 0) KimCheckFormatSignature(&format_id, path, offset);
  return format_id;
}

UINT KimDetectFormat(UINT format_id, tagSTREAMCB* stream) {
  if (!stream) return 0;
  kp::ActivationContextScope activation;
  try {
    // A named format asks its own reader alone; the probe order serves just the unnamed case.
    if (format_id != 0) return ProbeReader(format_id, stream).value_or(0);
    for (UINT probed : kProbeOrder) {
      if (const std::optional<UINT> found = ProbeReader(probed, stream)) return *found;
    }
  } catch (...) {
    // A reader keeps its failures inside; whatever escapes means "not recognised".
  }
  return 0;
}

UINT KimGetFileFormatW(const wchar_t* path, int32_t offset) {
  // At a nonzero offset the extension describes the containing file, not the embedded image.
  const UINT hint = offset != 0 ? 0 : KimFormatFromExtension(path);
  tagSTREAMCB stream = {};
  if (!path || !KimOpenFileStream(path, L"rb", offset, &stream, 0)) {
    KbaSetLastError(kKbaCannotOpen);
    return 0;
  }
  UINT detected = 0;
  {
    KimFileStreamScope closer(&stream);
    detected = KimDetectFormat(hint, &stream);
  }
  // Set even when nothing was recognised, so a result of 0 with kKbaOk differs from a file that
  // could not be opened.
  KbaSetLastError(kKbaOk);
  return detected != 0 ? detected : hint;
}
