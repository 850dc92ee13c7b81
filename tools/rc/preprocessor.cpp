// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/preprocessor.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "tools/rc/expression.h"

namespace rc {

namespace {

constexpr int kMaxIncludeDepth = 32;

// Names that the Windows headers give scripts: LANGUAGE statements use them.
constexpr std::pair<const char*, int64_t> kPredefinedNames[] = {
    {"RC_INVOKED", 1},
    {"LANG_NEUTRAL", 0x00},
    {"LANG_CHINESE", 0x04},
    {"LANG_CZECH", 0x05},
    {"LANG_DANISH", 0x06},
    {"LANG_GERMAN", 0x07},
    {"LANG_GREEK", 0x08},
    {"LANG_ENGLISH", 0x09},
    {"LANG_SPANISH", 0x0a},
    {"LANG_FINNISH", 0x0b},
    {"LANG_FRENCH", 0x0c},
    {"LANG_HUNGARIAN", 0x0e},
    {"LANG_ITALIAN", 0x10},
    {"LANG_JAPANESE", 0x11},
    {"LANG_KOREAN", 0x12},
    {"LANG_DUTCH", 0x13},
    {"LANG_NORWEGIAN", 0x14},
    {"LANG_POLISH", 0x15},
    {"LANG_PORTUGUESE", 0x16},
    {"LANG_RUSSIAN", 0x19},
    {"LANG_SWEDISH", 0x1d},
    {"LANG_TURKISH", 0x1f},
    {"SUBLANG_NEUTRAL", 0x00},
    {"SUBLANG_DEFAULT", 0x01},
    {"SUBLANG_SYS_DEFAULT", 0x02},
    {"SUBLANG_CHINESE_TRADITIONAL", 0x01},
    {"SUBLANG_CHINESE_SIMPLIFIED", 0x02},
    {"SUBLANG_DUTCH", 0x01},
    {"SUBLANG_ENGLISH_US", 0x01},
    {"SUBLANG_ENGLISH_UK", 0x02},
    {"SUBLANG_FRENCH", 0x01},
    {"SUBLANG_GERMAN", 0x01},
    {"SUBLANG_ITALIAN", 0x01},
    {"SUBLANG_JAPANESE_JAPAN", 0x01},
    {"SUBLANG_KOREAN", 0x01},
    {"SUBLANG_PORTUGUESE", 0x02},
    {"SUBLANG_PORTUGUESE_BRAZILIAN", 0x01},
    {"SUBLANG_SPANISH", 0x01},
    {"SUBLANG_SPANISH_MODERN", 0x03},
};

// Windows headers that scripts include for the names above; they need no file here.
constexpr std::string_view kBuiltInHeaders[] = {"windows.h", "winres.h", "winresrc.h", "afxres.h", "winnt.h"};

bool IsCHeader(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".h" || extension == ".hh" || extension == ".hpp" || extension == ".hxx" || extension == ".c" ||
         extension == ".cc" || extension == ".cpp" || extension == ".cxx";
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The identifier at the start of the text ("" when there is none).
std::string_view LeadingIdentifier(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && (std::isalnum(static_cast<unsigned char>(text[length])) || text[length] == '_'))
    ++length;
  if (length > 0 && std::isdigit(static_cast<unsigned char>(text[0]))) return {};
  return text.substr(0, length);
}

// The text of a script or header: UTF-8 with or without a byte order mark.
std::string ReadSourceText(const std::filesystem::path& file, const SourcePlace& place) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SourceError(place, "cannot read '" + file.string() + "'");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    throw SourceError({file.string(), 1}, "UTF-16 text is not supported; save the file as UTF-8");
  return text;
}

Token NumberToken(int64_t value, const SourcePlace& place) {
  Token token;
  token.kind = TokenKind::kNumber;
  token.text = std::to_string(value);
  token.value = value;
  token.place = place;
  return token;
}

}  // namespace

Preprocessor::Preprocessor(std::vector<std::filesystem::path> include_dirs) : include_dirs_(std::move(include_dirs)) {
  for (const auto& [name, value] : kPredefinedNames) macros_[name] = {NumberToken(value, {"<built-in>", 0})};
}

