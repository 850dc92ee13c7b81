// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/dng_conversion.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "kba/kim_files.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_raw.h"
#include "kdrk/settings/temp_files.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace kdrk {
namespace {

constexpr wchar_t kTempPrefix[] = L"kim";
constexpr wchar_t kTempExtension[] = L".tmp";

bool FileExists(const std::wstring& path) {
  struct stat info {};
  return !path.empty() && stat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The extension a name carries inside its last one ("name.nef.rwz" gives ".nef"), else ".tmp".
std::wstring InnerExtension(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
  const size_t last = name.rfind(L'.');
  if (last == std::wstring::npos || last == 0) return kTempExtension;
  const size_t inner = name.rfind(L'.', last - 1);
  if (inner == std::wstring::npos || inner == 0 || inner + 1 == last) return kTempExtension;
  return name.substr(inner, last - inner);
}

// A decompressed copy of an RWZ file, or empty when it cannot be decompressed.
std::wstring DecompressRwz(const std::wstring& source) {
  const std::wstring target = MakeTempFile(kTempPrefix, InnerExtension(source).c_str());
  if (target.empty()) return {};
  if (KimDecompressRWZ(source.c_str(), target.c_str())) return target;
  KDeleteFileW(target.c_str(), 0);
  return {};
}

// The library's conversion into `out`; the placeholder is removed when it fails.
bool LibraryConversion(const std::wstring& input, const std::wstring& out) {
  if (KimConvertRawToDNG(input.c_str(), out.c_str(), 0, 0, 0)) return true;
  KDeleteFileW(out.c_str(), 0);
  return false;
}

// Runs the outside converter on `input` with `out` as its output, waiting for it at most the
// converter's time; a program still running then is stopped. False when it did not start.
bool RunOutsideConverter(const std::wstring& converter, const std::wstring& input, const std::wstring& out,
                         bool linear) {
  const size_t slash = out.rfind(L'/');
  std::vector<std::string> arguments = {kp::WideToUtf8(converter), "-u", "-p0", "-dng1.3", "-d",
                                        kp::WideToUtf8(out.substr(0, slash)), "-o",
                                        kp::WideToUtf8(out.substr(slash + 1))};
  if (linear) arguments.emplace_back("-l");
  arguments.push_back(kp::WideToUtf8(input));
  PROCESS_INFORMATION process{};
  if (!kp::CreateDetachedProcess(arguments, kp::WideToUtf8(kp::ProgramDirectory()), &process)) return false;
  CloseHandle(process.hThread);
  if (WaitForSingleObject(process.hProcess, kOutsideConverterMilliseconds) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, static_cast<UINT>(-1));
  }
  CloseHandle(process.hProcess);
  return true;
}

// The outside converter, followed by the library's conversion when it left no DNG. TRUE but
// for a name that cannot be made; `out` stays empty when the program did not start.
bool OutsideConversion(const std::wstring& converter, const std::wstring& input, std::wstring& out, bool linear) {
  const std::wstring name = MakeTempFile(kTempPrefix, kTempExtension);
  if (name.empty()) return true;
  // The converter writes the file itself: only the name stays reserved by the private folder.
  KDeleteFileW(name.c_str(), 0);
  if (!RunOutsideConverter(converter, input, name, linear)) return true;
  out = name;
  struct stat info {};
  if (stat(kp::WideToUtf8(out).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    KluJournalNotifyChangeOrAddFileOrFolder(out.c_str(), 0, nullptr);
  } else if (!LibraryConversion(input, out)) {
    out.clear();
  }
  return true;
}

}  // namespace

BOOL ConvertToDng(const wchar_t* source, std::wstring& out, const wchar_t* converter_path, BOOL linear) {
  out.clear();
  if (!source) return FALSE;
  std::wstring input = source;
  if (KIMGetFormatFileExtW(source) == kKimFormatRWZ) {
    const std::wstring decompressed = DecompressRwz(input);
    if (!decompressed.empty() && KIMGetFormatFileExtW(decompressed.c_str()) == kKimFormatDNG) {
      out = decompressed;
      return TRUE;
    }
    if (!decompressed.empty()) input = decompressed;
  }
  if (KIMGetFormatFileExtW(input.c_str()) == kKimFormatDNG) return TRUE;
  bool converted = false;
  const std::wstring converter = converter_path ? converter_path : L"";
  if (!FileExists(converter)) {
    const std::wstring name = MakeTempFile(kTempPrefix, kTempExtension);
    converted = !name.empty() && LibraryConversion(input, name);
    if (converted) out = name;
  } else {
    converted = OutsideConversion(converter, input, out, linear != FALSE);
  }
  if (input != source && input != out) KDeleteFileW(input.c_str(), 0);
  return converted ? TRUE : FALSE;
}

}  // namespace kdrk
