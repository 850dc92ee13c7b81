// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_descriptor_file.h"

#include "klu/publish/publisher/template_descriptor.h"
#include "platform/win/file_replace.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Makes the descriptor text, finds the folder and replaces the file in that order, so a failure in
// either of the first two leaves an existing file untouched.
constexpr char kFileName[] = "/calendar.txt";
constexpr char kByteOrderMark[] = "\xFF\xFE";

}  // namespace

std::wstring WriteCalendarDescriptorFile(const PublishCalendarSettings& settings) {
  std::wstring text;
  if (FAILED(WriteCalendarDescriptor(L"Preset", settings, text))) return std::wstring();
  const std::optional<std::string> folder = kp::PrivateRuntimeFolder();
  if (!folder) return std::wstring();
  const std::string path = *folder + kFileName;
  // The mark holds no zero byte, so building a string from it keeps both bytes.
  const std::string bytes = std::string(kByteOrderMark) + kp::WideToUtf16LEBytes(text, false);
  if (kp::ReplaceFileContent(path, bytes) != 0) return std::wstring();
  return kp::Utf8ToWide(path);
}
