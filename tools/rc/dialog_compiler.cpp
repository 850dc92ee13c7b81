// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/dialog_compiler.h"

#include <algorithm>
#include <string_view>

#include "platform/win/src/resource_template.h"
#include "tools/rc/raw_data_compiler.h"

namespace rc {

namespace {

using kp::resfile::NameOrOrdinal;
using kp::resfile::TemplateWriter;

// Window and control styles with their Windows values.
constexpr uint32_t kPopup = 0x80000000;
constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSysMenu = 0x00080000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kSetFont = 0x00000040;  // DS_SETFONT (DS_SHELLFONT includes it)

// The predefined window classes' ordinals in templates.
constexpr uint16_t kButton = 0x0080;
constexpr uint16_t kEdit = 0x0081;
constexpr uint16_t kStatic = 0x0082;
constexpr uint16_t kListBox = 0x0083;
constexpr uint16_t kScrollBar = 0x0084;
constexpr uint16_t kComboBox = 0x0085;

// Names are held in upper case, because EqualsIgnoringCase folds only the script's text.
struct PredefinedClass {
  std::string_view name;
  uint16_t ordinal;
};
constexpr PredefinedClass kClasses[] = {{"BUTTON", kButton},   {"EDIT", kEdit},           {"STATIC", kStatic},
                                        {"LISTBOX", kListBox}, {"SCROLLBAR", kScrollBar}, {"COMBOBOX", kComboBox}};

// The short control statements: whether they start with a text, their class and own style.
struct ControlForm {
  std::string_view keyword;
  bool has_text;
  uint16_t class_ordinal;
  uint32_t style;
};
// These styles are joined to kChild and kVisible in ReadShortControl: DEFPUSHBUTTON starts as
// 0x50010001, LISTBOX as 0x50800001. Where has_text is false, the statement begins directly with
// the control id.
constexpr ControlForm kForms[] = {{"PUSHBUTTON", true, kButton, 0x0 | kTabStop},       // BS_PUSHBUTTON
                                  {"DEFPUSHBUTTON", true, kButton, 0x1 | kTabStop},    // BS_DEFPUSHBUTTON
                                  {"CHECKBOX", true, kButton, 0x2 | kTabStop},         // BS_CHECKBOX
                                  {"AUTOCHECKBOX", true, kButton, 0x3 | kTabStop},     // BS_AUTOCHECKBOX
                                  {"RADIOBUTTON", true, kButton, 0x4 | kTabStop},      // BS_RADIOBUTTON
                                  {"AUTORADIOBUTTON", true, kButton, 0x9 | kTabStop},  // BS_AUTORADIOBUTTON
                                  {"GROUPBOX", true, kButton, 0x7},                    // BS_GROUPBOX
                                  {"LTEXT", true, kStatic, 0x0 | kGroup},              // SS_LEFT
                                  {"CTEXT", true, kStatic, 0x1 | kGroup},              // SS_CENTER
                                  {"RTEXT", true, kStatic, 0x2 | kGroup},              // SS_RIGHT
                                  {"EDITTEXT", false, kEdit, kBorder | kTabStop},      // ES_LEFT
                                  {"LISTBOX", false, kListBox, 0x1 | kBorder},         // LBS_NOTIFY
                                  {"SCROLLBAR", false, kScrollBar, 0x0},               // SBS_HORZ
                                  {"COMBOBOX", false, kComboBox, 0x1 | kTabStop},      // CBS_SIMPLE
                                  {"ICON", true, kStatic, 0x3}};                       // SS_ICON

// Signed, so that a control can lie left of or above the dialog's origin; WriteRect stores the
// same 16 bits as a WORD.
struct Rect16 {
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Control {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  Rect16 rect;
  uint32_t id = 0;
  NameOrOrdinal window_class;
  NameOrOrdinal text;
  std::vector<std::byte> data;
};

struct Dialog {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  // Holds when the script has no STYLE statement: 0x80880000 before the caption and font bits are
  // added.
  uint32_t style = kPopup | kBorder | kSysMenu;
  Rect16 rect;
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::u16string caption;
  bool has_font = false;
  uint16_t font_size = 0;
  uint16_t font_weight = 0;
  uint8_t font_italic = 0;
  uint8_t font_charset = 0;
  std::u16string font_face;
  std::vector<Control> controls;
};

// Folds only a to z in text; upper must already be in upper case or nothing matches.
bool EqualsIgnoringCase(std::u16string_view text, std::string_view upper) {
  return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(), [](char16_t t, char u) {
           return (t >= u'a' && t <= u'z' ? t - u'a' + u'A' : t) == static_cast<char16_t>(u);
         });
}

// Gathers one dialog into dialog_ and then writes it. The fields are never reset, so each dialog
// needs a reader of its own.
class DialogReader {
 public:
  DialogReader(ScriptReader& reader, bool extended) : reader_(reader), extended_(extended) {}

