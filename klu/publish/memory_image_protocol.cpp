// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/memory_image_protocol.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "kba/folder_items.h"
#include "kba/kim_effects.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_saving.h"
#include "kba/kim_streams.h"
#include "kba/media_streams.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/histogram_picture.h"
#include "klu/viewer/preview_image_cache.h"
#include "platform/ui/web_page.h"
#include "platform/win/global_memory.h"

namespace {

// The engine's answer for an address that names no picture.
constexpr HRESULT kObjectNotFound = static_cast<HRESULT>(0x800C0006);
constexpr std::wstring_view kPrefix = L"memimg://";
constexpr size_t kMaxUrlLength = 259;
constexpr int kDefaultSize = 128;
constexpr int kSmallestSize = 10;
// A page asks the size; without a bound, "PreviewImage(99999)" would make a picture of 40 GB.
constexpr int kLargestSize = 4096;
// The scheme's data are Windows bitmaps; the engine is told so.
constexpr char kMimeType[] = "image/bmp";

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (towlower(text[i]) != towlower(prefix[i])) return false;
  }
  return true;
}

class CCustomInternetProtocolMaster;

// One request of the scheme: its picture, encoded, handed to the engine as it reads.
class CCustomInternetProtocol final : public kp::ui::SchemeRequest {
 public:
  // Lists the request with the handler before any address is known, and the destructor takes it
  // off again. The handler keeps bare pointers, so a request that is destroyed must not stay on
  // the list.
  explicit CCustomInternetProtocol(CCustomInternetProtocolMaster& master);
  ~CCustomInternetProtocol() override;
  CCustomInternetProtocol(const CCustomInternetProtocol&) = delete;
  CCustomInternetProtocol& operator=(const CCustomInternetProtocol&) = delete;

  HRESULT Start(const std::wstring& url, kp::ui::SchemeRequestSink* sink) override;
  HRESULT Read(void* buffer, size_t size, size_t* count) override;
  HRESULT Terminate() override;

  // Makes the picture and reports it; E_PENDING while the preview is still being made.
  HRESULT LoadContent();
  // A retry found no picture: the engine hears it and the request waits no more.
  void Fail(HRESULT result);

 private:
  void FreeData();
  // Takes over the picture and deletes it on every path, so the caller must not use the handle
  // afterwards.
  HRESULT Encode(HIMAGE picture);

  CCustomInternetProtocolMaster& master_;
  kp::ui::SchemeRequestSink* sink_ = nullptr;
  BOOL terminated_ = FALSE;
  // The encoded bitmap. Non-null means the picture has been made, so LoadContent does not make it
  // again.
  std::unique_ptr<BYTE[]> data_;
  size_t length_ = 0;
  size_t position_ = 0;
  BOOL finished_ = FALSE;
  std::wstring url_;
};

// The scheme's one handler: the requests that exist and have not been served.
class CCustomInternetProtocolMaster {
 public:
  void Register();
  void Unregister();
  void RetryPending();

  void Add(CCustomInternetProtocol* object) { live_.push_back(Node{object, false}); }
  void Remove(const CCustomInternetProtocol* object);
  bool IsListed(const CCustomInternetProtocol* object) const;

 private:
  // A removed node still occupies its place in the list but counts as absent for IsListed, Remove
  // and the walk.
  struct Node {
    CCustomInternetProtocol* object;
    bool removed;
  };
  void Unlink(std::list<Node>::iterator node);

  bool registered_ = false;
  // Removal during a walk only marks a node; the walk's end unlinks it.
  std::list<Node> live_;
  // A depth rather than a flag: calls made from inside a walk may start another one, and nodes may
  // be erased only when the outermost walk has ended.
  int walking_ = 0;
  bool purgePending_ = false;
};

// The program holds it for its whole life: requests the engine still holds at exit may call it.
CCustomInternetProtocolMaster& Master() {
  static auto* const master = new CCustomInternetProtocolMaster;
  return *master;
}

