// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/kml_export.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "kba/change_journal.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/kim_transparency.h"
#include "kba/media_loader.h"
#include "kba/text_templates.h"
#include "kba/xml_document.h"
#include "klu/acquire/disc/temporary_folder.h"
#include "klu/shell/shell_helpers.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kArchiveComment = 31467;
// Size in characters, terminator included, of the buffer that receives one expanded template.
constexpr size_t kTokenCapacity = 1024;
constexpr size_t kZipChunk = 1048576;
// zlib's value for its default compression level.
constexpr int kDefaultLevel = -1;
// KML puts longitude before latitude. If both tokens expand to nothing, just the comma is left,
// which is why the exporters ask for at least two characters.
constexpr wchar_t kCoordinateTemplate[] = L"{CAM_LONGITUDE#F:D},{CAM_LATITUDE#F:D}";
constexpr wchar_t kKmlNamespace[] = L"http://earth.google.com/kml/2.1";

std::string Narrow(const std::wstring& text) { return kp::WideToUtf8(text); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Zip dates carry no zone, so the modification time is written as local time. When stat fails, the
// zeroed structure is returned and the entry is still written, without a date.
zip_fileinfo DatedLikeFile(const std::string& path) {
  zip_fileinfo info{};
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return info;
  tm local{};
  localtime_r(&status.st_mtime, &local);
  info.tmz_date.tm_sec = local.tm_sec;
  info.tmz_date.tm_min = local.tm_min;
  info.tmz_date.tm_hour = local.tm_hour;
  info.tmz_date.tm_mday = local.tm_mday;
  info.tmz_date.tm_mon = local.tm_mon;
  // struct tm counts years from 1900, so 2024 arrives as 124; the month is zero-based in both
  // structures and needs no shift.
  info.tmz_date.tm_year = local.tm_year + 1900;
  return info;
}

// Copies the open file into the open entry; false on a read or write error.
bool CopyIntoEntry(zipFile zip, FILE* file) {
  std::vector<char> chunk(kZipChunk);
  for (;;) {
    const size_t read = fread(chunk.data(), 1, chunk.size(), file);
    // What was read is written before the end is tested, because the last chunk is usually short.
    // A file of 1,500,000 bytes takes one full chunk and then 451,424 bytes.
    if (read > 0 && zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(read)) != ZIP_OK) return false;
    // A short read means either the end or an error, and ferror tells them apart. A file of
    // exactly one chunk ends with a second read of 0 bytes.
    if (read < chunk.size()) return ferror(file) == 0;
  }
}

// The text with every character that XML cannot hold (control characters but tab and line
// ends, lone surrogates, U+FFFE and U+FFFF) replaced by U+FFFD, so that a photo's name or
// metadata can never make the document ill-formed.
std::wstring XmlCharacters(std::wstring text) {
  for (wchar_t& c : text) {
    const auto code = static_cast<uint32_t>(c);
    const bool control = code < 0x20 && c != L'\t' && c != L'\n' && c != L'\r';
    // A surrogate value is replaced without looking for a partner, so the text must hold a
    // character above FFFF as a single wchar_t.
    if (control || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF) {
      c = L'\uFFFD';
    }
  }
  return text;
}

// The texts of one photo's placemark.
struct Placemark {
  std::wstring name, description, coordinates;
};

Placemark PlacemarkOf(IKdaItem* photo, const wchar_t* nameTemplate, const wchar_t* descriptionTemplate) {
  Placemark mark;
  mark.coordinates = FormatItemTokens(photo, kCoordinateTemplate);
  mark.name = XmlCharacters(FormatItemTokens(photo, nameTemplate != nullptr ? nameTemplate : L"{T}"));
  // A title template that expands to nothing would leave the placemark unnamed, so this second
  // template steps in.
  if (mark.name.empty()) mark.name = XmlCharacters(FormatItemTokens(photo, L"{NAMEEXT}"));
  // The photo's values are written as HTML text (the template's own markup stays), since
  // viewers show the description as HTML.
  const std::wstring description = descriptionTemplate != nullptr ? descriptionTemplate : L"{D}";
  // The joined string is a temporary; it lives until the whole statement ends, so the pointer
  // stays valid during the call.
  mark.description = XmlCharacters(FormatItemTokens(photo, (L"{_FORMAT_SAFE_HTML}" + description).c_str()));
  return mark;
}

