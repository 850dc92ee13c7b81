// SPDX-License-Identifier: GPL-3.0-or-later
// "CAlbum" and "CGallery": what a run generates, the album's paths and its gallery tree.
// The album refers to its root gallery and each gallery to its children; the references are
// traced, so the tree lives as long as the album does.
#pragma once

#include <jsapi.h>

#include <string>
#include <vector>

#include "klu/publish/html/script/script_base_class.h"

class CJSGallery : public CJSBaseClass {
 public:
  static const JSClass kClass;
  void Trace(JSTracer* tracer) override;

  bool m_isCurrent = false;
  std::wstring m_relativePath;
  std::vector<JS::Heap<JSObject*>> m_children;
};

class CJSAlbum : public CJSBaseClass {
 public:
  static const JSClass kClass;
  void Trace(JSTracer* tracer) override;

  bool m_albumMode = false;
  bool m_currentIsRoot = false;
  std::wstring m_rootPath;
  std::wstring m_outputPath;
  std::wstring m_currentRelativePath;
  JS::Heap<JSObject*> m_rootGallery;
};

using jsCJSAlbum = CJSAlbum;
using jsCJSGallery = CJSGallery;

// Registers both classes; their constructors through out.
bool InitAlbumClasses(JSContext* cx, JS::HandleObject global, JSObject** album, JSObject** gallery);
