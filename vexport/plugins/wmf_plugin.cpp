// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/wmf_plugin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "platform/gdi/objects.h"
#include "platform/win/text.h"
#include "vexport/plugins/placed_record.h"

namespace vexport {
namespace {

// Loads a metafile from a path into a heap-allocated WmfImport and sends it as one record through
// a transport core. BeginImport returns the import's address as the job, and RunImport and
// EndImport cast that number straight back, so a job must come from BeginImport and is dead after
// EndImport. The import owns the metafile handle until RunImport sees that the receiver has
// deleted it; whatever handle is left goes with the import.
constexpr uint32_t kMetafileObjectType = 57;
constexpr uint8_t kPlaceableFirstByte = 0xD7;
constexpr size_t kPlaceableHeader = 22;
// Byte offset of rclFrame in ENHMETAHEADER: two 4-byte fields and the 16-byte rclBounds precede
// it.
constexpr size_t kEnhancedFrame = 24;
constexpr int32_t kEnhancedUnitsPerInch = 2540;
constexpr int32_t kWindowsBoxScale = 20;

HENHMETAFILE Enhanced(HGDIOBJ metafile) { return reinterpret_cast<HENHMETAFILE>(metafile); }
HMETAFILE Windows(HGDIOBJ metafile) { return reinterpret_cast<HMETAFILE>(metafile); }

// Copies the bytes, so `at` needs no alignment; the caller makes sure that at + 2 stays within the
// vector.
int16_t Int16At(const std::vector<uint8_t>& bytes, size_t at) {
  int16_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

bool LoadEnhanced(const wchar_t* path, WmfImport* import) {
  const HENHMETAFILE metafile = GetEnhMetaFileW(path);
  int32_t frame[4];
  if (!metafile) return false;
  // No import owns the handle yet, so a failure here has to delete it.
  if (!WmfEnhancedFrame(metafile, frame)) {
    DeleteEnhMetaFile(metafile);
    return false;
  }
  import->kind = kEnhancedMetafile;
  import->metafile = reinterpret_cast<HGDIOBJ>(metafile);
  // The order is 0, width, 0, height, unlike the left, top, right, bottom of a Windows box: a
  // frame of 100, 200, 2640, 1470 gives 0, 2540, 0, 1270. WmfNaturalSize therefore reads the frame
  // again instead of this box.
  const int32_t box[4] = {0, std::abs(frame[2] - frame[0]), 0, std::abs(frame[3] - frame[1])};
  std::memcpy(import->box, box, sizeof box);
  import->units_per_inch = kEnhancedUnitsPerInch;
  return true;
}

// The whole file; a placeable header gives the box and is left out of the metafile.
bool LoadWindows(const wchar_t* path, WmfImport* import) {
  std::ifstream in(kp::WideToUtf8(path), std::ios::binary);
  if (!in) return false;
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  size_t skip = 0;
  int32_t box[4] = {0, 0, 0, 0};
  int32_t units_per_inch = 0;
  if (!bytes.empty() && bytes[0] == kPlaceableFirstByte) {
    if (bytes.size() < kPlaceableHeader) return false;
    // Four signed 16-bit values at offsets 6, 8, 10 and 12, widened with their sign.
    for (int i = 0; i < 4; ++i) box[i] = Int16At(bytes, 6 + 2 * static_cast<size_t>(i));
    // Unsigned, so a stored 40000 stays 40000 instead of turning into -25536.
    units_per_inch = static_cast<uint16_t>(Int16At(bytes, 14));
    skip = kPlaceableHeader;
  }
  // The subtraction cannot wrap: skip is nonzero only once the file is known to hold the 22 header
  // bytes.
  const HMETAFILE metafile =
      SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - skip), bytes.empty() ? nullptr : bytes.data() + skip);
  if (!metafile) return false;
  import->kind = kWindowsMetafile;
  import->metafile = reinterpret_cast<HGDIOBJ>(metafile);
  std::memcpy(import->box, box, sizeof box);
  import->units_per_inch = units_per_inch;
  return true;
}

// Compares without regard to case, so "A.WMF" counts. The answer only sets which loader goes
// first.
bool NamesWindowsMetafile(const wchar_t* path) {
  const std::wstring name(path);
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  std::wstring extension = name.substr(dot);
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension == L".wmf";
}

}  // namespace