// A document whose root `kml` holds one container element (`Folder` or `Document`) as the
// current level's main element, ready for the placemarks to be added into it.
void StartDocument(CEDOMW& doc, const wchar_t* container) {
  doc.AddHeader();
  doc.AddElem(L"kml");
  // Set between adding kml and entering it, while kml is still the current element.
  doc.SetAttrib(L"xmlns", kKmlNamespace);
  doc.IntoElem();
  doc.AddElem(container);
  doc.IntoElem();
}

// The child just added becomes the element whose children are added next.
void IntoChild(CEDOMW& doc, const wchar_t* name) {
  doc.AddChildElem(name);
  doc.IntoElem();
  doc.FindElem(name);
}

// Appends the placemark at the current level; `style` is the style id or empty.
void AddPlacemark(CEDOMW& doc, const Placemark& mark, const std::wstring& style) {
  doc.AddElem(L"Placemark");
  doc.AddChildElem(L"name", mark.name.c_str());
  doc.AddChildElem(L"description", mark.description.c_str());
  // The '#' refers to an id in the same document: style id5, written by AddIconStyle without the
  // '#', is referenced as #id5.
  if (!style.empty()) doc.AddChildElem(L"styleUrl", (L"#" + style).c_str());
  IntoChild(doc, L"Point");
  doc.AddChildElem(L"coordinates", mark.coordinates.c_str());
  doc.OutOfElem();
}

// Two IntoChild calls are matched by two OutOfElem calls, so the Placemark added next lands beside
// the Style and not inside it.
void AddIconStyle(CEDOMW& doc, const std::wstring& style, const std::wstring& icon) {
  doc.AddElem(L"Style");
  doc.SetAttrib(L"id", style.c_str());
  IntoChild(doc, L"IconStyle");
  IntoChild(doc, L"Icon");
  doc.AddChildElem(L"href", icon.c_str());
  doc.OutOfElem();
  doc.OutOfElem();
}

// Shared by both exporters and run before any file is created. Null entries within the array pass
// here and are skipped in the loops.
bool Refused(tagKdaContext* context, IKdaItem* const* photos, int count, const wchar_t* path) {
  return context == nullptr || photos == nullptr || count <= 0 || path == nullptr || *path == L'\0';
}

// The photo's image of the load kind reduced to fit the box when larger, saved as a JPEG of
// quality 90 into `file` and added to the archive under `entry`; false when any step fails.
bool AddPhotoImage(tagKdaContext* context, IKdaItem* photo, int32_t kind, uint32_t box, bool alphaForDeep,
                   zipFile zip, const std::wstring& file, const std::wstring& entry) {
  KdaLoadedImage loaded{};
  // A successful call may still deliver something other than an image, so kind and handle are
  // tested too. The result is released on this path as well.
  if (FAILED(photo->LoadImage(context, kind, &loaded)) || loaded.kind != KDA_LOADED_IMAGE || !loaded.object) {
    KdaFreeLoadedImage(&loaded);
    return false;
  }
  const HIMAGE image = reinterpret_cast<HIMAGE>(loaded.object);
  // Starts as an alias of the loaded image and becomes a separate image if a reduced copy is made;
  // the cleanup below depends on telling the two apart.
  HIMAGE saved = image;
  // One side over the box is enough: 800 by 600 is reduced for a box of 640, while 640 by 480 is
  // saved at its own size.
  if (static_cast<uint32_t>(KIMWidth(image)) > box || static_cast<uint32_t>(KIMHeight(image)) > box) {
    const int alpha = alphaForDeep && (KIMbpp(image) == 16 || (KIMbpp(image) == 8 && KimIsGrey8(image))) ? 1 : 0;
    saved = CreateFittedCopy(image, box, box, alpha);
  }
  const tagKbaFormatInfo jpeg{90, 0, 90.0, 0, 0, 0, 0};
  // The steps stop at the first failure, including a reduced copy that could not be made. The
  // archive must take the file's content here, because the next picture is saved under the same
  // path.
  const bool written = saved != 0 && KimSaveImageToFileW(file.c_str(), saved, &jpeg, nullptr, nullptr, nullptr) != 0 &&
                       AddFileToZip(zip, file.c_str(), entry.c_str(), kDefaultLevel) != 0;
  // Just the reduced copy is deleted here; the loaded image belongs to `loaded` and is released
  // with it.
  if (saved != image && saved != 0) KIMDeleteImage(saved);
  KdaFreeLoadedImage(&loaded);
  return written;
}

