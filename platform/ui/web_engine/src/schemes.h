// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's private address schemes in the web engine.
#pragma once

namespace kp::ui::web_engine {

// Before the application object exists.
void RegisterSchemes();
// Once per process, with the first page: the handlers that serve the schemes' content.
void InstallSchemeHandlers();

}  // namespace kp::ui::web_engine
