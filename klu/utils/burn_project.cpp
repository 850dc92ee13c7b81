// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/burn_project.h"

#include "klu/utils/process.h"
#include "platform/com/hresult.h"
#include "platform/win/errors.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"
#include "platform/win/format.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kBurnProgram[] = L"kdisc";
constexpr wchar_t kReplacement = 0xFFFD;

// XML 1.0 holds tab, line feed, carriage return and the characters from U+0020 on, without
// surrogates and the two non-characters at the end of the first plane.
bool XmlCanHold(wchar_t c) {
  const auto code = static_cast<uint32_t>(c);
  if (code < 0x20) return c == L'\t' || c == L'\n' || c == L'\r';
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

}  // namespace

std::wstring XmlEscape(std::wstring_view text) {
  std::wstring escaped;
  escaped.reserve(text.size());
  for (const wchar_t c : text) {
    switch (c) {
      case L'&': escaped += L"&amp;"; break;
      case L'"': escaped += L"&quot;"; break;
      case L'\'': escaped += L"&apos;"; break;
      case L'<': escaped += L"&lt;"; break;
      case L'>': escaped += L"&gt;"; break;
      case L'\r': escaped += L"&#13;"; break;
      case L'\n': escaped += L"&#10;"; break;
      default: escaped += XmlCanHold(c) ? c : kReplacement;
    }
  }
  return escaped;
}

std::wstring FormatXmlIntAttribute(const wchar_t* name, int value) {
  return L" " + std::wstring(name) + L"=\"" + std::to_wstring(value) + L"\"";
}

std::wstring FormatXmlTextAttribute(const wchar_t* name, std::wstring_view text) {
  return L" " + std::wstring(name) + L"=\"" + XmlEscape(text) + L"\"";
}

std::wstring BuildBurnProjectXml(const BurnDataJob* data, const BurnVideoJob& video) {
  std::wstring xml;
  if (data) {
    xml += L"<kdisc" + FormatXmlTextAttribute(L"mode", L"data") + L">\n";
    xml += L"  <params" + FormatXmlIntAttribute(L"save_iso", data->bSaveImage ? 1 : 0) +
           FormatXmlTextAttribute(L"volume_label", data->strVolumeLabel) + L"/>\n";
    xml += L"  <files" + FormatXmlIntAttribute(L"count", static_cast<int>(data->entries.size())) + L">\n";
    for (const BurnFileEntry& entry : data->entries) {
      xml += L"    <file" + FormatXmlTextAttribute(L"path", entry.szSourcePath) +
             FormatXmlTextAttribute(L"name", entry.szName) + L"/>\n";
    }
    xml += L"  </files>\n";
  } else {
    xml += L"<kdisc" + FormatXmlTextAttribute(L"mode", L"dvd") + L">\n";
    xml += L"  <params" + FormatXmlIntAttribute(L"save_iso", video.bSaveImage ? 1 : 0) +
           FormatXmlTextAttribute(L"volume_label", video.strVolumeLabel) +
           FormatXmlTextAttribute(L"source_path", video.strSourcePath) + L"/>\n";
  }
  xml += L"</kdisc>\n";
  return xml;
}

BOOL WriteBurnProjectFile(const std::wstring& path, const std::wstring& text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS, 0,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  const std::string bytes = kp::WideToUtf16LEBytes(text, false);
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (!CloseHandle(file)) ok = FALSE;
  if (!ok && error != ERROR_SUCCESS) SetLastError(error);
  return ok;
}

void SetUpBurnProcess(CProcess& process, const std::wstring& projectFile) {
  process.strProgram = kBurnProgram;
  process.dwFlags = CProcess::kProgramInFolder;
  process.strArguments = L"filelist:\"" + projectFile + L"\"";
}

BOOL StartBurnProject(const BurnDataJob* data, const BurnVideoJob& video, CProcess& process) {
  const std::wstring text = BuildBurnProjectXml(data, video);
  wchar_t folder[MAX_PATH] = {}, file[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH || !GetTempFileNameW(folder, L"KRE", 0, file)) return FALSE;
  // Paths have no short form here: the name stays as made.
  if (GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) return FALSE;
  if (!WriteBurnProjectFile(file, text)) {
    const DWORD error = GetLastError();
    DeleteFileW(file);  // a half-written project must not be burnt
    SetLastError(error);
    return FALSE;
  }
  SetUpBurnProcess(process, file);
  if (FAILED(process.Start())) {
    DeleteFileW(file);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

BOOL WriteBurnProjectXml(HWND, const BurnDataJob* data, const BurnVideoJob& video) {
  CProcess process;
  if (!StartBurnProject(data, video, process)) return FALSE;
  process.Detach();  // the burning program reads the file after this returns
  return TRUE;
}
