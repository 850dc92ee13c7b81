// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/metadata_transfer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "kba/kim/image_object.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/info_container.h"

namespace {

// An image without pixels, released at the end of the test.
class Image {
 public:
  // The constructor creates the object itself, so a test can fill the record fields directly
  // before any library call sees the image.
  Image() : object_(KimNewImageObject()) {}
  ~Image() { KimReleaseImage(handle(), false); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  HIMAGE handle() const { return KimHandleOf(object_); }
  tagKimImage& operator*() const { return *object_; }
  tagKimImage* operator->() const { return object_; }

 private:
  // Raw pointer with a single release in the destructor, which goes through the handle; the
  // deleted copies keep a second Image from releasing the same object.
  tagKimImage* object_;
};

// The source has IPTC and XMP but no EXIF, the target the reverse, so one call shows both sides of
// the transfer: records are added and a surplus one is removed.
TEST(MetadataTransfer, TheTargetGetsCopiesOfTheRecordsAndKeepsWhatItsContainerKnowsOfItself) {
  Image source;
  source->iptc_data = std::make_unique<PhotoInfo>().release();
  ASSERT_TRUE(source->iptc_data->SetText(kIptcObjectName, L"Title"));
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  source->xmp_data = KimXMPData::Create(reinterpret_cast<const BYTE*>(packet.data()), static_cast<int32_t>(packet.size())).release();
  // The side file a.xmp need not exist: the test only checks that the record is carried over by
  // name, and the time and size are arbitrary.
  source->xmp_data->side_file = std::make_unique<KimSideFileRecord>(KimSideFileRecord{kKimSideFileXmp, {1, 2}, 3, L"a.xmp"});
  source->metadata_container = InfoDataAccessContainerCreate();
  source->metadata_container->cached =
      std::make_shared<const std::map<uint32_t, InfoValue>>(std::map<uint32_t, InfoValue>{{91, InfoValue::Integer(4)}});

  Image target;
  target->exif_data = std::make_unique<CExifData>().release();
  target->metadata_container = InfoDataAccessContainerCreate();
  target->metadata_container->path = L"/photos/target.jpg";
  target->metadata_container->width = 640;
  // The container refers to the same EXIF record as the image. Once the transfer removes that
  // record, this pointer has to become null too, or it would dangle.
  target->metadata_container->exif = target->exif_data;

  ASSERT_NE(KimTransferMetadata(source.handle(), target.handle()), 0);
  EXPECT_EQ(target->exif_data, nullptr) << "a record the source lacks is removed";
  ASSERT_TRUE(target->iptc_data);
  // Different addresses show a copy of its own for the target; the source is released separately
  // at the end of the test.
  EXPECT_NE(target->iptc_data, source->iptc_data);
  EXPECT_EQ(target->iptc_data->datasets.size(), source->iptc_data->datasets.size());
  ASSERT_TRUE(target->xmp_data && target->xmp_data->side_file);
  EXPECT_EQ(target->xmp_data->packet, source->xmp_data->packet);
  EXPECT_EQ(target->xmp_data->side_file->name, L"a.xmp");

  // Fetched again after the call, so the checks hold whether the transfer kept the container or
  // replaced it.
  const InfoDataAccessContainer* container = target->metadata_container;
  ASSERT_TRUE(container);
  EXPECT_EQ(container->exif, nullptr);
  EXPECT_EQ(container->iptc, target->iptc_data);
  EXPECT_EQ(container->xmp, target->xmp_data);
  EXPECT_EQ(container->path, L"/photos/target.jpg");
  EXPECT_EQ(container->width, 640);
  // Comparing shared pointers compares addresses, so this expects both containers to share one map
  // of cached values, not two equal maps.
  EXPECT_EQ(container->cached, source->metadata_container->cached);
}

TEST(MetadataTransfer, ImagesWithoutMetadataStayWithoutAContainer) {
  Image source;
  Image target;
  // Success is nonzero even when there is nothing to copy; 0 is left for an image paired with
  // itself and for a zero handle on either side.
  EXPECT_NE(KimTransferMetadata(source.handle(), target.handle()), 0);
  EXPECT_EQ(target->metadata_container, nullptr);
  EXPECT_EQ(KimTransferMetadata(source.handle(), source.handle()), 0);
  EXPECT_EQ(KimTransferMetadata(0, target.handle()), 0);
  EXPECT_EQ(KimTransferMetadata(source.handle(), 0), 0);
}

}  // namespace