  CompiledDialog Read(const SourcePlace& start) {
    dialog_.rect = ReadRect(true);
    // Only the extended form takes a help id here; for a plain dialog the comma is left unread.
    if (extended_ && reader_.TakePunctuator(",")) dialog_.help_id = reader_.Dword("help id");
    ReadOptions();
    // Checked once all options are read, since FONT may come before or after STYLE. Without it,
    // the set bit would make Write put out a font of size 0 with no name.
    if (!font_seen_ && (dialog_.style & kSetFont)) throw SourceError(start, "DS_SETFONT needs a FONT statement");
    reader_.Begin();
    while (!reader_.TakeBlockEnd(start, "dialog")) dialog_.controls.push_back(ReadControl());
    // The template keeps the count in a WORD, so 65536 controls would be written as 0.
    if (dialog_.controls.size() > 0xFFFF) throw SourceError(start, "too many controls");
    // The language travels beside the bytes, as the template has no field for it; it is empty when
    // no LANGUAGE statement was read.
    return {Write(), language_};
  }

 private:
  // With first_field true no comma is expected before x, as in the dialog's header; a control's
  // rectangle follows other fields and passes false.
  Rect16 ReadRect(bool first_field) {
    Rect16 rect;
    int16_t* const fields[] = {&rect.x, &rect.y, &rect.cx, &rect.cy};
    for (int16_t* field : fields) {
      if (!first_field) reader_.Expect(",");
      first_field = false;
      *field = reader_.Coordinate("coordinate");
    }
    return rect;
  }

  NameOrOrdinal ReadName(const std::string& what) {
    // A string leaves the ordinal unset, and that is how ReadClass tells a name from a number.
    if (reader_.PeekString()) return {std::nullopt, reader_.String(what)};
    return {reader_.Word(what), {}};
  }

  void ReadOptions() {
    // The statements come in any order, and a repeated one replaces the earlier value. The first
    // token that starts none of them ends the loop and is left for Read, which expects the block's
    // beginning.
    for (;;) {
      if (reader_.TakeKeyword("STYLE")) {
        // Starting from 0 drops the default style, so a script with STYLE names each bit it wants.
        dialog_.style = reader_.Style(0);
      } else if (reader_.TakeKeyword("EXSTYLE")) {
        dialog_.ex_style = reader_.Style(0);
      } else if (reader_.TakeKeyword("CAPTION")) {
        dialog_.caption = reader_.String("the caption");
        caption_seen_ = true;
      } else if (reader_.TakeKeyword("FONT")) {
        ReadFont();
      } else if (reader_.TakeKeyword("CLASS")) {
        dialog_.window_class = ReadName("a class");
      } else if (reader_.TakeKeyword("MENU")) {
        dialog_.menu = ReadName("a menu");
      } else if (reader_.TakeKeyword("LANGUAGE")) {
        language_ = reader_.Language();
      } else if (reader_.TakeKeyword("CHARACTERISTICS") || reader_.TakeKeyword("VERSION")) {
        // The value is read only to get past it; the template has no place for it.
        reader_.Number();
      } else {
        break;
      }
    }
    // Added after the loop because STYLE assigns the whole value: with CAPTION or FONT ahead of
    // STYLE, bits set earlier would be lost.
    if (caption_seen_) dialog_.style |= kCaption;
    if (font_seen_) dialog_.style |= kSetFont;
  }

