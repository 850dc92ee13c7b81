// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text and a table of a document edited on a window of the desktop host, under a
// virtual X server, with xdotool as the user and xclip as the other program of the clipboard:
// the text typed in is what the saved document holds; a Shift selection copied gives other
// programs its plain text and its rich text, which unrtf and the office suite's headless
// converter read back; text put on the clipboard by xclip is pasted at the caret; a table cell
// typed into through its rich-edit editor keeps the text once a press elsewhere commits it.
// Each step is photographed.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/tests/xclip_run.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/saved_document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/table/table.h"
#include "vexport/text/par_text.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;
namespace fs = std::filesystem;

constexpr int kWidth = 480, kHeight = 320;
constexpr int kCopy = 30, kPaste = 32;

// What the window edits and the mapper it is shown through.
CParText* edited_text = nullptr;
CTable* edited_table = nullptr;
view::CScrMapper* shown_mapper = nullptr;

POINT InDocument(LPARAM lParam) {
  const POINT pixels{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return shown_mapper->VWtoDB(&pixels);
}

// A typed character in the system code page; 0 for control characters.
UINT Narrow(WPARAM character) {
  if (character < 32) return 0;
  const wchar_t wide = static_cast<wchar_t>(character);
  char narrow = 0;
  if (WideCharToMultiByte(CP_ACP, 0, &wide, 1, &narrow, 1, nullptr, nullptr) != 1) return 0;
  return static_cast<uint8_t>(narrow);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(hwnd, &paint);
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT visible;
  shown_mapper->GetView(&visible);
  if (edited_text != nullptr) edited_text->Draw(dc, shown_mapper, &visible, nullptr);
  if (edited_table != nullptr) edited_table->DrawContent(dc, shown_mapper, &visible, nullptr, 0);
  EndPaint(hwnd, &paint);
}

// The host of the edit mode: it paints the object, gives it the window's keys, characters and
// mouse, Ctrl+C and Ctrl+V as the copy and paste commands. A paragraph text draws its own
// changes while it is edited; a table is painted again after each input.
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (shown_mapper == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (message) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_KEYDOWN:
      if (edited_text != nullptr && ctrl && (wParam == 'C' || wParam == 'V')) {
        edited_text->OnCommand(wParam == 'C' ? kCopy : kPaste);
      } else if (edited_text != nullptr) {
        edited_text->OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      } else if (edited_table != nullptr) {
        edited_table->OnKeyDown(static_cast<UINT>(wParam));
      }
      break;
    case WM_KEYUP:
      if (edited_text != nullptr) edited_text->OnKeyUp(static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      if (const UINT c = Narrow(wParam); c != 0 && !ctrl) {
        if (edited_text != nullptr) edited_text->OnChar(c, LOWORD(lParam), HIWORD(lParam));
        if (edited_table != nullptr) edited_table->OnChar(c, lParam);
      }
      break;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      if (edited_text != nullptr) edited_text->OnLButtonDown(static_cast<UINT>(wParam), InDocument(lParam), hwnd, shown_mapper);
      if (edited_table != nullptr) edited_table->OnLButtonDown(static_cast<UINT>(wParam), InDocument(lParam));
      break;
    case WM_LBUTTONUP:
      if (edited_text != nullptr) edited_text->OnLButtonUp(static_cast<UINT>(wParam), InDocument(lParam), hwnd, shown_mapper);
      if (edited_table != nullptr) edited_table->OnLButtonUp(static_cast<UINT>(wParam), InDocument(lParam));
      break;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (edited_table != nullptr) InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

constexpr COLORREF kTextColour = RGB(192, 0, 0);

// A document with a text-style store holding one style (Arial, 16 points, dark red) as the
// current one
// and a layer on its page, shown on a window through a mapper of 96 pixels an inch.
struct EditWindow {
  kp::ui::qt_host::Scope host;
  CKWDoc* document = new CKWDoc;
  CTextStyleManager* store = new CTextStyleManager();
  tagUNIT unit{kUnitMillimetre, nullptr, nullptr, 5, 127, kMetric};
  view::CScrMapper* mapper = new view::CScrMapper();
  HWND window = nullptr;
  QWindow* shown = nullptr;

  EditWindow() {
    store->AddRef();
    store->Init();
    document->SetTextStyleManager(store);
    auto* style = new CTextStyle();
    style->SetFaceName("Arial");
    style->LogFont().lfWeight = 400;
    style->SetSize(16.0f);
    style->SetFlags(0x1000);
    style->SetColor(CColor(kTextColour));
    uint32_t index = 0;
    store->AddStyle(style, &index);
    store->GetStyle(index)->MeasureOnScreen();
    document->SetTextStyles(index, {});
    // The layer goes to the pages there are, of which the first page is the sheet's master.
    document->AddPage(nullptr, 0);
    document->AddLayer("Objects", 1, 0, 1, 0, 1);
    document->AddPage(nullptr, 0);
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(document->GetAttachedData(), &unit, &client);
    mapper->ZoomSet(96, 1, 0);
    // The client given again at this zoom makes the view's visible part, the painted area.
    mapper->SetClient(&client);
    WNDCLASSW wc{};
    wc.lpfnWndProc = EditProc;
    wc.lpszClassName = L"VexportTextTableWindow";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, wc.lpszClassName, L"Edit", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, kWidth,
                             kHeight, nullptr, nullptr, nullptr, nullptr);
  }
  ~EditWindow() {
    shown_mapper = nullptr;
    edited_text = nullptr;
    edited_table = nullptr;
    DestroyWindow(window);
    mapper->Release();
    store->Release();
    document->Release();
  }
  EditWindow(const EditWindow&) = delete;
  EditWindow& operator=(const EditWindow&) = delete;

  // The object placed in the page's layer.
  void Place(CKWObject* object) {
    object->SetParent(document);
    CNode* layer = nullptr;
    document->FindLayer(document->GetPage(1), "Objects", &layer);
    srvAddToEnd(LayerOf(layer)->GetObjectList(), nodeCreate(object, 0));
  }
  // The window shown by the X server and holding the keyboard, the pointer over it.
  bool Shown() {
    shown_mapper = mapper;
    if (!desktop_test::PumpUntil([&] {
          shown = desktop_test::DesktopWindowOf(window);
          return shown != nullptr && shown->isExposed();
        }))
      return false;
    SetFocus(window);
    InvalidateRect(window, nullptr, FALSE);
    return Xdotool({"mousemove", std::to_string(shown->x() + kWidth - 20), std::to_string(shown->y() + kHeight - 20)})
        .empty();
  }
  // xdotool's complaint, empty when it ran.
  static std::string Xdotool(const std::vector<std::string>& args) {
    const auto run = kelvo::test::RunProgram("/usr/bin/xdotool", args);
    return run.exit_code == 0 ? std::string() : "xdotool: " + run.err;
  }
  // A click at the document point.
  std::string ClickAt(POINT point) {
    const POINT pixel{mapper->DBtoVWx(point.x), mapper->DBtoVWy(point.y)};
    return Xdotool({"mousemove", std::to_string(shown->x() + pixel.x), std::to_string(shown->y() + pixel.y), "click",
                    "1"});
  }
  // The window as the X server shows it, in the build's screenshot folder, photographed again
  // until it shows what `shows` looks for (the server shows what was drawn a moment later);
  // whether it came to show it.
  bool Photograph(const std::string& name, const std::function<bool(const QImage&)>& shows) {
    const std::string path = desktop_test::ScreenshotPath(name);
    return desktop_test::PumpUntil([&] {
      const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, shown->x(), shown->y(), kWidth, kHeight).toImage();
      shot.save(QString::fromStdString(path));
      return shows(shot);
    });
  }
};

// The first object of the document's first layer.
template <typename Object>
Object* FirstObjectOf(CKWDoc* document) {
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Objects", &layer);
  if (layer == nullptr) return nullptr;
  return dynamic_cast<Object*>(nodeGetObject(srvGetNode(LayerOf(layer)->GetObjectList(), 0)));
}

// Whether the picture has a pixel that `is` picks within the rectangle of window pixels.
bool AnyIn(const QImage& shot, QRect area, const std::function<bool(QColor)>& is) {
  area = area.intersected(shot.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (is(shot.pixelColor(x, y))) return true;
  return false;
}

bool TextInk(QColor c) { return c.red() > 120 && c.green() < 90 && c.blue() < 90; }
bool Dark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }

// The typed text's ink reaches the caret: its last character is shown.
std::function<bool(const QImage&)> InkUpToTheCaret() {
  POINT caret{};
  GetCaretPos(&caret);
  return [caret](const QImage& shot) { return AnyIn(shot, QRect(caret.x - 8, caret.y, 7, 20), TextInk); };
}

std::string Characters(CParText& text) {
  std::string s;
  for (int32_t i = 0; i < text.CharCount(); ++i) s += static_cast<char>(text.Chars().At(i).character);
  return s;
}

// The clipboard's plain text as this program reads it.
std::string ClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  const HANDLE block = GetClipboardData(CF_TEXT);
  std::string text = block != nullptr ? static_cast<const char*>(GlobalLock(block)) : "";
  if (block != nullptr) GlobalUnlock(block);
  CloseClipboard();
  return text;
}

