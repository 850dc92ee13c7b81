// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes: a line on stderr always, and a modal dialog of our own where a window host runs.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog/src/dialog_units.h"
#include "platform/ui/static_control.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"

namespace kp::ui {

namespace {

// Builds a message box as an in-memory dialog template and runs it modally. The public entry
// points all end in ShowMessageBox, which writes the stderr line first and then either returns a
// declining answer, when there is no window host, or goes on to RunMessageBox. There the style
// bits pick the buttons, BoxTemplate measures the text and places every control, and
// MessageBoxProc paints the icon and turns commands into the returned id. One BoxContext on the
// stack of RunMessageBox links layout and procedure, so it has to be filled before the dialog
// starts.
constexpr std::wstring_view kDefaultCaption = L"Error";

// "caption: text" as one write, the text as it stands.
void WriteMessageLine(std::wstring_view text, std::wstring_view caption) {
  std::string line = kp::WideToUtf8(caption);
  line += ": ";
  line += kp::WideToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  // Pushed out now, because the caller may next sit in a modal dialog for as long as the user
  // takes.
  std::fflush(stderr);
}

// Nobody can answer the box, so it is declined: Cancel where the box has it, otherwise the
// answer that goes ahead with nothing (No, Abort). A plain OK box can only be acknowledged.
int DeclinedAnswer(UINT type) {
  // The mask drops the icon and default-button bits, so MB_YESNO | MB_ICONHAND is still declined
  // with IDNO.
  switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

struct BoxButton {
  int id;
  const wchar_t* label;
};

// The order here is the order on screen from left to right, and it is also what the MB_DEFBUTTON
// bits count through. The list is never empty, which BoxTemplate relies on when it falls back to
// button 0.
std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, L"&Abort"}, {IDRETRY, L"&Retry"}, {IDIGNORE, L"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, L"&Yes"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}};
    case MB_YESNO: return {{IDYES, L"&Yes"}, {IDNO, L"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, L"&Retry"}, {IDCANCEL, L"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, L"Cancel"}, {IDTRYAGAIN, L"&Try Again"}, {IDCONTINUE, L"&Continue"}};
    default: return {{IDOK, L"OK"}};
  }
}

// Layout in dialog units.
constexpr SHORT kMargin = 7;
constexpr SHORT kIconSize = 21;
constexpr SHORT kButtonWidth = 50;
constexpr SHORT kButtonHeight = 14;
constexpr SHORT kButtonGap = 4;
constexpr SHORT kMaxTextWidth = 278;
// The id is in no button list, so a command from the label would be dropped by Answer.
constexpr DWORD kTextId = 0xFFFF;

// Lets unique_ptr own any GDI object. It must be deselected from its DC before the pointer goes
// out of scope, since GDI does not delete an object that is still selected.
struct GdiDeleter {
  void operator()(void* object) const { DeleteObject(object); }
};
using GdiObject = std::unique_ptr<void, GdiDeleter>;

// What the box's dialog procedure needs.
struct BoxContext {
  UINT type = MB_OK;
  std::vector<BoxButton> buttons;
  // Set by BoxTemplate from the MB_DEFBUTTON bits and read at WM_INITDIALOG to place the focus.
  int default_id = IDOK;
  RECT icon{};  // dialog units
};

bool HasButton(const BoxContext& box, int id) {
  return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const BoxButton& b) { return b.id == id; });
}

// Rounds up for non-negative values and a positive divisor: 404 over 8 gives 411 / 8 = 51, where
// plain division would give 50.
SHORT CeilDiv(int value, int divisor) { return static_cast<SHORT>((value + divisor - 1) / divisor); }

// The text's size in dialog units, wrapped at the widest line a box allows.
SIZE TextSizeInUnits(const DialogSpec& spec, std::wstring_view text) {
  const GdiObject font(CreateTemplateFont(spec));
  const BaseUnits units = FontBaseUnits(static_cast<HFONT>(font.get()));
  // Without usable base units the conversions below would divide by zero, so one line of the full
  // width is assumed.
  if (units.x <= 0 || units.y <= 0) return SIZE{kMaxTextWidth, 8};
  // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
  // base height. With base units of 8 by 16 the limit is 278 * 8 / 4 = 556 pixels. The way back
  // rounds up, because a label even a pixel too narrow could wrap the text differently from the
  // measurement.
  const SIZE pixels = MeasureWrappedText(static_cast<HFONT>(font.get()), text, kMaxTextWidth * units.x / 4);
  return SIZE{CeilDiv(pixels.cx * 4, units.x), CeilDiv(pixels.cy * 8, units.y)};
}