  void ReadFont() {
    font_seen_ = true;
    dialog_.font_size = reader_.Word("font size");
    reader_.Expect(",");
    dialog_.font_face = reader_.String("a font name");
    // A plain dialog ends its FONT statement here, with weight, italic and character set left at
    // 0.
    if (!extended_ || !reader_.TakePunctuator(",")) return;
    dialog_.font_weight = reader_.Word("font weight");
    // Compared with 0 before narrowing, so a value such as 256 still counts as italic.
    if (reader_.TakePunctuator(",")) dialog_.font_italic = static_cast<uint8_t>(reader_.Word("italic flag") != 0);
    if (reader_.TakePunctuator(",")) dialog_.font_charset = static_cast<uint8_t>(reader_.Word("character set"));
  }

  Control ReadControl() {
    const Token& keyword = reader_.Take();
    // CONTROL is not in kForms, since it names its class and style itself.
    if (IsKeyword(keyword, "CONTROL")) return ReadGenericControl();
    const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                   [&](const ControlForm& candidate) { return IsKeyword(keyword, candidate.keyword); });
    // Unexpected must not return, because the line below dereferences form.
    if (form == std::end(kForms)) ScriptReader::Unexpected(keyword, "a control statement or END");
    return ReadShortControl(*form);
  }

  // CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, help id]]
  Control ReadGenericControl() {
    Control control;
    control.text = ReadName("the control's text");
    reader_.Expect(",");
    control.id = reader_.Dword("control id");
    reader_.Expect(",");
    control.window_class = ReadClass();
    reader_.Expect(",");
    control.style = reader_.Style(kChild | kVisible);
    // The comma before x is read inside ReadRect.
    control.rect = ReadRect(false);
    ReadControlTail(control);
    return control;
  }

  Control ReadShortControl(const ControlForm& form) {
    Control control;
    control.window_class = {form.class_ordinal, {}};
    if (form.has_text) {
      control.text = ReadName("the control's text");
      reader_.Expect(",");
    }
    control.id = reader_.Dword("control id");
    control.style = kChild | kVisible | form.style;
    const bool icon = form.keyword == "ICON";
    ReadShortGeometry(control, icon);
    // The style so far is passed in as the base, so the script's style builds on the statement's
    // own bits.
    if (reader_.TakePunctuator(",")) control.style = reader_.Style(control.style);
    ReadControlTail(control);
    return control;
  }

  // x, y, cx, cy; an icon's size may be left out.
  void ReadShortGeometry(Control& control, bool icon) {
    reader_.Expect(",");
    control.rect.x = reader_.Coordinate("coordinate");
    reader_.Expect(",");
    control.rect.y = reader_.Coordinate("coordinate");
    // An icon with no comma after y keeps a size of 0 by 0. With a comma, the next number is the
    // width, so an icon must give its size before it can give a style.
    if (icon && !reader_.TakePunctuator(",")) return;
    if (!icon) reader_.Expect(",");
    control.rect.cx = reader_.Coordinate("width");
    reader_.Expect(",");
    control.rect.cy = reader_.Coordinate("height");
  }

