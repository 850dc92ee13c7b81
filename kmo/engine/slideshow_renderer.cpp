// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/slideshow_renderer.h"

// Answers each way of delivering a frame with E_NOTIMPL, so a renderer overrides just those it
// supports.
HRESULT CSlideshowRenderer::PushFrame(double, CSlideshowBuffer*) { return E_NOTIMPL; }

HRESULT CSlideshowRenderer::BorrowBuffer(CSlideshowBuffer**) { return E_NOTIMPL; }

HRESULT CSlideshowRenderer::PushBorrowedFrame(double, CSlideshowBuffer*) { return E_NOTIMPL; }