DialogItemSpec ButtonItem(const BoxButton& button, bool is_default, bool first, SHORT x, SHORT y) {
  DialogItemSpec item;
  // Only the first button opens a group, so the arrow keys move among all the buttons of the row.
  item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (first ? WS_GROUP : 0) |
               (is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  item.x = x;
  item.y = y;
  item.cx = kButtonWidth;
  item.cy = kButtonHeight;
  item.id = static_cast<DWORD>(button.id);
  item.class_name = L"Button";
  item.title = button.label;
  return item;
}

// The dialog of a message box: icon at the left, wrapped text beside it, the buttons in a
// centred row below.
DialogSpec BoxTemplate(const MSGBOXPARAMSW& params, std::wstring_view text, std::wstring_view caption,
                       BoxContext& box) {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  spec.title = caption;
  const bool has_icon = (params.dwStyle & MB_ICONMASK) != 0;
  const SIZE text_size = TextSizeInUnits(spec, text);
  const SHORT text_left = has_icon ? kMargin + kIconSize + kMargin : kMargin;
  const SHORT content_height = std::max<SHORT>(has_icon ? kIconSize : 0, static_cast<SHORT>(text_size.cy));
  const auto count = static_cast<SHORT>(box.buttons.size());
  const SHORT row_width = count * kButtonWidth + (count - 1) * kButtonGap;
  // The wider of text and button row decides. With an icon, a text of 100 by 8 units and
  // OK/Cancel: the text needs 35 + 100 + 7 = 142, the row 104 + 14 = 118, so the box is 142 wide.
  // The content is 21 high, which puts the buttons at 35 and makes the box 56 high.
  spec.cx = std::max<SHORT>(text_left + text_size.cx + kMargin, row_width + 2 * kMargin);
  const SHORT button_top = kMargin + content_height + kMargin;
  spec.cy = button_top + kButtonHeight + kMargin;
  box.icon = RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};

  DialogItemSpec label;
  // SS_NOPREFIX shows an ampersand in the caller's text as it is instead of underlining the next
  // letter.
  label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  label.x = text_left;
  label.y = kMargin;
  label.cx = static_cast<SHORT>(text_size.cx);
  label.cy = static_cast<SHORT>(text_size.cy);
  label.id = kTextId;
  label.class_name = L"Static";
  label.title = text;
  spec.items.push_back(label);

  // The default button is a zero-based number in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives
  // index 1. A number past the last button falls back to the first.
  size_t default_index = (params.dwStyle & MB_DEFMASK) >> 8;
  if (default_index >= box.buttons.size()) default_index = 0;
  box.default_id = box.buttons[default_index].id;
  SHORT x = (spec.cx - row_width) / 2;
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    spec.items.push_back(ButtonItem(box.buttons[i], i == default_index, i == 0, x, button_top));
    x += kButtonWidth + kButtonGap;
  }
  return spec;
}

// Error: a red disc with a cross; warning: an amber triangle with "!"; question and
// information: a blue disc with "?" or "i" (any other icon value shows information).
struct IconLook {
  COLORREF fill;
  COLORREF ink;
  bool triangle;
  // Null means there is no letter to draw, and PaintIcon then calls PaintCross.
  const wchar_t* symbol;
};

IconLook IconLookOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return {RGB(200, 32, 32), RGB(255, 255, 255), false, nullptr};
    case MB_ICONQUESTION: return {RGB(32, 96, 200), RGB(255, 255, 255), false, L"?"};
    case MB_ICONEXCLAMATION: return {RGB(240, 176, 0), RGB(0, 0, 0), true, L"!"};
    default: return {RGB(32, 96, 200), RGB(255, 255, 255), false, L"i"};
  }
}

// The error's cross: two thick strokes inside the disc.
void PaintCross(HDC dc, const RECT& icon, COLORREF ink) {
  const int size = icon.right - icon.left;
  // For a 32 pixel icon the inset is 9 and the pen 4 wide; the pen never gets thinner than 2.
  const int inset = size * 3 / 10;
  const GdiObject pen(CreatePen(PS_SOLID, std::max(2, size / 8), ink));
  const HGDIOBJ old_pen = SelectObject(dc, pen.get());
  MoveToEx(dc, icon.left + inset, icon.top + inset, nullptr);
  LineTo(dc, icon.right - inset, icon.bottom - inset);
  MoveToEx(dc, icon.right - inset, icon.top + inset, nullptr);
  LineTo(dc, icon.left + inset, icon.bottom - inset);
  // The old pen goes back before the end of the scope deletes ours. The brush and font below
  // follow the same rule.
  SelectObject(dc, old_pen);
}

void PaintSymbol(HDC dc, RECT icon, const IconLook& look) {
  const int size = icon.bottom - icon.top;
  // A negative height asks for the character height without internal leading: a 32 pixel icon gets
  // 22 pixel letters.
  const GdiObject font(CreateFontW(-(size * 7 / 10), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                   0, L"DejaVu Sans"));
  const HGDIOBJ old_font = SelectObject(dc, font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, look.ink);
  // The rectangle is a copy, so lowering its top moves the centred symbol down and leaves the
  // caller's icon alone.
  if (look.triangle) icon.top += size / 6;  // the triangle's weight lies low
  DrawTextW(dc, look.symbol, -1, &icon, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old_font);
}

