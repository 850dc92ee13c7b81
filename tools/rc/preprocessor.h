// SPDX-License-Identifier: GPL-3.0-or-later
// The preprocessor of resource scripts: #include, object-like #define and #undef, the
// conditionals (#if, #ifdef, #ifndef, #elif, #else, #endif), #error, and #pragma (ignored).
// Its result is the script's token list with every defined name replaced by its value.
// Included C headers (.h, .c and the like) contribute their directives only, as with RC.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/rc/lexer.h"

namespace rc {

class Preprocessor {
 public:
  explicit Preprocessor(std::vector<std::filesystem::path> include_dirs);

  // The tokens of the script, ending with a kEnd token. Throws SourceError.
  std::vector<Token> Run(const std::filesystem::path& script);

  // Every file read, the script first: what the compiled module depends on.
  const std::vector<std::filesystem::path>& FilesRead() const { return files_read_; }

 private:
  struct Conditional {
    bool active = false;        // this branch's text counts
    bool branch_taken = false;  // some branch of this #if has counted already
    bool parent_active = false;
    bool seen_else = false;
    SourcePlace place;
  };

  // Returns where the file ends.
  SourcePlace ProcessFile(const std::filesystem::path& file, const SourcePlace* included_from);
  void HandleDirective(const Token& directive, const std::filesystem::path& file,
                       std::vector<Conditional>& conditionals);
  void HandleConditional(const std::string& name, const Token& directive, const std::string& rest,
                         std::vector<Conditional>& conditionals);
  void Define(const Token& directive, const std::string& rest);
  void Include(const Token& directive, const std::string& rest, const std::filesystem::path& file);
  bool EvaluateCondition(const Token& directive, const std::string& expression);
  std::vector<Token> LexLine(const Token& directive, const std::string& text) const;
  void Expand(const Token& token, std::vector<Token>& out, std::set<std::string>& expanding) const;
  std::filesystem::path FindInclude(const Token& directive, const std::string& name, bool quoted,
                                    const std::filesystem::path& file) const;

  std::vector<std::filesystem::path> include_dirs_;
  std::map<std::string, std::vector<Token>> macros_;
  std::vector<Token> tokens_;
  std::vector<std::filesystem::path> files_read_;
  int include_depth_ = 0;
};

}  // namespace rc
