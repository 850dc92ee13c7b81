// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/xmp_toolkit_limits.h"

#include <utility>

namespace {

// The toolkit's aliases by local name, each with the local name of its base property. The
// alias xmp:Description is left out: its name is the RDF node element's.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"DateTime", "ModifyDate"},   {"ModDate", "ModifyDate"},        {"ImageDescription", "description"},
    {"Caption", "description"},   {"Subject", "description"},
    {"Artist", "creator"},        {"Author", "creator"},            {"Copyright", "rights"},
    {"Software", "CreatorTool"},  {"Creator", "CreatorTool"},       {"DateTimeDigitized", "CreateDate"},
    {"CreationDate", "CreateDate"}, {"Title", "title"},             {"Keywords", "subject"},
    {"Format", "format"},
};

bool EndsName(char c) { return c == '=' || c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether a property of that local name (after some prefix) occurs in the text.
bool HasProperty(std::string_view text, std::string_view name) {
  for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    if (at > 0 && text[at - 1] == ':' && end < text.size() && EndsName(text[end])) return true;
  }
  return false;
}

// Whether a language alternative has an "x-default" item beside other languages.
bool MixesDefaultAndOtherLanguages(std::string_view text) {
  bool has_default = false;
  bool has_other = false;
  constexpr std::string_view kLanguage = "xml:lang=";
  for (size_t at = text.find(kLanguage); at != std::string_view::npos; at = text.find(kLanguage, at + 1)) {
    const size_t quote = at + kLanguage.size();
    if (quote >= text.size() || (text[quote] != '"' && text[quote] != '\'')) continue;
    const size_t end = text.find(text[quote], quote + 1);
    if (end == std::string_view::npos) break;
    (text.substr(quote + 1, end - quote - 1) == "x-default" ? has_default : has_other) = true;
  }
  return has_default && has_other;
}

}  // namespace

bool KimXmpParsingLoses(std::string_view text) {
  if (text.find(":nodeID=") != std::string_view::npos || MixesDefaultAndOtherLanguages(text)) return true;
  for (const auto& [alias, base] : kAliases)
    if (HasProperty(text, alias) && HasProperty(text, base)) return true;
  return false;
}
