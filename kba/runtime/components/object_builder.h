// SPDX-License-Identifier: GPL-3.0-or-later
// The tag-parser handler that reads component description files: under ID, ObjectList, Module
// it collects the CLSID texts (exactly 38 bytes each) and the Name of a library, and registers
// them after each Module. The identifiers and the name are cleared per file, not per Module.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kba/media/util.h"
#include "kba/runtime/xml/tag_parser.h"
#include "platform/com/guid.h"

class CObjectBuilderParserHandler final : public CParserHandler {
 public:
  using Register = std::function<void(const std::string& name, const std::vector<CLSID>& ids)>;
  explicit CObjectBuilderParserHandler(Register on_module);

  int OnStartTag(const char* text) override;
  int OnEndTag(const char* text) override;
  int OnData(const char* data, int length) override;
  int OnBeginPass(int size) override;
  int OnEndPass(int* again) override;

 private:
  Register on_module_;
  CParserTagPath path_;
  CParserTagCounters counters_;
  std::vector<CLSID> ids_;
  std::string name_;
};
