// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the file list benchmark as one whole process, like exiftool beside it:
// "file_list_tool <folder> <template> <list>" opens the browser's file list generator on the
// headless host over the folder's files, types the line template and presses OK, so that the
// dialog writes its list (UTF-16LE text) into the file named, which must not exist yet.
#include <cstdio>
#include <string>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/dialogs/file_list/file_list_dialog.h"
#include "klu/utils/language_loader.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;

constexpr wchar_t kKey[] = L"Dialogs\\GenerateFileList";

// The dialog's settings: the folder's files, no folder lines, plain text into the file.
void StoreSettings(const std::wstring& list) {
  KbaSaveRegIntW(kKey, L"From", 1, 0);
  KbaSaveRegIntW(kKey, L"FolderNames", 0, 0);
  KbaSaveRegIntW(kKey, L"HTML", 0, 0);
  KbaSaveRegIntW(kKey, L"UseFile", 1, 0);
  KbaSaveRegStringW(kKey, L"LastFilePath", list.c_str(), 0);
}

// Runs the dialog over the folder once it stands; its answer, or -1 when the folder did not open.
INT_PTR Generate(tagKdaContext* context, const std::wstring& folderPath, const std::wstring& lineTemplate) {
  IUnknown* folder = KdaFolderOpenFromPathW(context, folderPath.c_str());
  if (!folder) return -1;
  KdaFolderForceRescan(folder);
  kp::ComPtr<IKdaFolder> object;
  if (folder->QueryInterface(IID_IKdaFolder, object.PutVoid()) == S_OK) object->CheckForEvents();
  INT_PTR answer = -1;
  {
    CGenFileListDlg dialog(folder, context, nullptr);
    null_host::WhenIdle([&lineTemplate] {
      const HWND window = ::GetActiveWindow();
      ::SendDlgItemMessageW(window, CGenFileListDlg::kTemplateId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      ::SetDlgItemTextW(window, CGenFileListDlg::kTemplateId, lineTemplate.c_str());
      ::SendMessageW(window, WM_COMMAND, IDOK, 0);
    });
    answer = dialog.DoModal();
  }
  KdaFolderClose(folder);
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: file_list_tool <folder> <template> <list>\n");
    return 2;
  }
  KbaInit();
  KdaInit();
  KbaSetRegRoot("Software\\KelvoFileListBench");
  int result = 1;
  {
    const null_host::Scope host;
    HMODULE texts = nullptr;
    if (kp::ui::RegisterStandardControlClasses() && LoadLanguageResourceDll("KLURes", &texts) == S_OK) {
      AfxSetResourceHandle(texts);
      tagKdaContext* context = KdaContextCreate_V6W(0, 0);
      StoreSettings(kp::Utf8ToWide(argv[3]));
      if (Generate(context, kp::Utf8ToWide(argv[1]), kp::Utf8ToWide(argv[2])) == IDOK) result = 0;
      KdaContextClose(context);
      AfxSetResourceHandle(nullptr);
      FreeLanguageResourceDll(texts);
    }
  }
  KbaDeleteRegKeyRecursiveW(L"", 0);
  KdaDone();
  KbaDone();
  if (result != 0) std::fprintf(stderr, "file_list_tool: the list was not written\n");
  return result;
}