void TellJournal(const wchar_t* path) {
  // A save that left nothing at the path causes no notification.
  if (Exists(path)) KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
}

}  // namespace

std::wstring FormatItemTokens(IKdaItem* photo, const wchar_t* text) {
  if (photo == nullptr || text == nullptr) return {};
  // The replacement function takes parallel arrays of sources, outputs and capacities, so this one
  // text is passed as arrays of length one.
  std::wstring output(kTokenCapacity, L'\0');
  const wchar_t* sources[] = {text};
  wchar_t* outputs[] = {output.data()};
  const size_t capacities[] = {output.size()};
  Kda::ReplaceExifInStringsW(photo, 1, sources, outputs, capacities, 0, nullptr, 0, 0, nullptr);
  // Building the result from the pointer ends it at the first null character and drops the unused
  // rest of the buffer.
  return output.c_str();
}

int AddFileToZip(zipFile zip, const wchar_t* path, const wchar_t* entryName, int level) {
  if (zip == nullptr || path == nullptr) return 0;
  const std::wstring full = path;
  // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path is the
  // name. "/a/b.jpg" gives "b.jpg".
  const std::wstring name = entryName != nullptr ? entryName : full.substr(full.find_last_of(L'/') + 1);
  const std::string file = Narrow(full);
  zip_fileinfo info = DatedLikeFile(file);
  const DWORD attributes = GetFileAttributesW(path);
  info.external_fa = attributes != INVALID_FILE_ATTRIBUTES ? attributes : 0;
  if (zipOpenNewFileInZip(zip, Narrow(name).c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level) !=
      ZIP_OK) {
    return 0;
  }
  // unique_ptr does not call fclose on a null pointer, so a file that cannot be opened just makes
  // the copy false.
  const std::unique_ptr<FILE, int (*)(FILE*)> opened(fopen(file.c_str(), "rb"), fclose);
  const bool copied = opened && CopyIntoEntry(zip, opened.get());
  // The entry is closed whether or not the copy worked; success needs both.
  const bool closed = zipCloseFileInZip(zip) == ZIP_OK;
  return copied && closed ? 1 : 0;
}

// Resizes in two passes: the first, with no destination, turns the box into the fitted size, and
// the second fills an image created at that size. The caller owns the returned image and must
// delete it; 0 means failure.
HIMAGE CreateFittedCopy(HIMAGE image, uint32_t width, uint32_t height, int alpha) {
  uint32_t fittedWidth = width, fittedHeight = height;
  if (KimConvertResize(image, 0, fittedWidth, fittedHeight, 1, 3, 0, alpha) == 0) return 0;
  if (fittedWidth == 0 || fittedHeight == 0) return 0;
  const HIMAGE copy = KimCreateImageEx(static_cast<int>(fittedWidth), static_cast<int>(fittedHeight), KIMbpp(image), 0, 1);
  if (copy == 0) return 0;
  if (KimConvertResize(image, copy, fittedWidth, fittedHeight, 1, 3, 0, alpha) != 0) return copy;
  // The unfilled copy is not handed out, so it has to be deleted here.
  KIMDeleteImage(copy);
  return 0;
}

int ExportPositionsToKml(tagKdaContext* context, IKdaItem* const* photos, int count, const wchar_t* path,
                         const wchar_t* nameTemplate, const wchar_t* descriptionTemplate) {
  if (Refused(context, photos, count, path)) return 0;
  CEDOMW doc;
  StartDocument(doc, L"Folder");
  for (int i = 0; i < count; ++i) {
    if (photos[i] == nullptr) continue;
    const Placemark mark = PlacemarkOf(photos[i], nameTemplate, descriptionTemplate);
    // Photos without a position are left out. If that applies to all of them, the document is
    // still saved, with an empty Folder.
    if (mark.coordinates.size() > 1) AddPlacemark(doc, mark, L"");
  }
  const int result = doc.Save(path);
  TellJournal(path);
  return result;
}

