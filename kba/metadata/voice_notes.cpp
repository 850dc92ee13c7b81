// SPDX-License-Identifier: GPL-3.0-or-later
// Voice notes embedded in JPEG files: putting a WAV file in, taking it out, removing it, and
// finding a playable sound file for an image.
#include <cstring>
#include <filesystem>
#include <string>

#include "kba/kim_audio_notes.h"
#include "kba/metadata/file_bytes.h"
#include "kba/metadata/guarded_call.h"
#include "kba/metadata/flashpix_audio.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Puts a WAV file into a JPEG file, extracts or removes it, and finds a sound file for an image.
// Each JPEG operation reads the file first, works on its segments in memory and writes only once
// those steps have succeeded. The lookup prefers an existing sound file associated with the image
// and otherwise extracts the embedded note into a temporary file.
constexpr UINT kAudioPathCapacity = 260;

bool Replace(const wchar_t* path, const JpegFile& file, const std::vector<std::vector<BYTE>>& segments) {
  // The spans only view the callers' vectors, which must stay alive until the call returns.
  return ReplaceJpegFile(path, file, std::vector<std::span<const BYTE>>(segments.begin(), segments.end()));
}

bool Integrate(const wchar_t* jpeg, const wchar_t* wav) {
  JpegFile file;
  std::vector<BYTE> sound;
  if (!wav || !ReadJpegFile(jpeg, file) || !ReadWholeFile(wav, sound) || !IsWavFile(sound)) return false;
  const std::optional<std::vector<std::vector<BYTE>>> segments = SegmentsWithAudio(file.bytes, file.head, sound);
  return segments && Replace(jpeg, file, *segments);
}

bool Extract(const wchar_t* jpeg, const wchar_t* wav) {
  JpegFile file;
  if (!wav || !ReadJpegFile(jpeg, file)) return false;
  const std::optional<std::vector<BYTE>> sound = FlashPixAudio(file.bytes, file.head);
  return sound && ReplaceWholeFile(wav, *sound);
}

bool RemoveNote(const wchar_t* jpeg) {
  JpegFile file;
  if (!ReadJpegFile(jpeg, file)) return false;
  bool removed = false;
  const std::vector<std::vector<BYTE>> segments = SegmentsWithoutAudio(file.bytes, file.head, removed);
  // When no audio was removed the file is not rewritten and the answer is false.
  return removed && Replace(jpeg, file, segments);
}

bool FileExists(const std::wstring& path) {
  std::error_code error;
  // The overload with an error code reports a missing path as false instead of throwing; a folder
  // is false too.
  return !path.empty() && std::filesystem::is_regular_file(kp::WideToUtf8(path), error);
}

// A new empty temporary file's path, or empty.
std::wstring TemporaryFile() {
  wchar_t folder[kAudioPathCapacity] = {};
  wchar_t name[kAudioPathCapacity] = {};
  // With 0 as the unique number, Windows creates the file as well as naming it, so a caller that
  // gives up must delete it.
  if (!GetTempPathW(kAudioPathCapacity, folder) || !GetTempFileNameW(folder, L"kvn", 0, name)) return {};
  return name;
}

bool CopyPath(const std::wstring& path, wchar_t* buffer) {
  // Room is kept for the terminator: 259 characters fit, 260 do not. The buffer must hold
  // kAudioPathCapacity characters.
  if (path.size() >= kAudioPathCapacity) return false;
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  return true;
}

bool AudioFile(const wchar_t* source, wchar_t* buffer, BOOL* temporary) {
  wchar_t side[kAudioPathCapacity] = {};
  if (KimGetAssociatedAudioNameW(source, side, kAudioPathCapacity) && FileExists(side)) return CopyPath(side, buffer);
  const std::wstring extracted = TemporaryFile();
  if (extracted.empty()) return false;
  if (!Extract(source, extracted.c_str()) || !CopyPath(extracted, buffer)) {
    // The temporary file already exists at this point, so a failed extraction or copy would leave
    // it behind.
    DeleteFileW(extracted.c_str());
    return false;
  }
  // Set only for a file made here, which still exists after the return; an associated file leaves
  // the flag FALSE.
  if (temporary) *temporary = TRUE;
  return true;
}

}  // namespace

BOOL KbaJpegIntegrateAudioW(const wchar_t* jpegPath, const wchar_t* wavPath) {
  return GuardedCall([&] { return Integrate(jpegPath, wavPath); });
}

BOOL KbaJpegExtractAudioW(const wchar_t* jpegPath, const wchar_t* wavPath) {
  return GuardedCall([&] { return Extract(jpegPath, wavPath); });
}

BOOL KbaJpegRemoveAudioW(const wchar_t* jpegPath) {
  return GuardedCall([&] { return RemoveNote(jpegPath); });
}

BOOL KbaAudioGetFileW(const wchar_t* source, wchar_t* audioPath, BOOL* temporary) {
  // The flag and then the path are reset before the search, so a failed one leaves FALSE and an
  // empty string, not old values.
  if (temporary) *temporary = FALSE;
  if (!source || !audioPath) return FALSE;
  audioPath[0] = L'\0';
  return GuardedCall([&] { return AudioFile(source, audioPath, temporary); });
}
