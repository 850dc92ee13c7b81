// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/menu_compiler.h"

#include <utility>

#include "platform/win/src/resource_template.h"

namespace rc {

namespace {

using kp::resfile::TemplateWriter;

// Item flags of menu templates, with their Windows values.
constexpr uint16_t kGrayed = 0x0001;
constexpr uint16_t kInactive = 0x0002;
constexpr uint16_t kChecked = 0x0008;
constexpr uint16_t kPopup = 0x0010;
constexpr uint16_t kMenuBarBreak = 0x0020;
constexpr uint16_t kMenuBreak = 0x0040;
constexpr uint16_t kEnd = 0x0080;
constexpr uint16_t kHelp = 0x4000;
constexpr uint32_t kTypeSeparator = 0x0800;
constexpr uint16_t kExtendedOpensSubmenu = 0x0001;

constexpr KeywordFlag kPlainOptions[] = {{"CHECKED", kChecked},           {"GRAYED", kGrayed},
                                         {"INACTIVE", kInactive},         {"HELP", kHelp},
                                         {"MENUBARBREAK", kMenuBarBreak}, {"MENUBREAK", kMenuBreak}};

struct MenuNode {
  uint16_t flags = 0;  // MENU: option flags; MENUEX: kPopup only
  uint32_t type = 0;
  uint32_t state = 0;
  uint32_t id = 0;
  uint32_t help_id = 0;
  std::u16string text;
  std::vector<MenuNode> children;
};

class MenuReader {
 public:
  MenuReader(ScriptReader& reader, bool extended) : reader_(reader), extended_(extended) {}

  // The items of a level `depth` levels below the menu itself.
  std::vector<MenuNode> ReadLevel(const SourcePlace& start, int depth) {
    if (depth >= kp::resfile::kMaxMenuLevels) throw SourceError(start, "submenus nest too deep");
    reader_.Begin();
    std::vector<MenuNode> items;
    while (!reader_.TakeBlockEnd(start, "menu")) items.push_back(ReadItem(depth));
    if (items.empty()) throw SourceError(start, "a menu level needs at least one item");
    return items;
  }

 private:
  MenuNode ReadItem(int depth) {
    const Token& token = reader_.Take();
    if (IsKeyword(token, "MENUITEM")) {
      if (reader_.TakeKeyword("SEPARATOR")) return Separator();
      MenuNode node;
      node.text = reader_.String("the item's text");
      extended_ ? ReadExtendedFields(node, false) : ReadPlainItemFields(node);
      return node;
    }
    if (IsKeyword(token, "POPUP")) {
      MenuNode node;
      node.flags = kPopup;
      node.text = reader_.String("the submenu's text");
      extended_ ? ReadExtendedFields(node, true) : ReadPlainOptions(node);
      node.children = ReadLevel(token.place, depth + 1);
      return node;
    }
    ScriptReader::Unexpected(token, "MENUITEM, POPUP or END");
  }

  MenuNode Separator() const {
    MenuNode node;
    if (extended_) node.type = kTypeSeparator;
    return node;
  }

  void ReadPlainItemFields(MenuNode& node) {
    reader_.Expect(",");
    node.id = reader_.Word("menu item id");
    ReadPlainOptions(node);
  }

  void ReadPlainOptions(MenuNode& node) {
    node.flags |= static_cast<uint16_t>(reader_.KeywordFlags(kPlainOptions, "a menu item option"));
  }

  // The optional fields of MENUEX items: id, type, state and, for submenus, help id.
  void ReadExtendedFields(MenuNode& node, bool popup) {
    uint32_t* const fields[] = {&node.id, &node.type, &node.state, &node.help_id};
    const size_t count = popup ? 4 : 3;
    for (size_t i = 0; i < count && reader_.TakePunctuator(","); ++i) *fields[i] = reader_.Dword("menu item field");
  }

  ScriptReader& reader_;
  bool extended_;
};

void WritePlainLevel(TemplateWriter& out, const std::vector<MenuNode>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuNode& item = items[i];
    out.Word(static_cast<uint16_t>(item.flags | (i + 1 == items.size() ? kEnd : 0)));
    if (!(item.flags & kPopup)) out.Word(static_cast<uint16_t>(item.id));
    out.String(item.text);
    if (item.flags & kPopup) WritePlainLevel(out, item.children);
  }
}

void WriteExtendedLevel(TemplateWriter& out, const std::vector<MenuNode>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuNode& item = items[i];
    out.AlignToDword();
    out.Dword(item.type);
    out.Dword(item.state);
    out.Dword(item.id);
    const bool popup = (item.flags & kPopup) != 0;
    out.Word(static_cast<uint16_t>((popup ? kExtendedOpensSubmenu : 0) | (i + 1 == items.size() ? kEnd : 0)));
    out.String(item.text);
    if (!popup) continue;
    out.AlignToDword();
    out.Dword(item.help_id);
    WriteExtendedLevel(out, item.children);
  }
}

}  // namespace

std::vector<std::byte> CompileMenu(ScriptReader& reader, bool extended, const SourcePlace& start) {
  const std::vector<MenuNode> items = MenuReader(reader, extended).ReadLevel(start, 0);
  TemplateWriter out;
  if (extended) {
    out.Word(1);  // MENUEX_TEMPLATE_HEADER: version, offset of the items after this word, help id
    out.Word(4);
    out.Dword(0);
    WriteExtendedLevel(out, items);
  } else {
    out.Word(0);  // MENUITEMTEMPLATEHEADER: version, bytes between the header and the items
    out.Word(0);
    WritePlainLevel(out, items);
  }
  return out.Take();
}

}  // namespace rc
