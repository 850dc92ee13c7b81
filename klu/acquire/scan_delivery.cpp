// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/scan_delivery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "kba/kim_batch_steps.h"
#include "kba/kim_codecs.h"
#include "kba/kim_icm.h"
#include "kba/kim_info.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "kba/registry.h"
#include "klu/acquire/acquire_twain_to_pdf_dialog.h"
#include "klu/acquire/capture/time_stamp.h"
#include "klu/utils/twain_helper.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "kba/kim_loading.h"
#include "platform/win/file_handles.h"
#include "platform/win/file_ops.h"
#include "platform/win/sync.h"
#include "platform/win/format.h"
#include "platform/ui/ipc.h"
#include "platform/win/text.h"
#include "helpers/scanbox/bridge_protocol.h"

namespace {

// Takes a page file from the scanner bridge and passes the image on to the PDF dialog, the files
// or the editor. ReceiveScannedPage resolves the message to a file handle, TakeScannedFile loads
// the page and removes the file, and DeliverScannedImage stamps the image and chooses the
// destination. The image has one owner at a time, and each route either frees it or hands it on.
// The counter lives in the shared ScanToFileTarget, so numbering continues from page to page.
constexpr uint32_t kModelItem = 36;
constexpr int kAttemptsWithoutCounter = 1000;
constexpr UINT kDotsPerInch = 1;
// The load flags of a scanned page (its pixels, and its size and resolution, which the PDF
// page and the stamped page keep), in the format its name says.
constexpr UINT kScanLoadFlags = 40 | KIMLOAD_SIZE, kFormatFromName = 0;
constexpr DWORD kPathLength = 4096;

std::wstring LastScanner() {
  wchar_t* text = KbaLoadRegStringW(L"Preferences", L"LastTWAINSource", L"", 0);
  std::wstring name = text ? text : L"";
  // The loaded string belongs to the caller, so it is copied first and then released with its
  // matching function.
  KbaFreeLoadedStringW(text);
  return name;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Asks for another name after `tried`; empty when the user declines or cancels. A file at the
// chosen path is made writable and removed.
std::wstring AskScanPath(HWND owner, const std::wstring& tried, const std::wstring& extension) {
  const std::wstring question = kp::FormatW(LoadText(kNoFreeScanNameText).c_str(), tried.c_str());
  if (AppMessageBox(owner, question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) != IDYES) return {};
  // The same pattern serves as label and filter: for .png this gives *.png|*.png||.
  const std::wstring filter = kp::FormatW(L"*%s|*%s||", extension.c_str(), extension.c_str());
  CFileDialog dialog(FALSE, extension.c_str(), tried.c_str(), OFN_OVERWRITEPROMPT | OFN_ENABLESIZING | OFN_EXPLORER,
                     filter.c_str(), CWnd::FromHandle(owner));
  if (dialog.DoModal() != IDOK) return {};
  const std::wstring chosen = dialog.GetPathName().GetString();
  if (Exists(chosen)) {
    ::SetFileAttributesW(chosen.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(chosen.c_str());
  }
  return chosen;
}

void ApplyMetadataMode(HIMAGE copy, int mode) {
  if (mode == 0) return;
  // Modes 1 and 2 pass the same flag and differ only in the preview step below; any other value
  // except 0 passes 0.
  KimDropExifAndSpecialData(copy, mode == 1 || mode == 2 ? 1 : 0);
  if (mode == 2) KimDisableExifPreviewSave(copy, 1);
}

}  // namespace

void PrepareScannedImage(HIMAGE image) {
  KimICMSetImageICCProfileTwain(image);
  double xDpi = 0, yDpi = 0;
  // Read before the metadata is changed and written back at the end, so the page keeps its
  // resolution through the stamping.
  KimGetImageResolution(image, xDpi, yDpi);
  StampCurrentTime(image);
  const std::wstring scanner = LastScanner();
  if (!scanner.empty()) {
    InfoItemDetails details{};
    details.id = kModelItem;
    details.type = kInfoTypeText;
    // The size is in bytes and includes the terminator: a name of four characters takes 5 ×
    // sizeof(wchar_t).
    details.size = static_cast<uint32_t>((scanner.size() + 1) * sizeof(wchar_t));
    KimInfoSetDataValue(image, scanner.c_str(), &details);
  }
  KimSetImageResolution(image, xDpi, yDpi, kDotsPerInch);
}

std::wstring FindFreeScanPath(ScanToFileTarget& target, std::wstring& tried) {
  const bool counted = target.nameTemplate.find(L"{C}") != std::wstring::npos;
  for (int attempts = 0; counted || attempts <= kAttemptsWithoutCounter;) {
    wchar_t name[MAX_PATH] = {};
    ExpandNameTemplate(target.nameTemplate.c_str(), target.counter, target.digits, name);
    if (counted) {
      // Moves on even when the name turns out to be free, so the target already holds the next
      // number: if 7 is taken and 8 is free, it ends at 9.
      target.counter += target.step;
    } else {
      ++attempts;
    }
    tried = target.folder + name + target.extension;
    if (!Exists(tried)) return tried;
    // Checked after the file test, so the name made from the last non-negative counter still gets
    // its try.
    if (target.counter < 0) break;
  }
  return {};
}

void SaveScannedPage(HWND owner, HIMAGE image, ScanToFileTarget& target) {
  // Conversion and metadata removal work on a copy; both images are freed at the end, so the
  // caller must not use the page afterwards.
  const HIMAGE copy = ConvertImageToBpp(image, target.bitDepth, target.dither, target.palette);
  std::wstring tried;
  std::wstring path = FindFreeScanPath(target, tried);
  if (path.empty()) path = AskScanPath(owner, tried, target.extension);
  if (copy) ApplyMetadataMode(copy, target.metadataMode);
  // Repeats until a save succeeds or the user gives no further name, which leaves the path empty.
  while (copy && !path.empty()) {
    if (KimSaveImageToFileW(path.c_str(), copy, &target.format, owner, nullptr, nullptr)) {
      // The counter is stored only after a successful save and only for templates that use it; the
      // search has already moved it past the saved name.
      if (target.counter < INT_MAX && target.nameTemplate.find(L"{C}") != std::wstring::npos)
        KbaSaveRegIntW(L"Dialogs\\Scan", L"CounterStart", target.counter, 0);
      break;
    }
    // The path that failed is offered as the starting point for the next choice.
    path = AskScanPath(owner, path, target.extension);
  }
  if (copy) KIMDeleteImage(copy);
  KIMDeleteImage(image);
}

namespace {

bool IsPlainName(const std::wstring& name) {
  // The explicit length of 2 puts the null character into the search set; without it the string
  // would end after the slash.
  return !name.empty() && name.size() <= scanbox::kMaxPageName && name != L"." && name != L".." &&
         name.find_first_of(std::wstring(L"/\0", 2)) == std::wstring::npos;
}

HANDLE OpenBridgePage(DWORD bridgeProcess) {
  const std::vector<BYTE>* payload = kp::ui::ipc::ReceivedPayload();
  // A bridge id of 0 stands for no known bridge and is refused before the sender is compared.
  if (!payload || bridgeProcess == 0 || kp::ui::ipc::ReceivedSenderProcess() != bridgeProcess) return nullptr;
  const std::wstring name = kp::Utf16LEBytesToWide(payload->data(), payload->size());
  const auto folder = scanbox::PageFolder();
  if (!folder || !IsPlainName(name)) return nullptr;
  const std::string path = *folder + "/" + kp::WideToUtf8(name);
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link is not a regular file here and is refused,
  // even when it points to one.
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) return nullptr;
  // Sharing deletion lets TakeScannedFile delete the file while this handle is still open.
  const HANDLE file = ::CreateFileW(kp::Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

}  // namespace

HANDLE ScannedPageHandle(WPARAM file, DWORD bridgeProcess) {
  // A handle value means nothing outside the process that owns it, so for another process the
  // message's parameter is ignored and the file is found by the name in the payload.
  if (kp::ui::ipc::ReceivedSenderProcess() != 0) return OpenBridgePage(bridgeProcess);
  return reinterpret_cast<HANDLE>(file);
}

HIMAGE TakeScannedFile(HANDLE file) {
  if (!file || file == INVALID_HANDLE_VALUE) return 0;
  wchar_t path[kPathLength] = {};
  // The loader and the deletion need a path, so it is recovered from the handle. When the buffer
  // is too small the call returns the length it needs, hence the upper bound in the test below.
  const DWORD length = ::GetFinalPathNameByHandleW(file, path, kPathLength, 0);
  HIMAGE image = 0;
  if (length > 0 && length < kPathLength) {
    // The result is not checked before the deletion: a page that cannot be loaded is removed as
    // well and 0 is returned.
    image = KimLoadImageFromFileW(path, 0, kFormatFromName, kScanLoadFlags, nullptr, nullptr, nullptr);
    ::DeleteFileW(path);
  }
  ::CloseHandle(file);
  return image;
}

BOOL DeliverScannedImage(HWND owner, HIMAGE image, ScanDestination& destination,
                         const std::function<BOOL(HIMAGE)>& openInEditor) {
  if (!image) return FALSE;
  // Stamping comes before the choice of destination, so all three routes receive the same
  // metadata.
  PrepareScannedImage(image);
  if (destination.pdfDialog) {
    destination.pdfDialog->AddPage(image);
    // The page is freed as soon as AddPage returns, so the dialog must have finished with this
    // handle by then.
    KIMDeleteImage(image);
    return FALSE;
  }
  if (destination.files) {
    // Saving frees the page in every case, so there is nothing left to release here.
    SaveScannedPage(owner, image, *destination.files);
    return TRUE;
  }
  // On TRUE the editor owns the image; on a refusal it is still ours and is freed below.
  if (openInEditor(image)) return TRUE;
  KIMDeleteImage(image);
  return FALSE;
}

void ReceiveScannedPage(HWND owner, WPARAM file, CTwainHelper& bridge, ScanDestination& destination,
                        const std::function<BOOL(HIMAGE)>& openInEditor) {
  DeliverScannedImage(owner, TakeScannedFile(ScannedPageHandle(file, bridge.ProcessId())), destination, openInEditor);
  // Happens even when the page could not be loaded or saved. With a PDF dialog open the bridge
  // stays up for more pages, and CollectPdf closes it when the dialog ends.
  if (!destination.pdfDialog) bridge.Close();
}