bool WmfNaturalSize(const WmfImport& import, LONG* width, LONG* height) {
  if (import.kind == kEnhancedMetafile) {
    int32_t frame[4];
    if (!WmfEnhancedFrame(Enhanced(import.metafile), frame)) return false;
    // A frame 2540 wide comes out as exactly kOrvUnitsPerInch; the 0.5 added below rounds to the
    // nearest unit.
    const double scale = static_cast<double>(kOrvUnitsPerInch) / kEnhancedUnitsPerInch;
    *width = static_cast<LONG>(std::abs(static_cast<double>(frame[2]) - frame[0]) * scale + 0.5);
    *height = static_cast<LONG>(std::abs(static_cast<double>(frame[3]) - frame[1]) * scale + 0.5);
    return true;
  }
  *width = std::abs(import.box[2] - import.box[0]) * kWindowsBoxScale;
  *height = std::abs(import.box[3] - import.box[1]) * kWindowsBoxScale;
  // One empty side replaces both: a box of 0, 0, 100, 0 gives 2000 by 0 and so becomes the square.
  if (*width == 0 || *height == 0) *width = *height = kOrvUnitsPerInch;
  return true;
}

WmfImport::~WmfImport() {
  if (!metafile) return;
  if (kind == kEnhancedMetafile) DeleteEnhMetaFile(Enhanced(metafile));
  else DeleteMetaFile(Windows(metafile));
}

bool WmfEnhancedFrame(HENHMETAFILE metafile, int32_t frame[4]) {
  // With no buffer the call returns the size needed, and 0 on failure, which the next check turns
  // away along with anything under 40 bytes.
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  if (size < kEnhancedFrame + 16) return false;
  std::vector<BYTE> bytes(size);
  if (GetEnhMetaFileBits(metafile, size, bytes.data()) != size) return false;
  std::memcpy(frame, bytes.data() + kEnhancedFrame, 16);
  return true;
}

bool WmfLoadFile(const wchar_t* path, WmfImport* import) {
  // Either loader writes to the import only after its last failure return, so the second starts
  // from an untouched one.
  if (NamesWindowsMetafile(path)) return LoadWindows(path, import) || LoadEnhanced(path, import);
  return LoadEnhanced(path, import) || LoadWindows(path, import);
}

HRESULT CIEWmfPlugin::BeginImport(IUnknown* document, IUnknown*, tagORVIESOURCE* source, uint32_t, uint32_t* state,
                                  uint64_t* job) {
  if (!document || !source || !state || !job || source->kind != kEndpointPath || !source->path) return E_INVALIDARG;
  auto* import = new (std::nothrow) WmfImport;
  if (!import) return E_OUTOFMEMORY;
  bool loaded = false;
  // The loaders allocate strings and buffers; catching here frees the import and turns the
  // exception into an HRESULT.
  try {
    loaded = WmfLoadFile(source->path, import);
  } catch (const std::bad_alloc&) {
    delete import;
    return E_OUTOFMEMORY;
  }
  if (!loaded) {
    delete import;
    return E_FAIL;
  }
  *job = reinterpret_cast<uintptr_t>(import);
  return S_OK;
}

HRESULT CIEWmfPlugin::RunImport(IOrvTransportCore* core, void* channel, const RECT* insertion, void*, const SIZE*,
                                uint32_t, uint64_t job) {
  if (!core || !insertion || !job) return E_INVALIDARG;
  WmfImport& import = *reinterpret_cast<WmfImport*>(static_cast<uintptr_t>(job));
  // Null once an earlier run's receiver has taken the metafile, so a job delivers it only once.
  if (!import.metafile) return E_FAIL;
  RECT r = *insertion;
  // Measured before a point is widened below, so PutRectangle gets the caller's own extent beside
  // the final rectangle.
  const LONG given_width = std::abs(r.right - r.left), given_height = std::abs(r.bottom - r.top);
  if (IsPointRect(r)) {
    LONG width = 0, height = 0;
    if (!WmfNaturalSize(import, &width, &height)) return E_FAIL;
    r.right = r.left + width;
    r.bottom = r.top + height;
  }
  try {
    // The fields written below fill 76 to 104: kind (4 bytes), handle (8) and box (16).
    PlacedRecord record = NewPlacedRecord(kMetafileObjectType, 104, 0, 0, 0);
    PutRectangle(record, r, given_width, given_height);
    PutField<uint32_t>(record, 76, import.kind);
    PutField<uint64_t>(record, 80, reinterpret_cast<uintptr_t>(import.metafile));
    std::memcpy(record.data() + 88, import.box, sizeof import.box);
    const HRESULT sent = objTransportMetafile(core, channel, 0, HeaderOf(record));
    // The receiver replays the metafile and deletes it once it has taken it.
    const DWORD live = import.kind == kEnhancedMetafile ? OBJ_ENHMETAFILE : OBJ_METAFILE;
    // Checked whatever `sent` says; clearing the handle keeps the destructor from deleting it a
    // second time.
    if (GetObjectType(import.metafile) != live) import.metafile = nullptr;
    return sent;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CIEWmfPlugin::EndImport(uint32_t, uint64_t job) {
  if (!job) return E_INVALIDARG;
  // Also frees a metafile that was never sent or that the receiver left alone.
  delete reinterpret_cast<WmfImport*>(static_cast<uintptr_t>(job));
  return S_OK;
}

}  // namespace vexport
