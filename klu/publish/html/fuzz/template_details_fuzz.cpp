// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to a folder template as its details.ini and, up to the first line
// break, as its encoding file: the description cache, its conversion to UTF-8 and the
// category, name and count readers.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "klu/publish/html/html_template.h"
#include "klu/publish/html/publish_file_utils.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* temp = std::getenv("TMPDIR");
  std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/kelvo-details-fuzz-XXXXXX";
  if (!mkdtemp(folder.data())) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string templateFolder = folder + "/Fuzz" + std::to_string(getpid()) + ".KHT";
  CreateFolderTree(kp::Utf8ToWide(templateFolder));
  std::ofstream(templateFolder + "/details.ini", std::ios::binary) << bytes;
  std::ofstream(templateFolder + "/encoding", std::ios::binary) << bytes.substr(0, bytes.find('\n'));
  {
    CHtmlTemplate details(kp::Utf8ToWide(templateFolder), 1);
    std::list<std::wstring> categories;
    MergeCategories(details, categories);
    unlink(kp::WideToUtf8(details.GetCachePath()).c_str());
  }
  DeleteFolderTree(kp::Utf8ToWide(folder));
  return 0;
}
