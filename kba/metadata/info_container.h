// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata access container of an image: the data sources through which metadata items
// are read, one per record of the image, and the values that come from the image and its
// file rather than from a record (size, depth, page count, path, voice note, the orientation
// the loader keeps, values restored from the disk cache). It refers to the records and never
// owns them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/canon_data_source.h"
#include "kba/metadata/info_items.h"

class CExifData;
class PhotoInfo;
struct KimXMPData;

// Marks of the file that the readers report: a FlashPix extension, the suite's own signature
// segment, 16-bit samples.
constexpr uint32_t kInfoFileMarkFlashPix = 0x2;
constexpr uint32_t kInfoFileMarkSignature = 0x4;
constexpr uint32_t kInfoFileMarkSixteenBits = 0x8;
constexpr uint32_t kInfoFileMarks = kInfoFileMarkFlashPix | kInfoFileMarkSignature | kInfoFileMarkSixteenBits;

struct InfoDataAccessContainer {
  const CExifData* exif = nullptr;
  const PhotoInfo* iptc = nullptr;
  const KimXMPData* xmp = nullptr;
  CCanonImageDataSource maker_notes;
  int option = 0;
  int param = 0;
  int flag1 = 0;
  int flag2 = 0;
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  int page_count = 0;
  std::wstring path;
  bool voice_note = false;
  std::optional<int32_t> prefetched_orientation;  // item 28 as prefetched
  std::optional<int32_t> kept_orientation;        // item 96
  // What the reader found in the file beside the records (kInfoFileMark*); the container of an
  // image that takes another image's metadata takes these too.
  uint32_t file_marks = 0;
  // Values restored from a cache block, by item id; shared by copies of the container.
  std::shared_ptr<const std::map<uint32_t, InfoValue>> cached;
};

// A new container without sources, or null when memory fails.
InfoDataAccessContainer* InfoDataAccessContainerCreate();
// Frees the container with its sources (not the records they read); null is allowed.
void InfoDataAccessContainerFree(InfoDataAccessContainer* container);

void InfoDataAccessContainerAddExif(InfoDataAccessContainer* container, const CExifData* exif);
void InfoDataAccessContainerAddIPTC(InfoDataAccessContainer* container, const PhotoInfo* iptc);
void InfoDataAccessContainerAddXMP(InfoDataAccessContainer* container, const KimXMPData* xmp);
void InfoDataAccessContainerAddMakerNotes(InfoDataAccessContainer* container, const KimMakerNoteList* notes);
// Points the container at every record of the image: EXIF, IPTC, XMP and the maker notes.
void InfoDataAccessContainerAddRecords(InfoDataAccessContainer* container, const tagKimImage& image);
// Settings kept for the sources: an option word, a parameter and two flags.
void InfoDataAccessContainerSetOption(InfoDataAccessContainer* container, int option);
void InfoDataAccessContainerSetParam(InfoDataAccessContainer* container, int param);
void InfoDataAccessContainerSetFlag1(InfoDataAccessContainer* container, int flag);
void InfoDataAccessContainerSetFlag2(InfoDataAccessContainer* container, int flag);
// The image's size, depth (rounded up to 1, 4, 8, 24 or 32 bits) and page count (items 99,
// 100, 101 and 94).
void InfoDataAccessContainerSetImageSize(InfoDataAccessContainer* container, int width, int height, int bits_per_pixel,
                                         int page_count);
// Copies the path of the image's file; null clears it.
void InfoDataAccessContainerSetPath(InfoDataAccessContainer* container, const wchar_t* path);
// Reads item 28 (orientation) and keeps it.
void InfoDataAccessContainerPrefetchItem(InfoDataAccessContainer* container);
// When the image has a container, sets its voice-note bit when the sound file that the EXIF
// block names (tag 40964, in the folder of `path`) or the voice-note file of `path` exists.
// 1 when it exists, else 0; the last error becomes kKbaBadArgument for a null path and
// kKbaFailed for an invalid image.
int InfoDataAccessContainerCheckSoundFile(HIMAGE image, const wchar_t* path);

// The image's container, or a temporary one over its records when it has none.
class InfoImageContainer {
 public:
  explicit InfoImageContainer(const tagKimImage& image) : container_(image.metadata_container) {
    if (container_) return;
    InfoDataAccessContainerAddRecords(&own_, image);
    container_ = &own_;
  }
  InfoImageContainer(const InfoImageContainer&) = delete;
  InfoImageContainer& operator=(const InfoImageContainer&) = delete;

  const InfoDataAccessContainer& Get() const { return *container_; }

 private:
  InfoDataAccessContainer own_;
  const InfoDataAccessContainer* container_;
};
