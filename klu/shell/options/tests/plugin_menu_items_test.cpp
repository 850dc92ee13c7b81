// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/options/plugin_menu_items.h"

#include <gtest/gtest.h>

namespace {

TEST(PluginMenuItems, NewItemsCarryTheDefaultFileTemplate) {
  CKLUPlugins_MenuItemArray items;
  items.emplace_back();
  ASSERT_EQ(items.size(), 1u);
  const CKLUPlugins_TemplateElement& file = items[0].fileTemplate;
  EXPECT_EQ(file.name, L"file");
  ASSERT_EQ(file.attributes.size(), 1u);
  EXPECT_EQ(file.attributes[0].name, L"path");
  EXPECT_EQ(file.attributes[0].value, L"{PATH}{NAMEEXT}");
  EXPECT_EQ(items[0].hasFileTemplate, 0);
  EXPECT_EQ(items[0].Icon(), 0u);
  items.clear();  // no icon: nothing is released
}

TEST(PluginMenuItems, CopiesAreDeepAndShareTheIcon) {
  const HIMAGE icon = KIMCreateImage(16, 16, 24);
  CKLUPlugins_MenuItem item;
  item.name = L"Send";
  item.fileTemplate.children.push_back(CKLUPlugins_TemplateElement::DefaultFile());
  item.SetIcon(KIMCreateImageFrom(icon, 1));
  EXPECT_EQ(KimGetImageReferenceCount(icon), 2);
  {
    CKLUPlugins_MenuItemArray items;
    items.push_back(item);
    items.push_back(item);
    EXPECT_EQ(KimGetImageReferenceCount(icon), 4);
    items[0].fileTemplate.children.clear();
    EXPECT_EQ(item.fileTemplate.children.size(), 1u) << "the template tree is copied";
  }
  EXPECT_EQ(KimGetImageReferenceCount(icon), 2);
  item.SetIcon(0);
  EXPECT_EQ(KimGetImageReferenceCount(icon), 1);
  KIMDeleteImage(icon);
}

}  // namespace