std::vector<Token> Preprocessor::Run(const std::filesystem::path& script) {
  Token end;
  end.place = ProcessFile(script, nullptr);
  tokens_.push_back(end);
  return std::move(tokens_);
}

SourcePlace Preprocessor::ProcessFile(const std::filesystem::path& file, const SourcePlace* included_from) {
  const SourcePlace reader_place = included_from ? *included_from : SourcePlace{file.string(), 0};
  files_read_.push_back(file);
  const bool header = IsCHeader(file);
  const Lexer::Mode text_mode = header ? Lexer::Mode::kDirectivesOnly : Lexer::Mode::kScript;
  Lexer lexer(ReadSourceText(file, reader_place), file.string(), text_mode);
  std::vector<Conditional> conditionals;
  Token token = lexer.Next();
  for (; token.kind != TokenKind::kEnd; token = lexer.Next()) {
    if (token.kind == TokenKind::kDirective) {
      HandleDirective(token, file, conditionals);
      // Text in a branch that does not count is skipped without being read as tokens.
      const bool active = conditionals.empty() || conditionals.back().active;
      lexer.SetMode(active ? text_mode : Lexer::Mode::kDirectivesOnly);
      continue;
    }
    std::set<std::string> expanding;
    Expand(token, tokens_, expanding);
  }
  if (!conditionals.empty()) throw SourceError(conditionals.back().place, "#if without #endif");
  return token.place;
}

void Preprocessor::HandleDirective(const Token& directive, const std::filesystem::path& file,
                                   std::vector<Conditional>& conditionals) {
  const std::string_view text = TrimLeft(directive.text);
  const std::string name(LeadingIdentifier(text));
  const std::string rest(TrimRight(TrimLeft(text.substr(name.size()))));
  if (name.empty()) {
    if (!rest.empty()) throw SourceError(directive.place, "unknown directive '#" + rest + "'");
    return;
  }
  if (name == "if" || name == "ifdef" || name == "ifndef" || name == "elif" || name == "else" || name == "endif") {
    HandleConditional(name, directive, rest, conditionals);
    return;
  }
  if (!conditionals.empty() && !conditionals.back().active) return;
  if (name == "define") {
    Define(directive, rest);
  } else if (name == "undef") {
    macros_.erase(std::string(LeadingIdentifier(rest)));
  } else if (name == "include") {
    Include(directive, rest, file);
  } else if (name == "error") {
    throw SourceError(directive.place, "#error " + rest);
  } else if (name != "pragma") {
    throw SourceError(directive.place, "unknown directive '#" + name + "'");
  }
}

void Preprocessor::HandleConditional(const std::string& name, const Token& directive, const std::string& rest,
                                     std::vector<Conditional>& conditionals) {
  const bool active_now = conditionals.empty() || conditionals.back().active;
  if (name == "if" || name == "ifdef" || name == "ifndef") {
    Conditional conditional;
    conditional.parent_active = active_now;
    conditional.place = directive.place;
    if (active_now) {
      if (name == "if") {
        conditional.active = EvaluateCondition(directive, rest);
      } else {
        const std::string_view macro = LeadingIdentifier(rest);
        if (macro.empty()) throw SourceError(directive.place, "#" + name + " needs a name");
        conditional.active = macros_.contains(std::string(macro)) == (name == "ifdef");
      }
      conditional.branch_taken = conditional.active;
    }
    conditionals.push_back(conditional);
    return;
  }
  if (conditionals.empty()) throw SourceError(directive.place, "#" + name + " without #if");
  Conditional& conditional = conditionals.back();
  if (name == "endif") {
    conditionals.pop_back();
    return;
  }
  if (conditional.seen_else) throw SourceError(directive.place, "#" + name + " after #else");
  if (name == "else") {
    conditional.active = conditional.parent_active && !conditional.branch_taken;
    conditional.seen_else = true;
  } else {
    conditional.active =
        conditional.parent_active && !conditional.branch_taken && EvaluateCondition(directive, rest);
  }
  conditional.branch_taken = conditional.branch_taken || conditional.active;
}

void Preprocessor::Define(const Token& directive, const std::string& rest) {
  const std::string name(LeadingIdentifier(rest));
  if (name.empty()) throw SourceError(directive.place, "#define needs a name");
  const std::string value_text = rest.substr(name.size());
  if (value_text.starts_with("("))
    throw SourceError(directive.place, "#define of '" + name + "' with arguments is not supported");
  std::vector<Token> value = LexLine(directive, value_text);
  value.pop_back();
  macros_[name] = std::move(value);
}

