// SPDX-License-Identifier: GPL-3.0-or-later
// What the file-information tests share: a dialog holding the block's labels, values and map
// button, photos made by ImageMagick and tagged by exiftool, the values exiftool reads from
// them, and the user locale fixed to US English (the formats the expected texts are made in).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kbadlgs/res/file_information_ids.h"
#include "platform/com/unknown.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

// The labels of the block as a template gives them: a '&' and a label of more than 32 characters.
inline const wchar_t* const kBlockLabels[] = {L"File &name:", L"File size:", L"Dimensions:",
                                              L"Bit depth:",  L"When the photo was taken or made:", L"Modified:"};

class FileInformationTest : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    if (const char* locale = std::getenv("LC_ALL")) savedLocale_ = locale;
    setenv("LC_ALL", "en_US.UTF-8", 1);
    const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(BlockTemplate());
    dialog_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, nullptr, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    if (savedLocale_) setenv("LC_ALL", savedLocale_->c_str(), 1);
    else unsetenv("LC_ALL");
    StartedMedia::TearDown();
    std::filesystem::remove_all(dir_);
  }

  static kp::ui::DialogSpec BlockTemplate() {
    kp::ui::DialogSpec spec;
    spec.style = WS_POPUP | DS_SETFONT;
    spec.cx = 320;
    spec.cy = 100;
    const int labels[] = {IDC_FI_NAME_LABEL,      IDC_FI_SIZE_LABEL,    IDC_FI_DIMENSIONS_LABEL,
                          IDC_FI_BIT_DEPTH_LABEL, IDC_FI_CREATED_LABEL, IDC_FI_MODIFIED_LABEL};
    for (int row = 0; row < 6; ++row) {
      const SHORT y = static_cast<SHORT>(4 + row * 12);
      spec.items.push_back(kp::ui::DialogItem(L"STATIC", kBlockLabels[row], labels[row], 0, 4, y, 100, 10));
      spec.items.push_back(kp::ui::DialogItem(L"STATIC", L"", labels[row] + 1, 0, 108, y, 208, 10));
    }
    spec.items.push_back(kp::ui::DialogItem(L"BUTTON", L"Map", IDC_FI_MAP, BS_PUSHBUTTON, 4, 80, 50, 14));
    return spec;
  }

  // A photo made by ImageMagick (`convert` with the arguments, then the file) and tagged by
  // exiftool with the tags.
  std::filesystem::path Photo(const std::string& name, const std::vector<std::string>& make,
                              const std::vector<std::string>& tags = {}) {
    const std::filesystem::path path = dir_ / name;
    std::vector<std::string> args = make;
    args.push_back(path.string());
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", args);
    EXPECT_EQ(made.exit_code, 0) << made.err;
    if (!tags.empty()) {
      std::vector<std::string> tagging{"-q", "-overwrite_original"};
      tagging.insert(tagging.end(), tags.begin(), tags.end());
      tagging.push_back(path.string());
      const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", tagging);
      EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
    }
    return path;
  }
  kp::ComPtr<IKdaItem> Item(const std::filesystem::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    EXPECT_TRUE(item) << path;
    return item;
  }

  // The output of a program, without its line end.
  static std::string Output(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& environment = {}) {
    const auto run = kelvo::test::RunProgram(program, args, environment);
    EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
    std::string out = run.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // One tag as exiftool reads it (lists joined by ','); extra arguments before the tag.
  static std::wstring Exif(const std::filesystem::path& file, const std::string& tag,
                           const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"-s3", "-sep", ","};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("-" + tag);
    args.push_back(file.string());
    // Dates without a zone are read as UTC, as the expected texts read them back.
    return kp::Utf8ToWide(Output("/usr/bin/exiftool", args, {{"TZ", "UTC"}, {"LC_ALL", "C"}}));
  }
  // Seconds since 1970 as Python writes them, read in UTC, in the long US English date and time
  // form: "Wednesday, May 17, 2023 8:09:10 AM".
  static std::wstring UsDateTime(const std::string& seconds) {
    return kp::Utf8ToWide(Output("/usr/bin/python3",
                                 {"-c",
                                  "import sys, time; t = time.gmtime(int(sys.argv[1])); "
                                  "print(time.strftime('%A, %B ', t) + str(t.tm_mday) + time.strftime(', %Y ', t) + "
                                  "str((t.tm_hour + 11) % 12 + 1) + time.strftime(':%M:%S %p', t))",
                                  seconds}));
  }
  // A file's time as `stat` reads it: 'W' birth (the modification when the file system keeps no
  // birth time), 'Y' modification.
  static std::wstring UsFileTime(const std::filesystem::path& file, char which) {
    std::string seconds = Output("/usr/bin/stat", {"-c", std::string("%") + which, file.string()});
    if (which == 'W' && (seconds == "0" || seconds == "-")) {
      seconds = Output("/usr/bin/stat", {"-c", "%Y", file.string()});
    }
    return UsDateTime(seconds);
  }
  // The exact byte count exiftool reads, grouped by three as Python groups it.
  static std::wstring GroupedFileSize(const std::filesystem::path& file) {
    const std::string bytes = kp::WideToUtf8(Exif(file, "FileSize#"));
    return kp::Utf8ToWide(
        Output("/usr/bin/python3", {"-c", "import sys; print(f'{int(sys.argv[1]):,}'.replace(',', ' '))", bytes}));
  }

  // The corpora's camera photos: every JPEG file for which exiftool reads an EXIF maker, with
  // its maker, model and ISO speed ("-" where it has none). Empty, with the test skipped or
  // failed as the corpora rule says, when the corpora are absent.
  struct CameraPhoto {
    std::filesystem::path path;
    std::wstring make, model, iso;
  };
  static std::vector<CameraPhoto> CorpusCameraPhotos() {
    const std::filesystem::path corpora = kelvo::test::CorporaDir();
    if (corpora.empty()) return {};
    const std::filesystem::path folder = corpora / "exiftool-images";
    const std::string table = Output("/usr/bin/exiftool", {"-T", "-FileName", "-EXIF:Make", "-EXIF:Model", "-EXIF:ISO",
                                                           "-ext", "jpg", folder.string()},
                                     {{"LC_ALL", "C"}});
    std::vector<CameraPhoto> photos;
    size_t start = 0;
    while (start < table.size()) {
      const size_t end = std::min(table.find('\n', start), table.size());
      std::vector<std::wstring> fields;
      std::wstring line = kp::Utf8ToWide(table.substr(start, end - start));
      for (size_t tab; (tab = line.find(L'\t')) != std::wstring::npos; line.erase(0, tab + 1)) {
        fields.push_back(line.substr(0, tab));
      }
      fields.push_back(line);
      if (fields.size() == 4 && fields[1] != L"-") {
        photos.push_back({folder / kp::WideToUtf8(fields[0]), fields[1], fields[2], fields[3]});
      }
      start = end + 1;
    }
    return photos;
  }
  // Skips the test, or fails it where the corpora are required, when they are absent; the test
  // returns when IsSkipped() or HasFatalFailure() says so.
  static void RequireCorpora() { KELVO_NEED_CORPORA(); }

  std::wstring Text(int controlId) const {
    wchar_t text[512] = {};
    GetWindowTextW(GetDlgItem(dialog_, controlId), text, 512);
    return text;
  }

  kp::ui::null_host::Scope host_;
  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("file_information");
  std::optional<std::string> savedLocale_;
  HWND dialog_ = nullptr;
};
