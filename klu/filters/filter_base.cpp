// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_base.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "kba/compositing.h"
#include "kba/image_scaling.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_depth.h"
#include "kba/kim_icm.h"
#include "kba/kim_pages.h"
#include "kba/kim_prepare.h"
#include "kba/registry.h"
#include "klu/filters/filter_file_object.h"
#include "klu/filters/filter_helpers.h"
#include "platform/win/registry.h"

namespace {

// Runs one filter element over a file image and keeps its settings. Parameters sit in a list of
// typed entries; the getters look there first and fall back to the subclass's default tables, and
// the registry routines save and reload the same list. ApplyToImage is the entry point: it copies
// the work images when no pixels change, otherwise lets ApplyToPages convert each page, call
// Process and collect the results, then has UpdateTarget set the output format and name.
// PageImages and PageResults hold images between these steps, so an early return frees whatever
// has not been handed on.
template <typename Entry>
const Entry* FindDefault(const Entry* table, const wchar_t* name) {
  // A subclass without defaults of some type passes a null table, and its lookups then find
  // nothing.
  if (table == nullptr || name == nullptr) return nullptr;
  // The entry with the empty name is the only end mark, so a table must have one. Names are
  // compared with case.
  for (; table->name[0] != L'\0'; ++table) {
    if (std::wcscmp(table->name, name) == 0) return table;
  }
  return nullptr;
}

std::wstring Formatted(const wchar_t* format, double value) {
  // 64 characters hold any finite float in "%16.6f": the largest has 39 digits before the point,
  // so with sign, point and six decimals it takes 47.
  wchar_t text[64];
  std::swprintf(text, 64, format, value);
  return text;
}

std::wstring FormattedInt(int value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%d", value);
  return text;
}

// The registry key under the application's root, opened for reading; null when it is missing.
HKEY OpenKey(const wchar_t* key) {
  HKEY root = KbaGetRegRootKey(0, 1);
  if (root == nullptr) return nullptr;
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, key, 0, KEY_READ, &opened);
  // The opened subkey stays valid without its root handle. The caller closes the subkey.
  RegCloseKey(root);
  return status == ERROR_SUCCESS ? opened : nullptr;
}


bool SameSize(HIMAGE a, HIMAGE b) { return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b); }

// A new image of the page's size converted to the depth code (35 is 8-bit grey), or 0.
HIMAGE ConvertedCopy(HIMAGE image, int depthCode) {
  // Code 35 names a kind of image rather than a bit count, so the new image gets 8 bits while the
  // conversion still receives 35. Other codes, such as 16 or 48, serve as both.
  const int bits = depthCode == 35 ? 8 : depthCode;
  HIMAGE copy = KimCreateImageEx(KIMWidth(image), KIMHeight(image), bits, 0, 1);
  if (copy == 0) return 0;
  if (KimConvertColors(image, copy, 0, static_cast<unsigned long>(depthCode), 0, nullptr, nullptr, 0) == 0) {
    KIMDeleteImage(copy);
    return 0;
  }
  KimTransferExtendedData(image, copy, 0, 0, 0, 0, 0);
  return copy;
}

// The mask in the kind the page's depth needs: 8-bit grey beside 8- and 24-bit pages, 16 bits
// beside 16- and 48-bit pages; the mask itself when it fits or cannot be converted.
HIMAGE MatchMaskDepth(HIMAGE mask, HIMAGE page) {
  // Works on the page as it will be processed, so call it after the depth conversion: an 8-bit
  // mask beside a page raised to 48 bits becomes a 16-bit copy. The caller owns the result only
  // when it differs from the mask passed in.
  const int bits = KIMbpp(page);
  const bool deep = bits == 16 || bits == 48;
  if (deep && KIMbpp(mask) != 16) {
    HIMAGE converted = ConvertedCopy(mask, 16);
    return converted != 0 ? converted : mask;
  }
  if (!deep && KIMbpp(mask) != 8) {
    HIMAGE converted = ConvertedCopy(mask, 35);
    return converted != 0 ? converted : mask;
  }
  return mask;
}

