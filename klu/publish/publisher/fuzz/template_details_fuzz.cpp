// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to a folder print template as its details.ini: the description cache
// and the template type read from it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/publisher/publish_template.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* temp = std::getenv("TMPDIR");
  std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/kelvo-print-details-fuzz-XXXXXX";
  if (!mkdtemp(folder.data())) return 0;
  const std::string templateFolder = folder + "/Fuzz" + std::to_string(getpid()) + ".KPT";
  CreateFolderTree(kp::Utf8ToWide(templateFolder));
  std::ofstream(templateFolder + "/details.ini", std::ios::binary)
      << std::string(reinterpret_cast<const char*>(data), size);
  {
    CPublishTemplate details(kp::Utf8ToWide(templateFolder));
    if (details.GetType() != kGeneralLayoutTemplate && details.GetType() != kCalendarTemplate) abort();
    unlink(kp::WideToUtf8(details.GetCachePath()).c_str());
  }
  DeleteFolderTree(kp::Utf8ToWide(folder));
  return 0;
}
