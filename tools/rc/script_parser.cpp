// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/script_parser.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/win/src/resource_format.h"
#include "tools/rc/accelerator_compiler.h"
#include "tools/rc/dialog_compiler.h"
#include "tools/rc/image_file_compiler.h"
#include "tools/rc/menu_compiler.h"
#include "tools/rc/raw_data_compiler.h"
#include "tools/rc/script_reader.h"
#include "tools/rc/string_literal.h"
#include "tools/rc/version_compiler.h"

namespace rc {

namespace {

// Resource types with their Windows numbers.
constexpr uint16_t kTypeMenu = 4;
constexpr uint16_t kTypeDialog = 5;
constexpr uint16_t kTypeAccelerators = 9;
constexpr uint16_t kTypeData = 10;
constexpr uint16_t kTypeVersion = 16;
constexpr uint16_t kTypeDialogInit = 240;

// Resource statements of RC that this compiler does not compile yet.
constexpr std::string_view kOtherResourceKinds[] = {
    "ANICURSOR", "ANIICON",    "DESIGNINFO", "DLGINCLUDE",  "FONT", "HTML",
    "MESSAGETABLE", "PLUGPLAY", "TEXTINCLUDE", "TOOLBAR",    "VXD",  "AFX_DIALOG_LAYOUT"};

constexpr std::string_view kCompiledKinds[] = {"MENU",     "MENUEX",  "ACCELERATORS", "DIALOG",
                                               "DIALOGEX", "DLGINIT", "RCDATA", "ICON", "CURSOR", "BITMAP",
                                               "VERSIONINFO"};

// Memory options of old scripts; accepted and without effect.
constexpr std::string_view kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                               "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

template <size_t N>
bool IsAnyKeyword(const Token& token, const std::string_view (&keywords)[N]) {
  return std::any_of(std::begin(keywords), std::end(keywords), [&](std::string_view k) { return IsKeyword(token, k); });
}

class ScriptParser {
 public:
  explicit ScriptParser(const std::vector<Token>& tokens) : reader_(tokens) {}

  ResourceScript Parse() {
    while (!reader_.AtEnd()) ParseStatement();
    return std::move(script_);
  }

 private:
  void ParseStatement() {
    const Token& token = reader_.Peek();
    if (reader_.TakeKeyword("LANGUAGE")) {
      language_ = reader_.Language();
    } else if (reader_.TakeKeyword("STRINGTABLE")) {
      ParseStringTable(token.place);
    } else if (IsAnyKeyword(reader_.Peek(1), kOtherResourceKinds)) {
      throw SourceError(reader_.Peek(1).place, reader_.Peek(1).text + " resources are not supported yet");
    } else if (IsAnyKeyword(token, kOtherResourceKinds) || IsAnyKeyword(token, kCompiledKinds)) {
      throw SourceError(token.place, token.text + " needs a resource id");
    } else if (token.kind == TokenKind::kNumber || IsPunctuator(token, "(")) {
      ParseResource(token.place);
    } else {
      ScriptReader::Unexpected(token, "a resource statement");
    }
  }

  // "<id> <kind> ..." for the kinds compiled into binary templates.
  void ParseResource(const SourcePlace& start) {
    const uint16_t name = reader_.Word("resource id");
    const Token kind = reader_.Take();
    CompiledResource resource{0, name, language_, {}};
    if (IsKeyword(kind, "ICON") || IsKeyword(kind, "CURSOR") || IsKeyword(kind, "BITMAP"))
      return ParseImageFile(kind, name, start);
    if (IsKeyword(kind, "DIALOG") || IsKeyword(kind, "DIALOGEX")) {
      SkipMemoryOptions();
      CompiledDialog dialog = CompileDialog(reader_, IsKeyword(kind, "DIALOGEX"), start);
      resource.type = kTypeDialog;
      resource.language = dialog.language.value_or(language_);
      resource.bytes = std::move(dialog.bytes);
    } else {
      resource.language = ParseResourceOptions();
      resource.type = CompileBlock(kind, start, resource.bytes);
    }
    AddResource(std::move(resource), kind, start);
  }

  void AddResource(CompiledResource resource, const Token& kind, const SourcePlace& start) {
    const auto [first, added] =
        defined_resources_.try_emplace(std::tuple(resource.type, resource.name, resource.language), start);
    if (!added)
      throw SourceError(start, kind.text + " " + std::to_string(resource.name) + " is defined twice (first at " +
                                   first->second.file + ":" + std::to_string(first->second.line) + ")");
    script_.resources.push_back(std::move(resource));
  }

