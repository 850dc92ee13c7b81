// SPDX-License-Identifier: GPL-3.0-or-later
// The vector print dialog on a real desktop over a page document that takes two sheets across
// and two down on the queue of a private print server. Through the X server the Poster tab is
// clicked, then the poster box and the crosses; the screen is photographed with the Poster page
// shown. The sheet chooser is opened, a click leaves the first sheet out, the chooser is
// photographed and confirmed, then Print. The record the dialog leaves is printed through the
// page engine and the queue's PDF is read with pdfinfo: one page for each of the three sheets
// chosen. Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/registry.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "klu/publish/print/vector_print_dialog.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/com/com.h"
#include "platform/print/print_job.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/print_server.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kPosterTab = 2;
constexpr int kPosterBox = 21800, kCrossesRadio = 21804, kSheetCount = 21802, kChooseButton = 21808;
constexpr int kChosenCount = 21807, kChooserGrid = 21821, kChooserCount = 21820;

class PrintWindow : public ScriptedModal<CKCPrintDialog> {
 public:
  PrintWindow(const std::string& screenshot, IOrvDocument* document)
      : ScriptedModal(screenshot, IDOK, 1, 1, document),
        sheetsPhoto(screenshot.substr(0, screenshot.size() - 4) + "_sheets.png") {}

 protected:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the General page shows", [] {}, [this] { return GetSheet().GetActiveIndex() == 0; }},
        {"a click on the Poster tab shows the poster page", [this] { qt::FakeClick(TabCentre(kPosterTab)); },
         [this] { return GetSheet().GetActiveIndex() == kPosterTab && ::IsWindowVisible(Control(kPosterBox)); }},
        {"the page takes four sheets", [] {}, [this] { return WindowTextOf(Control(kSheetCount)) == L"4"; }},
        {"a click switches the poster on",
         [this] {
           if (!Checked(kPosterBox)) qt::FakeClick(CentreOf(Control(kPosterBox)));
         },
         [this] { return Checked(kPosterBox); }},
        {"a click chooses the crosses", [this] { qt::FakeClick(CentreOf(Control(kCrossesRadio))); },
         [this] { return Checked(kCrossesRadio); }},
        PhotographStep(),
        {"a click on the chooser button opens the sheet chooser",
         [this] {
           if (!Chooser()) qt::FakeClick(CentreOf(Control(kChooseButton)));
         },
         [this] { return Chooser() != nullptr; }},
        // A second click on the sheet would take it in again.
        {"a click on the first sheet leaves it out",
         [this] {
           if (ChooserCount() == L"4") qt::FakeClick(FirstSheetPoint());
         },
         [this] { return ChooserCount() == L"3"; }},
        {"the chooser photographed", [this] { PhotographScreen(sheetsPhoto, 16, chooserFailures); }, [] { return true; }},
        {"its OK hands the choice to the poster page", [this] { qt::FakeClick(CentreOf(::GetDlgItem(Chooser(), IDOK))); },
         [this] { return !Chooser() && WindowTextOf(Control(kChosenCount)) == L"3"; }},
    };
  }

 public:
  std::vector<std::string> chooserFailures;

 private:
  HWND Control(int id) { return ::GetDlgItem(GetSheet().GetActivePage()->m_hWnd, id); }
  bool Checked(int id) { return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static HWND Chooser() { return ::FindWindowW(nullptr, L"Choose Sheets"); }
  static std::wstring ChooserCount() { return WindowTextOf(::GetDlgItem(Chooser(), kChooserCount)); }
  // A point on the first sheet: the grid of two by two portrait sheets lies centred in the
  // chooser's control, as high as the control less its margins.
  static POINT FirstSheetPoint() {
    const HWND grid = ::GetDlgItem(Chooser(), kChooserGrid);
    RECT client{};
    ::GetClientRect(grid, &client);
    const int height = client.bottom - client.top;
    return ScreenPoint(grid, (client.right - client.left) / 2 - height / 6, height / 2 - height / 5);
  }
  const std::string sheetsPhoto;
  POINT TabCentre(int index) {
    const HWND tabs = reinterpret_cast<HWND>(::SendMessageW(GetSheet().m_hWnd, PSM_GETTABCONTROL, 0, 0));
    RECT place{};
    ::SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place));
    return ScreenPoint(tabs, (place.left + place.right) / 2, (place.top + place.bottom) / 2);
  }
};