// What another program reads from the clipboard as the target.
std::string ClipboardAs(const char* target) {
  return kelvo::test::RunXclip({"-o", "-selection", "clipboard", "-t", target}).toStdString();
}

// A program's output for the file, with its error output when it failed.
std::string Converted(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd = {}) {
  const auto run = kelvo::test::RunProgram(program, args, {}, cwd);
  return run.exit_code == 0 ? run.out : program + " failed: " + run.err;
}

// A UTF-8 text file's text without its byte-order mark and the line ends after it.
std::string PlainText(std::string file) {
  if (file.rfind("\xEF\xBB\xBF", 0) == 0) file.erase(0, 3);
  while (!file.empty() && (file.back() == '\n' || file.back() == '\r')) file.pop_back();
  return file;
}

TEST(TextTableWindow, TypedTextIsSavedAndItsCopyReachesOtherProgramsAsTextAndRichText) {
  EditWindow w;
  ASSERT_NE(w.window, nullptr);
  auto* text = new CParText();
  const POINT corners[4] = {{10000, 10000}, {110000, 10000}, {110000, 60000}, {10000, 60000}};
  text->SetCorners(corners, nullptr);
  w.Place(text);
  text->BeginEdit(w.window, w.mapper, 0);
  edited_text = text;
  ASSERT_TRUE(w.Shown());

  // Typed on the desktop's keyboard into the window.
  ASSERT_EQ(EditWindow::Xdotool({"type", "--delay", "30", "Kelvo types"}), "");
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return text->CharCount() == 11; })) << Characters(*text);
  EXPECT_EQ(Characters(*text), "Kelvo types");
  // The text draws its own typing: without the window painted again, every typed character
  // shows, the last one just before the caret, and nothing of the empty text's placeholder
  // (its diagonal began at the frame's top right corner).
  const auto ink_to_caret = InkUpToTheCaret();
  const QRect corner(w.mapper->DBtoVWx(110000) - 1, w.mapper->DBtoVWy(10000) - 1, 3, 3);
  EXPECT_TRUE(w.Photograph("vexport-text-typed", [&](const QImage& shot) {
    return ink_to_caret(shot) && !AnyIn(shot, corner, Dark);
  })) << "the last character is shown and the frame's corner is white";

  // Shift and Left five times select the last word, which Ctrl+C copies.
  ASSERT_EQ(EditWindow::Xdotool({"key", "--delay", "30", "shift+Left", "shift+Left", "shift+Left", "shift+Left",
                                 "shift+Left"}),
            "");
  // The selection runs from where it started to the caret.
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return text->selection_start == 11 && text->selection_end == 6; }))
      << text->selection_start << ".." << text->selection_end;
  // The selected word is shown inverted: black behind it on its line.
  const int line_top = w.mapper->DBtoVWy(10000);
  EXPECT_TRUE(w.Photograph("vexport-text-selected", [&](const QImage& shot) {
    return AnyIn(shot, QRect(0, line_top, kWidth, 30), Dark);
  }));
  ASSERT_EQ(EditWindow::Xdotool({"key", "ctrl+c"}), "");
  ASSERT_TRUE(desktop_test::PumpUntil([] { return IsClipboardFormatAvailable(CF_TEXT) != 0; }));
  EXPECT_EQ(ClipboardAs("UTF8_STRING"), "types");
  const std::string rtf = ClipboardAs("application/x-kelvo-Rich%20Text%20Format");
  ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
  const fs::path folder = kelvo::test::MakeTempDir("rich-text");
  kelvo::test::WriteFileBytes(folder / "copied.rtf", rtf);
  const std::string unrtf = Converted("/usr/bin/unrtf", {"--text", (folder / "copied.rtf").string()});
  EXPECT_NE(unrtf.find("types"), std::string::npos) << unrtf;
  EXPECT_NE(unrtf.find("font table"), std::string::npos) << unrtf;
  // The office suite's converter, with a profile of its own in the test's folder.
  const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
  const std::string converted = Converted("/usr/bin/soffice", {profile, "--headless", "--convert-to", "txt:Text",
                                                               "--outdir", folder.string(), (folder / "copied.rtf").string()});
  EXPECT_EQ(PlainText(kelvo::test::ReadFileBytes(folder / "copied.txt")), "types") << converted;
  const std::string html = Converted("/usr/bin/soffice", {profile, "--headless", "--convert-to", "html",
                                                          "--outdir", folder.string(), (folder / "copied.rtf").string()});
  const std::string page = kelvo::test::ReadFileBytes(folder / "copied.html");
  EXPECT_NE(page.find("Arial"), std::string::npos) << html << page;
  EXPECT_NE(page.find("#c00000"), std::string::npos) << "the text's colour" << page;

  // Text another program puts on the clipboard is pasted at the end.
  kelvo::test::RunXclip({"-i", "-selection", "clipboard"}, QByteArray(" from X"));
  ASSERT_TRUE(desktop_test::PumpUntil([] { return ClipboardText() == " from X"; }));
  ASSERT_EQ(EditWindow::Xdotool({"key", "--delay", "30", "End"}), "");
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return text->caret == 11; }));
  POINT old_caret{};
  GetCaretPos(&old_caret);
  ASSERT_EQ(EditWindow::Xdotool({"key", "ctrl+v"}), "");
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return text->CharCount() == 18; })) << Characters(*text);
  // Without the window painted again: the pasted text up to the caret, and where the caret
  // stood before, only the blank that begins the pasted text.
  const auto ink_up_to_the_caret = InkUpToTheCaret();
  EXPECT_TRUE(w.Photograph("vexport-text-pasted", [&](const QImage& shot) {
    return ink_up_to_the_caret(shot) && !AnyIn(shot, QRect(old_caret.x, old_caret.y + 2, 2, 14), Dark);
  })) << "no caret is left where it stood";

  edited_text = nullptr;
  text->EndEdit();
  CKWDoc* back = test::SavedAndRead(w.document);
  ASSERT_NE(back, nullptr);
  CParText* read = FirstObjectOf<CParText>(back);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Characters(*read), "Kelvo types from X");
  back->Release();
}

