// SPDX-License-Identifier: GPL-3.0-or-later
// Printing, PDF export, rasterising and saving of page documents. The engine writes every file
// itself; these operations ask the user, hand the engine its records and tell the file journal
// about each file written. Only an engine answer of S_OK counts as written: its S_FALSE means
// that nothing was written (a settings step left, or no writer for the path).
#include "klu/editor/vector_document_output.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "kba/change_journal.h"
#include "kba/font_style.h"
#include "kba/kim.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/orv_view.h"
#include "kba/styles.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/acquire/rasterize/rasterize_multi_dialog.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/editor/photo_page_print.h"
#include "klu/publish/print/application_printer.h"
#include "klu/publish/print/vector_print_dialog.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/escape.h"
#include "platform/gdi/objects.h"
#include "platform/print/print_job.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// Each operation follows the same path: check the document, ask the user, build the engine's
// records from the dialog's values, let the engine write, and report an OutputResult of done,
// cancelled or failed. The public functions at the end reduce that result to 0 or 1, where a
// cancel counts as 1 except for rasterising; the variants with a result parameter also pass on the
// full answer. The helpers for printer copies, device records, PDF options and font embedding
// translate between the dialogs, Windows and the engine.
constexpr UINT kOrientationQuestion = 31148, kFontNotEmbeddableText = 31021;
constexpr UINT kCannotWriteText = 31170, kRasterStatusText = 31209, kRasterCaption = 31211;
constexpr UINT kPdfFilterText = 30593, kPackageFilterText = 30596, kApplicationTitle = 57344;
constexpr wchar_t kPdfSettingsKey[] = L"Dialogs\\PDFConfig";
constexpr wchar_t kPdfSaveKey[] = L"OpenSaveDlgs\\PublishExportPDF";
constexpr wchar_t kPackageSaveKey[] = L"OpenSaveDlgs\\PublishSave";
constexpr int kPathLength = 260;
constexpr size_t kJobNameLength = 31;
// The print queues take 1 to 9999 copies of a job.
constexpr int kPrinterMostCopies = 9999;
// A page's render into an image: a bitmap device for text as curves, composite colour,
// fills without clipping, supersampled.
constexpr tagDEVICETYPE kRasterDevice{514, 1, 6, 0x20004};

// The object's interface with a reference of its own, or an empty holder.
template <typename Interface>
COrvSmartPtr<Interface> Query(IUnknown* object, REFIID iid) {
  COrvSmartPtr<Interface> held;
  void* found = nullptr;
  // Attach takes over the reference that QueryInterface has added, so the holder's release
  // balances it.
  if (object && SUCCEEDED(object->QueryInterface(iid, &found))) held.Attach(static_cast<Interface*>(found));
  return held;
}

// The value of the index in the table, or the fallback for an index outside it.
template <size_t N>
intptr_t Mapped(int index, const int (&table)[N], intptr_t fallback) {
  // The sign is tested first, because a negative index cast to size_t would turn into a huge one.
  return index >= 0 && static_cast<size_t>(index) < N ? table[index] : fallback;
}

// Asks for a path under the registry key, starting in the folder it remembers with an empty
// name; false when the user left the dialog.
bool AskSavePath(HWND owner, const wchar_t* key, UINT filterText, wchar_t (&path)[kPathLength]) {
  // The path is emptied first so that the dialog proposes no name; its content counts only when
  // the answer is true.
  path[0] = L'\0';
  return OsdDoSaveDialogW(OSD_SAVE_IN_INIT_PATH, key, owner, LoadText(filterText).c_str(), path, kPathLength) ==
         IDOK;
}

}  // namespace

bool PathWritable(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1);
  if (!IsFolderWritable(folder.c_str())) return false;
  // A file that does not exist yet needs no more than the writable folder tested above.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  // OPEN_EXISTING neither creates nor truncates, so the test leaves the file's content as it is. A
  // read-only file, or one that another program has opened without sharing writes, fails here.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