IOrvDocument* MakeDocument() {
  void* made = nullptr;
  if (FAILED(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made))) return nullptr;
  auto* document = static_cast<IOrvDocument*>(made);
  if (FAILED(document->Create(1, 1, 0, nullptr, nullptr))) {
    document->Release();
    return nullptr;
  }
  return document;
}

// A page of two by two sheets of the printer, with a black square in the middle of each.
bool FillPoster(IOrvDocument* document, HDC printer) {
  tagORVPRINTPARAMS size{};
  size.reserved = 60;
  size.flags = kPrintQuery | kPrintTileSize;
  size.zoom = 100;
  size.first_page = size.last_page = 1;
  if (FAILED(document->PrintPages(printer, nullptr, &size, "", nullptr))) return false;
  IOrvVirtualLayers* layers = nullptr;
  if (FAILED(document->GetVirtualLayers(&layers))) return false;
  SIZE page{size.column * 2 - 3000, static_cast<LONG>(size.row) * 2 - 3000};
  const uint32_t id = kLayerPageSize;
  int64_t value = reinterpret_cast<intptr_t>(&page);
  layers->Properties(1, kLayerPageSetup, &id, &value, 1);
  layers->Release();
  RECT area{};
  document->GetPageRect(&area);
  uint32_t fill = 0;
  styleCreateSolidFill(&fill, document, RGB(0, 0, 0), kRecordFill, 0);
  void* found = nullptr;
  if (FAILED(document->QueryInterface(IID_IOrvTransportCore, &found))) return false;
  auto* core = static_cast<IOrvTransportCore*>(found);
  void* channel = nullptr;
  core->OpenMappedDocumentChannel(&channel);
  objTransportActivePos(core, channel, 0, 1, 0);
  for (int i = 0; i < 4; ++i) {
    const LONG x = area.left + (i % 2) * size.column + size.column / 3, y = area.top + (i / 2) * static_cast<LONG>(size.row) + 30000;
    objTransportRectangleSimple(core, channel, 0, kNoStyle, fill, kNoStyle, kNoStyle, x, y, x + 40000, y + 40000, 0, 0.0f);
  }
  core->CloseChannel(channel, 0);
  core->Release();
  return true;
}

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoVectorPrintWindow", .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  const window_program::ScratchFolder folder("klu_vector_print_window");
  kelvo::test::PrintServer server(folder.path() / "cups");
  std::vector<std::string> failures;
  if (!server.Running()) return window_program::ReportFailures("klu_vector_print_window", {"no print server"});
  void* engine = nullptr;
  KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &engine);
  IOrvDocument* document = MakeDocument();
  const HDC queue = CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr);
  if (!engine || !document || !queue || !FillPoster(document, queue)) failures.push_back("the document was not made");
  if (queue) DeleteDC(queue);
  if (failures.empty()) {
    PrintWindow dialog(screenshot, document);
    dialog.m_pd.hInstance = AfxGetResourceHandle();
    dialog.m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(CKCPrintDialog::kTemplateId);
    dialog.m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
    dialog.m_pd.nMinPage = 1;
    dialog.m_pd.nMaxPage = 65535;
    if (dialog.DoModal() != IDOK) failures.push_back("the dialog did not end with Print");
    failures.insert(failures.end(), dialog.failures.begin(), dialog.failures.end());
    failures.insert(failures.end(), dialog.chooserFailures.begin(), dialog.chooserFailures.end());
    VectorPrintSettings settings = dialog.GetVectorPrintSettings();
    if (!settings.poster || settings.allSheets || settings.sheetCount != 3 || settings.corners != 1) {
      failures.push_back("the record holds no poster of three sheets with crosses");
    }
    const HDC printer = dialog.CreatePrinterDC();
    tagORVPRINTPARAMS params = VectorPrintParams(settings);
    if (!printer || FAILED(document->PrintPages(printer, nullptr, &params, "Poster", nullptr))) {
      failures.push_back("the poster was not printed");
    }
    FreePosterSheetLists(settings);
    if (!server.WaitUntilIdle()) failures.push_back("the print server did not finish: " + server.ErrorLog());
    const std::string pages = kelvo::test::PdfInfoValue(server.OutputPath(), "Pages");
    if (pages != "3") failures.push_back("the queue's PDF has " + pages + " pages, not the three sheets chosen");
  }
  if (document) document->Release();
  if (engine) static_cast<IUnknown*>(engine)->Release();
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_vector_print_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_vector_print_window", Run); }