  // "<id> ICON|CURSOR|BITMAP [options] <file>": the file's path is taken from the folder of
  // the script that names it.
  void ParseImageFile(const Token& kind, uint16_t name, const SourcePlace& start) {
    const uint16_t language = ParseResourceOptions();
    const Token& literal = reader_.Take();
    if (literal.kind != TokenKind::kString) ScriptReader::Unexpected(literal, "a file name");
    const std::filesystem::path file =
        std::filesystem::path(literal.place.file).parent_path() / std::filesystem::path(DecodeStringLiteral(literal));
    const ImageFileKind image_kind = IsKeyword(kind, "ICON")     ? ImageFileKind::kIcon
                                     : IsKeyword(kind, "CURSOR") ? ImageFileKind::kCursor
                                                                 : ImageFileKind::kBitmap;
    for (CompiledResource& resource : CompileImageFile(image_kind, name, language, file, start, next_image_id_))
      AddResource(std::move(resource), kind, start);
    script_.files_read.push_back(file);
  }

  // The block of a MENU, MENUEX, ACCELERATORS, DLGINIT, RCDATA or VERSIONINFO statement; its
  // type.
  uint16_t CompileBlock(const Token& kind, const SourcePlace& start, std::vector<std::byte>& bytes) {
    if (IsKeyword(kind, "MENU") || IsKeyword(kind, "MENUEX")) {
      bytes = CompileMenu(reader_, IsKeyword(kind, "MENUEX"), start);
      return kTypeMenu;
    }
    if (IsKeyword(kind, "ACCELERATORS")) {
      bytes = CompileAccelerators(reader_, start);
      return kTypeAccelerators;
    }
    if (IsKeyword(kind, "DLGINIT") || IsKeyword(kind, "RCDATA")) {
      bytes = CompileRawData(reader_, start, kind.text);
      return IsKeyword(kind, "DLGINIT") ? kTypeDialogInit : kTypeData;
    }
    if (IsKeyword(kind, "VERSIONINFO")) {
      bytes = CompileVersionInfo(reader_, start);
      return kTypeVersion;
    }
    if (IsAnyKeyword(kind, kOtherResourceKinds))
      throw SourceError(kind.place, kind.text + " resources are not supported yet");
    ScriptReader::Unexpected(kind, "a resource kind");
  }

  void SkipMemoryOptions() {
    while (IsAnyKeyword(reader_.Peek(), kMemoryOptions)) reader_.Take();
  }

  // Memory options, LANGUAGE, CHARACTERISTICS and VERSION before a block; the block's language.
  uint16_t ParseResourceOptions() {
    uint16_t language = language_;
    for (;;) {
      SkipMemoryOptions();
      if (reader_.TakeKeyword("LANGUAGE")) {
        language = reader_.Language();
      } else if (reader_.TakeKeyword("CHARACTERISTICS") || reader_.TakeKeyword("VERSION")) {
        reader_.Number();
      } else {
        return language;
      }
    }
  }

  void ParseStringTable(const SourcePlace& start) {
    const uint16_t language = ParseResourceOptions();
    reader_.Begin();
    while (!reader_.TakeBlockEnd(start, "STRINGTABLE")) ParseStringEntry(language);
  }

  // "<id>[,] <string>"
  void ParseStringEntry(uint16_t language) {
    const Token& id_token = reader_.Peek();
    if (id_token.kind == TokenKind::kString)
      throw SourceError(id_token.place, "expected a string id; adjacent string literals are not joined");
    const int64_t id = reader_.Number();
    if (id < 0 || id > 0xFFFF) throw SourceError(id_token.place, "string id " + std::to_string(id) + " out of range");
    reader_.TakePunctuator(",");
    const Token& literal = reader_.Take();
    if (literal.kind != TokenKind::kString) ScriptReader::Unexpected(literal, "a string");
    std::u16string text = DecodeStringLiteral(literal);
    if (text.size() > kp::resfile::kMaxStringUnits)
      throw SourceError(literal.place, "string longer than 65535 UTF-16 units");
    const auto [first, added] = defined_strings_.try_emplace({language, static_cast<uint16_t>(id)}, id_token.place);
    if (!added)
      throw SourceError(id_token.place, "duplicate string id " + std::to_string(id) + " (first defined at " +
                                            first->second.file + ":" + std::to_string(first->second.line) + ")");
    script_.strings.push_back({language, static_cast<uint16_t>(id), std::move(text)});
  }

  ScriptReader reader_;
  ResourceScript script_;
  uint16_t language_ = kDefaultLanguage;
  uint16_t next_image_id_ = 1;
  std::map<std::pair<uint16_t, uint16_t>, SourcePlace> defined_strings_;
  std::map<std::tuple<uint16_t, uint16_t, uint16_t>, SourcePlace> defined_resources_;
};

}  // namespace

ResourceScript ParseScript(const std::vector<Token>& tokens) { return ScriptParser(tokens).Parse(); }

}  // namespace rc
