// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's placement and paper saver pages under test: runs of the wizard over three
// photos on the headless host whose steps are scripted once it waits for input, after which the
// wizard is cancelled.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>

#include "kba/orv_mapper.h"
#include "kba/orv_view.h"
#include "kba/registry.h"
#include "klu/publish/publisher/publish_wizard.h"
#include "klu/publish/publisher/tests/publish_wizard_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/property_sheet.h"

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

class PlacementPagesTest : public PublishWizardFixture {
 protected:
  PlacementPagesTest() : PublishWizardFixture("Software\\KelvoPlacementPagesTest", {"a.jpg", "b.jpg", "c.jpg"}) {}

  // A run with the given type and output path (null: none).
  void Run(int type, const wchar_t* output, const std::function<void(CPublishWizard&)>& steps) {
    CPublishWizard wizard(nullptr, 0, kPublishKey, 19, context_, handle_, output, type);
    wizard.SetTemplatePattern(TemplatePattern());
    host::WhenIdle([&] {
      steps(wizard);
      wizard.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_NE(wizard.DoModal(), -1);
  }
  static int StoredInt(const wchar_t* key, const wchar_t* name) { return KbaLoadRegIntW(key, name, -12345, 0, 0, 0); }

  // The document's sheet, mapped by the view the document has on the window, lies inside the
  // window's client area and is zoomed to it.
  static void ExpectSheetFitted(IOrvDocument* document, HWND window) {
    ASSERT_NE(document, nullptr);
    COrvSmartPtr<IOrvViewServer> server;
    COrvSmartPtr<IOrvView> view;
    COrvSmartPtr<IOrvMapper> mapper;
    ASSERT_TRUE(SUCCEEDED(document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server))) &&
                SUCCEEDED(server->FindView(window, &view)) && view && SUCCEEDED(view->GetDefaultMapper(&mapper)) &&
                mapper);
    RECT sheet{}, shown{}, client{};
    ASSERT_TRUE(SUCCEEDED(document->GetPageRect(&sheet)));
    ASSERT_TRUE(SUCCEEDED(mapper->TransformRects(&sheet, &shown, 1, nullptr, nullptr, 0)));
    ::GetClientRect(window, &client);
    const RECT page_on_screen{std::min(shown.left, shown.right), std::min(shown.top, shown.bottom),
                              std::max(shown.left, shown.right), std::max(shown.top, shown.bottom)};
    EXPECT_GE(page_on_screen.left, client.left - 1);
    EXPECT_GE(page_on_screen.top, client.top - 1);
    EXPECT_LE(page_on_screen.right, client.right + 1);
    EXPECT_LE(page_on_screen.bottom, client.bottom + 1);
    EXPECT_TRUE(3 * (page_on_screen.right - page_on_screen.left) >= 2 * (client.right - client.left) ||
                3 * (page_on_screen.bottom - page_on_screen.top) >= 2 * (client.bottom - client.top))
        << "the page is zoomed to the preview, not left small";
  }
};
