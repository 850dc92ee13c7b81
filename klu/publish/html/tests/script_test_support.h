// SPDX-License-Identifier: GPL-3.0-or-later
// What the script host's tests share: a progress sink that records what a run reports, a
// template folder of their own, and an engine loaded from a main.js text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/html/script_engine.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace script_test {

namespace fs = std::filesystem;

class RecordingSink : public CVirtHtmlProgressDlg {
 public:
  HWND GetWindow() override {
    if (failingWindow) failingWindow();
    return nullptr;
  }
  BOOL IsClosed() override { return TRUE; }
  void Begin(JSEngine*, HWND, BOOL) override { events.push_back(L"begin"); }
  void Finish() override { events.push_back(L"finish"); }
  void Close() override { events.push_back(L"close"); }
  void AddLog(const wchar_t* text) override {
    if (failing) failing();
    log += text;
  }
  void SetStatus(const wchar_t* text) override { status = text; }
  void SetRange(int low, int high) override { events.push_back(L"range " + Pair(low, high)); }
  void SetProgressEx(int position, int low, int high) override {
    if (!scriptOwnsBar) events.push_back(L"auto " + std::to_wstring(position) + L" " + Pair(low, high));
  }
  void InitProgress(int count) override {
    scriptOwnsBar = true;
    events.push_back(L"init " + std::to_wstring(count));
  }
  void SetProgress(int position) override { events.push_back(L"position " + std::to_wstring(position)); }

  static std::wstring Pair(int low, int high) { return std::to_wstring(low) + L".." + std::to_wstring(high); }

  std::wstring log;
  std::wstring status;
  std::vector<std::wstring> events;
  bool scriptOwnsBar = false;
  // What the log and the window throw when they fail, as a sink's own allocations and calls may.
  // The window is asked whenever the engine's watchdog asks whether the script goes on (every
  // 10 ms), so a failing window ends any script that runs that long.
  void (*failing)() = nullptr;
  void (*failingWindow)() = nullptr;
};

// The standard output of a shell command, and its exit status when asked.
inline std::string Shell(const std::string& command, int* status = nullptr) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  const int code = pclose(pipe);
  if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
}

// The 3 x 3 kernel with which the picture object sharpens at a strength (and a smooth
// reduction after it), as ImageMagick's convolution takes it.
inline std::string SharpenKernel(double s) {
  const double a = static_cast<int>(s * -249) / 10000.0, b = static_cast<int>(s * -1079) / 10000.0;
  const double c = static_cast<int>(s * 5312 + 10000) / 10000.0;
  char kernel[200];
  std::snprintf(kernel, sizeof kernel, "3x3: %g,%g,%g %g,%g,%g %g,%g,%g", a, b, a, b, c, b, a, b, a);
  return kernel;
}

// A folder of its own below the temporary folder, deleted with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kelvo-script-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  std::wstring wide(const std::string& relative = "") const {
    return kp::Utf8ToWide(relative.empty() ? path_.string() : (path_ / relative).string());
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const { return ReadFile(path_ / relative); }
  static std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path path_;
};

// An engine whose template's main.js the test writes; message boxes are recorded, never shown.
class ScriptFixture : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
    engine_.SetMessageBox([this](HWND, const std::wstring& text, UINT type, const std::wstring&) {
      boxes_.push_back(text);
      boxTypes_.push_back(type);
      return boxAnswer_;
    });
  }
  void TearDown() override {
    engine_.DestroyRuntime();
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
  }

  BOOL Load(const std::string& mainJs) {
    template_.Write("main.js", mainJs);
    return engine_.LoadTemplate(template_.wide(), &sink_);
  }
  // Runs GenerateAlbum over the chosen paths into the output folder; the script's result.
  std::wstring Run(const std::vector<std::wstring>& chosen = {}, const SAlbum& album = SAlbum(),
                   const std::wstring& settings = L"") {
    return engine_.GenerateAlbum(chosen, settings, output_.wide() + L"/", 65001, nullptr, FALSE, album, L"");
  }
  // Loads a main.js that defines GenerateAlbum with the body and runs it.
  std::wstring RunBody(const std::string& body) {
    if (!Load("function GenerateAlbum(templateFolder, outputFolder) {\n" + body + "\n}\nINIT_OK;\n")) {
      return L"<load failed>";
    }
    return Run();
  }

  HMODULE module_ = nullptr;
  TempFolder template_;
  TempFolder output_;
  RecordingSink sink_;
  CHTMLEngine engine_;
  std::vector<std::wstring> boxes_;
  std::vector<UINT> boxTypes_;
  int boxAnswer_ = 1;
};

}  // namespace script_test