namespace {

// The page size of the document's page setup, in document units.
SIZE PageSize(IOrvDocument* document) {
  COrvSmartPtr<IOrvVirtualLayers> layers;
  SIZE size{};
  // A failure along the way gives a size of 0 by 0, which MatchOrientation treats as portrait.
  if (FAILED(document->GetVirtualLayers(&layers)) || !layers) return size;
  const uint32_t id = kLayerPageSize;
  int64_t value = 0;
  if (SUCCEEDED(layers->Properties(0, kLayerPageSetup, &id, &value, 1)) && value) {
    // The property's 64 bit value is the address of two 32 bit numbers, width then height, that
    // are copied out here.
    const auto* words = reinterpret_cast<const int32_t*>(static_cast<intptr_t>(value));
    size = {words[0], words[1]};
  }
  return size;
}

// Turns the printer to the page's orientation when the user wants it; false when the user
// cancelled printing.
bool MatchOrientation(HWND owner, IOrvDocument* document, DEVMODEW* devmode) {
  // Without a DEVMODE, or when it does not state an orientation, there is nothing to turn and
  // printing goes on.
  if (!devmode || !(devmode->dmFields & DM_ORIENTATION)) return true;
  const SIZE page = PageSize(document);
  // Only a page wider than it is high asks for landscape; a square one counts as portrait.
  const SHORT wanted = page.cy < page.cx ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  const SHORT current = devmode->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (wanted == current) return true;
  const int answer = AppMessageBoxId(owner, kOrientationQuestion, MB_YESNOCANCEL | MB_ICONQUESTION, -1);
  if (answer == IDCANCEL) return false;
  // Answering no prints with the orientation the printer already has.
  if (answer == IDYES) devmode->dmOrientation = wanted;
  return true;
}

// The copies the engine makes itself: none when the printer makes them all (they go into the
// DEVMODE), else all of them with the DEVMODE left as it is.
int SetPrinterCopies(DEVMODEW* devmode, int wanted) {
  // Three copies go into the DEVMODE and the answer is 0; 12000 copies leave the DEVMODE alone and
  // the answer is 12000. The limit also keeps the number within the SHORT below.
  if (!devmode || wanted > kPrinterMostCopies) return wanted;
  // Drivers read dmCopies only when its bit is set in dmFields.
  devmode->dmFields |= DM_COPIES;
  devmode->dmCopies = static_cast<SHORT>(wanted);
  return 0;
}

// The poster's sheet lists of a copied print record, freed when the copy's reader is done.
class PosterSheetLists {
 public:
  // Holds a reference, so the settings must outlive this object; declaring it right after them
  // ensures that.
  explicit PosterSheetLists(VectorPrintSettings& settings) : settings_(settings) {}
  ~PosterSheetLists() { FreePosterSheetLists(settings_); }
  PosterSheetLists(const PosterSheetLists&) = delete;
  PosterSheetLists& operator=(const PosterSheetLists&) = delete;

 private:
  VectorPrintSettings& settings_;
};

bool PassesPostScript(HDC dc) {
  const int escape = PASSTHROUGH;
  // QUERYESCSUPPORT asks the driver whether it implements the escape named in the data; an answer
  // above zero means yes.
  return Escape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<const char*>(&escape), nullptr) > 0;
}

std::string Narrow(const std::wstring& text) {
  // Four bytes for each wide character plus the terminator leave room for multi-byte code pages. A
  // text that cannot be converted becomes an empty name.
  std::vector<char> buffer(text.size() * 4 + 1);
  return ConvertToNarrow(buffer.data(), text.c_str(), static_cast<int>(buffer.size()), CP_ACP) ? buffer.data()
                                                                                                 : std::string();
}

