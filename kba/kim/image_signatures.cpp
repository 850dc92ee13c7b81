// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/image_signatures.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "kba/kim/file_access_scopes.h"
#include "kba/kim/image_object.h"
#include "kba/kim/signature_blocks.h"
#include "kba/kim_codecs.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/kim_signatures.h"
#include "kba/metadata/file_bytes.h"
#include "kba/metadata/memory_stream.h"
#include "platform/win/module.h"

namespace {

constexpr uint32_t kSignatureCapacity = 32768;
constexpr uint32_t kRevocationOnlyFailed = 16;  // the one status that still counts as valid
constexpr UINT kReserveSignatureArea = 0x1000;
constexpr UINT kLoadEverything = 0x200000;

HMODULE g_module = nullptr;

struct CertificateInfo {
  BYTE id[kKimCertificateIdSize] = {};
  int length = 0;
  char name[kKimCertificateNameSize] = {};
} g_certificate_info;

// The support library's own module, bound by its file name once.
HMODULE Module() {
  if (!g_module) g_module = LoadLibraryA("KBA.DLL");
  return g_module;
}

// A function of the signing layer, looked up by name at each call; null when unbound.
template <typename Function>
Function* Bound(const char* name) {
  HMODULE module = Module();
  return module ? reinterpret_cast<Function*>(GetProcAddress(module, name)) : nullptr;
}

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<BYTE>> FileContent(const wchar_t* path) {
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

enum class Kind { kNone, kJpeg, kTiff };

Kind KindOfFormat(UINT format) {
  if (format == static_cast<UINT>(kKimFormatJPEG)) return Kind::kJpeg;
  if (format == static_cast<UINT>(kKimFormatTIFF)) return Kind::kTiff;
  return Kind::kNone;
}

Kind KindByExtension(const wchar_t* path) { return path ? KindOfFormat(KIMGetFormatFileNDAW(path)) : Kind::kNone; }

std::vector<BYTE> WithAreaZeroed(std::vector<BYTE> bytes, const KimTiffSignatureArea& area) {
  std::fill_n(bytes.begin() + area.offset, area.length, BYTE{0});
  return bytes;
}

// The signature over the bytes; empty when the signing failed.
std::vector<BYTE> Sign(const std::vector<BYTE>& bytes, const KimCertificate* certificate) {
  auto* sign = Bound<decltype(SignData)>("SignData");
  if (!sign || bytes.size() > 0xFFFFFFFFu) return {};
  std::vector<BYTE> signature(kSignatureCapacity);
  uint32_t length = kSignatureCapacity;
  if (sign(bytes.data(), static_cast<uint32_t>(bytes.size()), certificate, 0, signature.data(), &length) != kKimSignOk) {
    return {};
  }
  signature.resize(std::min(length, kSignatureCapacity));
  return signature;
}

// The file's signed bytes and its signature, by the given kind; nothing when it has none.
struct SignedContent {
  std::vector<BYTE> signed_bytes;
  std::vector<BYTE> signature;
};

std::optional<SignedContent> ReadSignature(const std::vector<BYTE>& file, Kind kind) {
  SignedContent content;
  if (kind == Kind::kJpeg) {
    content.signature = KimJpegSignature(file);
    if (content.signature.empty()) return std::nullopt;
    auto stripped = KimJpegWithSignature(file, nullptr);
    if (!stripped) return std::nullopt;
    content.signed_bytes = std::move(*stripped);
    return content;
  }
  const auto area = KimFindTiffSignatureArea(file);
  if (!area) return std::nullopt;
  content.signature = KimTiffSignature(file, *area);
  if (content.signature.empty()) return std::nullopt;
  content.signed_bytes = WithAreaZeroed(file, *area);
  return content;
}

// Every field of every page of the old file is in the new one.
bool KeepsEverything(const std::vector<BYTE>& old_file, const std::vector<BYTE>& new_file) {
  const auto old_pages = KimTiffDirectoryTags(old_file);
  const auto new_pages = KimTiffDirectoryTags(new_file);
  if (old_pages.empty() || new_pages.size() != old_pages.size()) return false;
  for (size_t page = 0; page < old_pages.size(); ++page) {
    for (const uint16_t tag : old_pages[page]) {
      if (std::find(new_pages[page].begin(), new_pages[page].end(), tag) == new_pages[page].end()) return false;
    }
  }
  return true;
}

// The TIFF file saved again by the suite's writer with a signature area; nothing when the new
// file would lose a page or a field of the old one.
std::optional<std::vector<BYTE>> WithSignatureArea(const wchar_t* path, const std::vector<BYTE>& file) {
  const KimImageRef image(KdaLoadImageW(path, nullptr, 0, 1, kLoadEverything | KIMLOAD_ALL_FRAMES, nullptr, nullptr));
  if (!image) return std::nullopt;
  tagKbaFormatInfo settings{};
  KbaGetFormatInfo(image.Get(), settings);
  settings.format_id = kKimFormatTIFF;
  settings.flags = (settings.flags & ~1u) | kReserveSignatureArea;
  MemoryStreamScope stream;
  if (!stream || !KimSaveImageToStream(stream.stream(), image.Get(), &settings, nullptr, nullptr, nullptr)) {
    return std::nullopt;
  }
  std::vector<BYTE> saved = KimMemoryStreamBytes(stream.stream());
  if (!KeepsEverything(file, saved)) return std::nullopt;
  return saved;
}

bool AddToJpeg(const wchar_t* path, const std::vector<BYTE>& file, const KimCertificate* certificate) {
  const auto stripped = KimJpegWithSignature(file, nullptr);
  if (!stripped) return false;
  const std::vector<BYTE> signature = Sign(*stripped, certificate);
  if (signature.empty()) return false;
  const auto signed_file = KimJpegWithSignature(file, &signature);
  return signed_file && ReplaceWholeFile(path, *signed_file);
}

bool AddToTiff(const wchar_t* path, const std::vector<BYTE>& file, const KimCertificate* certificate) {
  std::optional<std::vector<BYTE>> target = file;
  if (!KimFindTiffSignatureArea(file)) target = WithSignatureArea(path, file);
  if (!target) return false;
  const auto area = KimFindTiffSignatureArea(*target);
  if (!area) return false;
  std::vector<BYTE> bytes = WithAreaZeroed(std::move(*target), *area);
  const std::vector<BYTE> signature = Sign(bytes, certificate);
  if (signature.empty() || signature.size() + 4 > area->length) return false;
  const auto length = static_cast<uint32_t>(signature.size());
  BYTE* at = &bytes[area->offset];
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(length >> (8 * i));
  std::copy(signature.begin(), signature.end(), at + 4);
  return ReplaceWholeFile(path, bytes);
}

}  // namespace

void KimDSClearCertificateInfo() { g_certificate_info = {}; }

void KimDSReleaseModule() {
  if (g_module) FreeLibrary(g_module);
  g_module = nullptr;
}

int KimDSIsSupportedByOS() { return Module() ? 1 : 0; }

int KimDSCanBeSigned(const wchar_t* path) { return KindByExtension(path) != Kind::kNone ? 1 : 0; }

int KimDSAddSignature(const wchar_t* path, const KimCertificate* certificate) {
  const Kind kind = KindByExtension(path);
  if (kind == Kind::kNone || !Bound<decltype(SignData)>("SignData")) return 0;
  try {
    const KimFileSyncWriteScope hooks;
    const auto file = FileContent(path);
    if (!file) return 0;
    return (kind == Kind::kJpeg ? AddToJpeg(path, *file, certificate) : AddToTiff(path, *file, certificate)) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int KimDSRemoveSignature(const wchar_t* path) {
  const Kind kind = KindByExtension(path);
  if (kind == Kind::kNone) return 0;
  try {
    const KimFileSyncWriteScope hooks;
    const auto file = FileContent(path);
    if (!file) return 0;
    std::optional<std::vector<BYTE>> stripped;
    if (kind == Kind::kJpeg) {
      stripped = KimJpegWithSignature(*file, nullptr);
      if (!stripped) return 0;
    } else if (const auto area = KimFindTiffSignatureArea(*file)) {
      stripped = WithAreaZeroed(*file, *area);
    } else {
      return 1;
    }
    return *stripped == *file || ReplaceWholeFile(path, *stripped) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int KimDSIsValidSignature(const wchar_t* path, int32_t& status, KimCertificate** signer, uint32_t flags) {
  status = -1;
  if (signer) *signer = nullptr;
  auto* verify = Bound<decltype(VerifySignature)>("VerifySignature");
  if (KindByExtension(path) == Kind::kNone || !verify) return 0;
  try {
    const KimFileSyncWriteScope hooks;
    const Kind kind = KindOfFormat(KimGetFileFormatW(path, 0));
    const auto file = kind == Kind::kNone ? std::nullopt : FileContent(path);
    if (!file) return 0;
    const auto content = ReadSignature(*file, kind);
    if (!content || content->signed_bytes.size() > 0xFFFFFFFFu) return 0;
    uint32_t result = 0;
    verify(content->signed_bytes.data(), static_cast<uint32_t>(content->signed_bytes.size()),
           content->signature.data(), static_cast<uint32_t>(content->signature.size()), flags, &result, signer);
    status = static_cast<int32_t>(result);
    return result == 0 || result == kRevocationOnlyFailed ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

KimCertificate* KimDSGetCertificate(const wchar_t* path) {
  const Kind kind = KindByExtension(path);
  auto* signer = Bound<decltype(GetSignerCertificate)>("GetSignerCertificate");
  if (kind == Kind::kNone || !signer) return nullptr;
  try {
    const KimFileSyncWriteScope hooks;
    const auto file = FileContent(path);
    const auto content = file ? ReadSignature(*file, kind) : std::nullopt;
    if (!content) return nullptr;
    return signer(content->signature.data(), static_cast<uint32_t>(content->signature.size()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int KimDSShowCertificate(const wchar_t* path) {
  using ShowDirect = void(KimCertificate*);
  auto* show = Bound<ShowDirect>("ShowCertificateDirect");
  auto* free_certificate = Bound<decltype(FreeCertificate)>("FreeCertificate");
  if (!show || !free_certificate) return 0;
  KimCertificate* certificate = KimDSGetCertificate(path);
  if (!certificate) return 0;
  show(certificate);
  free_certificate(certificate);
  return 1;
}

// Forwarding operations: the signing layer's function of the same meaning, or the failure
// value when it is not bound.

KimCertificate* KimDSGetCertificate(const BYTE* id, uint32_t length, const char* name) {
  auto* get = Bound<decltype(GetCertificateByInfo)>("GetCertificateByInfo");
  return get ? get(id, length, name) : nullptr;
}

void KimDSShowCertificate(int row, KimCertificateBuffer* buffer) {
  using ShowByRow = void(int, KimCertificateBuffer*);
  if (auto* show = Bound<ShowByRow>("ShowCertificate")) show(row, buffer);
}

int KimDSGetCertificateListInfo(int row, KimCertificateBuffer* buffer, BYTE* id, uint32_t* length, char* name) {
  auto* get = Bound<decltype(GetCertificateInfo)>("GetCertificateInfo");
  return get ? get(row, buffer, id, length, name) : 0;
}

int KimDSGetCertificateID(KimCertificateBuffer* buffer, const BYTE* id, uint32_t length, const char* name) {
  auto* get = Bound<decltype(GetCertificateID)>("GetCertificateID");
  return get ? get(buffer, id, length, name) : -1;
}

KimCertificateBuffer* KimDSCreateCertificateBuffer() {
  auto* create = Bound<decltype(CreateCertBuff)>("CreateCertBuff");
  return create ? create() : nullptr;
}

void KimDSDeleteCertificateBuffer(KimCertificateBuffer* buffer) {
  if (auto* remove = Bound<decltype(DeleteCertBuff)>("DeleteCertBuff")) remove(buffer);
}

int KimDSEnumCertificates(HWND list, KimCertificateBuffer* buffer) {
  auto* enumerate = Bound<decltype(EnumCertificates)>("EnumCertificates");
  return enumerate ? enumerate(list, buffer) : 0;
}

KimCertificate* KimDSGetCertificateByID(int row, KimCertificateBuffer* buffer) {
  auto* get = Bound<decltype(GetCertificateByID)>("GetCertificateByID");
  return get ? get(row, buffer) : nullptr;
}

void KimDSGetCertificateOwner(const KimCertificate* certificate, wchar_t* text, int capacity) {
  if (auto* owner = Bound<decltype(GetCertificateOwner)>("GetCertificateOwner")) owner(certificate, text, capacity);
}

void KimDSFreeCertificate(KimCertificate* certificate) {
  if (auto* free_certificate = Bound<decltype(FreeCertificate)>("FreeCertificate")) free_certificate(certificate);
}

int KimDSSetCertificateInfo(const BYTE* id, int length, const char* name) {
  if (!id || !name || length < 0 || length > static_cast<int>(kKimCertificateIdSize)) return 0;
  CertificateInfo info;
  std::memcpy(info.id, id, static_cast<size_t>(length));
  info.length = length;
  std::strncpy(info.name, name, kKimCertificateNameSize - 1);
  g_certificate_info = info;
  return 1;
}

int KimDSGetCertificateInfo(BYTE* id, int* length, char* name) {
  if (!id || !length || !name) return 0;
  std::memcpy(id, g_certificate_info.id, kKimCertificateIdSize);
  *length = g_certificate_info.length;
  std::memcpy(name, g_certificate_info.name, kKimCertificateNameSize);
  return 1;
}

int KimDSGetFnInterface(KimDSFnInterface* table) {
  if (!table || table->version != 1) return 0;
  table->is_supported_by_os = KimDSIsSupportedByOS;
  table->can_be_signed = KimDSCanBeSigned;
  table->add_signature = KimDSAddSignature;
  table->remove_signature = KimDSRemoveSignature;
  table->is_valid_signature = KimDSIsValidSignature;
  table->create_certificate_buffer = KimDSCreateCertificateBuffer;
  table->delete_certificate_buffer = KimDSDeleteCertificateBuffer;
  table->show_certificate_by_row = KimDSShowCertificate;
  table->enum_certificates = KimDSEnumCertificates;
  table->get_certificate_by_id = KimDSGetCertificateByID;
  table->set_certificate_info = KimDSSetCertificateInfo;
  table->get_certificate_info = KimDSGetCertificateInfo;
  table->get_certificate_by_info = KimDSGetCertificate;
  table->get_certificate_list_info = KimDSGetCertificateListInfo;
  table->get_certificate_id = KimDSGetCertificateID;
  table->free_certificate = KimDSFreeCertificate;
  table->show_certificate_by_path = KimDSShowCertificate;
  table->get_certificate_by_path = KimDSGetCertificate;
  table->get_certificate_owner = KimDSGetCertificateOwner;
  return 1;
}