  // [, exstyle [, help id]] and an optional creation data block.
  void ReadControlTail(Control& control) {
    if (reader_.TakePunctuator(",")) {
      control.ex_style = reader_.Style(0);
      if (reader_.TakePunctuator(",")) control.help_id = reader_.Dword("help id");
    }
    // A block opening straight after a control belongs to that control, not to the dialog.
    if (reader_.PeekKeyword("BEGIN") || IsPunctuator(reader_.Peek(), "{"))
      control.data = CompileRawData(reader_, reader_.Peek().place, "control data");
    // The length is written as a WORD, so a longer block would be recorded with a wrapped size.
    if (control.data.size() > 0xFFFF) throw SourceError(reader_.Peek().place, "control data too long");
  }

  // BUTTON as a bare word and "button" as a string both give ordinal 0x0080; a string that matches
  // no predefined class stays a name.
  NameOrOrdinal ReadClass() {
    const Token& token = reader_.Peek();
    for (const PredefinedClass& known : kClasses) {
      if (IsKeyword(token, known.name)) {
        reader_.Take();
        return {known.ordinal, {}};
      }
    }
    NameOrOrdinal name = ReadName("a window class");
    for (const PredefinedClass& known : kClasses) {
      if (!name.ordinal && EqualsIgnoringCase(name.text, known.name)) return {known.ordinal, {}};
    }
    return name;
  }

  // Plain and extended dialogs both come out in the extended layout; fields that a plain script
  // cannot give are written as 0. The order of the writes is the format, so it must not change.
  std::vector<std::byte> Write() const {
    TemplateWriter out;
    // Version 1 and the signature 0xFFFF, by which Windows tells an extended template from a plain
    // one.
    out.Word(1);
    out.Word(0xFFFF);
    out.Dword(dialog_.help_id);
    out.Dword(dialog_.ex_style);
    out.Dword(dialog_.style);
    out.Word(static_cast<uint16_t>(dialog_.controls.size()));
    WriteRect(out, dialog_.rect);
    out.Name(dialog_.menu);
    out.Name(dialog_.window_class);
    out.String(dialog_.caption);
    // Readers of the template go by this style bit to know whether font fields follow, so the bit
    // decides here too. It agrees with font_seen_: ReadOptions sets it for a FONT statement, and
    // Read refuses it without one.
    if (dialog_.style & kSetFont) {
      out.Word(dialog_.font_size);
      out.Word(dialog_.font_weight);
      out.Byte(dialog_.font_italic);
      out.Byte(dialog_.font_charset);
      out.String(dialog_.font_face);
    }
    for (const Control& control : dialog_.controls) WriteControl(out, control);
    return out.Take();
  }

  static void WriteRect(TemplateWriter& out, const Rect16& rect) {
    // A coordinate of -1 is written as 0xFFFF.
    for (int16_t value : {rect.x, rect.y, rect.cx, rect.cy}) out.Word(static_cast<uint16_t>(value));
  }

  static void WriteControl(TemplateWriter& out, const Control& control) {
    // Each control starts on a DWORD boundary. The names and data before it can end anywhere, so
    // the padding goes in front and none follows the last control.
    out.AlignToDword();
    out.Dword(control.help_id);
    out.Dword(control.ex_style);
    out.Dword(control.style);
    WriteRect(out, control.rect);
    out.Dword(control.id);
    out.Name(control.window_class);
    out.Name(control.text);
    // The byte count is written even when it is 0, as the format expects it after each control.
    out.Word(static_cast<uint16_t>(control.data.size()));
    out.Append(control.data);
  }

  // Borrowed from the caller and moved forward as the dialog is read; it must outlive this object.
  ScriptReader& reader_;
  // Affects only what the script may contain, not the layout written.
  bool extended_;
  Dialog dialog_;
  bool caption_seen_ = false;
  bool font_seen_ = false;
  std::optional<uint16_t> language_;
};

}  // namespace

// On return the reader stands just after the dialog's end. Errors about the dialog as a whole are
// reported at start.
CompiledDialog CompileDialog(ScriptReader& reader, bool extended, const SourcePlace& start) {
  return DialogReader(reader, extended).Read(start);
}

}  // namespace rc
