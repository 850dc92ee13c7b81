// SPDX-License-Identifier: GPL-3.0-or-later
// The item table: every metadata item with its type, display format and the places of the
// EXIF block, IPTC record and XMP packet that hold it. Items without a record place are
// answered by the container itself (image size, file times, voice note, signature...).
#include <exempi/xmpconsts.h>

#include <algorithm>
#include <array>

#include "kba/metadata/custom_fields.h"
#include "kba/metadata/info_items.h"
#include "kba/metadata/xmp_packet.h"

namespace {

using P = ExifPlace;
using X = XmpForm;

constexpr int kRO = kInfoSpecReadOnly;
constexpr int kRun = kInfoSpecReadOnly | kInfoSpecNotCached;

// Namespaces that the XMP library does not name.
constexpr char kNsExifEx[] = "http://cipa.jp/exif/1.0/";
constexpr char kNsMediaManagement[] = "http://ns.adobe.com/xap/1.0/mm/";

// Ordered by id; ids 109 to 172 (custom fields) take their XMP place from the custom fields
// file.
constexpr InfoItemRow kItems[] = {
    {{1, kInfoTypeInteger, kInfoFormatYesNo, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{2, kInfoTypeInteger, kInfoFormatYesNo, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{3, kInfoTypeInteger, kInfoFormatYesNo, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{4, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 270, 5, X::kLangAlt}, NS_DC, "title"},
    {{5, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 315, 80, X::kSeq}, NS_DC, "creator"},
    {{6, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 120, X::kLangAlt}, NS_DC, "description"},
    {{7, kInfoTypeText, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{8, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 33432, 116, X::kLangAlt}, NS_DC, "rights"},
    {{9, kInfoTypeTextList, kInfoFormatPlain, 0, P::kNone, 0, 25, X::kBag}, NS_DC, "subject"},
    {{10, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 269, 0, X::kNone}, "", ""},
    {{11, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 285, 0, X::kNone}, "", ""},
    {{12, kInfoTypeFileTime, kInfoFormatPlain, 0, P::kExif, 36867, 0, X::kDate}, NS_EXIF, "DateTimeOriginal"},
    {{13, kInfoTypeFileTime, kInfoFormatPlain, 0, P::kExif, 36868, 0, X::kDate}, NS_EXIF, "DateTimeDigitized"},
    {{14, kInfoTypeFileTime, kInfoFormatPlain, kRO, P::kMain, 306, 0, X::kDate}, NS_XAP, "ModifyDate"},
    {{15, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 37385, 0, X::kFlash}, NS_EXIF, "Flash"},
    {{16, kInfoTypeRational, kInfoFormatExposure, 0, P::kExif, 33434, 0, X::kSimple}, NS_EXIF, "ExposureTime"},
    {{17, kInfoTypeFloat, kInfoFormatFNumber, 0, P::kExif, 33437, 0, X::kSimple}, NS_EXIF, "FNumber"},
    {{18, kInfoTypeFloat, kInfoFormatPlain, 0, P::kExif, 37381, 0, X::kSimple}, NS_EXIF, "MaxApertureValue"},
    {{19, kInfoTypeFloat, kInfoFormatMillimetres, 0, P::kExif, 37386, 0, X::kSimple}, NS_EXIF, "FocalLength"},
    {{20, kInfoTypeFloat, kInfoFormatMillimetres, 0, P::kExif, 41989, 0, X::kSimple}, NS_EXIF, "FocalLengthIn35mmFilm"},
    {{21, kInfoTypeInteger, kInfoFormatPlain, 0, P::kExif, 34855, 0, X::kSeq}, NS_EXIF, "ISOSpeedRatings"},
    {{22, kInfoTypeFloat, kInfoFormatPlain, 0, P::kExif, 41988, 0, X::kSimple}, NS_EXIF, "DigitalZoomRatio"},
    {{23, kInfoTypeSRational, kInfoFormatEv, 0, P::kExif, 37380, 0, X::kSimple}, NS_EXIF, "ExposureBiasValue"},
    {{24, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 37383, 0, X::kSimple}, NS_EXIF, "MeteringMode"},
    {{25, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41986, 0, X::kSimple}, NS_EXIF, "ExposureMode"},
    {{26, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41987, 0, X::kSimple}, NS_EXIF, "WhiteBalance"},
    {{27, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 34850, 0, X::kSimple}, NS_EXIF, "ExposureProgram"},
    {{28, kInfoTypeInteger, kInfoFormatEnum, 0, P::kMain, 274, 0, X::kSimple}, NS_TIFF, "Orientation"},
    {{29, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41994, 0, X::kSimple}, NS_EXIF, "Sharpness"},
    {{30, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41992, 0, X::kSimple}, NS_EXIF, "Contrast"},
    {{31, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41993, 0, X::kSimple}, NS_EXIF, "Saturation"},
    {{32, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41991, 0, X::kSimple}, NS_EXIF, "GainControl"},
    {{33, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41990, 0, X::kSimple}, NS_EXIF, "SceneCaptureType"},
    {{34, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 37384, 0, X::kSimple}, NS_EXIF, "LightSource"},
    {{35, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 271, 0, X::kSimple}, NS_TIFF, "Make"},
    {{36, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 272, 0, X::kSimple}, NS_TIFF, "Model"},
    {{37, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 305, 0, X::kSimple}, NS_XAP, "CreatorTool"},
    {{38, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 15, X::kSimple}, NS_PHOTOSHOP, "Category"},
    {{39, kInfoTypeTextList, kInfoFormatPlain, 0, P::kNone, 0, 20, X::kBag}, NS_PHOTOSHOP, "SupplementalCategories"},
    {{40, kInfoTypeText, kInfoFormatPlain, 0, P::kExif, 42016, 0, X::kSimple}, NS_EXIF, "ImageUniqueID"},
    {{41, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 122, X::kSimple}, NS_PHOTOSHOP, "CaptionWriter"},
    {{42, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 90, X::kSimple}, NS_PHOTOSHOP, "City"},
    {{43, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 95, X::kSimple}, NS_PHOTOSHOP, "State"},
    {{44, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 101, X::kSimple}, NS_PHOTOSHOP, "Country"},
    {{45, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 100, X::kSimple}, NS_IPTC4XMP, "CountryCode"},
    {{46, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 110, X::kSimple}, NS_PHOTOSHOP, "Credit"},
    {{47, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 115, X::kSimple}, NS_PHOTOSHOP, "Source"},
    {{48, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 105, X::kSimple}, NS_PHOTOSHOP, "Headline"},
    {{49, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 40, X::kSimple}, NS_PHOTOSHOP, "Instructions"},
    {{50, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 103, X::kSimple}, NS_PHOTOSHOP, "TransmissionReference"},
    {{51, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 10, X::kSimple}, NS_PHOTOSHOP, "Urgency"},
    {{52, kInfoTypeText, kInfoFormatPlain, 0, P::kExif, 40964, 0, X::kSimple}, NS_EXIF, "RelatedSoundFile"},
    {{53, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kMain, 259, 0, X::kSimple}, NS_TIFF, "Compression"},
    {{54, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kMain, 262, 0, X::kSimple}, NS_TIFF, "PhotometricInterpretation"},
    {{55, kInfoTypeInteger, kInfoFormatDpi, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{56, kInfoTypeInteger, kInfoFormatEnum, 0, P::kMain, 296, 0, X::kSimple}, NS_TIFF, "ResolutionUnit"},
    {{57, kInfoTypeText, kInfoFormatPlain, 0, P::kMain, 316, 0, X::kNone}, "", ""},
    {{58, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 40961, 0, X::kSimple}, NS_EXIF, "ColorSpace"},
    {{59, kInfoTypeText, kInfoFormatPlain, 0, P::kExif, 42035, 0, X::kSimple}, kNsExifEx, "LensMake"},
    {{60, kInfoTypeFloat, kInfoFormatMetres, 0, P::kExif, 37382, 0, X::kSimple}, NS_EXIF, "SubjectDistance"},
    {{61, kInfoTypeInteger, kInfoFormatEnum, kRO, P::kExif, 37385, 0, X::kFlash}, NS_EXIF, "Flash"},
    {{62, kInfoTypeFloat, kInfoFormatPlain, 0, P::kExif, 37122, 0, X::kSimple}, NS_EXIF, "CompressedBitsPerPixel"},
    {{63, kInfoTypeFloat, kInfoFormatPlain, 0, P::kExif, 41483, 0, X::kSimple}, NS_EXIF, "FlashEnergy"},
    {{64, kInfoTypeText, kInfoFormatPlain, kRO, P::kExif, 40960, 0, X::kSimple}, NS_EXIF, "FlashpixVersion"},
    {{65, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41495, 0, X::kSimple}, NS_EXIF, "SensingMethod"},
    {{66, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41728, 0, X::kNone}, "", ""},
    {{67, kInfoTypeText, kInfoFormatPlain, 0, P::kExif, 37510, 0, X::kLangAlt}, NS_EXIF, "UserComment"},
    {{68, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41985, 0, X::kSimple}, NS_EXIF, "CustomRendered"},
    {{69, kInfoTypeSRational, kInfoFormatPlain, 0, P::kExif, 37379, 0, X::kSimple}, NS_EXIF, "BrightnessValue"},
    {{70, kInfoTypeFloat, kInfoFormatPlain, 0, P::kExif, 37378, 0, X::kSimple}, NS_EXIF, "ApertureValue"},
    {{71, kInfoTypeInteger, kInfoFormatEnum, kRO, P::kExif, 41729, 0, X::kNone}, "", ""},
    {{72, kInfoTypeText, kInfoFormatPlain, kRO, P::kExif, 36864, 0, X::kSimple}, NS_EXIF, "ExifVersion"},
    {{73, kInfoTypeInteger, kInfoFormatEnum, 0, P::kExif, 41996, 0, X::kSimple}, NS_EXIF, "SubjectDistanceRange"},
    {{74, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 7, X::kNone}, "", ""},
    {{75, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 22, X::kNone}, "", ""},
    {{76, kInfoTypeText, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{77, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kSimple}, NS_EXIF_AUX, "Firmware"},
    {{78, kInfoTypeText, kInfoFormatPlain, 0, P::kExif, 42032, 0, X::kSimple}, kNsExifEx, "CameraOwnerName"},
    {{79, kInfoTypeText, kInfoFormatPlain, 0, P::kExif, 42033, 0, X::kSimple}, kNsExifEx, "BodySerialNumber"},
    {{80, kInfoTypeText, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{81, kInfoTypeText, kInfoFormatPlain, 0, P::kExif, 42036, 0, X::kSimple}, kNsExifEx, "LensModel"},
    {{82, kInfoTypeGPS, kInfoFormatPlain, 0, P::kGps, 4, 0, X::kGps}, NS_EXIF, "GPSLongitude"},
    {{83, kInfoTypeGPS, kInfoFormatPlain, 0, P::kGps, 2, 0, X::kGps}, NS_EXIF, "GPSLatitude"},
    {{84, kInfoTypeSRational, kInfoFormatMetres, 0, P::kGps, 6, 0, X::kSimple}, NS_EXIF, "GPSAltitude"},
    // The name and volume serial number of the archived medium that holds the item, which the
    // offline archive answers; no file carries them.
    {{85, kInfoTypeText, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{86, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{87, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 85, X::kSimple}, NS_PHOTOSHOP, "AuthorsPosition"},
    {{88, kInfoTypeText, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{89, kInfoTypeInteger, kInfoFormatYesNo, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{90, kInfoTypeText, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{91, kInfoTypeInteger, kInfoFormatPlain, kInfoSpecXmpAlways, P::kMain, 18246, 0, X::kSimple}, NS_XAP, "Rating"},
    {{92, kInfoTypeInteger, kInfoFormatYesNo, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{93, kInfoTypeInteger, kInfoFormatPlain, 0, P::kMain, 18249, 0, X::kNone}, "", ""},
    {{94, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{95, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{96, kInfoTypeInteger, kInfoFormatEnum, 0, P::kNone, 0, 0, X::kNone}, "", ""},
    // The camera's autofocus-point records of its maker notes, as the editor's focus overlay
    // reads them (three layouts), and the camera's own orientation value; read-only.
    {{97, kInfoTypeBlock, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{98, kInfoTypeBlock, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{99, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{100, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{101, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{102, kInfoTypeFileTime, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kDate}, NS_XAP, "MetadataDate"},
    {{103, kInfoTypeInteger, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{104, kInfoTypeSRational, kInfoFormatEv, 0, P::kNone, 0, 0, X::kSimple}, NS_EXIF_AUX, "FlashCompensation"},
    {{105, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 92, X::kSimple}, NS_IPTC4XMP, "Location"},
    {{106, kInfoTypeBlock, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{107, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kSimple}, NS_XAP, "Label"},
    {{108, kInfoTypeBlock, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kSimple}, kKelvoXmpNamespace, "DevelopSettings"},
    {{173, kInfoTypeInteger, kInfoFormatPlain, kInfoSpecNotCached, P::kNone, 0, 0, X::kNone}, "", ""},
    {{174, kInfoTypeFileTime, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{175, kInfoTypeFileTime, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{176, kInfoTypeFileTime, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kNone}, "", ""},
    {{177, kInfoTypeTextList, kInfoFormatPlain, kRun, P::kNone, 0, 0, X::kNone}, "", ""},
    {{178, kInfoTypeInteger, kInfoFormatPlain, kRun, P::kNone, 0, 0, X::kNone}, "", ""},
    {{179, kInfoTypeFloat, kInfoFormatPlain, kRun, P::kNone, 0, 0, X::kNone}, "", ""},
    {{180, kInfoTypeBlock, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kSimple}, kKelvoXmpNamespace, "DevelopHistory"},
    {{181, kInfoTypeText, kInfoFormatPlain, kRO, P::kNone, 0, 0, X::kSimple}, kNsMediaManagement, "DocumentID"},
    // The IPTC and XMP creation dates, the genre and the auxiliary serial number, moved off
    // the ids the editor reads as the camera's orientation (103) and autofocus records.
    {{182, kInfoTypeFileTime, kInfoFormatPlain, 0, P::kNone, 0, 55, X::kDate}, NS_PHOTOSHOP, "DateCreated"},
    {{183, kInfoTypeFileTime, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kDate}, NS_XAP, "CreateDate"},
    {{184, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kSimple}, NS_IPTC4XMP, "IntellectualGenre"},
    {{185, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kSimple}, NS_EXIF_AUX, "SerialNumber"},
};

constexpr InfoItemRow kCustomFieldRow = {{0, kInfoTypeText, kInfoFormatPlain, 0, P::kNone, 0, 0, X::kNone}, "", ""};

InfoItemSpec SpecOf(const InfoItemRow& row) { return {row, row.xmp_namespace, row.xmp_property}; }

}  // namespace

const InfoItemRow* InfoFindItem(uint32_t id) {
  const auto* found = std::lower_bound(std::begin(kItems), std::end(kItems), id,
                                       [](const InfoItemRow& row, uint32_t wanted) { return row.id < wanted; });
  if (found != std::end(kItems) && found->id == id) return found;
  return nullptr;
}

std::optional<InfoItemSpec> InfoCustomFieldItem(uint32_t id) {
  const std::optional<CustomField> field = CustomFieldDefinition(id);
  if (!field) return std::nullopt;
  InfoItemSpec row = SpecOf(kCustomFieldRow);
  row.id = id;
  row.xmp_form = field->kind == kCustomFieldLangAlt   ? X::kLangAlt
                 : field->kind == kCustomFieldTextSeq ? X::kSeq
                                                      : X::kSimple;
  row.xmp_namespace = field->namespace_uri;
  row.xmp_property = field->property;
  return row;
}

std::optional<InfoItemSpec> InfoItemFor(uint32_t id) {
  if (id >= kInfoFirstCustomField && id <= kInfoLastCustomField) return InfoCustomFieldItem(id);
  if (const InfoItemRow* row = InfoFindItem(id)) return SpecOf(*row);
  return std::nullopt;
}

BOOL GetInfoFormatSpecification(uint32_t id, int* type, int* format, int* flags, int* size) {
  const bool custom = id >= kInfoFirstCustomField && id <= kInfoLastCustomField;
  const InfoItemRow* row = custom ? &kCustomFieldRow : InfoFindItem(id);
  if (!row) return FALSE;
  if (type) *type = row->type;
  if (format) *format = row->format;
  if (flags) *flags = row->flags & ~kInfoSpecXmpAlways;
  if (size) *size = static_cast<int>(InfoInlineSize(row->type));
  return TRUE;
}