// Prints through the engine on the DC in a job opened here, so that the job's own end tells
// whether it was printed; into `output` when it is not empty. False when the job could not be
// opened, the engine failed (the job is then abandoned) or the job could not be finished.
bool PrintWithEngine(IOrvDocument* document, HDC dc, VectorPrintSettings& settings, int engineCopies,
                     const std::wstring& jobName, const std::wstring& output) {
  const tagDEVICETYPE device = PageDocumentDeviceRecord(settings, PassesPostScript(dc));
  tagORVPRINTPARAMS params = PageDocumentPrintParams(settings, engineCopies);
  // Tells the engine that the print job belongs to the caller, as StartDocW and EndDoc are called
  // here.
  params.flags |= kPrintCallerDocument;
  const std::string name = Narrow(jobName);
  // A null output name sends the job to the printer's own port, a path sends it to that file.
  const DOCINFOW info{sizeof(DOCINFOW), jobName.c_str(), output.empty() ? nullptr : output.c_str(), nullptr, 0};
  if (StartDocW(dc, &info) <= 0) return false;
  if (FAILED(document->PrintPages(dc, &device, &params, name.c_str(), nullptr))) {
    // The job is already open at this point, so it has to be abandoned and not merely left.
    AbortDoc(dc);
    return false;
  }
  return EndDoc(dc) > 0;
}

// One page rendered into a white image of the dialog's size and saved under its name; false
// when the user cancelled before it was rendered. A page whose image cannot be made is skipped.
bool RasterizePage(HWND owner, IOrvDocument* document, const CRasterizeMultiDlg& dialog, const RECT& pageRect,
                   int page, CBrowseProgress& progress) {
  const HIMAGE image = KIMCreateImage(dialog.pixelWidth, dialog.pixelHeight, 24);
  if (!image) return true;
  // Bytes of 0xFF make a 24 bit image white, the paper under whatever the page does not paint. The
  // cast widens the product before large pages can overflow an int.
  std::memset(KIMGetBits(image), 0xFF, static_cast<size_t>(KIMGetScanBytes(image)) * KIMHeight(image));
  wchar_t path[MAX_PATH] = {}, name[MAX_PATH] = {};
  dialog.MakeFileName(page, path, FALSE);
  dialog.MakeFileName(page, name, TRUE);
  progress.StepWithTextW(name);
  // Looked at once per page, after the progress window has moved on to this page's name; the image
  // must be freed on this way out too.
  if (progress.IsCancelled()) {
    KIMDeleteImage(image);
    return false;
  }
  PumpMessages(nullptr, 0, 0);
  // The right and bottom edges name the last pixel: 800 by 600 gives 0, 0, 799, 599.
  const RECT destination{0, 0, dialog.pixelWidth - 1, dialog.pixelHeight - 1};
  // A page that fails to render is not saved, but the answer is still true, so the remaining pages
  // follow.
  if (SUCCEEDED(document->RenderPageToBitmap(KIMGetBits(image), KIMGetBitmapInfoHeader(image), &destination, page,
                                             &pageRect, nullptr, nullptr, &kRasterDevice, 0, 0, nullptr, 0,
                                             nullptr))) {
    KimSetImageResolution(image, dialog.outputDpi, dialog.outputDpi, 1);
    const PageOutputFormat& format = dialog.output;
    const HIMAGE converted =
        format.bitDepth == 24 ? 0 : ConvertImageToBpp(image, format.bitDepth, format.dithering, format.palette);
    // The journal hears about the file only after it was saved.
    if (KimSaveImageToFileW(path, converted ? converted : image, &format.info, owner, nullptr, nullptr)) {
      KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
    }
    KIMDeleteImage(converted);
  }
  KIMDeleteImage(image);
  return true;
}

}  // namespace

// Starts from 3 when the printer takes PostScript directly and from 6 otherwise; text as curves
// adds 0x200, so 6 becomes 0x206.
tagDEVICETYPE PageDocumentDeviceRecord(const VectorPrintSettings& settings, bool postScriptPassThrough) {
  uint32_t kind = postScriptPassThrough ? 3 : 6;
  if (settings.textAsCurves) kind += 0x200;
  uint32_t mode = static_cast<uint32_t>(settings.printMethod);
  // A print method whose low four bits are 6 gets 5 there, with the higher bits kept: 0x26 & ~0xA
  // is 0x24, and | 0x5 makes 0x25.
  if ((mode & 0xF) == 6) mode = (mode & ~0xAu) | 0x5u;
  return {kind, 1, mode, 0};
}

