// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's start and stop: counted starts, a failing start that leaves nothing behind
// (no count, no module, no window in the clipboard chain), the module object that brackets a
// start, thread attachments with their screen device contexts, and the stock-object cache.
#include <gtest/gtest.h>

#include <thread>

#include "kba/components.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/library_frame.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/engine/module_objects.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/styles/font_manager.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

namespace {

constexpr wchar_t kViewerClass[] = L"{9957A07B-4400-4298-9665-7CD440679B64}";

// The engine runs inside the started support library, as in the programs.
class EngineStart : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

bool EngineStopped() {
  const KvdEngineState& engine = g_kvd_engine;
  return engine.start_count == 0 && engine.steps_done == 0 && engine.resource_module == nullptr &&
         engine.clipboard_viewer == nullptr && engine.main_thread == 0 && GetClipboardViewer() == nullptr &&
         KvdGetStockClassObject(CLSID_OrvFontManager, IID_IUnknown, 0) == nullptr;
}

TEST_F(EngineStart, StartsCountAndTheLastStopUndoesTheStart) {
  ASSERT_TRUE(EngineStopped());
  int32_t message = -1;
  ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, &message), S_OK);
  EXPECT_EQ(message, 0);
  const HWND viewer = g_kvd_engine.clipboard_viewer;
  EXPECT_NE(viewer, nullptr);
  EXPECT_EQ(GetClipboardViewer(), viewer);
  EXPECT_NE(KvdGetResourceInstExt(), nullptr);
  EXPECT_EQ(g_kvd_engine.main_thread, GetCurrentThreadId());
  EXPECT_EQ(g_kvd_engine.redraw_quality, 6u);
  EXPECT_NE(KvdGetThreadScreenDC(), nullptr);
  IUnknown* fonts = KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0);
  EXPECT_NE(fonts, nullptr) << "the start made the font manager";
  if (fonts) fonts->Release();
  // The document model's texts come from the language module, each cut to its room.
  EXPECT_STREQ(KvdGetStartText(kKvdFirstStartText), "Guide Lines");
  EXPECT_STREQ(KvdGetStartText(2331), "Master Page Guide Lines");
  EXPECT_STREQ(KvdGetStartText(kKvdLastStartText), "Page Setup");
  EXPECT_EQ(KvdGetStartText(kKvdFirstStartText - 1), nullptr);
  EXPECT_EQ(KvdGetStartText(kKvdLastStartText + 1), nullptr);

  EXPECT_EQ(KvdInit(0, nullptr, nullptr), S_FALSE);  // counted only
  EXPECT_EQ(g_kvd_engine.clipboard_viewer, viewer);
  EXPECT_EQ(KvdDone(kKvdDoneFlushClipboard), S_FALSE);
  EXPECT_TRUE(IsWindow(viewer));
  EXPECT_EQ(KvdDone(kKvdDoneFlushClipboard), S_OK);
  EXPECT_FALSE(IsWindow(viewer));
  EXPECT_TRUE(EngineStopped());
  EXPECT_STREQ(KvdGetStartText(kKvdFirstStartText), "");
  EXPECT_EQ(KvdDone(0), E_UNEXPECTED);
}

LRESULT RefuseCreation(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) return FALSE;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The clipboard window cannot be made (its class is taken by a window that refuses to be made):
// the start fails with E_OUTOFMEMORY and the steps before it are undone, so the next start,
// once the window can be made, starts afresh.
TEST_F(EngineStart, AFailedStartUndoesItsStepsAndItsCount) {
  WNDCLASSW refusing{};
  refusing.lpfnWndProc = RefuseCreation;
  refusing.lpszClassName = kViewerClass;
  ASSERT_NE(RegisterClassW(&refusing), 0);
  EXPECT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), E_OUTOFMEMORY);
  EXPECT_TRUE(EngineStopped());
  EXPECT_EQ(KvdDone(0), E_UNEXPECTED);
  ASSERT_TRUE(UnregisterClassW(kViewerClass, nullptr));

  EXPECT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
  EXPECT_NE(g_kvd_engine.clipboard_viewer, nullptr);
  EXPECT_EQ(KvdDone(0), S_OK);
  EXPECT_TRUE(EngineStopped());
}

// Made through the table of built-in classes and through the component engine.
TEST_F(EngineStart, TheModuleObjectBracketsAStart) {
  IUnknown* first = KbaCreateBuiltInObject(CLSID_CKvdModuleInit);
  ASSERT_NE(first, nullptr);
  void* made = nullptr;  // and through the component engine, as the programs make it
  ASSERT_EQ(KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made), S_OK);
  IUnknown* second = static_cast<IUnknown*>(made);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(g_kvd_engine.start_count, 2u);
  EXPECT_NE(g_kvd_engine.clipboard_viewer, nullptr);
  first->AddRef();
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(g_kvd_engine.start_count, 1u);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_TRUE(EngineStopped());
}

// Attachments nest; the thread's device context lives from the first attachment that asked for
// it to the last detachment, and a thread that did not ask gets one on demand.
TEST_F(EngineStart, ThreadAttachmentsNestAndKeepTheScreenDC) {
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
  std::thread([] {
    EXPECT_EQ(KvdThreadInit(0), S_OK);
    const HDC on_demand = KvdGetThreadScreenDC();
    EXPECT_NE(on_demand, nullptr);
    EXPECT_EQ(KvdGetThreadScreenDC(), on_demand);
    EXPECT_EQ(KvdThreadInit(kKvdThreadScreenDC), S_OK);
    EXPECT_EQ(KvdGetThreadScreenDC(), on_demand) << "a cached device context stays";
    EXPECT_EQ(KvdThreadDone(), S_FALSE);
    EXPECT_EQ(KvdGetThreadScreenDC(), on_demand);
    EXPECT_EQ(KvdThreadDone(), S_OK);
    EXPECT_EQ(KvdThreadDone(), S_FALSE) << "not attached any more";
  }).join();
  std::thread([&] {
    IUnknown* attachment = KbaCreateBuiltInObject(CLSID_CKvdThreadInit);
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(KvdThreadInit(0), S_OK);
    EXPECT_EQ(KvdThreadDone(), S_FALSE) << "the object's attachment remains";
    attachment->Release();
    EXPECT_EQ(KvdThreadDone(), S_FALSE) << "the object's release detached the thread";
  }).join();
  EXPECT_EQ(KvdDone(0), S_OK);
}

TEST_F(EngineStart, StockObjectsAreMadeOnceOnRequest) {
  ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
  const CLSID never = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(KvdGetStockClassObject(never, IID_IUnknown, 0), nullptr);
  EXPECT_EQ(KvdGetStockClassObject(never, IID_IUnknown, 1), nullptr) << "no class to make it from";
  IUnknown* query = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(KvdGetStockClassObjectQuery(never, IID_IUnknown, &query, 0), E_FAIL);
  EXPECT_EQ(query, nullptr);
  IUnknown* first = KvdGetStockClassObject(CLSID_OrvFontManager, IID_IUnknown, 1);
  ASSERT_EQ(KvdGetStockClassObjectQuery(CLSID_OrvFontManager, IID_IUnknown, &query, 0), S_OK);
  EXPECT_EQ(query, first);
  query->Release();
  first->Release();
  EXPECT_EQ(KvdDone(0), S_OK);
}

}  // namespace
