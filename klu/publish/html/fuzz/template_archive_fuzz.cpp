// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the ZIP template reader as an archive: the member lookup, reading a
// member whole, and the member walk that unpacks below a working folder and nowhere else.
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/html/template_archive.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* temp = std::getenv("TMPDIR");
  std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/kelvo-archive-fuzz-XXXXXX";
  if (!mkdtemp(folder.data())) return 0;
  std::ofstream(folder + "/t.zip", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                           static_cast<std::streamsize>(size));
  const std::string working = folder + "/work";
  CreateFolderTree(kp::Utf8ToWide(working));
  {
    TemplateArchive archive;
    if (archive.Open(folder + "/t.zip")) {
      std::string bytes, error;
      archive.MemberSize("details.ini");
      archive.ReadMember("main.js", 1 << 20, &bytes);
      archive.Unpack(working, &error);
    }
  }
  DeleteFolderTree(kp::Utf8ToWide(folder));
  return 0;
}
