// SPDX-License-Identifier: GPL-3.0-or-later
// The text of "keywords.xml" and its safe replacement on the disk.
#include "kba/keywords_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kba/runtime/xml/xml_text.h"
#include "platform/win/file_replace.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

constexpr char kLineEnd[] = "\r\n";

// An existing file takes new content when it is not read-only and opens for appending.
bool CanAppend(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(kp::Utf8ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  close(fd);
  return true;
}

// Replaces "keywords.xml" in the folder with the content; FALSE with the last error set.
BOOL ReplaceKeywordsFile(const wchar_t* folder, std::string_view content) {
  if (!folder || !*folder) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string target = kp::LinkChainEnd(kp::WideToUtf8(KdaKeywordsFilePath(folder)));
  if (!CanAppend(target)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (const int error = kp::ReplaceFileContent(target, content)) {
    errno = error;
    kp::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

void AppendTabs(std::string& text, size_t depth) { text.append(depth + 2, '\t'); }

}  // namespace

std::wstring KdaKeywordsFilePath(const wchar_t* folder) {
  std::wstring path = folder ? folder : L"";
  if (!path.empty() && path.back() != L'/') path.push_back(L'/');
  return path + L"keywords.xml";
}

bool KdaKeywordsFileWritable(const wchar_t* folder) {
  try {
    return folder && *folder && CanAppend(kp::LinkChainEnd(kp::WideToUtf8(KdaKeywordsFilePath(folder))));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

CKdaKeywordsFileText::CKdaKeywordsFileText() {
  try {
    text_ = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + kLineEnd + "<keywords version=\"2.0\">" +
            kLineEnd + "\t<hierarchy>" + kLineEnd;
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

void CKdaKeywordsFileText::Open(size_t depth, bool category, std::wstring_view name, std::wstring_view description,
                                bool hasChildren) {
  if (failed_) return;
  try {
    AppendTabs(text_, depth);
    text_ += category ? "<keyword category=\"yes\" name=\"" : "<keyword category=\"no\" name=\"";
    text_ += kp::WideToUtf8(kba::xml::Escape(name));
    if (!description.empty()) text_ += "\" description=\"" + kp::WideToUtf8(kba::xml::Escape(description));
    text_ += hasChildren ? "\">" : "\" />";
    text_ += kLineEnd;
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

void CKdaKeywordsFileText::Close(size_t depth) {
  if (failed_) return;
  try {
    AppendTabs(text_, depth);
    text_ += "</keyword>";
    text_ += kLineEnd;
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

BOOL CKdaKeywordsFileText::Save(const wchar_t* folder) {
  try {
    if (!failed_) text_ += std::string("\t</hierarchy>") + kLineEnd + "</keywords>" + kLineEnd;
    if (!failed_) return ReplaceKeywordsFile(folder, text_);
  } catch (const std::bad_alloc&) {
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return FALSE;
}
