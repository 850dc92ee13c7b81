// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's placement and paper saver pages under test: runs of the wizard over three
// photos on the headless host whose steps are scripted once it waits for input, after which the
// wizard is cancelled.
#pragma once

#include <filesystem>
#include <functional>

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
};