// Pictures go into the archive while the document grows in memory; doc.kml is added last, as its
// text is complete only after the loop. A picture that fails is left out without failing the
// export.
int ExportPositionsToKmz(tagKdaContext* context, IKdaItem* const* photos, int count, const wchar_t* path,
                         const wchar_t* nameTemplate, const wchar_t* descriptionTemplate) {
  if (Refused(context, photos, count, path)) return 0;
  const CTemporaryFolder work(L"kelvo-kmz-");
  if (!work.IsMade()) return 0;
  // One picture path serves every icon and preview, as AddPhotoImage copies each into the archive
  // before returning.
  const std::wstring document = work.Path() + L"/doc.kml", picture = work.Path() + L"/GPSImg.jpg";
  const zipFile zip = zipOpen(Narrow(path).c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return 0;
  CEDOMW doc;
  StartDocument(doc, L"Document");
  for (int i = 0; i < count; ++i) {
    if (photos[i] == nullptr) continue;
    Placemark mark = PlacemarkOf(photos[i], nameTemplate, descriptionTemplate);
    if (mark.coordinates.size() < 2) continue;
    // The array index keeps names unique even when photos are skipped: index 3 gives style id3,
    // icon thn3.jpg and picture 3.jpg.
    const std::wstring number = std::to_wstring(i), style = L"id" + number, icon = L"thn" + number + L".jpg";
    const bool hasIcon = AddPhotoImage(context, photos[i], KDA_LOAD_THUMBNAIL, 32, false, zip, picture, icon);
    const bool hasPicture =
        AddPhotoImage(context, photos[i], KDA_LOAD_SCREEN_PREVIEW, 640, true, zip, picture, number + L".jpg");
    if (hasPicture) {
      // This markup is added after the photo's values were turned into HTML text, so the table and
      // image tags stay tags. The src must equal the entry name used above.
      mark.description = L"<table><tr><td>\n<img src=\"" + number + L".jpg\"></td><td>" + mark.description +
                         L"</td></tr></table>";
    }
    if (hasIcon) AddIconStyle(doc, style, icon);
    AddPlacemark(doc, mark, style);
  }
  const int result = doc.Save(document.c_str()) != 0 ? AddFileToZip(zip, document.c_str(), L"doc.kml", kDefaultLevel) : 0;
  // Closing runs even after a failed save, since it writes the archive's directory and releases
  // the handle. The journal is told afterwards, when the file is complete.
  const int closed = zipClose(zip, Narrow(LoadText(kArchiveComment)).c_str());
  TellJournal(path);
  return result != 0 && closed == ZIP_OK ? 1 : 0;
}

// One folder is made on the first call and shared for the rest of the process; call_once keeps
// concurrent first calls from making two. If making it fails, it is not tried again and each call
// returns an empty path. Equal names give equal paths, so a later export replaces an earlier one.
std::wstring GpsTemporaryPath(const wchar_t* name) {
  static std::once_flag made;
  static std::unique_ptr<CTemporaryFolder> folder;
  std::call_once(made, [] { folder = std::make_unique<CTemporaryFolder>(L"kelvo-gps-"); });
  if (!folder->IsMade() || !name) return {};
  return folder->Path() + L"/" + name;
}

std::wstring GpsListTemporaryPath(bool kmz) { return GpsTemporaryPath(kmz ? L"GPSList.kmz" : L"GPSList.kml"); }

void OpenPositionsFile(HWND owner, const std::wstring& path) {
  constexpr UINT kNoOpenerText = 30655;
  // The returned handle is really a number: above 32 means success, lower values are error codes.
  const auto opened = reinterpret_cast<intptr_t>(ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOW));
  if (opened == SE_ERR_NOASSOC) AppMessageBoxId(owner, kNoOpenerText, MB_OK | MB_ICONERROR, -1);
}