// ---- The handler ----

void CCustomInternetProtocolMaster::Register() {
  if (registered_) return;
  kp::ui::SetSchemeContent(kp::ui::kMemoryImageScheme,
                           [this] { return std::make_unique<CCustomInternetProtocol>(*this); });
  registered_ = true;
}

void CCustomInternetProtocolMaster::Unregister() {
  if (!registered_) return;
  // The iterator steps on before Unlink runs, because outside a walk Unlink erases the node it is
  // given. Requests dropped here can still be read if their data exist, but LoadContent then
  // answers kObjectNotFound for them.
  for (auto node = live_.begin(); node != live_.end();) Unlink(node++);
  kp::ui::SetSchemeContent(kp::ui::kMemoryImageScheme, {});
  registered_ = false;
}

void CCustomInternetProtocolMaster::RetryPending() {
  ++walking_;
  // Nodes appended meanwhile are reached by the same walk.
  for (Node& node : live_) {
    if (node.removed) continue;
    // A request that succeeds takes itself off the list inside this call. As walking_ is above
    // zero, that merely marks the node, so the reference and the loop's iterator stay valid.
    const HRESULT result = node.object->LoadContent();
    // A request the engine let go of answers E_UNEXPECTED and stays as it is until destroyed.
    if (FAILED(result) && result != E_PENDING && result != E_UNEXPECTED && !node.removed) node.object->Fail(result);
  }
  // An inner walk leaves the marked nodes to the outer one, which may be standing on one of them.
  if (--walking_ > 0 || !purgePending_) return;
  purgePending_ = false;
  live_.remove_if([](const Node& node) { return node.removed; });
}

void CCustomInternetProtocolMaster::Unlink(std::list<Node>::iterator node) {
  if (walking_ > 0) {
    node->removed = true;
    purgePending_ = true;
  } else {
    live_.erase(node);
  }
}

void CCustomInternetProtocolMaster::Remove(const CCustomInternetProtocol* object) {
  const auto node = std::find_if(live_.begin(), live_.end(),
                                 [object](const Node& one) { return one.object == object && !one.removed; });
  if (node != live_.end()) Unlink(node);
}

bool CCustomInternetProtocolMaster::IsListed(const CCustomInternetProtocol* object) const {
  return std::any_of(live_.begin(), live_.end(),
                     [object](const Node& one) { return one.object == object && !one.removed; });
}

// ---- A request ----

CCustomInternetProtocol::CCustomInternetProtocol(CCustomInternetProtocolMaster& master) : master_(master) {
  master_.Add(this);
}

CCustomInternetProtocol::~CCustomInternetProtocol() { master_.Remove(this); }

void CCustomInternetProtocol::FreeData() {
  data_.reset();
  length_ = 0;
  position_ = 0;
  finished_ = FALSE;
}

HRESULT CCustomInternetProtocol::Start(const std::wstring& url, kp::ui::SchemeRequestSink* sink) {
  if (!sink) return E_NOTIMPL;
  // A longer address is cut, not refused; the name is then taken from what remains.
  url_ = url.substr(0, kMaxUrlLength);
  terminated_ = FALSE;
  sink_ = sink;
  // E_PENDING leaves the request listed with its address and sink kept, which is what lets
  // RetryPending finish it later.
  return LoadContent();
}

HRESULT CCustomInternetProtocol::Terminate() {
  sink_ = nullptr;
  FreeData();
  terminated_ = TRUE;
  return S_OK;
}

void CCustomInternetProtocol::Fail(HRESULT result) {
  // Off the list first, so that a retry started from within the sink's report no longer finds this
  // request.
  master_.Remove(this);
  if (sink_) sink_->ReportResult(result);
}

