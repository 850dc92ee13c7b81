// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/develop_history.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kdrk/settings/settings_package.h"
#include "kdrk/settings/temp_files.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/text.h"

namespace kdrk {

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kClipboardName[] = L"kelvo_raw_clipboard.kdv";
constexpr uint32_t kHistoryVersion = 1;
// Four 32-bit words: id, kind, value and the length of the settings file that follows.
constexpr size_t kRecordHeader = 16;
constexpr UINT kPreviewFormat = 30;
constexpr UINT kPreviewLoadFlags = 0x30FFFF;
constexpr unsigned long long kPreviewFreeSpace = 1ull << 30;

// The resource number of each action's name.
constexpr std::pair<int, UINT> kActionNames[] = {
    {0, 31253},  {1, 31315},  {2, 31317},  {3, 31316},  {4, 31272},  {5, 31302},    {6, 31296},  {7, 31261},
    {8, 31301},  {9, 31309},  {10, 31308}, {11, 31310}, {12, 31256}, {13, 31303},   {14, 31265}, {15, 31264},
    {16, 31268}, {17, 31266}, {18, 31299}, {19, 31297}, {24, 31257}, {25, 31305},   {45, 31305}, {34, 31269},
    {36, 31267}, {26, 31283}, {28, 31279}, {30, 31280}, {32, 31282}, {67, 31281},   {27, 31289}, {29, 31285},
    {31, 31286}, {33, 31288}, {68, 31287}, {40, 31292}, {4103, 31254}, {41, 31304}, {42, 31275}, {43, 31274},
    {44, 31273}, {48, 31314}, {46, 31260}, {49, 31258}, {50, 31262}, {47, 31293},   {89, 31306}, {85, 31331},
    {86, 31332}, {51, 31292}, {52, 31240}, {53, 31252}, {54, 31236}, {55, 31237},   {56, 31248}, {57, 31249},
    {58, 31245}, {59, 31250}, {60, 31238}, {61, 31239}, {62, 31243}, {63, 31244},   {64, 31242}, {87, 31251},
    {70, 31224}, {71, 31235}, {72, 31220}, {73, 31221}, {74, 31231}, {75, 31232},   {76, 31229}, {77, 31233},
    {78, 31222}, {79, 31223}, {80, 31227}, {81, 31228}, {82, 31226}, {88, 31234},
};
constexpr UINT kOtherActionName = 31300;

bool Between(int id, int low, int high) { return id >= low && id <= high; }

std::wstring Formatted(const wchar_t* format, double value) {
  wchar_t text[64];
  std::swprintf(text, 64, format, value);
  return text;
}

std::wstring Formatted(const wchar_t* format, int value) {
  wchar_t text[64];
  std::swprintf(text, 64, format, value);
  return text;
}

// Gives nullopt for a file that cannot be opened or read, which keeps it apart from an empty file.
std::optional<std::string> ReadWhole(const std::wstring& path) {
  std::ifstream in(kp::WideToUtf8(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteWhole(const std::wstring& path, const BYTE* bytes, size_t length) {
  std::ofstream out(kp::WideToUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
  // Closing flushes the buffer, so a write that fails late, as on a full disk, still shows in the
  // stream state tested next.
  out.close();
  return static_cast<bool>(out);
}

// Removal is best effort: an empty path or a file already gone is no error, so callers need not
// check first.
void RemoveFile(const std::wstring& path) {
  if (path.empty()) return;
  std::error_code ignored;
  fs::remove(kp::WideToUtf8(path), ignored);
}

bool IsFile(const std::wstring& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(kp::WideToUtf8(path), error);
}

// Least significant byte first on any machine: 1 becomes 01 00 00 00. GetU32 is the inverse.
void PutU32(std::vector<BYTE>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

uint32_t GetU32(const BYTE* bytes) {
  return bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

}  // namespace

CDevelopHistory::CDevelopHistory() : folder_(MakeTempSubfolder("KVH")) { SetClipboardFolder(GetSettingsFolder()); }

CDevelopHistory::~CDevelopHistory() {
  Truncate(0);
  if (folder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(kp::WideToUtf8(folder_), ignored);
}

// A negative `from` counts as 0, and one at or past the end drops nothing. The files go before the
// entries, which hold the only record of their paths.
void CDevelopHistory::Truncate(int from) {
  if (from < 0) from = 0;
  if (from >= GetCount()) return;
  for (size_t i = static_cast<size_t>(from); i < steps_.size(); ++i) {
    RemoveFile(steps_[i].file);
    RemoveFile(steps_[i].preview);
  }
  steps_.resize(static_cast<size_t>(from));
}

std::wstring CDevelopHistory::NewStepFile() const { return MakeTempFileIn(folder_, L"KVH", L".kdv"); }

// Takes over `file`: it ends up owned by a step or is deleted when the history is full. The merge
// test compares `id`, while the stored action takes its id from `change` when there is one.
BOOL CDevelopHistory::Append(int id, const std::wstring& file, const ParamChange* change) {
  const bool merges = !steps_.empty() && steps_.back().action.id == id && id != kStepStoredSettings;
  if (merges) {
    // Dropping the last step first makes room, so a merge works even in a full history: 4096 steps
    // go to 4095 and back to 4096.
    Truncate(GetCount() - 1);
  } else if (GetCount() >= kMaxSteps) {
    RemoveFile(file);
    return FALSE;
  }
  Step step;
  step.file = file;
  if (change) {
    const int kind = static_cast<int>(change->kind);
    // The value is kept for kinds 1 and 2 and is 0 for others; SaveToBlob and LoadFromBlob apply
    // the same rule, so an action survives the round trip unchanged.
    step.action = HistoryAction{static_cast<int>(change->id), kind, kind == 1 || kind == 2 ? change->value : 0};
  } else {
    step.action = HistoryAction{id, 0, 0};
  }
  steps_.push_back(std::move(step));
  return TRUE;
}

// The settings are written before the step list is touched, so a failed write leaves the steps as
// they were, and the partial file is removed.
BOOL CDevelopHistory::AddStep(int id, const CParamLib& record, const ParamChange* change) {
  const std::wstring file = NewStepFile();
  if (file.empty()) return FALSE;
  if (!record.SaveToFile(file.c_str(), kAllGroups)) {
    RemoveFile(file);
    return FALSE;
  }
  return Append(id, file, change);
}

// The truncation comes before the new file is written, so the dropped steps stay dropped even when
// the add fails.
BOOL CDevelopHistory::InsertStep(int id, const CParamLib& record, int position, const ParamChange* change) {
  if (position <= kMaxSteps - 2) Truncate(position);
  return AddStep(id, record, change);
}

BOOL CDevelopHistory::AddStepData(int id, const BYTE* bytes, size_t length, const ParamChange* change) {
  const std::wstring file = NewStepFile();
  if (file.empty()) return FALSE;
  if (!WriteWhole(file, bytes, length)) {
    RemoveFile(file);
    return FALSE;
  }
  return Append(id, file, change);
}

BOOL CDevelopHistory::LoadStep(int index, CParamLib& record) const {
  // The range test must come first, because StepFile indexes the list unchecked.
  if (index < 0 || index >= GetCount() || !IsFile(StepFile(index))) return FALSE;
  return record.LoadFromFile(StepFile(index).c_str(), kAllGroups, 0);
}

const HistoryAction* CDevelopHistory::GetStep(int index) const {
  return index >= 0 && index < GetCount() ? &steps_[static_cast<size_t>(index)].action : nullptr;
}

BOOL CDevelopHistory::HasStepPreview(int index) const {
  return index >= 0 && index < GetCount() && IsFile(steps_[static_cast<size_t>(index)].preview);
}

HIMAGE CDevelopHistory::LoadStepPreview(int index, HWND owner, KimProgressCallback progress, void* user) const {
  if (!HasStepPreview(index)) return 0;
  return KimLoadImageFromFileW(steps_[static_cast<size_t>(index)].preview.c_str(), 0, kPreviewFormat,
                               kPreviewLoadFlags, owner, progress, user);
}

// The old preview goes before the new one is tried, so after a failure the step has no preview
// rather than a stale one.
BOOL CDevelopHistory::SaveStepPreview(int index, HIMAGE image) {
  if (index < 0 || index >= GetCount() || steps_[static_cast<size_t>(index)].file.empty()) return FALSE;
  Step& step = steps_[static_cast<size_t>(index)];
  RemoveFile(step.preview);
  step.preview.clear();
  struct statvfs space {};
  const std::string folder = fs::path(kp::WideToUtf8(step.file)).parent_path().string();
  // f_bavail counts blocks open to ordinary users, in units of f_frsize. When statvfs itself
  // fails, the space test is skipped and the save is tried.
  if (statvfs(folder.c_str(), &space) == 0 &&
      static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < kPreviewFreeSpace) {
    return FALSE;
  }
  const std::wstring path = step.file + L".tif";
  tagKbaFormatInfo format{};
  format.format_id = kPreviewFormat;
  if (!image || !KimSaveImageToFileW(path.c_str(), image, &format, nullptr, nullptr, nullptr)) {
    RemoveFile(path);
    return FALSE;
  }
  // Recorded after a successful save, so HasStepPreview does not report a half-written file.
  step.preview = path;
  return TRUE;
}

// Built in a local buffer and moved out at the end: when a step's file cannot be read or is too
// large, the caller gets FALSE and an empty image. One step with a 500-byte settings file gives 4
// + 16 + 500 = 520 bytes.
BOOL CDevelopHistory::SaveToBlob(std::vector<BYTE>& image) const {
  image.clear();
  if (GetCount() <= 1) {
    CParamLib first;
    if (GetCount() == 1 && IsFile(StepFile(0))) first.LoadFromFile(StepFile(0).c_str(), kAllGroups, 0);
    // With no steps, or with the one step's file gone, `first` is still a fresh record and counts
    // as default. A single step with other settings falls through and is written in full.
    if (first.IsDefault()) {
      image = MakeEmptyBlob();
      return TRUE;
    }
  }
  std::vector<BYTE> out;
  PutU32(out, kHistoryVersion);
  for (const Step& step : steps_) {
    const std::optional<std::string> settings = ReadWhole(step.file);
    // The limit also guarantees that the size fits the 32-bit length word.
    if (!settings || settings->size() > kMaxImageBytes) return FALSE;
    PutU32(out, static_cast<uint32_t>(step.action.id));
    PutU32(out, static_cast<uint32_t>(step.action.kind));
    PutU32(out, step.action.kind == 1 || step.action.kind == 2 ? step.action.value : 0);
    PutU32(out, static_cast<uint32_t>(settings->size()));
    out.insert(out.end(), settings->begin(), settings->end());
  }
  image = std::move(out);
  return TRUE;
}

void CDevelopHistory::LoadFromBlob(const BYTE* bytes, size_t length) {
  // Returns before the truncation, so an image of the version word alone, such as MakeEmptyBlob
  // makes, leaves the present steps in place.
  if (!bytes || length <= 4) return;
  Truncate(0);
  if (GetU32(bytes) >= 2) return;
  size_t at = 4;
  // `at` starts at 4 with length above 4 and moves on only after its bounds are checked, so the
  // unsigned subtraction cannot wrap. Fewer than 16 bytes left over are ignored.
  while (length - at >= kRecordHeader) {
    const BYTE* header = bytes + at;
    const int id = static_cast<int>(GetU32(header));
    const int kind = static_cast<int>(GetU32(header + 4));
    const UINT value = kind == 1 || kind == 2 ? GetU32(header + 8) : 0;
    const size_t size = GetU32(header + 12);
    at += kRecordHeader;
    // A record without settings makes no step; its header is already skipped, so reading goes on
    // with the next record.
    if (size == 0) continue;
    // A record that runs past the image is dropped, and what follows with it.
    if (size > length - at) return;
    const ParamChange change{static_cast<UINT>(id), static_cast<UINT>(kind), value};
    // Goes through Append, so neighbouring records with the same id merge here too, except stored
    // settings. The result is not checked: a record that cannot be added does not stop the ones
    // after it.
    AddStepData(id, bytes + at, size, &change);
    at += size;
  }
}

void CDevelopHistory::LoadFromPhotoData(const BYTE* bytes, size_t length) {
  if (!bytes || length == 0) return;
  const std::optional<std::string> image =
      PackagedMember(std::string_view(reinterpret_cast<const char*>(bytes), length), "history.dat", kMaxImageBytes);
  if (!image) return;
  LoadFromBlob(reinterpret_cast<const BYTE*>(image->data()), image->size());
}

// An id missing from the table, such as 4107, gets the shared fallback name.
UINT CDevelopHistory::ActionTextId(int id) {
  for (const auto& [action, text] : kActionNames) {
    if (action == id) return text;
  }
  return kOtherActionName;
}

// An empty result means that the row shows no value, as for changes that are neither float nor
// int.
std::wstring CDevelopHistory::ValueText(const HistoryAction& action) {
  const int id = action.id;
  if (action.kind == kChangeFloat) {
    float value = 0;
    // The value word holds the float's bit pattern, as CParamLib::SetFloat sends it, so it is
    // copied bit for bit and not converted.
    std::memcpy(&value, &action.value, sizeof value);
    // Examples: 12.4 reads "+12" for id 2 and "12" for id 3; 1.5 reads "1.5" for id 10 and "+1.5"
    // for other ids.
    const wchar_t* format = id == 2 ? L"%+.0f" : id == 3 ? L"%.0f" : id == 10 ? L"%.1f" : L"%+.1f";
    return Formatted(format, static_cast<double>(value));
  }
  if (action.kind != kChangeInt) return std::wstring();
  const int value = static_cast<int>(action.value);
  // These ids take integer values but show the action's name alone.
  if (id == 1 || id == 14 || id == 16 || id == 17 || id == 25 || id == 36 || Between(id, 70, 82) || id == 89 ||
      id == 4107 || id == 4108) {
    return std::wstring();
  }
  if (id == 9 || id == 11 || id == 12 || Between(id, 52, 64)) return Formatted(L"%d", value);
  // The remaining ids fall into two styles: 80 reads "80%" for id 26, and "+80" for an id in none
  // of these lists.
  if (id == 18 || id == 19 || Between(id, 26, 33)) return Formatted(L"%d%%", value);
  return Formatted(L"%+d", value);
}

std::wstring CDevelopHistory::RowText(int index) const {
  const HistoryAction* action = GetStep(index);
  if (!action) return std::wstring();
  CString name;
  name.LoadStringW(AfxGetResourceHandle(), ActionTextId(action->id));
  std::wstring row = name.GetString();
  const std::wstring value = ValueText(*action);
  if (!value.empty()) row += L"\t" + value;
  return row;
}

void CDevelopHistory::SetClipboardFolder(const std::wstring& folder) { clipboard_path_ = folder + kClipboardName; }

BOOL CDevelopHistory::CopyToClipboard(const CParamLib& params, UINT mask) const {
  return params.SaveToFile(clipboard_path_.c_str(), mask);
}

BOOL CDevelopHistory::PasteFromClipboard(CParamLib& params) const {
  return params.LoadFromFile(clipboard_path_.c_str(), kAllGroups, 0);
}

// An existence test alone: a clipboard file that cannot be parsed still counts as not empty, and
// the paste then reports the failure.
BOOL CDevelopHistory::IsClipboardEmpty() const {
  std::error_code error;
  return !fs::exists(kp::WideToUtf8(clipboard_path_), error);
}

std::vector<BYTE> CDevelopHistory::MakeEmptyBlob() {
  std::vector<BYTE> image;
  PutU32(image, kHistoryVersion);
  return image;
}

}  // namespace kdrk
