// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a page document out of the program: printing it through the vector print dialog,
// exporting it as a PDF file, rasterising its pages into image files and saving it under a new
// name as a package. None of them needs an editor frame: each takes an owner window and the
// document, runs its dialogs modally and keeps no state between calls. The vector editor calls
// them from its commands; page publishing calls them through the Vector* forwarders.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kba/orv_device_type.h"
#include "kba/orv_document.h"
#include "kba/orv_print.h"
#include "klu/acquire/pdf_config_dialog.h"
#include "klu/publish/print/vector_print_settings.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

struct IOrvView;

// How an operation ended: its work done, left by the user at one of its dialogs or questions,
// or failed (also without a document).
enum class OutputResult { kDone, kCancelled, kFailed };

// Prints the document: the vector print dialog (its current page the view's, else 1), print to
// file, the question about the paper's turn, then the engine prints with the dialog's choices.
// 1 when printed or when the user cancelled; 0 when the print failed or without a document.
// `jobName` may be null.
int PrintPageDocument(HWND owner, const wchar_t* jobName, IOrvDocument* document, IOrvView* view);
// The PDF settings dialog, the save dialog and the export. 1 after the dialog unless a step
// failed (also when the user cancelled); 0 on failure or without a document.
int ExportPageDocumentToPDF(HWND owner, IOrvDocument* document);
// The rasterising dialog, then one image file per page with a progress window. 1 when the
// dialog was confirmed and the pages were processed, else 0.
int RasterizePageDocument(HWND owner, IOrvDocument* document);
// The save dialog and a save of the document as a package file. 1 when saved or when the user
// cancelled; 0 on failure or without a document.
int SavePageDocumentAs(HWND owner, IOrvDocument* document);

// Whether the export can write the path, found without touching the file: the writer makes its
// file beside the target and renames it over the target, so the folder must take a new file and
// a file already there must open for writing.
bool PathWritable(const std::wstring& path);

// 1 when every font style of the document may be embedded; else 0 with the first face name
// that may not, in a new narrow string the caller frees with delete[].
int CheckFontsEmbeddable(IOrvDocument* document, char** faceName);
// What the font's embedding bits allow: 0 restricted, 2 preview and print only, 1 otherwise
// (also for a font without outline metrics).
int GetFontEmbedding(const LOGFONTA* font);

// The whole text (terminator included) converted from the code page into the buffer of `size`
// characters, which is emptied first; the buffer, or null when an argument is null or the
// conversion fails.
wchar_t* ConvertToWide(wchar_t* buffer, const char* text, int size, UINT codePage);
// The same into a narrow buffer of `size` bytes.
char* ConvertToNarrow(char* buffer, const wchar_t* text, int size, UINT codePage);

// The forwarders page publishing calls on its layout document; nothing happens without one.
// Each answers as the operation it forwards to and, when `result` is given, tells there how the
// operation ended, so that a caller can tell a cancel from the work done.
int PrintVectorDocument(HWND owner, const wchar_t* jobTitle, IOrvDocument* document,
                        OutputResult* result = nullptr);
int SaveVectorDocumentAs(HWND owner, IOrvDocument* document, OutputResult* result = nullptr);
int ExportVectorDocumentToPDF(HWND owner, IOrvDocument* document, OutputResult* result = nullptr);
int ExportVectorPagesAsImages(HWND owner, IOrvDocument* document, OutputResult* result = nullptr);

// The records the engine prints with, from the dialog's choices.
// The device record: a printer with PostScript pass-through is output kind 3, any other 6,
// each plus 0x200 for text as curves; the print method as the quality word (a method whose low
// four bits are 6 loses 0x2 and 0x8 and gains 0x5).
tagDEVICETYPE PageDocumentDeviceRecord(const VectorPrintSettings& settings, bool postScriptPassThrough);
// The 60-byte parameter record: the flags of the page choice, fit, centring, separations and
// plates, the poster with its chosen sheets and crosses; the scale, the range, the copies the
// engine makes itself (0 when the printer makes them) and both resolutions.
tagORVPRINTPARAMS PageDocumentPrintParams(const VectorPrintSettings& settings, int engineCopies);

// The 20 options of the PDF export, in the order the engine applies them; text values point
// into `texts`, which must outlive the export.
struct PdfExportTexts {
  std::wstring author, title, subject, keywords, application;
};
struct PdfExportOptions {
  static constexpr uint32_t kCount = 20;
  std::array<uint32_t, kCount> ids{};
  std::array<intptr_t, kCount> values{};
};
// A choice index outside the listed ones keeps the option's default.
PdfExportOptions MakePdfExportOptions(const CPDFConfigDlg::Values& values, const PdfExportTexts& texts,
                                      int pageCount);
