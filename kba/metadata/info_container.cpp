// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/info_container.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "kba/kba_error.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/dib_layout.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/side_files.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// Builds and fills the container through which an image's metadata items are read. The setters
// store borrowed record pointers and plain values, and do nothing for a null container.
// KimInfoInitDataAccessContainer gives an image its container, which the voice-note check needs
// before it can record a result.
constexpr uint16_t kTagRelatedSoundFile = 40964;
constexpr uint32_t kOrientationItem = 28;

// The error_code overload turns a file system failure into false; a folder of that name does not
// count either.
bool FileExists(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(kp::WideToUtf8(path), error);
}

// Keeps the trailing slash so that a file name can be appended directly; a path without one gives
// an empty folder.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The voice-note file of an image path: its extension replaced by ".wav".
std::wstring VoiceNotePath(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const size_t dot = path.rfind(L'.');
  // A dot counts only after the last slash: "/a.b/img" becomes "/a.b/img.wav", not "/a.wav".
  const bool has_extension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (has_extension ? path.substr(0, dot) : path) + L".wav";
}

std::wstring RelatedSoundFile(const CExifData* exif) {
  const ExifEntry* entry = exif ? exif->FindExifTag(kTagRelatedSoundFile) : nullptr;
  if (!entry) return {};
  return InfoDecodeText(entry->data.data(), entry->data.size());
}

}  // namespace

InfoDataAccessContainer* InfoDataAccessContainerCreate() { return new (std::nothrow) InfoDataAccessContainer; }

void InfoDataAccessContainerFree(InfoDataAccessContainer* container) { delete container; }

void InfoDataAccessContainerAddExif(InfoDataAccessContainer* container, const CExifData* exif) {
  if (container) container->exif = exif;
}

void InfoDataAccessContainerAddIPTC(InfoDataAccessContainer* container, const PhotoInfo* iptc) {
  if (container) container->iptc = iptc;
}

void InfoDataAccessContainerAddXMP(InfoDataAccessContainer* container, const KimXMPData* xmp) {
  if (container) container->xmp = xmp;
}

void InfoDataAccessContainerAddMakerNotes(InfoDataAccessContainer* container, const KimMakerNoteList* notes) {
  if (container) container->maker_notes = CCanonImageDataSource(notes);
}

// Null pointers are copied too, which drops sources the image no longer has. Call it again
// whenever a record of the image is made, replaced or freed, or the container keeps the old
// pointer.
void InfoDataAccessContainerAddRecords(InfoDataAccessContainer* container, const tagKimImage& image) {
  InfoDataAccessContainerAddExif(container, image.exif_data);
  InfoDataAccessContainerAddIPTC(container, image.iptc_data);
  InfoDataAccessContainerAddXMP(container, image.xmp_data);
  InfoDataAccessContainerAddMakerNotes(container, image.maker_notes);
}

void InfoDataAccessContainerSetOption(InfoDataAccessContainer* container, int option) {
  if (container) container->option = option;
}

void InfoDataAccessContainerSetParam(InfoDataAccessContainer* container, int param) {
  if (container) container->param = param;
}

void InfoDataAccessContainerSetFlag1(InfoDataAccessContainer* container, int flag) {
  if (container) container->flag1 = flag;
}

void InfoDataAccessContainerSetFlag2(InfoDataAccessContainer* container, int flag) {
  if (container) container->flag2 = flag;
}

void InfoDataAccessContainerSetImageSize(InfoDataAccessContainer* container, int width, int height, int bits_per_pixel,
                                         int page_count) {
  if (!container) return;
  container->width = width;
  container->height = height;
  // Clamping comes before the narrowing cast, which would otherwise turn 65537 into 1.
  container->bits_per_pixel = RoundToDibBitCount(static_cast<WORD>(std::clamp(bits_per_pixel, 0, 0xFFFF)));
  container->page_count = page_count;
}

void InfoDataAccessContainerSetPath(InfoDataAccessContainer* container, const wchar_t* path) try {
  if (container) container->path = path ? path : L"";
} catch (const std::bad_alloc&) {
  // Only the assignment can throw, so the container is not null here. Clearing keeps the previous
  // file's path from being taken for the new one.
  container->path.clear();
}

void InfoDataAccessContainerPrefetchItem(InfoDataAccessContainer* container) try {
  if (!container) return;
  // Cleared first, so a failed or non-integer read leaves no orientation from an earlier call.
  container->prefetched_orientation.reset();
  const std::optional<InfoValue> orientation = InfoReadItem(*container, nullptr, kOrientationItem);
  if (orientation && orientation->type == kInfoTypeInteger)
    container->prefetched_orientation = orientation->inline_value.integer;
} catch (...) {
}

int InfoDataAccessContainerCheckSoundFile(HIMAGE image, const wchar_t* path) try {
  if (!path) {
    SetLastError(static_cast<DWORD>(kKbaBadArgument));
    return 0;
  }
  KimImageLock object(image, kKimLockWrite);
  if (!object) {
    SetLastError(static_cast<DWORD>(kKbaFailed));
    return 0;
  }
  // This return leaves the last error alone, unlike the two above.
  if (!object->metadata_container) return 0;
  const std::wstring related = RelatedSoundFile(object->exif_data);
  std::wstring found = related.empty() ? std::wstring() : FolderOf(path) + related;
  // For "/p/IMG_1.JPG" naming "SND_1.WAV", "/p/SND_1.WAV" is tried first, then "/p/IMG_1.wav". An
  // image that names no sound file goes straight to the second.
  if (!FileExists(found)) found = VoiceNotePath(path);
  const bool exists = FileExists(found);
  object->metadata_container->voice_note = exists;
  // Assigned in both cases, so a voice note found earlier does not stay on record once its file is
  // gone.
  if (object->exif_data)
    object->exif_data->voice_note_file = exists ? KimCreateSideFileRecord(found.c_str(), kKimSideFileVoiceNote) : nullptr;
  return exists ? 1 : 0;
} catch (...) {
  return 0;
}

int KimHasInfo(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object && object->metadata_container ? 1 : 0;
}

int KimInfoInitDataAccessContainer(HIMAGE image) try {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  auto container = std::make_unique<InfoDataAccessContainer>();
  // Carries over the settings, size, path, kept orientation and cached values; the record pointers
  // copied along are then replaced by the image's current ones.
  if (const InfoDataAccessContainer* old = object->metadata_container) *container = *old;
  InfoDataAccessContainerAddRecords(container.get(), *object.Get());
  // The old container is freed only once the new one is complete. An exception before this point
  // leaves the image with its old container, and nothing after it throws.
  InfoDataAccessContainerFree(object->metadata_container);
  object->metadata_container = container.release();
  return 1;
} catch (...) {
  return 0;
}
