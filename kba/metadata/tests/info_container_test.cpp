// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata access container: its sources, the values it keeps and the voice-note check.
#include "kba/metadata/info_container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kba/kba_error.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "tests/support/started_library.h"
#include "kba/kim_info_support.h"
#include "kba/metadata/side_files.h"
#include "kba/metadata/exif_data.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// Checks a metadata container on its own and attached to an image handle: the rounding of the
// colour depth, the orientation prefetched from an EXIF block and the search for a sound file
// beside a photo. Stand-alone containers sit in a smart pointer that frees them through this
// functor, also when an assertion ends the test early. The voice-note test uses an image handle
// instead and changes the files in a temporary folder between calls, so the order of its steps
// matters.
struct ContainerDeleter {
  void operator()(InfoDataAccessContainer* container) const { InfoDataAccessContainerFree(container); }
};
using Container = std::unique_ptr<InfoDataAccessContainer, ContainerDeleter>;

using InfoContainer = StartedLibrary;

TEST_F(InfoContainer, KeepsTheImageSizeWithARoundedDepth) {
  const Container container(InfoDataAccessContainerCreate());
  ASSERT_TRUE(container);
  // An in-between depth goes up to the next step, so 3 gives 4 and 30 gives 32. 16 becomes 24, and
  // 48 comes down to 32.
  const struct {
    int bits;
    int rounded;
  } cases[] = {{1, 1}, {3, 4}, {6, 8}, {16, 24}, {24, 24}, {30, 32}, {48, 32}};
  for (const auto& c : cases) {
    InfoDataAccessContainerSetImageSize(container.get(), 640, 480, c.bits, 3);
    EXPECT_EQ(container->bits_per_pixel, c.rounded) << c.bits;
  }
  // Every round of the loop passes the same size and last argument, so the items can be checked
  // once after it.
  EXPECT_EQ(InfoReadItem(*container, nullptr, 99)->inline_value.integer, 640);
  EXPECT_EQ(InfoReadItem(*container, nullptr, 100)->inline_value.integer, 480);
  EXPECT_EQ(InfoReadItem(*container, nullptr, 94)->inline_value.integer, 3);
  InfoDataAccessContainerSetPath(container.get(), L"/photos/a.jpg");
  EXPECT_EQ(container->path, L"/photos/a.jpg");
  // A null path clears the stored one.
  InfoDataAccessContainerSetPath(container.get(), nullptr);
  EXPECT_TRUE(container->path.empty());
  InfoDataAccessContainerSetImageSize(nullptr, 1, 1, 1, 1);  // ignored
}

TEST_F(InfoContainer, PrefetchKeepsTheOrientation) {
  CExifData exif;
  const uint16_t orientation = 3;
  exif.SetEntry(ExifEntry(274, kExifTypeShort, 1, &orientation));
  const Container container(InfoDataAccessContainerCreate());
  InfoDataAccessContainerAddExif(container.get(), &exif);
  InfoDataAccessContainerPrefetchItem(container.get());
  ASSERT_TRUE(container->prefetched_orientation);
  EXPECT_EQ(*container->prefetched_orientation, 3);
}

TEST_F(InfoContainer, FindsTheVoiceNoteOfAnImage) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("voice");
  const std::wstring photo = kp::Utf8ToWide((folder / "photo.jpg").string());
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  ASSERT_TRUE(KimInfoInitDataAccessContainer(image));
  EXPECT_EQ(InfoDataAccessContainerCheckSoundFile(image, photo.c_str()), 0);

  kelvo::test::WriteFileBytes(folder / "photo.wav", "RIFF");
  EXPECT_EQ(InfoDataAccessContainerCheckSoundFile(image, photo.c_str()), 1);
  InfoItemDetails details = {};
  details.id = 1;
  ASSERT_TRUE(KimInfoGetDataValue(image, nullptr, &details));
  EXPECT_EQ(details.value.integer, 1);

  std::filesystem::remove(folder / "photo.wav");
  // The handle is the address of the image object, so the cast gives the test access to its EXIF
  // block.
  auto* object = reinterpret_cast<tagKimImage*>(image);
  object->exif_data = new CExifData();
  const char sound[] = "NOTE0001.WAV";
  // The count includes the terminating zero: 12 characters and 1 make 13 bytes.
  object->exif_data->SetEntry(ExifEntry(40964, kExifTypeAscii, sizeof sound, sound));
  // The name in the EXIF block is not enough: the file it names has to exist beside the photo.
  EXPECT_EQ(InfoDataAccessContainerCheckSoundFile(image, photo.c_str()), 0);
  kelvo::test::WriteFileBytes(folder / "NOTE0001.WAV", "RIFF");
  EXPECT_EQ(InfoDataAccessContainerCheckSoundFile(image, photo.c_str()), 1);
  // The EXIF block keeps a record of the note it found, so that a later change shows.
  ASSERT_TRUE(object->exif_data->voice_note_file);
  EXPECT_EQ(object->exif_data->voice_note_file->name, L"NOTE0001.WAV");
  EXPECT_EQ(KimInfoCheckExternalDataFilesChanged(photo.c_str(), image, 0), 0);
  // The new content also differs in length, 20 bytes against 4, so the change does not show in the
  // file time alone.
  kelvo::test::WriteFileBytes(folder / "NOTE0001.WAV", "RIFF, recorded again");
  EXPECT_EQ(KimInfoCheckExternalDataFilesChanged(photo.c_str(), image, 0), 1);

  // Cleared first, so that the code read below must come from the call with the null path.
  SetLastError(0);
  EXPECT_EQ(InfoDataAccessContainerCheckSoundFile(image, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(kKbaBadArgument));
  KIMDeleteImage(image);
  EXPECT_EQ(InfoDataAccessContainerCheckSoundFile(image, photo.c_str()), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(kKbaFailed));
}

}  // namespace