// Owns the images one page makes until they are handed on.
struct PageImages {
  HIMAGE page = 0;       // page of the work source (not owned)
  HIMAGE converted = 0;  // C when it differs from the page (owned until it joins the file)
  HIMAGE mask = 0;       // A, page of the work mask (not owned)
  HIMAGE maskUsed = 0;   // the mask given to Process (owned when it differs from A)
  HIMAGE target = 0;     // T (owned until it joins the result)
  ~PageImages() {
    if (converted != 0) KIMDeleteImage(converted);
    // The mask in use may be the work mask's own page, which belongs to the file and must not be
    // deleted here.
    if (maskUsed != 0 && maskUsed != mask) KIMDeleteImage(maskUsed);
    if (target != 0) KIMDeleteImage(target);
  }
  HIMAGE Working() const { return converted != 0 ? converted : page; }
  // C as a private copy, before an in-place change.
  HIMAGE Private() {
    // Copies at most once; later calls return the same image, so successive in-place changes add
    // up without touching the work source.
    if (converted == 0) converted = KIMCreateImageFrom(page, 0);
    return converted;
  }
};

// The multi-page result and its mask, built page by page.
struct PageResults {
  HIMAGE result = 0;
  std::vector<HIMAGE> masks;  // one per page, 0 for none (owned)
  bool anyMask = false;
  ~PageResults() {
    if (result != 0) KIMDeleteImage(result);
    for (HIMAGE m : masks)
      if (m != 0) KIMDeleteImage(m);
  }
  // Takes ownership of the page. The first page becomes the container for the others, so pages
  // must arrive in order; the index counts from 1 while KimAddPage gets it from 0, so page 3 is
  // added at position 2.
  void Add(HIMAGE page, int index) {
    if (result == 0) {
      result = page;
    } else {
      KimAddPage(result, page, index - 1);
    }
  }
  void AddMask(HIMAGE mask) {
    masks.push_back(mask);
    anyMask = anyMask || mask != 0;
  }
  // The multi-page mask (empty images for pages without one), or 0 when no page has one.
  HIMAGE TakeMask() {
    if (!anyMask) return 0;
    HIMAGE whole = 0;
    for (size_t i = 0; i < masks.size(); ++i) {
      HIMAGE m = masks[i] != 0 ? masks[i] : KIMCreateEmptyImage();
      // The image now belongs to the joined mask; left in the list, it would be deleted again by
      // the destructor.
      masks[i] = 0;
      if (whole == 0) {
        whole = m;
      } else {
        KimAddPage(whole, m, static_cast<int>(i));
      }
    }
    masks.clear();
    return whole;
  }
  HIMAGE TakeResult() {
    HIMAGE r = result;
    result = 0;
    return r;
  }
};

}  // namespace

int FilterProgressAdapterCallback(void* data, int position, int x, int y) {
  auto* adapter = static_cast<sFilterProgressAdapter*>(data);
  if (adapter == nullptr) return 0;
  // Unequal x and y announce a stage's total in y and report nothing; 0 lets the operation go on.
  // With x equal to y the call is a step: position 0 raises the count by one, so 2 becomes 3,
  // while position 5 sets it to 5.
  if (x != y) {
    adapter->total = y;
    return 0;
  }
  adapter->done = position == 0 ? adapter->done + 1 : position;
  return adapter->progressFn != nullptr ? adapter->progressFn(adapter->done, adapter->total, adapter->progressData)
                                        : 0;
}

CFilterBaseClass::CFilterBaseClass(const sFilterIntDefault* intDefaults, const sFilterFloatDefault* floatDefaults,
                                   const sFilterStringDefault* stringDefaults)
    : intDefaults_(intDefaults), floatDefaults_(floatDefaults), stringDefaults_(stringDefaults) {}

CFilterBaseClass::~CFilterBaseClass() = default;

// The base has no built-in map. A subclass that overrides this supplies the block GetBinary
// returns when none is stored.
void CFilterBaseClass::GetHSMap(const wchar_t*, sHSMapEntry** data, int* count) {
  if (data != nullptr) *data = nullptr;
  if (count != nullptr) *count = 0;
}