tagORVPRINTPARAMS PageDocumentPrintParams(const VectorPrintSettings& settings, int engineCopies) {
  tagORVPRINTPARAMS params = VectorPrintParams(settings);
  // Zero means that the printer makes the copies; a negative count is raised to zero before the
  // unsigned cast.
  params.copies = static_cast<uint32_t>(std::max(engineCopies, 0));
  return params;
}

// Turns the dialog's list positions into the numbers the engine takes: transparencyDpi 2 becomes
// 300, and a zipLevel outside its table becomes 7. Text options are stored as addresses inside
// `texts`, so that object must stay alive and unchanged until the engine has used the options.
PdfExportOptions MakePdfExportOptions(const CPDFConfigDlg::Values& values, const PdfExportTexts& texts,
                                      int pageCount) {
  static constexpr int kTransparencyDpis[] = {96, 150, 300, 600};
  static constexpr int kZipLevels[] = {1, 6, 9};
  static constexpr int kTrueColourFilters[] = {2, 1, 0};
  static constexpr int kOtherFilters[] = {1, 0};
  static constexpr int kResampleDpis[] = {0, 96, 150, 300, 600};
  static constexpr int kResampleMethods[] = {0, 1, 2, 3};
  const auto text = [](const std::wstring& value) { return reinterpret_cast<intptr_t>(value.c_str()); };
  // The array's length is fixed by kCount. An option added here without raising kCount does not
  // compile; one removed without lowering it leaves a zero pair at the end.
  const std::pair<uint32_t, intptr_t> pairs[PdfExportOptions::kCount] = {
      {200, 1},
      {201, values.textExportMethod == 1 ? 1 : 0},
      {202, 0},
      {204, Mapped(values.transparencyDpi, kTransparencyDpis, 96)},
      {312, text(texts.author)},
      {300, text(texts.title)},
      {301, text(texts.subject)},
      {302, text(texts.keywords)},
      {303, values.smoothBitmaps},
      {304, 1},
      {305, pageCount},
      {306, Mapped(values.zipLevel, kZipLevels, 7)},
      {307, values.jpegQuality},
      {308, values.compressPageData},
      {309, Mapped(values.trueColourCompression, kTrueColourFilters, 2)},
      {310, Mapped(values.otherCompression, kOtherFilters, 1)},
      {311, values.compressFonts},
      {313, Mapped(values.resampleDpi, kResampleDpis, 150)},
      {314, Mapped(values.resampleMethod, kResampleMethods, 2)},
      {315, text(texts.application)},
  };
  PdfExportOptions options;
  // The engine takes ids and values as two parallel arrays, so both are filled from the same pair.
  for (uint32_t i = 0; i < PdfExportOptions::kCount; ++i) {
    options.ids[i] = pairs[i].first;
    options.values[i] = pairs[i].second;
  }
  return options;
}

