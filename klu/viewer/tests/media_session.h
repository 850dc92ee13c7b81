// SPDX-License-Identifier: GPL-3.0-or-later
// For one test: the runtime, the media layer, the resource module beside the tests (as the
// program's resources) and a media context, let go in the reverse order.
#pragma once

#include <gtest/gtest.h>

#include "kba/media_context.h"
#include "kba/runtime.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

class MediaSession {
 public:
  MediaSession() {
    KbaInit();
    EXPECT_EQ(KdaInit(), 1);
    module_ = LoadLibraryW(L"KLURes.res");
    EXPECT_NE(module_, nullptr) << "the resource module lies beside the tests";
    AfxSetResourceHandle(module_);
    context_ = KdaContextCreate_V6W(0, 0);
    EXPECT_NE(context_, nullptr);
  }
  ~MediaSession() {
    KdaContextClose(context_);
    AfxSetResourceHandle(nullptr);
    FreeLibrary(module_);
    KdaDone();
    KbaDone();
  }
  MediaSession(const MediaSession&) = delete;
  MediaSession& operator=(const MediaSession&) = delete;

  tagKdaContext* context() const { return context_; }

 private:
  HMODULE module_ = nullptr;
  tagKdaContext* context_ = nullptr;
};
