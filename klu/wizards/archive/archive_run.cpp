// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/archive/archive_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <vector>

#include "kba/direct_items.h"
#include "kba/image_rotation.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_codecs.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_signatures.h"
#include "kba/text_templates.h"
#include "klu/filters/auto_enhance_photo.h"
#include "klu/filters/save_image_as.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

namespace {

// The texts take their item ids from the parameter table; the position goes to these two fixed
// items, whatever the table says.
constexpr uint32_t kLongitudeItem = 82, kLatitudeItem = 83;
constexpr UINT kLoadFlags = 1048979;
constexpr UINT kJpegFormat = 90;
constexpr size_t kTokenCapacity = 261;

// Shared by the whole process, so a change through SetArchiveEnhancer applies to the photos sent
// after it.
ArchiveEnhancer g_enhancer = AutoEnhancePhoto;

// One item of a buffered type; an item id of 0 (a parameter without item) is passed over.
bool WriteItem(HIMAGE image, uint32_t item, uint8_t type, const void* value, size_t size) {
  // Counts as success, so a table entry without an item does not make WritePhotoParameters report
  // a refused value.
  if (item == 0) return true;
  InfoItemDetails details{item, static_cast<uint32_t>(size), type, 0, 0, {}};
  return KimInfoSetDataValue(image, value, &details) != 0;
}

bool WriteText(HIMAGE image, uint32_t item, const std::wstring& text) {
  // The size is in bytes and includes the terminator: "Ano" counts as 4 characters, and an empty
  // text is still written, as its terminator alone.
  return WriteItem(image, item, kInfoTypeText, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

bool WriteCoordinate(HIMAGE image, uint32_t item, const GPSCoordinate& coordinate) {
  return WriteItem(image, item, kInfoTypeGPS, &coordinate, sizeof(coordinate));
}

// The separator "/" is in the set because a value must stay inside one name; ExpandArchiveTemplate
// exempts it for the literal text of a template. Dots and braces pass here, and names made of dots
// alone are caught in SanitizeArchiveValue.
bool IsForbiddenInName(wchar_t c) {
  return c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'|' || c == L'<' ||
         c == L'>' || std::iswcntrl(c);
}

// One token's value from the template engine, made safe; the token's own text, made safe,
// when the engine cannot expand it.
std::wstring ExpandToken(IKdaItem* item, const std::wstring& token) {
  // Zero-filled, and its capacity is counted in characters, not bytes. The engine takes arrays of
  // sources, outputs and capacities, so one token is passed as arrays of length one.
  std::vector<wchar_t> out(kTokenCapacity, L'\0');
  const wchar_t* source = token.c_str();
  wchar_t* output = out.data();
  const size_t capacity = out.size();
  const bool expanded =
      Kda::ReplaceExifInStringsW(item, 1, &source, &output, &capacity, 0, nullptr, 0, 0, nullptr) != 0;
  return SanitizeArchiveValue(expanded ? std::wstring(out.data()) : token);
}

// The literal text before the first token, up to and with its last separator.
std::wstring LiteralRoot(std::wstring_view folder_template) {
  // Without a token, find gives npos and the whole template is literal. "/archive/in{X}/" has the
  // literal part "/archive/in" and so the root "/archive/": the name "in{X}" is partly expanded
  // and does not belong to the root. Without a separator the root is empty.
  const std::wstring_view literal = folder_template.substr(0, folder_template.find(L'{'));
  const size_t cut = literal.find_last_of(L'/');
  return std::wstring(cut == std::wstring_view::npos ? std::wstring_view() : literal.substr(0, cut + 1));
}

// Every component after the root is a plain name: not empty, ".", or "..".
bool LiesBelowRoot(const std::wstring& path, const std::wstring& root) {
  if (path.compare(0, root.size(), root) != 0) return false;
  size_t start = root.size();
  // The bound includes path.size() so that a path ending in a separator still yields its last,
  // empty name and is refused; a path equal to the root fails the same way. After an ordinary last
  // name, start is path.size() + 1 and the loop ends.
  while (start <= path.size()) {
    const size_t end = std::min(path.find(L'/', start), path.size());
    const std::wstring_view name = std::wstring_view(path).substr(start, end - start);
    if (name.empty() || name == L"." || name == L"..") return false;
    start = end + 1;
  }
  return true;
}

// Pads to at least four digits: 7 gives "0007". NextFreeArchiveName relies on this width when it
// cuts the number off again.
std::wstring WithNumber(std::wstring_view stem, int number) {
  wchar_t digits[16];
  std::swprintf(digits, 16, L"%04d", number);
  return std::wstring(stem) + digits;
}

// The photo reduced within the limits, or the photo itself when it fits; 0 when the reduced
// image cannot be made.
HIMAGE Reduced(HIMAGE image, const ArchiveConfig& config, bool& replaced) {
  replaced = false;
  // A limit of zero or less in either direction switches the reduction off.
  if (config.max_width <= 0 || config.max_height <= 0) return image;
  if (KIMWidth(image) <= config.max_width && KIMHeight(image) <= config.max_height) return image;
  uint32_t width = config.max_width, height = config.max_height;
  KimConvertResize(image, 0, width, height, 1, 3, 0, 0);
  const HIMAGE reduced = KIMCreateImageFast(static_cast<int>(width), static_cast<int>(height), 24, 0, nullptr);
  if (reduced == 0) return 0;
  if (!KimConvertResize(image, reduced, width, height, 4, 3, 0, 0)) {
    // No KimImageRef holds the new image yet, so it has to be deleted here on failure.
    KIMDeleteImage(reduced);
    return 0;
  }
  // Tells the caller that the result is a new image it must take over; otherwise the handle
  // returned is the one passed in, still owned by the caller.
  replaced = true;
  return reduced;
}

}  // namespace

void SetArchiveEnhancer(ArchiveEnhancer enhancer) { g_enhancer = enhancer; }

// Goes through the table in its own order, so the first gap in that order is the one reported.
// Kinds that match none of the tests below, such as the agenda, leave value null and are never
// reported. A value of blanks counts as given.
int ValidateRequiredParameters(const ArchiveParameterTable& table, const ArchivePhotoData& photo,
                               const ArchiveCommonValues& common) {
  for (const ArchiveParameter& parameter : table) {
    if (!parameter.required || !parameter.visible) continue;
    const int kind = parameter.kind;
    const std::wstring* value = nullptr;
    if (kind >= kArchiveAuthor && kind <= kArchiveParcel) value = &photo.texts[kind];
    if (kind == kArchiveDepartment) value = &common.department;
    if (kind == kArchiveSection) value = &common.section;
    if (kind == kArchiveDocumentId) value = &common.document_id;
    if (value != nullptr && value->empty()) return kind;
  }
  return -1;
}

// The table is indexed by kind, so its entries must stand at the positions of their kinds. Each
// write stands before "&& written", so one refused value does not stop the later ones from being
// written. Without a position, coordinates already in the image are left alone.
bool WritePhotoParameters(HIMAGE image, const ArchiveParameterTable& table, const ArchivePhotoData& photo,
                          const ArchiveCommonValues& common) {
  bool written = true;
  for (int kind = kArchiveAuthor; kind <= kArchiveParcel; ++kind) {
    written = WriteText(image, table[kind].item_id, photo.texts[kind]) && written;
  }
  if (photo.has_gps) {
    written = WriteCoordinate(image, kLatitudeItem, photo.latitude) && written;
    written = WriteCoordinate(image, kLongitudeItem, photo.longitude) && written;
  }
  written = WriteText(image, table[kArchiveDepartment].item_id, common.department) && written;
  written = WriteText(image, table[kArchiveSection].item_id, common.section) && written;
  written = WriteText(image, table[kArchiveDocumentId].item_id, common.document_id) && written;
  return WriteText(image, table[kArchiveAgenda].item_id, common.agenda ? L"Ano" : L"Ne") && written;
}

std::wstring SanitizeArchiveValue(std::wstring_view value) {
  std::wstring out(value);
  // Starts false for an empty value, which stays empty. The test runs on the replaced character:
  // ".." becomes "__", while ".:" becomes "._" and keeps its dot.
  bool dots = !out.empty();
  for (wchar_t& c : out) {
    if (IsForbiddenInName(c)) c = L'_';
    dots = dots && c == L'.';
  }
  if (dots) out.assign(out.size(), L'_');
  return out;
}

std::wstring ExpandArchiveTemplate(IKdaItem* item, std::wstring_view folder_template,
                                   std::wstring_view file_template, int number) {
  // The number joins the template before expansion and ends up directly before ".jpg", where
  // NextFreeArchiveName looks for it.
  const std::wstring text = WithNumber(std::wstring(folder_template) + std::wstring(file_template), number) + L".jpg";
  std::wstring path;
  for (size_t i = 0; i < text.size();) {
    // An opening brace without a closing one is treated as literal text.
    const size_t close = text[i] == L'{' ? text.find(L'}', i) : std::wstring::npos;
    if (close == std::wstring::npos) {
      // Literal text keeps its separators; the other characters names may not hold go.
      path += text[i] != L'/' && IsForbiddenInName(text[i]) ? L'_' : text[i];
      ++i;
      continue;
    }
    // A separator inside a token's value has become "_" by now, so a value cannot add a folder
    // level or climb out of one.
    path += ExpandToken(item, text.substr(i, close - i + 1));
    i = close + 1;
  }
  // A token that expands to nothing between two separators leaves "//", which LiesBelowRoot would
  // refuse as an empty name; "/a//f" becomes "/a/f" first.
  for (size_t doubled; (doubled = path.find(L"//")) != std::wstring::npos;) path.erase(doubled, 1);
  return LiesBelowRoot(path, LiteralRoot(folder_template)) ? path : std::wstring();
}

// For "/a/F_0007.jpg" the stem is "F_" and the extension ".jpg". With F_0001.jpg and F_0012.jpg in
// the folder the result is "/a/F_0013.jpg" and number is 13: gaps are not filled. A folder that
// cannot be opened counts as holding no numbers, which gives 1. When the numbers are used up,
// number stays unchanged.
std::wstring NextFreeArchiveName(const std::wstring& path, int& number) {
  const size_t slash = path.find_last_of(L'/');
  // For a bare file name slash is npos, and npos + 1 wraps to 0: the folder is empty and the name
  // is the whole path.
  const std::wstring folder = path.substr(0, slash + 1);
  const std::wstring name = path.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  const std::wstring base = name.substr(0, dot);
  const std::wstring stem = base.substr(0, base.size() >= 4 ? base.size() - 4 : 0);
  int highest = 0;
  if (DIR* dir = opendir(kp::WideToUtf8(folder.empty() ? L"." : folder).c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::wstring other = kp::Utf8ToWide(entry->d_name);
      const size_t other_dot = other.find_last_of(L'.');
      if (other == L"." || other == L".." || other_dot == std::wstring::npos) continue;
      if (other.compare(0, stem.size(), stem) != 0 || other.substr(other_dot) != extension) continue;
      // Four characters must fit between the stem and the dot, or the digits would be cut out of
      // the stem: with the stem "F_", "F_7.jpg" has its dot at 3, below 6, and is skipped.
      if (entry->d_type == DT_DIR || other_dot < stem.size() + 4) continue;
      const std::wstring digits = other.substr(other_dot - 4, 4);
      if (digits.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
      // Exactly four digits reach stoi, so it can neither throw nor exceed 9999.
      highest = std::max(highest, std::stoi(digits));
    }
    closedir(dir);
  }
  if (highest >= 9999) return {};
  number = highest + 1;
  return folder + WithNumber(stem, number) + extension;
}

int ReserveArchiveFile(const std::wstring& path) {
  // O_EXCL makes the test for an existing file and its creation one step, so two senders cannot
  // both get the same name. The empty file left behind holds the name until the photo is saved
  // over it.
  const int fd = open(kp::WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

bool ArchiveSendsFullSize(const ArchiveConfig& config, const ArchiveCommonValues& common) {
  // With the agenda on, the reduction box has no say.
  return common.agenda ? config.allow_no_resize_agenda : config.allow_no_resize && !common.reduce;
}

ArchiveSendResult SendArchivePhoto(const std::wstring& source, const ArchiveConfig& config,
                                   const ArchiveParameterTable& table, const ArchivePhotoData& photo,
                                   const ArchiveCommonValues& common, bool full_size, int& number) {
  KimImageRef image(KdaLoadImageW(source.c_str(), nullptr, 0, 0, kLoadFlags, nullptr, nullptr));
  if (!image) return {ArchiveSendStatus::kNotLoaded, source};
  // The templates see the values entered for the photo, as the sent file will carry them.
  WritePhotoParameters(image.Get(), table, photo, common);
  const std::wstring& folder_template = common.agenda ? config.agenda_folder_template : config.folder_template;
  const std::wstring& file_template = common.agenda ? config.agenda_file_template : config.file_template;
  // Counts in a local copy; the caller's number moves on only after a successful save, so a failed
  // photo uses up no number.
  int used = number + 1;
  std::wstring path;
  {
    // The item reads the loaded photo's metadata; it goes before the image is replaced.
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateDirectKdaItem(image.Get(), source.c_str()));
    path = ExpandArchiveTemplate(item.Get(), folder_template, file_template, used);
  }
  if (path.empty()) return {ArchiveSendStatus::kOutsideArchive, source};
  const std::wstring folder = path.substr(0, path.find_last_of(L'/') + 1);
  // The folder must exist before the reservation, and a failure here ends the sending before the
  // costly image work.
  if (!CreateFolderPath(folder.c_str(), FALSE, FALSE)) return {ArchiveSendStatus::kFolderFailed, folder};
  if (!full_size) {
    bool replaced = false;
    // Runs before the turn, so the limits apply to the width and height of the unturned photo.
    const HIMAGE reduced = Reduced(image.Get(), config, replaced);
    if (reduced == 0) return {ArchiveSendStatus::kReduceFailed, source};
    // Without a replacement, reduced is the very handle that image already holds, and there is
    // nothing to take over.
    if (replaced) image.Reset(reduced);
  }
  if (photo.angle % 360 != 0) {
    const HIMAGE turned = KIMRotateImage(image.Get(), photo.angle, 0, nullptr);
    if (turned != 0) image.Reset(turned);
  }
  if (common.enhance && g_enhancer != nullptr) {
    // Size and depth are read from the image as it now stands, after reduction and turn, to give
    // the enhancer a destination that matches its source.
    const HIMAGE enhanced = KimCreateImageEx(KIMWidth(image.Get()), KIMHeight(image.Get()), KIMbpp(image.Get()), 1, 1);
    if (enhanced != 0) {
      g_enhancer(image.Get(), enhanced);
      image.Reset(enhanced);
    }
  }
  // Written again into the image as it is saved, which a reduced or turned copy replaced.
  WritePhotoParameters(image.Get(), table, photo, common);
  // A taken name leads to a fresh look into the folder and another try, so a file that appears
  // between the scan and the reservation costs one more round. Other errors end the sending.
  for (int error; (error = ReserveArchiveFile(path)) != 0;) {
    if (error != EEXIST) return {ArchiveSendStatus::kReserveFailed, path, error};
    path = NextFreeArchiveName(path, used);
    if (path.empty()) return {ArchiveSendStatus::kNoFreeName, folder};
  }
  tagKbaFormatInfo jpeg{};
  jpeg.format_id = kJpegFormat;
  jpeg.quality = config.quality;
  if (!KimSaveImageToFileW(path.c_str(), image.Get(), &jpeg, nullptr, nullptr, nullptr)) {
    // Removes the reserved file, which would otherwise stay as an empty or partial photo and be
    // counted by NextFreeArchiveName.
    unlink(kp::WideToUtf8(path).c_str());
    return {ArchiveSendStatus::kSaveFailed, path};
  }
  number = used;
  return {ArchiveSendStatus::kSent, path};
}

namespace {

// The signing certificate chosen in the preferences, or null.
KimCertificate* ChosenCertificate() {
  BYTE id[kKimCertificateIdSize] = {};
  int length = sizeof(id);
  char name[kKimCertificateNameSize] = {};
  if (!KimDSGetCertificateInfo(id, &length, name)) return nullptr;
  return KimDSGetCertificate(id, static_cast<uint32_t>(length), name);
}

}  // namespace

// Does the whole lookup, so a stored choice counts only when its certificate can really be
// obtained.
bool SigningCertificateAvailable() {
  KimCertificate* certificate = ChosenCertificate();
  KimDSFreeCertificate(certificate);
  return certificate != nullptr;
}

ArchiveSignStatus SignArchiveFile(const std::wstring& path) {
  KimCertificate* certificate = ChosenCertificate();
  if (certificate == nullptr) return ArchiveSignStatus::kNoCertificate;
  // Stands unless the file can be signed; the single release below then serves all three outcomes.
  ArchiveSignStatus status = ArchiveSignStatus::kNotSignable;
  if (KimDSCanBeSigned(path.c_str())) {
    status = KimDSAddSignature(path.c_str(), certificate) ? ArchiveSignStatus::kSigned : ArchiveSignStatus::kFailed;
  }
  KimDSFreeCertificate(certificate);
  return status;
}

bool SaveParametersToSourceFile(const std::wstring& source, const ArchiveParameterTable& table,
                                const ArchivePhotoData& photo, const ArchiveCommonValues& common) {
  const KimImageRef image(
      KimLoadImageFromFileW(source.c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
  // A refused value ends the work before the save, so the source file stays untouched.
  if (!image || !WritePhotoParameters(image.Get(), table, photo, common)) return false;
  // A JPEG gets its metadata rewritten and its pixels kept as they are coded; formats without
  // such a rewrite are saved whole in their own (lossless) form.
  int flags = kSaveMetadataOnly;
  return SaveImageToOriginalFile(image.Get(), source.c_str(), nullptr, nullptr, &flags, nullptr) == 1;
}
