// SPDX-License-Identifier: GPL-3.0-or-later
// Menus from MENU (version 0) and MENUEX (version 1) templates.
#include <limits>

#include "platform/ui/menu.h"
#include "platform/ui/menu/src/menu_store.h"
#include "platform/win/errors.h"
#include "platform/win/resource.h"
#include "platform/win/src/resource_template.h"
#include "platform/win/text.h"

namespace kp::ui::menu {

namespace {

// Builds a tree of menus from a binary template in either of two formats. Load reads the header,
// creates the root menu and picks the level reader for the version; that reader walks the items in
// order and calls itself through AddSubmenu when an item opens a submenu. Both share one reader_,
// so each field must be consumed exactly in template order. The loader uses the menu table
// directly and runs under the lock that the two exported functions take.
constexpr WORD kPlainVersion = 0;
constexpr WORD kExtendedVersion = 1;
constexpr WORD kExtendedOpensSubmenu = 0x01;

class TemplateLoader {
 public:
  explicit TemplateLoader(std::span<const std::byte> bytes) : reader_(bytes) {}

  HMENU Load() {
    const WORD version = reader_.Word();
    const WORD header_rest = reader_.Word();
    if (version == kExtendedVersion) reader_.Dword();  // the menu's help id
    // In the extended format the header's count includes the 4 bytes of the help id just read: a
    // count of 8 leaves 4 bytes to skip.
    reader_.Skip(version == kExtendedVersion ? header_rest - 4u : header_rest);
    if (version != kPlainVersion && version != kExtendedVersion) return Fail();
    const HMENU root = AddMenu();
    const bool loaded = version == kPlainVersion ? ReadPlainLevel(root, 0) : ReadExtendedLevel(root, 0);
    if (loaded && reader_.ok()) return root;
    // Destroying the root also removes the submenus already linked into it. Fail runs afterwards,
    // so its ERROR_INVALID_DATA is the error the caller sees.
    Destroy(root);
    return Fail();
  }

 private:
  static HMENU Fail() {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }

  // The items of one level, up to the one marked MF_END.
  bool ReadPlainLevel(HMENU handle, int depth) {
    if (depth >= kMaxDepth) return false;
    for (;;) {
      const WORD flags = reader_.Word();
      Item item;
      item.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
      // MF_HILITE is left out because the template uses the same bit, 0x80, for MF_END.
      item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT);
      // A popup has no id word in this format; reading one would swallow the first character of
      // its text.
      if (!(flags & MF_POPUP)) item.id = reader_.Word();
      item.text = Utf16ToWide(reader_.String());
      if (!reader_.ok()) return false;
      // "MENUITEM SEPARATOR" is an item without id and text.
      if (!(flags & MF_POPUP) && item.id == 0 && item.text.empty()) item.type |= MF_SEPARATOR;
      // The submenu's items directly follow the text of their opener, so they are read before the
      // next item of this level.
      if ((flags & MF_POPUP) && !AddSubmenu(item, depth, &TemplateLoader::ReadPlainLevel)) return false;
      AddItem(handle, std::move(item));
      if (flags & MF_END) return true;
    }
  }

  bool ReadExtendedLevel(HMENU handle, int depth) {
    if (depth >= kMaxDepth) return false;
    for (;;) {
      reader_.AlignToDword();
      Item item;
      item.type = reader_.Dword();
      item.state = reader_.Dword();
      item.id = reader_.Dword();
      const WORD options = reader_.Word();
      item.text = Utf16ToWide(reader_.String());
      // The loop otherwise ends at MF_END, so this check is what stops it when the template runs
      // out of bytes.
      if (!reader_.ok()) return false;
      if (options & kExtendedOpensSubmenu) {
        reader_.AlignToDword();
        reader_.Dword();  // the submenu's help id
        if (!AddSubmenu(item, depth, &TemplateLoader::ReadExtendedLevel)) return false;
      }
      AddItem(handle, std::move(item));
      if (options & MF_END) return true;
    }
  }

  bool AddSubmenu(Item& item, int depth, bool (TemplateLoader::*read_level)(HMENU, int)) {
    item.submenu = AddMenu();
    // An opener without an id gets its submenu's handle value, as ItemFromFlags does, which lies
    // above the 16-bit command ids.
    if (item.id == 0) item.id = static_cast<UINT>(reinterpret_cast<uintptr_t>(item.submenu));
    const bool loaded = (this->*read_level)(item.submenu, depth + 1);
    // The submenu is not yet linked into its parent, so destroying the root would not reach it.
    if (!loaded) Destroy(item.submenu);
    return loaded;
  }

  static void AddItem(HMENU handle, Item item) {
    Menu* menu = MenuOf(handle);
    menu->items.push_back(std::move(item));
    // When several items are marked as default, the last one read keeps the mark.
    if (menu->items.back().state & MFS_DEFAULT) SetDefault(*menu, menu->items.size() - 1);
  }

  resfile::TemplateReader reader_;
};

}  // namespace

}  // namespace kp::ui::menu

HMENU LoadMenuIndirectW(const void* lpMenuTemplate) {
  if (!lpMenuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Windows reads a template in memory without knowing its size; so does this.
  const std::span<const std::byte> unbounded(static_cast<const std::byte*>(lpMenuTemplate),
                                             std::numeric_limits<uint32_t>::max());
  return kp::ui::menu::WithMenus<HMENU>(nullptr, [&] { return kp::ui::menu::TemplateLoader(unbounded).Load(); });
}

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
  // The resource is found and loaded before the menu lock is taken; its size bounds the reader.
  const HRSRC resource = FindResourceW(hInstance, lpMenuName, RT_MENU);
  if (!resource) return nullptr;
  const auto* bytes = static_cast<const std::byte*>(LockResource(LoadResource(hInstance, resource)));
  const DWORD size = SizeofResource(hInstance, resource);
  if (!bytes) return nullptr;
  const std::span<const std::byte> bounded(bytes, size);
  return kp::ui::menu::WithMenus<HMENU>(nullptr, [&] { return kp::ui::menu::TemplateLoader(bounded).Load(); });
}
