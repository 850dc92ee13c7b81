// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/components/object_builder.h"

#include "kba/runtime/components/component_engine.h"
#include "platform/win/text.h"

namespace {

const char* const kPath[] = {"ID", "ObjectList", "Module", nullptr};
const char* const kCounted[] = {"CLSID", "Name", nullptr};

constexpr int kClsidTextLength = 38;  // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}
constexpr int kNameCapacity = 260;

}  // namespace

CObjectBuilderParserHandler::CObjectBuilderParserHandler(Register on_module)
    : on_module_(std::move(on_module)), path_(kPath), counters_(kCounted) {}

int CObjectBuilderParserHandler::OnBeginPass(int) {
  name_.clear();
  ids_.clear();
  return 0;
}

int CObjectBuilderParserHandler::OnEndPass(int*) { return 0; }

int CObjectBuilderParserHandler::OnStartTag(const char* text) {
  if (path_.IsCurrent("Module")) counters_.Enter(text);
  path_.Enter(text);
  return 0;
}

int CObjectBuilderParserHandler::OnData(const char* data, int length) {
  if (counters_.IsInside("CLSID")) {
    if (length != kClsidTextLength) return 0;
    const std::string text(data, length);
    wchar_t wide[kClsidTextLength + 1];
    CLSID id;
    if (KbaMultiByteToWide(wide, text.c_str(), kClsidTextLength + 1, CP_THREAD_ACP) &&
        SUCCEEDED(CLSIDFromString(wide, &id))) {
      ids_.push_back(id);
    }
  } else if (counters_.IsInside("Name") && length < kNameCapacity) {
    name_.assign(data, length);
  }
  return 0;
}

int CObjectBuilderParserHandler::OnEndTag(const char* text) {
  path_.Leave(text);
  if (path_.IsCurrent("Module")) counters_.Leave(text);
  if (!ids_.empty() && path_.IsCurrent("ObjectList") && !name_.empty()) on_module_(name_, ids_);
  return 0;
}
