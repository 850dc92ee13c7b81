// SPDX-License-Identifier: GPL-3.0-or-later
// CPrintDialog with an application template and a derived class's message map, on the headless
// host over a fake printer list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/print/print_job.h"
#include "platform/ui/afx/afxprintdlg.h"
#include "platform/ui/afx/tests/afx_resource_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog/tests/print_template_script.h"
#include "platform/ui/user.h"

namespace {

using afx_test::WhenIdle;

kp::print::Destination Printer(const char* name, bool is_default, int dpi) {
  kp::print::Destination printer;
  printer.name = name;
  printer.is_default = is_default;
  printer.media = {{"iso_a4_210x297mm", 21000, 29700, 300, 500, 300, 500},
                   {"na_letter_8.5x11in", 21590, 27940, 635, 1270, 635, 1270}};
  printer.x_dpi = dpi;
  printer.y_dpi = dpi;
  return printer;
}

// A dialog of the application: it reads the printer's geometry when it opens and again after
// the print dialog handled a change of printer, and shows it in its own label.
class PhotoPrintDialog : public CPrintDialog {
 public:
  PhotoPrintDialog() : CPrintDialog(FALSE, PD_USEDEVMODECOPIESANDCOLLATE) {
    m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
    m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(3082);
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
  }
  std::vector<std::wstring> seen;  // "<printer> <dpi>" at each reading

 protected:
  BOOL OnInitDialog() override {
    CPrintDialog::OnInitDialog();
    ReadGeometry();
    return TRUE;
  }
  void OnPrinterChanged() {
    Default();  // the print dialog changes its printer first
    ReadGeometry();
  }

 private:
  void ReadGeometry() {
    const CString name = GetDeviceName();  // the live settings of the printer shown
    HDC dc = CreateDCW(nullptr, name, nullptr, GetDevMode());
    const std::wstring line =
        std::wstring(static_cast<LPCWSTR>(name)) + L" " + std::to_wstring(GetDeviceCaps(dc, LOGPIXELSX));
    DeleteDC(dc);
    seen.push_back(line);
    ::SetDlgItemTextW(m_hWnd, 20691, line.c_str());
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PhotoPrintDialog, CPrintDialog)
ON_CONTROL(CBN_SELCHANGE, kPrintPrinterComboId, OnPrinterChanged)
END_MESSAGE_MAP()

class PrintDialogClass : public afx_test::ResourceTest {
 protected:
  PrintDialogClass() : ResourceTest(print_test::kPrintTemplateScript) {}
  void SetUp() override {
    ResourceTest::SetUp();
    kp::print::UseFakeDestinations({Printer("Office", false, 300), Printer("Photo", true, 600)});
  }
  void TearDown() override {
    kp::print::UseCupsDestinations();
    ResourceTest::TearDown();
  }
};

// The class's map sees the dialog's messages; the print dialog's own handling runs where the
// handler passes the message on, and OK answers the chosen printer, copies and collation.
TEST_F(PrintDialogClass, TheApplicationsHandlersRunBesideTheDialogsOwn) {
  PhotoPrintDialog dialog;
  std::wstring label;
  WhenIdle({[&] {
    const HWND shown = ::GetActiveWindow();
    ::SendDlgItemMessageW(shown, kPrintPrinterComboId, CB_SETCURSEL, 0, 0);
    ::SendMessageW(shown, WM_COMMAND, MAKEWPARAM(kPrintPrinterComboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(shown, kPrintPrinterComboId)));
    wchar_t text[64] = {};
    ::GetDlgItemTextW(shown, 20691, text, 64);
    label = text;
    ::SetDlgItemTextW(shown, kPrintCopiesId, L"3");
    ::SendDlgItemMessageW(shown, kPrintCollateId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(shown, IDOK, BM_CLICK, 0, 0);
  }});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.seen, (std::vector<std::wstring>{L"Photo 600", L"Office 300"}));
  EXPECT_EQ(label, L"Office 300");
  EXPECT_EQ(dialog.GetDeviceName(), CString(L"Office"));
  EXPECT_EQ(dialog.GetDriverName(), CString(L"winspool"));
  EXPECT_EQ(dialog.GetCopies(), 3);
  EXPECT_TRUE(dialog.PrintCollate());
  ASSERT_NE(dialog.GetDevMode(), nullptr);
  EXPECT_EQ(dialog.GetDevMode()->dmCopies, 3);
  HDC dc = dialog.CreatePrinterDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dialog.GetPrinterDC(), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
}

// Cancel answers IDCANCEL; GetDefaults gives the default printer without a dialog.
TEST_F(PrintDialogClass, CancelAndTheDefaults) {
  PhotoPrintDialog dialog;
  WhenIdle({[&] { ::SendDlgItemMessageW(::GetActiveWindow(), IDCANCEL, BM_CLICK, 0, 0); }});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetDevMode(), nullptr);
  CPrintDialog defaults(TRUE);
  ASSERT_TRUE(defaults.GetDefaults());
  EXPECT_EQ(defaults.GetDeviceName(), CString(L"Photo"));
  EXPECT_EQ(defaults.GetCopies(), 1);
}

}  // namespace
