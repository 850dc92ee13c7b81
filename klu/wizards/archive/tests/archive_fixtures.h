// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures of the archive tests: the custom information fields the archive parameters are
// bound to, defined through a real custom information file, and configuration files written
// as UTF-16 little-endian text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/custom_info_file.h"
#include "kba/kim_info.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

// The keys of the archive parameters that carry custom fields, in the order they are defined.
inline const std::vector<std::wstring>& ArchiveFieldKeys() {
  static const std::vector<std::wstring> keys = {L"Login",        L"City",   L"Street",     L"HouseNumber",
                                                 L"OrientationNumber", L"LandRegister", L"Parcel",
                                                 L"Department", L"Section", L"Agenda", L"DocumentID"};
  return keys;
}

// Defines one text field (prefix "kua") per key, in order from id 109, and makes the support
// library read them.
inline void DefineArchiveFields(const std::vector<std::wstring>& keys) {
  std::vector<KimCustomInfoRow> rows;
  for (const std::wstring& key : keys) {
    rows.push_back({key + L" label", L"text", L"", key, L"kua", L"http://example.invalid/kua/1.0/", L""});
  }
  const std::filesystem::path file = kelvo::test::MakeTempDir("fields") / "custominfo.xml";
  ASSERT_TRUE(KimWriteCustomInfoFile(file.wstring().c_str(), rows));
  KimSetCustomInfoXMLPath(file.wstring().c_str(), 1);
}

// The text as UTF-16 little-endian bytes, with or without the byte-order mark.
inline std::string Utf16File(const std::wstring& text, bool mark) {
  return (mark ? std::string("\xFF\xFE") : std::string()) + kp::WideToUtf16LEBytes(text, false);
}

inline std::string ExiftoolConfig() {
  return (kelvo::test::SourceDir() / "klu/wizards/archive/tests/data/kua_exiftool.config").string();
}

// A 64 x 48 JPEG taken on 15 March 2024 whose archive fields exiftool wrote.
inline std::filesystem::path SourcePhoto(const std::filesystem::path& folder, const std::string& name, const std::vector<std::string>& fields) {
  const std::filesystem::path path = folder / name;
  MakeTaggedPhoto(path, {"-DateTimeOriginal=2024:03:15 10:20:30"});
  std::vector<std::string> args{"-config", ExiftoolConfig(), "-q", "-overwrite_original"};
  args.insert(args.end(), fields.begin(), fields.end());
  args.push_back(path.string());
  const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
  EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
  return path;
}

inline std::string ArchiveTag(const std::filesystem::path& file, const std::string& tag) {
  const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-config", ExiftoolConfig(), "-s3", "-" + tag, file.string()});
  EXPECT_EQ(tool.exit_code, 0) << tool.err;
  std::string out = tool.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}
