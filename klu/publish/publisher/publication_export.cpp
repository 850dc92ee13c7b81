// SPDX-License-Identifier: GPL-3.0-or-later
// The publication saved by its path's extension (a PDF document through the engine's PDF writer,
// every other format through the plug-in the transport core picks), handed over to the vector
// editor, and handed to the separate drawing program as a private temporary file the program is
// started on with an argument vector.
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "kba/media_util.h"
#include "kba/orv_transport.h"
#include "kba/orv_undo.h"
#include "klu/acquire/pdf_config_dialog.h"
#include "klu/editor/editor_shell.h"
#include "klu/editor/vector_document_output.h"
#include "klu/publish/publisher/drawing_program.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

extern char** environ;

namespace {

constexpr char kTempPattern[] = "/KDAPUBXXXXXX.kvp";
constexpr int kSuffixLength = 4;
constexpr char kOpenSwitch[] = "/OpenFromPublish:";
constexpr size_t kProgramPathLength = 4096;
constexpr UINT kApplicationTitle = 57344;

std::string TempFolder() {
  const char* folder = ::getenv("TMPDIR");
  return folder != nullptr && folder[0] != 0 ? folder : "/tmp";
}

// Starts the program on the file without waiting for it; false when it cannot be started.
bool StartDrawingProgram(const std::string& program, const std::string& file) {
  std::string argument = std::string(kOpenSwitch) + file;
  std::string name = program;
  char* argv[] = {name.data(), argument.data(), nullptr};
  pid_t child = 0;
  return ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

// Every page into the PDF file with the PDF export's default settings, since a start with an
// output path asks for none. A path it cannot write fails before the writer, which would tell
// the user itself: the caller says what failed.
bool ExportPdf(IOrvTransportCore& core, const wchar_t* path, int pageCount) {
  if (!PathWritable(path)) return false;
  const PdfExportTexts texts{L"", L"", L"", L"", LoadText(kApplicationTitle)};
  const PdfExportOptions options = MakePdfExportOptions(CPDFConfigDlg::Values{}, texts, pageCount);
  return core.ExportFile(path, 1, 0, 0, options.ids.data(), options.values.data(), PdfExportOptions::kCount) == S_OK;
}

}  // namespace

int CPublishDocument::SaveDocument(const wchar_t* path) const {
  if (!output_ || path == nullptr || path[0] == 0) return 0;
  COrvSmartPtr<IOrvTransportCore> core;
  if (FAILED(output_->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core))) || !core) return 0;
  if (KdaUtilEndsWithNoCase(path, L".pdf")) return ExportPdf(*core.get(), path, output_->GetPageCount()) ? 1 : 0;
  return core->SaveDocument(path, 0, nullptr, nullptr, 0) == S_OK ? 1 : 0;
}

int CPublishDocument::ExportToDrawingProgram() const {
  if (!output_) return 0;
  // The name is made and the file created at once, so no one else can take it meanwhile.
  std::string name = TempFolder() + kTempPattern;
  const int made = ::mkstemps(name.data(), kSuffixLength);
  if (made < 0) return 0;
  ::close(made);
  if (!SaveDocument(kp::Utf8ToWide(name).c_str())) {
    ::unlink(name.c_str());
    return 0;
  }
  wchar_t program[kProgramPathLength] = {};
  if (FindDrawingProgram(program, kProgramPathLength) == 0) return 0;
  if (!StartDrawingProgram(kp::WideToUtf8(program), name)) {
    ::unlink(name.c_str());
    return 0;
  }
  return 1;
}

int CPublishDocument::OpenInVectorEditor() {
  if (!output_) return 0;
  IOrvDocument* output = output_.get();
  KvdUndoEnableTracking(output);
  output->AddRef();
  if (!OpenVectorDocument(output)) {
    output->Release();
    KvdUndoDisableTracking(output);
    return 0;
  }
  ClearPages();
  template_.Clear();
  return 1;
}
