// SPDX-License-Identifier: GPL-3.0-or-later
// What the PDF writer's tests share: a writer on a file of a fresh folder, the file's bytes, and
// the independent tools that read it back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/vector/pdf/export_pdf.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace pdf_test {

struct WriterDeleter {
  void operator()(CExportPDF* writer) const { CExportPDFDeleter(writer); }
};
using Writer = std::unique_ptr<CExportPDF, WriterDeleter>;

inline Writer MakeWriter(const std::filesystem::path& path, const CompressionTypes* types = nullptr,
                         const wchar_t* title = L"", int slide_show = 0, unsigned transition = 0,
                         const wchar_t* sound = nullptr) {
  const std::wstring name = kp::Utf8ToWide(path.string());
  return Writer(CExportPDFExporter(name.c_str(), slide_show, transition, sound, 0, types, title, L"", L"", L"", L""));
}

// Plain settings: nothing compressed, images never reduced.
inline CompressionTypes Plain() {
  CompressionTypes types;
  types.true_colour = 0;
  types.other_images = 0;
  types.resolution_limit = 0;
  return types;
}

inline std::string Bytes(const std::filesystem::path& path) { return kelvo::test::ReadFileBytes(path); }

inline kelvo::test::RunResult Tool(const std::string& program, std::vector<std::string> args) {
  return kelvo::test::RunProgram("/usr/bin/" + program, args);
}

// qpdf's verdict on the file's structure: empty when it found nothing wrong.
inline std::string QpdfProblems(const std::filesystem::path& path) {
  const auto check = Tool("qpdf", {"--check", path.string()});
  return check.exit_code == 0 ? std::string() : check.out + check.err;
}

// The decoded content stream of page 1, as qpdf hands it out.
inline std::string PageContent(const std::filesystem::path& path) {
  return Tool("qpdf", {"--show-object=2", "--filtered-stream-data", path.string()}).out;
}

}  // namespace pdf_test