// The icon, drawn on the box's own client area.
void PaintIcon(HWND dialog, const BoxContext& box) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint run even for a box without an icon. They validate the update region,
  // and without them WM_PAINT would keep coming back.
  HDC dc = BeginPaint(dialog, &paint);
  if (dc != nullptr && (box.type & MB_ICONMASK) != 0) {
    RECT icon = box.icon;
    // Converts the stored dialog units to pixels with this dialog's own font. With base units of 8
    // by 16, the icon from 7 to 28 becomes 14 to 56.
    MapDialogRect(dialog, &icon);
    const IconLook look = IconLookOf(box.type);
    const GdiObject brush(CreateSolidBrush(look.fill));
    const HGDIOBJ old_brush = SelectObject(dc, brush.get());
    const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    if (look.triangle) {
      const POINT corners[] = {{(icon.left + icon.right) / 2, icon.top}, {icon.right, icon.bottom}, {icon.left, icon.bottom}};
      Polygon(dc, corners, 3);
    } else {
      Ellipse(dc, icon.left, icon.top, icon.right, icon.bottom);
    }
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    if (look.symbol) {
      PaintSymbol(dc, icon, look);
    } else {
      PaintCross(dc, icon, look.ink);
    }
  }
  EndPaint(dialog, &paint);
}

// Escape and the close box send IDCANCEL: the answer where the box has Cancel, OK for a
// plain OK box, and nothing where the box offers no way out but its choices.
void Answer(HWND dialog, const BoxContext& box, int id) {
  if (id == IDCANCEL && !HasButton(box, IDCANCEL)) {
    if ((box.type & MB_TYPEMASK) == MB_OK) EndDialog(dialog, IDOK);
    return;
  }
  // Ids that belong to no button of this box are ignored, so the box can only end with an answer
  // its caller offered.
  if (HasButton(box, id)) EndDialog(dialog, id);
}

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The default button starts with the focus.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const auto* box = reinterpret_cast<const BoxContext*>(lParam);
    // FALSE goes back below because the focus has been set here; TRUE would let the dialog manager
    // move it to the first tab stop.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, box->default_id)), TRUE);
    return FALSE;
  }
  auto* box = reinterpret_cast<BoxContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages sent before WM_INITDIALOG find no context yet and get the default handling.
  if (box == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      Answer(dialog, *box, LOWORD(wParam));
      return TRUE;
    case WM_PAINT:
      PaintIcon(dialog, *box);
      return TRUE;
    default:
      return FALSE;
  }
}

int RunMessageBox(const MSGBOXPARAMSW& params, std::wstring_view text, std::wstring_view caption) {
  BoxContext box;
  box.type = params.dwStyle;
  box.buttons = ButtonsOf(params.dwStyle);
  // This call also fills the icon rectangle and default id of the box, which the procedure needs.
  // The bytes and the box may live on this stack because the dialog call returns only after the
  // dialog has ended.
  const std::vector<std::byte> bytes = DialogTemplateBytes(BoxTemplate(params, text, caption, box));
  if (bytes.empty()) return 0;
  const INT_PTR answer =
      DialogBoxIndirectParamW(params.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), params.hwndOwner,
                              MessageBoxProc, reinterpret_cast<LPARAM>(&box));
  // A dialog that could not be created gives -1, which becomes 0, the failure value of the message
  // box functions.
  return answer < 0 ? 0 : static_cast<int>(answer);
}

int ShowMessageBox(const MSGBOXPARAMSW& params) {
  const std::wstring_view text = params.lpszText ? params.lpszText : L"";
  // Only a null caption is replaced; an empty one stays empty.
  const std::wstring_view caption = params.lpszCaption ? params.lpszCaption : kDefaultCaption;
  WriteMessageLine(text, caption);
  if (CurrentWindowHost() == nullptr) return DeclinedAnswer(params.dwStyle);
  return RunMessageBox(params, text, caption);
}

}  // namespace

}  // namespace kp::ui

int MessageBoxIndirectW(const MSGBOXPARAMSW* lpmbp) {
  return kp::ui::RunGuarded<int>(0, [&] {
    if (lpmbp == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return kp::ui::ShowMessageBox(*lpmbp);
  });
}

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof(params);
  params.hwndOwner = hWnd;
  params.lpszText = lpText;
  params.lpszCaption = lpCaption;
  params.dwStyle = uType;
  return MessageBoxIndirectW(&params);
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return kp::ui::RunGuarded<int>(0, [&] {
    const std::wstring text = kp::Utf8ToWide(lpText ? lpText : "");
    // The null is carried through to MessageBoxW, so a missing caption still becomes the default
    // one, while an empty caption remains a caption. Both strings outlive the call that borrows
    // their pointers.
    const std::wstring caption = lpCaption ? kp::Utf8ToWide(lpCaption) : std::wstring();
    return MessageBoxW(hWnd, text.c_str(), lpCaption ? caption.c_str() : nullptr, uType);
  });
}
