// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the controls.xml reader as a template's file, beside a small DTD
// it may name, and renders the variables made as script text.
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/template_settings/controls_xml.h"
#include "klu/publish/template_settings/template_variables.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* temp = std::getenv("TMPDIR");
  std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/kelvo-controls-fuzz-XXXXXX";
  if (!mkdtemp(folder.data())) return 0;
  std::ofstream(folder + "/controls.xml", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
  std::ofstream(folder + "/controls.dtd") << "<!ELEMENT PAGES (PAGE*)>\n<!ELEMENT PAGE ANY>\n"
                                             "<!ATTLIST PAGE cLabel CDATA #IMPLIED>\n";
  {
    CVariables variables;
    variables.SetStore(kp::Utf8ToWide(folder + "/settings.ini"), L"default", 65001);
    LoadControlsXml(nullptr, kp::Utf8ToWide(folder + "/controls.xml"), nullptr, 1.0, 1.0, variables, L"");
    variables.GetScriptText();
    variables.SaveAll();
  }
  DeleteFolderTree(kp::Utf8ToWide(folder));
  return 0;
}
