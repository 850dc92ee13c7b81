// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the web engine's library, which the desktop host loads by name when a
// program that shows pages makes its first page, so that no other process, and no start, maps
// the engine.
#pragma once

#include "platform/ui/host_qt/src/native_child.h"
#include "platform/ui/web_page.h"

class QWindow;

// The library's file name, beside the host's library.
inline constexpr char kWebEngineLibrary[] = "libkplatform_web_engine.so";

// Before the first page: registers the private schemes with the engine.
using WebEnginePrepareFn = void (*)();
inline constexpr char kWebEnginePrepare[] = "KelvoWebEnginePrepare";

// On the host's thread: a page and, in `window`, the desktop window that shows it (unparented;
// the page owns it), in `focus` how the keyboard focus passes through its links and fields (the
// page owns it too). Null when the page cannot be made.
using WebEngineCreatePageFn = kp::ui::WebPage* (*)(kp::ui::WebPageEvents* events, const kp::ui::WebPageOptions* options,
                                                   QWindow** window, kp::ui::qt_host::NativeFocus** focus);
inline constexpr char kWebEngineCreatePage[] = "KelvoWebEngineCreatePage";
