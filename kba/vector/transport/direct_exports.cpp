// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/transport/direct_exports.h"

#include <cwctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kba/engine_services.h"
#include "kba/kim_formats.h"
#include "kba/orv_selection.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/pdf/export_pdf.h"
#include "kba/vector/transport/document_part.h"
#include "platform/gdi/metafile.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/win/file_replace.h"
#include "platform/win/text.h"

namespace {

// "There is nothing to export."
constexpr uint16_t kNothingToExportText = 2199;
// "The file could not be exported."
constexpr uint16_t kExportFailedText = 2278;

constexpr uint32_t kBoundsOfSelection = 256;
constexpr uint32_t kBoundsOfPage = 132;
constexpr uint32_t kRenderA = 0x200;
constexpr uint32_t kRenderB = 0x100;
constexpr uint32_t kKindMetafile = 5;
constexpr uint32_t kKindExport = 4;

// The options dialog's values.
constexpr uint32_t kDialogConfirmed = 60;
constexpr uint32_t kDialogPlaceable = 61;
constexpr uint32_t kDialogRenderA = 62;
constexpr uint32_t kDialogRenderB = 63;

// The value of the last occurrence of the option, or `fallback`.
intptr_t Option(const DirectExportJob& job, uint32_t id, intptr_t fallback) {
  // A repeated id takes its last value: 306 given as 3 and then 9 yields 9. An id that is present
  // without a value array yields 0, not the fallback.
  intptr_t value = fallback;
  for (uint32_t i = 0; i < job.option_count; ++i) {
    if (job.option_ids[i] == id) value = job.option_values ? job.option_values[i] : 0;
  }
  return value;
}

// The text's address travels in the option value, and an absent option gives null. Nothing is
// copied here, so the caller's text must still be valid when the writer reads it.
const wchar_t* TextOption(const DirectExportJob& job, uint32_t id) {
  return reinterpret_cast<const wchar_t*>(Option(job, id, 0));
}

// A compression setting that keeps the values from 1 to `last` and makes any other 0.
int32_t Bounded(const DirectExportJob& job, uint32_t id, intptr_t fallback, intptr_t last) {
  const intptr_t value = Option(job, id, fallback);
  // A value out of range becomes 0 rather than the fallback: with a last value of 5 and a fallback
  // of 1, an absent option gives 1 but a given 6 gives 0. The check precedes the cast, so a large
  // value cannot wrap into the range.
  return value >= 1 && value <= last ? static_cast<int32_t>(value) : 0;
}

bool HasExtension(const wchar_t* path, const wchar_t* extension) {
  const std::wstring_view whole(path), wanted(extension);
  // Without this check the subtraction below would wrap around for a path shorter than the
  // extension.
  if (whole.size() < wanted.size()) return false;
  const std::wstring_view tail = whole.substr(whole.size() - wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    // Only the path's character is lowered, so callers must pass the extension in lower case; then
    // ".PDF" matches ".pdf".
    if (std::towlower(static_cast<wint_t>(tail[i])) != static_cast<wint_t>(wanted[i])) return false;
  }
  return true;
}

// The bytes written as the whole content of the target, or the target left as it was.
HRESULT ReplaceTarget(const wchar_t* target, std::string_view bytes) {
  // The path is converted to UTF-8 for the replacing function, and every failure of it becomes
  // E_FAIL.
  return kp::ReplaceFileContent(kp::WideToUtf8(target), bytes) == 0 ? S_OK : E_FAIL;
}

// Options from the options dialog of the global UI manager: false when it was left without
// confirming. Without a manager the options stay as they are.
bool AskOptions(uint32_t confirmed_start, bool* placeable, bool* render_a, bool* render_b) {
  IOrvUIManager* manager = KvdGetGlobalUIManager(0);
  if (!manager) return true;
  int32_t group = -1;
  const bool found = manager->FindGroup(&GUID_UIDialogData, &group) == S_OK && group >= 0;
  // Value 60 is given its starting state before it is read below.
  if (found) KvdSetControlValue(manager, static_cast<uint32_t>(group), kDialogConfirmed, confirmed_start, 0);
  manager->Release();
  // Any value other than 1 counts as leaving the dialog, and the caller's options are then
  // untouched.
  if (KvdGetDialogData(kDialogConfirmed) != 1) return false;
  // The enhanced metafile export passes null here, as it has no placeable header to choose.
  if (placeable) *placeable = KvdGetDialogData(kDialogPlaceable) != 0;
  *render_a = KvdGetDialogData(kDialogRenderA) != 0;
  *render_b = KvdGetDialogData(kDialogRenderB) != 0;
  return true;
}

// The render flags of options 201 and 202, or of the dialog; S_FALSE when it was left.
HRESULT MetafileOptions(const DirectExportJob& job, uint32_t confirmed_start, bool* placeable, uint32_t* flags) {
  bool render_a = Option(job, 201, 0) != 0, render_b = Option(job, 202, 0) != 0;
  // Option 200 overrides the job's no_dialog, and a nonzero value skips the dialog. The dialog's
  // answers replace options 201 and 202, which is why those are read first. Both render choices
  // together give 0x300.
  if (!Option(job, 200, job.no_dialog) && !AskOptions(confirmed_start, placeable, &render_a, &render_b)) return S_FALSE;
  *flags = (render_a ? kRenderA : 0) | (render_b ? kRenderB : 0);
  return S_OK;
}

// Stores the low byte first whatever the alignment of the target: 0xCDD7 becomes D7 CD.
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

HRESULT ExportMetafile(DirectExportJob& job) {
  bool placeable = Option(job, 203, 1) != 0;
  uint32_t flags = 0;
  // S_FALSE from a dialog that was left passes straight through, before anything is drawn or
  // written.
  if (const HRESULT asked = MetafileOptions(job, 0, &placeable, &flags); asked != S_OK) return asked;
  const uint32_t block[4] = {flags, 1, kKindMetafile, 0};
  METAFILEPICT picture{};
  const HRESULT drawn = job.document->CreateMetafile(&picture, job.page, &job.bounds, nullptr, nullptr, block, 0,
                                                     static_cast<int32_t>(job.flags), 0, nullptr);
  if (FAILED(drawn)) return drawn;
  // The first call asks only for the size and the second fills the buffer; a size of 0 or a short
  // second read counts as failure.
  const UINT size = GetMetaFileBitsEx(picture.hMF, 0, nullptr);
  std::vector<uint8_t> bits(size);
  const bool taken = size > 0 && GetMetaFileBitsEx(picture.hMF, size, bits.data()) == size;
  // The metafile belongs to this function once drawn, so it is deleted before the result is
  // checked and no return path leaks it.
  DeleteMetaFile(picture.hMF);
  if (!taken) return E_FAIL;
  std::string content;
  // The placeable header has to precede the metafile's own bits. It gives the picture a size and a
  // scale, which a plain Windows metafile lacks.
  if (placeable) {
    uint8_t header[22];
    KvdPlaceableHeader(job.bounds.right - job.bounds.left, job.bounds.bottom - job.bounds.top, header);
    content.assign(reinterpret_cast<const char*>(header), sizeof header);
  }
  content.append(reinterpret_cast<const char*>(bits.data()), bits.size());
  return ReplaceTarget(job.path, content);
}

HRESULT ExportEnhancedMetafile(DirectExportJob& job) {
  uint32_t flags = 0;
  // No placeable header is offered or written, since an enhanced metafile carries its bounds in
  // its own header.
  if (const HRESULT asked = MetafileOptions(job, 1, nullptr, &flags); asked != S_OK) return asked;
  const uint32_t block[4] = {flags, 1, kKindMetafile, 0};
  HENHMETAFILE metafile = nullptr;
  const HRESULT drawn = job.document->CreateEnhMetafile(&metafile, job.page, &job.bounds, nullptr, nullptr, block, 0,
                                                        static_cast<int32_t>(job.flags), 0, nullptr);
  if (FAILED(drawn)) return drawn;
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<uint8_t> bits(size);
  const bool taken = size > 0 && GetEnhMetaFileBits(metafile, size, bits.data()) == size;
  // Deleted ahead of the check for the same reason as in ExportMetafile.
  DeleteEnhMetaFile(metafile);
  if (!taken) return E_FAIL;
  return ReplaceTarget(job.path, {reinterpret_cast<const char*>(bits.data()), bits.size()});
}

// The writer keeps its document in a file beside the target until it is finished, so the
// target is not emptied first.
HRESULT ExportPdf(DirectExportJob& job) {
  // Only this format needs the document's data; the metafiles are drawn through the document
  // interface.
  if (!job.data) return E_UNEXPECTED;
  CompressionTypes types;
  types.content = Bounded(job, 308, 1, 5);
  types.true_colour = Bounded(job, 309, 2, 5);
  types.other_images = Bounded(job, 310, 1, 5);
  types.fonts = Bounded(job, 311, 1, 5);
  // The level, the JPEG quality and the resolution limit are passed on as given, while the
  // settings read through Bounded fall to 0 when out of range.
  types.level = static_cast<int32_t>(Option(job, 306, 7));
  types.jpeg_quality = static_cast<int32_t>(Option(job, 307, 85));
  types.resampling = Bounded(job, 314, 2, 3);
  types.resolution_limit = static_cast<int32_t>(Option(job, 313, 150));
  std::vector<int> pages{job.page};
  const intptr_t first = Option(job, 304, -1), last = Option(job, 305, -1);
  // A range needs both ends: 304 = 2 and 305 = 5 export pages 2, 3, 4 and 5, while one end alone
  // is ignored and the job's page is exported. A reversed range fails before the writer exists.
  if (first != -1 && last != -1) {
    if (last < first) return E_INVALIDARG;
    pages.clear();
    for (intptr_t page = first; page <= last; ++page) pages.push_back(static_cast<int>(page));
    // A page range means whole pages, so the selection flag that FindBounds may have set is
    // dropped. The job is the caller's object, so the change remains visible there.
    job.flags &= ~kExportJobSelection;
  }
  // The lowest three bits are set for each PDF; option 201 alone makes the flags 0x207.
  const uint32_t render = 0x7 | (Option(job, 201, 0) ? kRenderA : 0) | (Option(job, 202, 0) ? kRenderB : 0);
  CExportPDF writer(job.path, 0, 1, nullptr, static_cast<int>(Option(job, 303, 1)), &types, TextOption(job, 300),
                    TextOption(job, 301), TextOption(job, 302), TextOption(job, 312), TextOption(job, 315));
  const HRESULT exported = job.data->ExportPages(&writer, pages.data(), static_cast<int>(pages.size()),
                                                 {24, render, 1, kKindExport, 0, 0}, 0, job.flags,
                                                 static_cast<uint32_t>(Option(job, 204, 96)), nullptr, nullptr);
  if (FAILED(exported)) {
    writer.Cancelled = true;  // thrown away, not finished over the earlier file
    return exported;
  }
  // The writer has to be finished explicitly after the pages, and any answer but EXPORT_OK is
  // reported as E_FAIL.
  return writer.Finish() == EXPORT_OK ? S_OK : E_FAIL;
}

// The raster formats: their settings step always answers cancel here, so nothing is written.
HRESULT ExportRaster(DirectExportJob&) { return S_FALSE; }

using ExportEntry = HRESULT (*)(DirectExportJob&);

// The ending of the path alone chooses the format. The raster lookup comes last, and null tells
// KvdDirectExport that the job is not its own.
ExportEntry EntryOf(const wchar_t* path) {
  if (HasExtension(path, L".wmf")) return ExportMetafile;
  if (HasExtension(path, L".emf")) return ExportEnhancedMetafile;
  if (HasExtension(path, L".pdf")) return ExportPdf;
  if (KIMGetFormatFileExtW(path) != 0) return ExportRaster;
  return nullptr;
}

// The bounds of the selected objects when the selection lies on the job's page, or of the
// whole page; false when the query fails.
bool FindBounds(DirectExportJob& job) {
  // The query also returns two further rectangles, which are not used here.
  RECT drawn{}, exact{};
  if (!job.selection_only) {
    return SUCCEEDED(job.document->GetPageBounds(job.page, kBoundsOfPage, &job.bounds, &drawn, &exact));
  }
  job.flags |= kExportJobSelection;
  auto selection = KvdDocumentPart(&IOrvDocument::GetSelection, *job.document);
  const tagSELECTIONINFO* info = nullptr;
  // No usable selection on this page is not a failed query: the bounds stay as the caller gave
  // them, and if those are all zero KvdDirectExport reports that there is nothing to export.
  if (!selection || FAILED(selection->GetInfo(&info)) || !info || info->count == 0 || info->page != job.page)
    return true;
  return SUCCEEDED(job.document->GetPageBounds(job.page, kBoundsOfSelection, &job.bounds, &drawn, &exact));
}

// Only the all-zero rectangle counts as empty; one without area at another position does not.
bool Empty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

void KvdPlaceableHeader(int32_t width, int32_t height, uint8_t (&header)[22]) {
  int32_t units = 25400;
  // The header's sides are 16-bit fields. Halving the units with the sides keeps the physical
  // size: 100000 by 50000 at 25400 units per inch becomes 25000 by 12500 at 6350. The units never
  // drop below 1.
  while (width > 32000 || height > 32000) {
    width /= 2;
    height /= 2;
    if (units > 1) units /= 2;
  }
  // The first two words are the format's 32-bit key, low half first. The box starts at 0, 0, so
  // its right and bottom are the width and height.
  const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                              static_cast<uint16_t>(units), 0, 0};
  uint16_t checksum = 0;
  for (int i = 0; i < 10; ++i) {
    Put16(header + 2 * i, words[i]);
    checksum ^= words[i];
  }
  // The checksum is the exclusive or of the ten words before it and takes the last two of the 22
  // bytes.
  Put16(header + 20, checksum);
}

HRESULT KvdDirectExport(DirectExportJob& job) {
  job.handled = false;
  const ExportEntry entry = job.path ? EntryOf(job.path) : nullptr;
  // With handled false and S_FALSE, the caller learns that this path's format is not exported
  // here.
  if (!entry) return S_FALSE;
  job.handled = true;
  if (!FindBounds(job) || Empty(job.bounds)) {
    KvdMessageBox(nullptr, kNothingToExportText, MB_ICONINFORMATION, 0);
    // The user has been told, so an empty export counts as handled and successful although no file
    // was written.
    return S_OK;
  }
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  HRESULT result;
  // The exports build their content in memory, so a failed allocation is turned into a result here
  // and the cursor is still restored.
  try {
    result = entry(job);
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  SetCursor(previous);
  // S_FALSE is not a failure, so leaving the options dialog shows no message.
  if (FAILED(result)) KvdMessageBox(nullptr, kExportFailedText, MB_ICONWARNING, 0);
  return result;
}