void Preprocessor::Include(const Token& directive, const std::string& rest, const std::filesystem::path& file) {
  const bool quoted = rest.starts_with("\"");
  const char close = quoted ? '"' : '>';
  const size_t end = rest.find(close, 1);
  if ((!quoted && !rest.starts_with("<")) || end == std::string::npos || end == 1)
    throw SourceError(directive.place, "#include expects \"file\" or <file>");
  std::string name = rest.substr(1, end - 1);
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::filesystem::path found = FindInclude(directive, name, quoted, file);
  if (found.empty()) return;
  if (include_depth_ >= kMaxIncludeDepth) throw SourceError(directive.place, "#include nested too deeply");
  ++include_depth_;
  ProcessFile(found, &directive.place);
  --include_depth_;
}

// The file an #include names: beside the including file (quoted names only), then in the
// include folders. Empty for a Windows header that needs no file here.
std::filesystem::path Preprocessor::FindInclude(const Token& directive, const std::string& name, bool quoted,
                                                const std::filesystem::path& file) const {
  std::vector<std::filesystem::path> candidates;
  if (quoted) candidates.push_back(file.parent_path() / name);
  for (const std::filesystem::path& dir : include_dirs_) candidates.push_back(dir / name);
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(std::begin(kBuiltInHeaders), std::end(kBuiltInHeaders), lower) != std::end(kBuiltInHeaders))
    return {};
  throw SourceError(directive.place, "cannot find include file '" + name + "'");
}

bool Preprocessor::EvaluateCondition(const Token& directive, const std::string& expression) {
  const std::vector<Token> raw = LexLine(directive, expression);
  std::vector<Token> resolved;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].kind != TokenKind::kIdentifier || raw[i].text != "defined") {
      std::set<std::string> expanding;
      Expand(raw[i], resolved, expanding);
      continue;
    }
    const bool parenthesised = i + 1 < raw.size() && IsPunctuator(raw[i + 1], "(");
    const size_t name_at = i + (parenthesised ? 2 : 1);
    if (name_at >= raw.size() || raw[name_at].kind != TokenKind::kIdentifier ||
        (parenthesised && (name_at + 1 >= raw.size() || !IsPunctuator(raw[name_at + 1], ")"))))
      throw SourceError(directive.place, "'defined' needs a name");
    resolved.push_back(NumberToken(macros_.contains(raw[name_at].text) ? 1 : 0, directive.place));
    i = name_at + (parenthesised ? 1 : 0);
  }
  // As in C, a name that is not defined counts as 0.
  for (Token& token : resolved) {
    if (token.kind == TokenKind::kIdentifier) token = NumberToken(0, token.place);
  }
  TokenCursor cursor(resolved);
  if (cursor.AtEnd()) throw SourceError(directive.place, "#if needs an expression");
  const int64_t value = EvaluateExpression(cursor);
  if (!cursor.AtEnd()) throw SourceError(directive.place, "unexpected '" + cursor.Peek().text + "' in #if");
  return value != 0;
}

// The tokens of directive text, ending with a kEnd token.
std::vector<Token> Preprocessor::LexLine(const Token& directive, const std::string& text) const {
  Lexer lexer(text, directive.place.file, Lexer::Mode::kLine, directive.place.line);
  std::vector<Token> tokens;
  do {
    tokens.push_back(lexer.Next());
  } while (tokens.back().kind != TokenKind::kEnd);
  return tokens;
}

// Appends a token, or the value of the name it is, expanded in turn; a name is not expanded
// inside its own value.
void Preprocessor::Expand(const Token& token, std::vector<Token>& out, std::set<std::string>& expanding) const {
  const auto macro = token.kind == TokenKind::kIdentifier ? macros_.find(token.text) : macros_.end();
  if (macro == macros_.end() || expanding.contains(token.text)) {
    out.push_back(token);
    return;
  }
  expanding.insert(token.text);
  for (Token part : macro->second) {
    part.place = token.place;
    Expand(part, out, expanding);
  }
  expanding.erase(token.text);
}

}  // namespace rc
