// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/develop_summary.h"

#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kba/kim_files.h"
#include "kba/runtime/resource_modules.h"
#include "kba/strings.h"
#include "kba/xml_document.h"
#include "platform/com/hresult.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/file_ops.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kTextExposure = 31272;
constexpr UINT kTextWhiteBalance = 31252;
constexpr UINT kTextHdrOn = 31415;
constexpr UINT kTextHdrOff = 31412;
constexpr int kZipCrcError = -105;

// A temporary file of the library that is deleted when the holder goes away.
class TemporaryFile {
 public:
  explicit TemporaryFile(wchar_t* path) : path_(path) {}
  ~TemporaryFile() {
    if (path_) KDeleteFileW(path_.get(), 1);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const wchar_t* get() const { return path_.get(); }

 private:
  std::unique_ptr<wchar_t[]> path_;
};

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

// Develop settings are a few kilobytes; the size a package claims for them is believed up to this.
constexpr uLong kLargestSettingsXml = 1 << 20;

// The bytes of "settings.xml" in the package; nothing when it is missing, empty, larger than
// settings are or damaged.
std::optional<std::vector<char>> SettingsXml(const void* data, int size) {
  const TemporaryFile package(KimWriteDataToTempFileW(data, size, 1));
  if (!package.get()) return std::nullopt;
  const std::unique_ptr<void, ZipCloser> zip(unzOpen(kp::WideToUtf8(package.get()).c_str()));
  unz_file_info info{};
  if (!zip || unzLocateFile(zip.get(), "settings.xml", 0) != UNZ_OK ||
      unzGetCurrentFileInfo(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size == 0 || info.uncompressed_size > kLargestSettingsXml) {
    return std::nullopt;
  }
  if (unzOpenCurrentFile(zip.get()) != UNZ_OK) return std::nullopt;
  std::vector<char> xml(info.uncompressed_size);
  const int read = unzReadCurrentFile(zip.get(), xml.data(), static_cast<unsigned>(xml.size()));
  const int closed = unzCloseCurrentFile(zip.get());
  if (read <= 0 || closed == kZipCrcError) return std::nullopt;
  xml.resize(static_cast<size_t>(read));
  return xml;
}

// The number an element holds (its leading number, with a dot); 0 when it is missing.
template <typename Number>
Number ReadNumber(CEDOMW& document, const wchar_t* name) {
  Number value{};
  if (document.FindElem(name)) {
    std::string text = kp::WideToUtf8(document.GetData());
    const size_t start = text.find_first_not_of(" \t\r\n+");
    if (start != std::string::npos) std::from_chars(text.data() + start, text.data() + text.size(), value);
  }
  document.ResetMainPos();
  return value;
}

std::wstring Text(HMODULE module, UINT id) {
  std::wstring text;
  Kba::LoadStringExW(module, id, text);
  return text;
}

struct ModuleCloser {
  void operator()(HMODULE module) const { resFreeModule(module); }
};

}  // namespace

int KimFormatDevelopSummary(const InfoItemDetails* details, const void* data, wchar_t* buffer, int length) try {
  if (!details || details->size == 0 || !data || !buffer || length <= 0) return 0;
  HMODULE loaded = nullptr;
  if (FAILED(resFindModule("KLURes", &loaded)) || !loaded) return 0;
  const std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser> module(loaded);
  const auto xml = SettingsXml(data, static_cast<int>(details->size));
  if (!xml) return 0;
  const TemporaryFile xml_file(KimWriteDataToTempFileW(xml->data(), static_cast<int>(xml->size()), 1));
  CEDOMW document;
  if (!xml_file.get() || !document.Load(xml_file.get()) || !document.FindElem(L"kdv:develop") || !document.IntoElem()) {
    return 0;
  }
  double exposure = ReadNumber<double>(document, L"kdv:expcomp");
  const int group_exposure = ReadNumber<int>(document, L"kdv:groupexposure");
  const int group_wb = ReadNumber<int>(document, L"kdv:groupwb");
  const int hdr_lights = ReadNumber<int>(document, L"kdv:grouphdrlights");
  const int hdr_shadows = ReadNumber<int>(document, L"kdv:grouphdrshadows");
  int temperature = ReadNumber<int>(document, L"kdv:temperature");
  int tint = ReadNumber<int>(document, L"kdv:tint");
  if (group_exposure == 0) exposure = 0;
  if (group_wb == 0) {
    temperature = ReadNumber<int>(document, L"kdv:camtemperature");
    tint = ReadNumber<int>(document, L"kdv:camtint");
  }
  const std::wstring hdr = Text(module.get(), hdr_lights || hdr_shadows ? kTextHdrOn : kTextHdrOff);
  const std::wstring summary =
      kp::FormatW(L"%s: %.1f, %s: %dK %d, HDR: %s", Text(module.get(), kTextExposure).c_str(), exposure,
                  Text(module.get(), kTextWhiteBalance).c_str(), temperature, tint, hdr.c_str());
  return static_cast<int>(kp::CopyTerminated(summary, buffer, static_cast<size_t>(length)));
} catch (...) {
  return 0;
}