void CFilterBaseClass::GetDefaultFloat(const wchar_t* name, float* out) {
  const auto* entry = FindDefault(floatDefaults_, name);
  *out = entry != nullptr ? entry->value : 0.0f;
}

void CFilterBaseClass::GetDefaultInt(const wchar_t* name, int* out) {
  const auto* entry = FindDefault(intDefaults_, name);
  *out = entry != nullptr ? entry->value : 0;
}

void CFilterBaseClass::GetDefaultString(const wchar_t* name, const wchar_t** out) {
  const auto* entry = FindDefault(stringDefaults_, name);
  *out = entry != nullptr ? entry->value : nullptr;
}

sFilterParam* CFilterBaseClass::Find(const wchar_t* name) {
  if (name == nullptr) return nullptr;
  for (sFilterParam& p : params_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The list keeps its entries in place, so the reference stays valid while other parameters are
// added, until the list itself is cleared or replaced.
sFilterParam& CFilterBaseClass::FindOrAdd(const wchar_t* name) {
  if (sFilterParam* p = Find(name)) return *p;
  params_.push_back(sFilterParam{});
  params_.back().name = name;
  return params_.back();
}

// Writes a value in every case; the result tells whether it is the stored one. A parameter of
// another type counts as missing, so text "5" gives the default and 0. Asking for the default
// outright gives 1.
int CFilterBaseClass::GetInt(const wchar_t* name, int* out, int useDefault) {
  const sFilterParam* p = useDefault != 0 ? nullptr : Find(name);
  if (p != nullptr && p->type == sFilterParam::kInt) {
    *out = static_cast<int>(p->number);
    return 1;
  }
  GetDefaultInt(name, out);
  return useDefault != 0 ? 1 : 0;
}

int CFilterBaseClass::GetUInt(const wchar_t* name, unsigned* out, int useDefault) {
  int value = 0;
  const int result = GetInt(name, &value, useDefault);
  *out = static_cast<unsigned>(value);
  return result;
}

// More lenient than GetInt: integers are converted and text is parsed, since LoadFromRegistry
// brings floats back as strings. Only a missing parameter or a byte block gives the default.
int CFilterBaseClass::GetFloat(const wchar_t* name, float* out, int useDefault) {
  const sFilterParam* p = useDefault != 0 ? nullptr : Find(name);
  if (p == nullptr || p->type == sFilterParam::kBinary) {
    GetDefaultFloat(name, out);
    return useDefault != 0 ? 1 : 0;
  }
  if (p->type == sFilterParam::kFloat) {
    std::memcpy(out, &p->number, sizeof(float));
  } else if (p->type == sFilterParam::kInt) {
    *out = static_cast<float>(static_cast<int>(p->number));
  } else {
    // A float stored as text comes back as a string parameter; at most 259 characters count.
    const std::wstring text = p->text.substr(0, 259);
    *out = std::wcstof(text.c_str(), nullptr);
  }
  return 1;
}

// Gives the text of a parameter of any type, so an integer 5 reads as "5" and a byte block as an
// empty string, not as the default. The pointer refers to the stored text and is valid only until
// that parameter is set again or the list is replaced.
void CFilterBaseClass::GetString(const wchar_t* name, const wchar_t** out, int useDefault) {
  const sFilterParam* p = useDefault != 0 ? nullptr : Find(name);
  if (p != nullptr) {
    *out = p->text.c_str();
    return;
  }
  GetDefaultString(name, out);
}

void CFilterBaseClass::GetBinary(const wchar_t* name, void** data, int* length, int useDefault) {
  sFilterParam* p = useDefault != 0 ? nullptr : Find(name);
  // A stored block that was emptied gives null and length 0; it does not fall back to GetHSMap.
  if (p != nullptr && p->type == sFilterParam::kBinary) {
    *data = p->block.empty() ? nullptr : p->block.data();
    *length = static_cast<int>(p->number);
    return;
  }
  sHSMapEntry* map = nullptr;
  GetHSMap(name, &map, length);
  *data = map;
}

void CFilterBaseClass::SetInt(const wchar_t* name, int value) {
  sFilterParam& p = FindOrAdd(name);
  p.type = sFilterParam::kInt;
  p.number = static_cast<uint32_t>(value);
  p.text = FormattedInt(value);
  p.block.clear();
}

void CFilterBaseClass::SetFloat(const wchar_t* name, float value) {
  sFilterParam& p = FindOrAdd(name);
  p.type = sFilterParam::kFloat;
  // The number keeps the exact bits for use in memory, while the registry receives only the text,
  // with six decimals: 0.1234567 comes back as 0.123457. The padding spaces do no harm, as wcstof
  // skips them.
  std::memcpy(&p.number, &value, sizeof(float));
  p.text = Formatted(L"%16.6f", value);
  p.block.clear();
}

void CFilterBaseClass::SetString(const wchar_t* name, const wchar_t* text) {
  sFilterParam& p = FindOrAdd(name);
  p.type = sFilterParam::kString;
  p.text = text != nullptr ? text : L"";
  p.number = 0;
  p.block.clear();
}

// Null data or a length below 1 adds nothing under a new name, but turns an existing parameter
// into an empty block. The pointer returned is the element's own copy, valid until the block is
// changed.
void* CFilterBaseClass::SetBinary(const wchar_t* name, const void* data, int length) {
  sFilterParam* p = Find(name);
  const bool given = data != nullptr && length > 0;
  if (p == nullptr) {
    if (!given) return nullptr;
    p = &FindOrAdd(name);
  }
  p->type = sFilterParam::kBinary;
  p->text.clear();
  p->block.clear();
  p->number = 0;
  if (!given) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  p->block.assign(bytes, bytes + length);
  p->number = static_cast<uint32_t>(length);
  return p->block.data();
}

int CFilterBaseClass::Int(const wchar_t* name) {
  int value = 0;
  GetInt(name, &value);
  return value;
}

unsigned CFilterBaseClass::UInt(const wchar_t* name) {
  unsigned value = 0;
  GetUInt(name, &value);
  return value;
}

float CFilterBaseClass::Float(const wchar_t* name) {
  float value = 0.0f;
  GetFloat(name, &value);
  return value;
}

std::wstring CFilterBaseClass::String(const wchar_t* name) {
  const wchar_t* text = nullptr;
  GetString(name, &text);
  return text != nullptr ? text : L"";
}

// Starts at 0 of 1, so a stage that announces no total reports its first step with position 0 as 1
// of 1.
void CFilterBaseClass::MakeProgressAdapter(sFilterProgressAdapter* adapter) {
  ReportProgress(0, 1);
  adapter->progressFn = progressFn_;
  adapter->progressData = progressData_;
  adapter->total = 1;
  adapter->done = 0;
}

int CFilterBaseClass::ReportProgress(int done, int total) {
  return progressFn_ != nullptr ? progressFn_(done, total, progressData_) : 0;
}

void CFilterBaseClass::SaveToRegistry(const wchar_t* key, int position) {
  // The position goes into the key's unnamed value, where LoadFromRegistry looks for it. A
  // negative position writes none.
  if (position >= 0) KbaSaveRegStringW(key, L"", FormattedInt(position).c_str(), 0);
  KbaSaveRegIntW(key, L"Enabled", enabled_, 0);
  for (const sFilterParam& p : params_) {
    switch (p.type) {
      case sFilterParam::kInt:
        KbaSaveRegIntW(key, p.name.c_str(), static_cast<int>(p.number), 0);
        break;
      case sFilterParam::kBinary:
        // An empty block is left out, so after reloading the parameter is missing and GetBinary
        // uses its fallback.
        if (p.number > 0 && !p.block.empty()) KbaSaveRegBYTEArrayW(key, p.name.c_str(), p.block.data(), p.number, 0);
        break;
      default:  // strings, and floats as their text
        KbaSaveRegStringW(key, p.name.c_str(), p.text.c_str(), 0);
        break;
    }
  }
}

// Replaces all parameters and drops the backup, even when the key cannot be opened. With reset set
// it stops there and returns 0, leaving the defaults in force. Otherwise it returns the stored
// position, or -1 when there is no key or no readable position; LoadChain places such an element
// after those loaded so far.
int CFilterBaseClass::LoadFromRegistry(CFilterBaseClass* element, const wchar_t* key, int reset, int forceEnabled) {
  element->params_.clear();
  element->savedParams_.clear();
  if (reset != 0) return 0;
  HKEY opened = OpenKey(key);
  if (opened == nullptr) return -1;
  // A missing value, or one that is not a DWORD, counts as enabled.
  DWORD enabled = 1, type = 0, size = sizeof(enabled);
  if (RegQueryValueExW(opened, L"Enabled", nullptr, &type, reinterpret_cast<BYTE*>(&enabled), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    enabled = 1;
  element->enabled_ = forceEnabled != 0 ? 1 : static_cast<int>(enabled);
  int position = -1;
  for (DWORD index = 0;; ++index) {
    wchar_t name[511];
    DWORD nameLength = 511, dataSize = 0;
    // The first call learns the type and data size, the second fetches the data.
    if (RegEnumValueW(opened, index, name, &nameLength, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS) break;
    // The extra zeroed character ends the text even when the stored string has no terminator.
    std::vector<BYTE> data(dataSize + sizeof(wchar_t));
    // The first call replaced the buffer size with the name's length, so it must be set again.
    nameLength = 511;
    if (RegEnumValueW(opened, index, name, &nameLength, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
      break;
    if (type == REG_SZ) {
      std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), dataSize / sizeof(wchar_t));
      // Cuts at the first null: "abc" stored with its terminator arrives as four characters and
      // becomes three.
      text.resize(std::wcslen(text.c_str()));
      if (name[0] == L'\0') {
        std::swscanf(text.c_str(), L"%d", &position);
      } else {
        element->SetString(name, text.c_str());
      }
    } else if (type == REG_DWORD && dataSize == sizeof(DWORD)) {
      // Already read above, and compared without case so that it does not also become a parameter.
      if (wcscasecmp(name, L"enabled") == 0) continue;
      DWORD value = 0;
      std::memcpy(&value, data.data(), sizeof(value));
      element->SetInt(name, static_cast<int>(value));
    } else if (type == REG_BINARY && dataSize >= 1 && dataSize <= 1024) {
      element->SetBinary(name, data.data(), static_cast<int>(dataSize));
    }
  }
  RegCloseKey(opened);
  return position;
}

void CFilterBaseClass::BackupParams() { savedParams_ = params_; }

// Nonzero hands the backup over and leaves it empty; 0 copies it, so it can be restored again.
// Without an earlier BackupParams the parameters end up empty. Pointers from GetString or
// GetBinary do not survive either way.
void CFilterBaseClass::RestoreParams(int move) {
  if (move != 0) {
    params_ = std::move(savedParams_);
    savedParams_.clear();
  } else {
    params_ = savedParams_;
  }
}

// Returns the image itself if its depth is accepted, otherwise a new image the caller owns. A
// 16-bit page goes to 48 bits where allowed, which keeps its depth: mask 3 gives 48-bit colour,
// mask 1 true colour. An 8-bit page that is not grey goes to true colour even if grey is accepted,
// as does a page whose first conversion failed.
HIMAGE CFilterBaseClass::ConvertToSupportedDepth(HIMAGE image, int mask) {
  const int bits = KIMbpp(image);
  if (bits == 8 && (mask & 4) != 0 && KimIsGrey8(image)) return image;
  if (bits == 24 && (mask & 1) != 0) return image;
  if (bits == 48 && (mask & 2) != 0) return image;
  if (bits == 16 && (mask & 8) != 0) return image;
  HIMAGE converted = 0;
  if (bits == 16 && (mask & 2) != 0) converted = ConvertedCopy(image, 48);
  if (bits == 1 && (mask & 4) != 0) converted = ConvertedCopy(image, 35);
  return converted != 0 ? converted : KimMakeTrueColor(image, 1);
}

int CFilterBaseClass::UpdateTarget(CFilterFileObject* file) {
  if (enabled_ == 0) return 1;
  tagKbaFormatInfo info{};
  if (GetOutputFormat(&info) != 0) {
    file->SetFormatInfo(&info);
    const wchar_t* display = file->GetDisplayName();
    if (display != nullptr) {
      std::wstring path = display;
      SetExtensionForFormat(path, nullptr, info.format_id);
      file->SetOutputPath(path.c_str());
    }
  }
  // Read again after the format step, so MakeOutputName starts from the name as it stands now. The
  // path changes only if it answers nonzero.
  const wchar_t* display = file->GetDisplayName();
  std::wstring name = display != nullptr ? display : L"";
  if (MakeOutputName(file->GetSourcePath(), &name) != 0) file->SetOutputPath(name.c_str());
  return 1;
}

int CFilterBaseClass::Process(HIMAGE source, HIMAGE* target, float, sFilterProcessInfo*) {
  // The default operation is a plain copy. The whole buffer is copied at once, so size, depth and
  // byte count must all agree; otherwise the target is left as it was.
  if (source != 0 && *target != 0 && SameSize(source, *target) && KIMbpp(source) == KIMbpp(*target) &&
      KIMSizeImage(source) == KIMSizeImage(*target)) {
    std::memcpy(KIMGetBits(*target), KIMGetBits(source), KIMSizeImage(source));
  }
  return 0;
}

int CFilterBaseClass::ApplyToImage(CFilterFileObject* file, int previewFlag, void* mediaContext, const RECT* rect) {
  if (enabled_ == 0 || !ChangesPixels()) {
    HIMAGE work = file->GetWorkSource();
    HIMAGE mask = file->GetWorkMask();
    file->SetTarget(work != 0 ? KIMCreateImageFrom(work, 1) : 0);
    file->SetTargetMask(mask != 0 ? KIMCreateImageFrom(mask, 1) : 0);
    // A disabled element passes the images through but leaves format and name alone. One that is
    // enabled but changes no pixels still goes on to UpdateTarget.
    if (enabled_ == 0) return file->GetTarget() != 0 ? 1 : 0;
    UpdateTarget(file);
    return 1;
  }
  if (ApplyToPages(file, previewFlag, mediaContext, rect) == 0) return 0;
  UpdateTarget(file);
  return 1;
}

int CFilterBaseClass::ApplyToPages(CFilterFileObject* file, int previewFlag, void* mediaContext, const RECT* rect) {
  HIMAGE sourceImage = file->GetSourceImage();
  const int pages = KimGetPageCount(sourceImage);
  int allPages = 0;
  // A preview, or a file with a nonzero pages mode, has only its first page processed; otherwise
  // the user's preference decides.
  if (previewFlag == 0 && file->GetPagesMode() == 0) {
    allPages = KbaLoadRegBOOLW(L"Preferences\\Filter", L"ApplyOnAllPages", 1, 0);
  }
  // Cleared first, so a run that returns early leaves no earlier result behind.
  file->SetTarget(0);
  file->SetTargetMask(0);
  HIMAGE work = file->GetWorkSource();
  HIMAGE workMask = file->GetWorkMask();
  if (work == 0) return 0;
  PageResults results;
  for (int i = 1; i <= pages; ++i) {
    PageImages page;
    page.page = KimGetPage(work, i);
    HIMAGE maskPage = workMask != 0 ? KimGetPage(workMask, i) : 0;
    // Multi-page masks carry empty images for pages without a mask (see TakeMask), and these count
    // as none.
    page.mask = HasPixels(maskPage) ? maskPage : 0;
    if (page.page == 0) return 0;
    if (allPages == 0 && i > 1) {
      // Later pages are copied unprocessed, so the result keeps its page count and the mask list
      // stays in step.
      results.Add(KIMCreateImageFrom(page.page, 0), i);
      results.AddMask(page.mask != 0 ? KIMCreateImageFrom(page.mask, 0) : 0);
      continue;
    }
    HIMAGE c = ConvertToSupportedDepth(page.page, GetSupportedDepths());
    if (c == 0) return 0;
    if (c != page.page) page.converted = c;
    if (!SkipsWorkingSpace() && KimICMConvertImageToWorkingSpace() != 0 &&
        KimICMIsImageInWorkingSpace(page.Working()) == 0) {
      KimICMConvertImageToSpace(page.Private(), 1);
    }
    page.maskUsed = page.mask;
    if (page.mask != 0) {
      page.maskUsed = MatchMaskDepth(page.mask, page.Working());
      // Premultiplying works in place and pixel by pixel, so it needs a private page and a mask of
      // the same size. It is undone on the target after Process.
      if (NeedsPremultipliedAlpha() && SameSize(page.maskUsed, page.Working()))
        Kba::InplacePremultiplyAlpha(page.Private(), page.maskUsed);
    }
    if (pages == 1 && page.converted != 0) {
      // The converted page becomes the work source, so the next element need not convert it.
      file->SetWorkSource(page.converted);
      work = page.converted;
      page.page = page.converted;
      // The file owns the image now; left set, it would be deleted again when this page's images
      // go out of scope.
      page.converted = 0;
    }
    HIMAGE c2 = page.Working();
    if (WantsBlankTarget()) {
      page.target = KimCreateImageEx(KIMWidth(c2), KIMHeight(c2), KIMbpp(c2), 0, 1);
      if (page.target == 0) return 0;
      // An 8-bit target needs a palette before the element draws into it.
      if (KIMbpp(c2) == 8) KimInitAlphaPalette(page.target);
    }
    sFilterProcessInfo info;
    info.sourceImage = sourceImage;
    info.selectionMask = file->GetRawSelectionMask();
    info.previewFlag = previewFlag;
    info.sourcePath = file->GetSourcePath();
    info.mediaContext = mediaContext;
    if (rect != nullptr) info.rect = *rect;
    info.sourceBorrowed = file->IsSourceBorrowed();
    info.pageIndex = i - 1;
    // The element sees a mask only if it fits the page. One that does not fit stays in maskUsed
    // and is checked again against the target.
    info.alphaMask = page.maskUsed != 0 && SameSize(page.maskUsed, c2) ? page.maskUsed : 0;
    const HIMAGE given = info.alphaMask;
    const HIMAGE blank = page.target;
    // The return value is not used: what happened is read from the target and the mask, compared
    // with the handles noted just before.
    Process(c2, &page.target, 0.0f, &info);
    // A blank target the element did not keep is this page's, whether the element made another
    // or gave up (a cancelled text drawing leaves no target).
    if (blank != 0 && blank != page.target) KIMDeleteImage(blank);
    if (info.alphaMask != given) {
      // The element replaced or cleared the mask: the new one belongs to this page.
      if (page.maskUsed != page.mask && page.maskUsed != 0) KIMDeleteImage(page.maskUsed);
      page.maskUsed = info.alphaMask;
      // If the element answered with the work mask's own page, a copy is taken, because that page
      // belongs to the file. Clearing page.mask then marks maskUsed as owned.
      if (page.maskUsed == page.mask) page.maskUsed = KIMCreateImageFrom(page.mask, 1);
      page.mask = 0;
    }
    if (page.target == 0) return 0;
    KimTransferExtendedData(c2, page.target, SkipsFormatData(), SkipsMetadata(), SkipsResolution(),
                            SkipsSpecialData(), 1);
    if (!SkipsWorkingSpace()) KimICMTransferICMData(c2, page.target);
    // An element may change the page's size; a mask that no longer fits is dropped and the page
    // goes on without one.
    if (page.maskUsed != 0 && !SameSize(page.maskUsed, page.target)) {
      if (page.maskUsed != page.mask) KIMDeleteImage(page.maskUsed);
      page.maskUsed = 0;
    }
    if (page.maskUsed != 0 && NeedsPremultipliedAlpha()) Kba::InplaceDemultiplyAlpha(page.target, page.maskUsed);
    results.Add(page.target, i);
    page.target = 0;
    // The work mask's page is only borrowed and must be copied, while a converted or new mask is
    // handed over as it is.
    if (page.maskUsed == page.mask) {
      results.AddMask(page.mask != 0 ? KIMCreateImageFrom(page.mask, 0) : 0);
    } else {
      results.AddMask(page.maskUsed);
    }
    page.maskUsed = 0;
  }
  // Reached only when every page succeeded, so the file does not receive a partial result.
  file->SetTargetMask(results.TakeMask());
  file->SetTarget(results.TakeResult());
  return file->GetTarget() != 0 ? 1 : 0;
}