TEST(TextTableWindow, ATableCellTypedIntoThroughItsEditorKeepsTheTextInTheSavedDocument) {
  EditWindow w;
  ASSERT_NE(w.window, nullptr);
  auto* table = new CTable();
  const POINT corners[4] = {{20000, 15000}, {80000, 15000}, {80000, 45000}, {20000, 45000}};
  table->SetCorners(corners, nullptr);
  w.Place(table);
  table->Create(3, 3, 1, 0, 0);
  table->BeginEdit(w.window, w.mapper);
  edited_table = table;
  ASSERT_TRUE(w.Shown());

  // A press selects the middle cell; typing opens the editor there with the first character
  // and the editor takes the others.
  ASSERT_EQ(w.ClickAt({50000, 30000}), "");
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return table->CurrentCell() == table->FindCell(2, 2); }));
  // The current cell's frame: black where XOR turned the white border pixels.
  const RECT b2{w.mapper->DBtoVWx(40000), w.mapper->DBtoVWy(25000), w.mapper->DBtoVWx(60000), w.mapper->DBtoVWy(35000)};
  const QRect cell(b2.left + 3, b2.top + 3, b2.right - b2.left - 6, b2.bottom - b2.top - 6);
  EXPECT_TRUE(w.Photograph("vexport-table-current", [&](const QImage& shot) {
    return Dark(shot.pixelColor(b2.left - 1, (b2.top + b2.bottom) / 2)) && !AnyIn(shot, cell, Dark);
  }));
  ASSERT_EQ(EditWindow::Xdotool({"type", "--delay", "30", "42 kg"}), "");
  ASSERT_TRUE(desktop_test::PumpUntil([&] {
    return table->EditorActive() && GetWindowTextLengthW(table->Editor()) == 5;
  })) << GetWindowTextLengthW(table->Editor());
  EXPECT_EQ(GetFocus(), table->Editor());
  wchar_t typed[16] = {};
  GetWindowTextW(table->Editor(), typed, 16);
  EXPECT_EQ(std::wstring(typed), L"42 kg");
  // The editor shows the typed text in the style's colour, dark red here.
  EXPECT_TRUE(w.Photograph("vexport-table-editor", [&](const QImage& shot) { return AnyIn(shot, cell, TextInk); }));

  // A press on another cell commits the editor into the cell.
  ASSERT_EQ(w.ClickAt({30000, 40000}), "");
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return !table->EditorActive(); }));
  ASSERT_TRUE(table->FindCell(2, 2)->text.has_value());
  EXPECT_EQ(*table->FindCell(2, 2)->text, "42 kg");
  EXPECT_EQ(table->CurrentCell(), table->FindCell(1, 3));
  // The cell draws its text in the table's default style, dark red here.
  EXPECT_TRUE(w.Photograph("vexport-table-committed", [&](const QImage& shot) { return AnyIn(shot, cell, TextInk); }));

  edited_table = nullptr;
  table->EndEdit();
  CKWDoc* back = test::SavedAndRead(w.document);
  ASSERT_NE(back, nullptr);
  CTable* read = FirstObjectOf<CTable>(back);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->FindCell(2, 2), nullptr);
  EXPECT_EQ(read->FindCell(2, 2)->text.value_or(""), "42 kg");
  back->Release();
}

}  // namespace