namespace {

// The order matters: the copies and the orientation are written into the DEVMODE before the
// printer DC is created from it, since later changes would not reach that DC. Leaving the print
// dialog, the file prompt or the orientation question answers cancelled, and no job has been
// opened by then.
OutputResult PrintDocument(HWND owner, const wchar_t* jobName, IOrvDocument* document, IOrvView* view) {
  if (!document) return OutputResult::kFailed;
  const int pageCount = document->GetPageCount();
  uint32_t current = 1;
  // Without a view, or when it cannot tell its page, the dialog starts with page 1 as the current
  // one.
  if (view && FAILED(view->GetCurrentPage(&current))) current = 1;
  CKCPrintDialog dialog(pageCount, static_cast<int>(current), document);
  dialog.m_pParentWnd = CWnd::FromHandle(owner);
  dialog.m_pd.nMinPage = 1;
  dialog.m_pd.nMaxPage = 0xFFFF;
  dialog.m_pd.hInstance = AfxGetResourceHandle();
  dialog.m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(CKCPrintDialog::kTemplateId);
  dialog.m_pd.Flags |= PD_ENABLEPRINTTEMPLATE | PD_RETURNDC;
  if (RunApplicationPrintDialog(dialog) != IDOK) return OutputResult::kCancelled;
  VectorPrintSettings settings = dialog.GetVectorPrintSettings();
  // Frees the sheet lists on every return below, also when the user cancels.
  const PosterSheetLists lists(settings);
  if (!dialog.GetPrinterDC()) return OutputResult::kFailed;
  std::wstring output;
  if (dialog.m_pd.Flags & PD_PRINTTOFILE) {
    output = AskPrintOutputFile(owner);
    if (output.empty()) return OutputResult::kCancelled;
  }
  // Cut to 31 characters; a null name becomes an empty one.
  const std::wstring name = std::wstring(jobName ? jobName : L"").substr(0, kJobNameLength);
  DEVMODEW* devmode = dialog.GetDevMode();
  const int engineCopies = SetPrinterCopies(devmode, settings.copies);
  if (!MatchOrientation(owner, document, devmode)) return OutputResult::kCancelled;
  const WaitCursor wait;
  const HDC dc = dialog.CreatePrinterDC();
  if (!dc) return OutputResult::kFailed;
  // The settings still hold the state from the dialog, so the new DC is entered before the print
  // records are built from them.
  settings.printerDC = dc;
  return PrintWithEngine(document, dc, settings, engineCopies, name, output) ? OutputResult::kDone
                                                                            : OutputResult::kFailed;
}

OutputResult ExportPdf(HWND owner, IOrvDocument* document) {
  if (!document) return OutputResult::kFailed;
  char* face = nullptr;
  // This is a notice, not a refusal: the export goes on after the message box.
  if (!CheckFontsEmbeddable(document, &face)) {
    const std::wstring name = kp::Utf8ToWide(face ? face : "");
    AppMessageBox(owner, LoadTextFilled(kFontNotEmbeddableText, {name}).c_str(), MB_OK, nullptr);
  }
  // CheckFontsEmbeddable allocates the name with new[] and hands it over; it is null when every
  // font passed.
  delete[] face;
  CPDFConfigDlg settings(CWnd::FromHandle(owner), kPdfSettingsKey, FALSE);
  if (settings.DoModal() != IDOK) return OutputResult::kCancelled;
  wchar_t path[kPathLength];
  if (!AskSavePath(owner, kPdfSaveKey, kPdfFilterText, path)) return OutputResult::kCancelled;
  const WaitCursor wait;
  // Kept in a local until the end, because the options built from it point into its strings.
  const PdfExportTexts texts{settings.Author(), settings.Title(), settings.Subject(), settings.Keywords(),
                             LoadText(kApplicationTitle)};
  const PdfExportOptions options = MakePdfExportOptions(settings.Settings(), texts, document->GetPageCount());
  const COrvSmartPtr<IOrvTransportCore> core = Query<IOrvTransportCore>(document, IID_IOrvTransportCore);
  if (!core) return OutputResult::kFailed;
  // Tested before the engine starts, so that the user gets a message about the path and not just a
  // failed export.
  if (!PathWritable(path)) {
    AppMessageBoxId(owner, kCannotWriteText, MB_OK | MB_ICONERROR, -1);
    return OutputResult::kFailed;
  }
  if (core->ExportFile(path, 1, 0, 0, options.ids.data(), options.values.data(), PdfExportOptions::kCount) != S_OK)
    return OutputResult::kFailed;
  KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
  // The finished file opens in the program registered for it; a failure to open it does not change
  // the result.
  if (settings.Settings().viewResult) ShellExecuteW(owner, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
  return OutputResult::kDone;
}

// A cancel in the progress window still counts as done: the pages before it are written.
OutputResult Rasterize(HWND owner, IOrvDocument* document) {
  if (!document) return OutputResult::kFailed;
  const int pageCount = document->GetPageCount();
  RECT pageRect{};
  document->GetPageRect(&pageRect);
  // The rectangle starts out as zeros, so a failed GetPageRect ends here as well. The one
  // rectangle read here serves the dialog and the rendering of the whole range of pages.
  if (pageRect.left == 0 && pageRect.top == 0 && pageRect.right == 0 && pageRect.bottom == 0)
    return OutputResult::kFailed;
  CRasterizeMultiDlg dialog(CWnd::FromHandle(owner), pageCount, pageRect);
  if (dialog.DoModal() != IDOK) return OutputResult::kCancelled;
  const WaitCursor wait;
  CBrowseProgress progress;
  progress.SetTextId(kRasterCaption);
  progress.CreateWithTitle(CWnd::FromHandle(owner), kRasterStatusText);
  progress.SetRange(pageCount);
  progress.ShowWindow(SW_SHOW);
  for (int page = 1; page <= pageCount; ++page) {
    // False means the user cancelled; the progress window is still destroyed below.
    if (!RasterizePage(owner, document, dialog, pageRect, page, progress)) break;
  }
  progress.DestroyWindow();
  return OutputResult::kDone;
}

OutputResult SavePackage(HWND owner, IOrvDocument* document) {
  // A null document needs no test of its own, as Query answers it with an empty holder.
  const COrvSmartPtr<IOrvTransportCore> core = Query<IOrvTransportCore>(document, IID_IOrvTransportCore);
  if (!core) return OutputResult::kFailed;
  wchar_t path[kPathLength];
  if (!AskSavePath(owner, kPackageSaveKey, kPackageFilterText, path)) return OutputResult::kCancelled;
  if (core->SaveDocument(path, 0, nullptr, nullptr, 0) != S_OK) return OutputResult::kFailed;
  KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
  return OutputResult::kDone;
}

// The answer of printing, the PDF export and the package save: 1 unless the operation failed.
int UnlessFailed(OutputResult result) { return result == OutputResult::kFailed ? 0 : 1; }
// The answer of rasterising: 1 only when the pages were processed.
int WhenDone(OutputResult result) { return result == OutputResult::kDone ? 1 : 0; }

// The result, also told to the caller that asked for it.
OutputResult Told(OutputResult result, OutputResult* told) {
  // The caller may pass null when the 0 or 1 answer is enough for it.
  if (told) *told = result;
  return result;
}

}  // namespace

int PrintPageDocument(HWND owner, const wchar_t* jobName, IOrvDocument* document, IOrvView* view) {
  // A cancelled print answers 1 just like a finished one; a caller that must tell them apart uses
  // PrintVectorDocument.
  return UnlessFailed(PrintDocument(owner, jobName, document, view));
}
int ExportPageDocumentToPDF(HWND owner, IOrvDocument* document) { return UnlessFailed(ExportPdf(owner, document)); }
// Unlike its neighbours, this answers 0 when the user leaves the dialog.
int RasterizePageDocument(HWND owner, IOrvDocument* document) { return WhenDone(Rasterize(owner, document)); }
int SavePageDocumentAs(HWND owner, IOrvDocument* document) { return UnlessFailed(SavePackage(owner, document)); }

// Stops at the first font whose embedding is restricted, answers 0 and gives its name to the
// caller, who frees it with delete[]. When the styles cannot be listed the answer is 1, so the
// check holds nothing up.
int CheckFontsEmbeddable(IOrvDocument* document, char** faceName) {
  if (faceName) *faceName = nullptr;
  COrvSmartPtr<IOrvStyleManager> styles;
  if (!document || FAILED(document->GetStyleManager(&styles)) || !styles) return 1;
  void* walk = nullptr;
  if (FAILED(styles->CreateEnum(&walk))) return 1;
  styles->ResetEnum(walk);
  int embeddable = 1;
  uint32_t id = 0;
  // Compared with S_OK because S_FALSE also counts as a success and would keep the loop running.
  while (embeddable && styles->EnumNext(walk, &CLSID_TTFontStyle, nullptr, &id, nullptr) == S_OK) {
    COrvSmartPtr<IOrvFontStyle> font;
    // A style that cannot be read is passed over, not counted against the document.
    if (FAILED(styles->GetStyle(id, reinterpret_cast<void**>(&font), IID_IOrvFontStyle)) || !font) continue;
    LOGFONTA logFont{};
    if (FAILED(font->GetLogFont(&logFont)) || GetFontEmbedding(&logFont) != 0) continue;
    embeddable = 0;
    if (faceName) {
      // The face name may fill its array without a terminator, so the length is bounded and the
      // terminator is added separately.
      const size_t length = strnlen(logFont.lfFaceName, LF_FACESIZE);
      *faceName = new char[length + 1];
      std::memcpy(*faceName, logFont.lfFaceName, length);
      (*faceName)[length] = '\0';
    }
  }
  styles->DestroyEnum(walk);
  return embeddable;
}

// Answers 0 for restricted embedding, 2 for preview and print, and 1 for everything else,
// including fonts whose metrics cannot be read. The restricted bit is tested first: an otmfsType
// of 0x4 gives 2, while 0x6 gives 0.
int GetFontEmbedding(const LOGFONTA* font) {
  constexpr UINT kRestricted = 0x2, kPreviewAndPrint = 0x4;
  if (!font) return 1;
  LOGFONTW wide{};
  // The narrow and wide records have the same layout up to the face name, so that part is copied
  // whole and the name is converted separately.
  std::memcpy(&wide, font, offsetof(LOGFONTA, lfFaceName));
  const std::wstring face = kp::Utf8ToWide(std::string(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE)));
  // At most 31 characters are copied into the zeroed array, which leaves the terminator in place.
  face.copy(wide.lfFaceName, LF_FACESIZE - 1);
  const HFONT made = CreateFontIndirectW(&wide);
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ previous = SelectObject(screen, made);
  int embedding = 1;
  // The size is zero for fonts without outlines, such as bitmap fonts, and the answer then stays
  // 1.
  if (const UINT size = GetOutlineTextMetricsA(screen, 0, nullptr); size > 0) {
    // The metrics are followed by strings of varying length, so the buffer takes the size just
    // asked for and not that of the structure.
    std::vector<char> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(buffer.data());
    if (GetOutlineTextMetricsA(screen, size, metrics)) {
      if (metrics->otmfsType & kRestricted) {
        embedding = 0;
      } else if (metrics->otmfsType & kPreviewAndPrint) {
        embedding = 2;
      }
    }
  }
  // The old font goes back in first, because a font must not be deleted while it is selected into
  // a DC.
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  DeleteObject(made);
  return embedding;
}