HRESULT CCustomInternetProtocol::Encode(HIMAGE picture) {
  tagSTREAMCB stream{};
  HRESULT result = KdaOpenStreamOnHGlobal(&stream, nullptr);
  if (FAILED(result)) {
    KIMDeleteImage(picture);
    return result;
  }
  const tagKbaFormatInfo format{kKimFormatBMP, 1, 0.0, 4, 0, 0, 0};
  KimSaveImageToStream(&stream, picture, &format, nullptr, nullptr, nullptr);
  KIMDeleteImage(picture);
  HGLOBAL block = nullptr;
  size_t written = 0;
  result = KdaGetHGlobalInStream(&stream, &block, &written);
  if (FAILED(result)) return result;
  if (!block) return E_FAIL;
  // A global block can be larger than what was asked for, so its size alone could add stray bytes
  // at the end. With 1000 bytes written into a block of 1024, the length is 1000.
  const size_t length = std::min(GlobalSize(block), written);
  if (length == 0) {
    GlobalFree(block);
    return E_FAIL;
  }
  // The non-throwing form gives null when memory is short, so the block below is still freed and
  // the failure goes back as E_OUTOFMEMORY.
  data_.reset(new (std::nothrow) BYTE[length]);
  if (data_) {
    std::memcpy(data_.get(), GlobalLock(block), length);
    GlobalUnlock(block);
    length_ = length;
  }
  GlobalFree(block);
  position_ = 0;
  finished_ = FALSE;
  return data_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT CCustomInternetProtocol::LoadContent() {
  // The order of the checks decides the answer: a request already served or dropped gets
  // kObjectNotFound even if it still holds data, and one whose sink is gone gets E_UNEXPECTED,
  // which RetryPending passes over.
  if (!master_.IsListed(this)) return kObjectNotFound;
  if (url_.empty()) return E_INVALIDARG;
  if (!sink_) return E_UNEXPECTED;
  if (data_) return S_OK;
  FreeData();
  if (!StartsWithNoCase(url_, kPrefix)) return E_UNEXPECTED;
  std::wstring name = url_.substr(kPrefix.size());
  name = name.substr(0, name.find(L'/'));
  BOOL missing = TRUE;
  const HIMAGE picture = FindMemoryImage(name.c_str(), &missing);
  // E_PENDING keeps the request waiting for a retry; kObjectNotFound is final during one.
  if (!picture) return missing ? kObjectNotFound : E_PENDING;
  const HRESULT encoded = Encode(picture);
  if (FAILED(encoded)) return encoded;
  sink_->ReportData(length_);
  master_.Remove(this);
  return S_OK;
}

// Hands out the data in parts and answers S_FALSE together with the last part, so the caller must
// use the count even then. For 10000 bytes and a 4096 byte buffer: 4096 with S_OK, 4096 with S_OK,
// 1808 with S_FALSE, and after that zero bytes with S_FALSE.
HRESULT CCustomInternetProtocol::Read(void* buffer, size_t size, size_t* count) {
  if (count) *count = 0;
  if (!buffer || size == 0 || !count) return E_INVALIDARG;
  if (!data_ || length_ == 0) return E_UNEXPECTED;
  // The position leaves zero with the first part, so the type is reported once, ahead of any
  // bytes.
  if (position_ == 0 && sink_) sink_->ReportMimeType(kMimeType);
  if (finished_) return S_FALSE;
  const size_t part = std::min(size, length_ - position_);
  std::memcpy(buffer, data_.get() + position_, part);
  position_ += part;
  *count = part;
  if (position_ < length_) return S_OK;
  finished_ = TRUE;
  if (sink_) sink_->ReportResult(S_OK);
  return S_FALSE;
}

// ---- The pictures ----

// The size a name asks after its keyword: the decimal number after an opening parenthesis.
int AskedSize(const wchar_t* rest) {
  // The number ends at the first character that is not a digit, so the closing parenthesis is not
  // checked. "(300)" gives 300, "(5)", "(-20)" and "(abc)" give 128, and "(99999)" gives 4096.
  if (*rest != L'(') return kDefaultSize;
  const long asked = std::wcstol(rest + 1, nullptr, 10);
  if (asked < kSmallestSize) return kDefaultSize;
  return static_cast<int>(std::min<long>(asked, kLargestSize));
}

// The image item of the cache's current entry with its preview made; `missing` cleared while
// the preview is still being made.
const CKluPreviewImageCache::Entry* CurrentImageEntry(BOOL* missing) {
  CKluCoordinator* const coordinator = GetCoordinator();
  CKluPreviewImageCache* const cache = coordinator ? coordinator->GetPreviewImageCache() : nullptr;
  const CKluPreviewImageCache::Entry* const entry = cache ? cache->GetCurrent() : nullptr;
  if (!entry || !entry->item) return nullptr;
  int32_t type = 0, width = 0, height = 0, depth = 0;
  uint32_t flags = 0;
  if (FAILED(entry->item->GetImageInfo(&type, &width, &height, &depth, &flags))) return nullptr;
  if (type != 1 && type != 3 && type != 7) return nullptr;
  // Only this case clears the flag, telling the caller to wait. An entry that is neither pending
  // nor has an image counts as missing.
  if (entry->pending) {
    *missing = FALSE;
    return nullptr;
  }
  return entry->image ? entry : nullptr;
}

// Fits the preview into the n x n square by its longer side. For n = 128, 1600 x 1200 gives 128 x
// 96 and 1200 x 1600 gives 96 x 128. A 4000 x 10 strip would come to height 0 and is raised to 1.
// The products are 64-bit so that large sides cannot overflow them.
HIMAGE PreviewPicture(HIMAGE preview, int n) {
  const HIMAGE shared = KIMCreateImageFrom(preview, 1);
  if (!shared) return 0;
  const int64_t w = KIMWidth(shared), h = KIMHeight(shared);
  const int64_t boxWidth = h < w ? n : std::max<int64_t>(1, n * w / std::max<int64_t>(h, 1));
  const int64_t boxHeight = h < w ? std::max<int64_t>(1, n * h / w) : n;
  HIMAGE result = KbaNormalizePreviewSize(shared, static_cast<int>(boxWidth), static_cast<int>(boxHeight), 0);
  if (!result) result = KimICMGetUseICM() ? KIMCreateImageFrom(shared, 0) : shared;
  // The fallback above may return this very handle, which then belongs to the caller and must
  // survive.
  if (result != shared) KIMDeleteImage(shared);
  return result;
}

HIMAGE HistogramPicture(HIMAGE preview, int n) {
  const HIMAGE picture = KIMCreateImage(n, n / 2, 24);
  if (!picture) return 0;
  if (!DrawImageHistogram(preview, 0, picture, 1, RGB(255, 255, 255))) {
    KIMDeleteImage(picture);
    return 0;
  }
  return picture;
}

}  // namespace

void RegisterMemoryImageProtocol() { Master().Register(); }

void UnregisterMemoryImageProtocol() { Master().Unregister(); }

void RetryMemoryImageRequests() { Master().RetryPending(); }

HIMAGE FindMemoryImage(const wchar_t* name, BOOL* missing) {
  *missing = TRUE;
  if (!name || !*name) return 0;
  constexpr std::wstring_view kPreview = L"PreviewImage", kHistogram = L"HistogramImage";
  const bool preview = StartsWithNoCase(name, kPreview);
  if (!preview && !StartsWithNoCase(name, kHistogram)) return 0;
  // Whatever follows the keyword without an opening parenthesis is ignored, so "PreviewImageX" is
  // served at the default size.
  const int n = AskedSize(name + (preview ? kPreview : kHistogram).size());
  const CKluPreviewImageCache::Entry* const entry = CurrentImageEntry(missing);
  if (!entry) return 0;
  const HIMAGE picture = preview ? PreviewPicture(entry->image, n) : HistogramPicture(entry->image, n);
  // If drawing fails although the preview exists, the flag stays TRUE and the request ends instead
  // of waiting.
  if (picture) *missing = FALSE;
  return picture;
}