// The size counts wide characters and includes the terminator, which the length of -1 makes part
// of the conversion. A text that does not fit gives null, not a shortened string.
wchar_t* ConvertToWide(wchar_t* buffer, const char* text, int size, UINT codePage) {
  if (!buffer || !text || size <= 0) return nullptr;
  std::fill(buffer, buffer + size, L'\0');
  return MultiByteToWideChar(codePage, 0, text, -1, buffer, size) > 0 ? buffer : nullptr;
}

// The size is in bytes. As in ConvertToWide, the answer is the buffer itself on success and null
// for bad arguments or a text that does not fit.
char* ConvertToNarrow(char* buffer, const wchar_t* text, int size, UINT codePage) {
  if (!buffer || !text || size <= 0) return nullptr;
  std::fill(buffer, buffer + size, '\0');
  return WideCharToMultiByte(codePage, 0, text, -1, buffer, size, nullptr, nullptr) > 0 ? buffer : nullptr;
}

int PrintVectorDocument(HWND owner, const wchar_t* jobTitle, IOrvDocument* document, OutputResult* result) {
  // There is no view here, so the print dialog starts with page 1 as the current page.
  return UnlessFailed(Told(PrintDocument(owner, jobTitle, document, nullptr), result));
}
int SaveVectorDocumentAs(HWND owner, IOrvDocument* document, OutputResult* result) {
  return UnlessFailed(Told(SavePackage(owner, document), result));
}
int ExportVectorDocumentToPDF(HWND owner, IOrvDocument* document, OutputResult* result) {
  return UnlessFailed(Told(ExportPdf(owner, document), result));
}
int ExportVectorPagesAsImages(HWND owner, IOrvDocument* document, OutputResult* result) {
  // The 0 answer covers both a cancelled dialog and a failure; `result` tells them apart.
  return WhenDone(Told(Rasterize(owner, document), result));
}
