// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's clipboard: the selection goes out as text with CR LF line ends, in the narrow
// form (UTF-8, the platform's narrow code page) and the wide form, through the engine's data
// object; a paste takes the wide form, else the narrow one, and inserts it as typed text.
#include <cstring>

#include "kba/text_data.h"
#include "kba/vector_clipboard.h"
#include "kba/vector/styles/text_data_chars.h"
#include "kba/vector/text/text_editor.h"
#include "kba/vector/text/text_engine.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

// Texts this long or longer count as missing.
constexpr size_t kLongestPaste = 0x3FFFFFFF;

FORMATETC TextFormat(UINT format) { return FORMATETC{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The bytes in a new movable block, placed in the data object, which then owns it.
HRESULT Place(IDataObject* data, UINT format, const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  FORMATETC f = TextFormat(format);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  const HRESULT result = data->SetData(&f, &medium, TRUE);
  if (FAILED(result)) GlobalFree(block);
  return result;
}

// The clipboard's text in the format, bounded by its block; false when it holds none.
bool ReadText(IDataObject* data, UINT format, std::wstring& text) {
  FORMATETC f = TextFormat(format);
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&f, &medium))) return false;
  const size_t size = GlobalSize(medium.hGlobal);
  const void* bytes = GlobalLock(medium.hGlobal);
  if (format == CF_UNICODETEXT) {
    const auto* chars = static_cast<const wchar_t*>(bytes);
    const size_t room = size / sizeof(wchar_t);
    size_t n = 0;
    while (n < room && chars[n]) ++n;
    text.assign(chars, n);
  } else {
    const auto* chars = static_cast<const char*>(bytes);
    text = kp::Utf8ToWide(std::string_view(chars, strnlen(chars, size)));
  }
  GlobalUnlock(medium.hGlobal);
  ReleaseStgMedium(&medium);
  return text.size() < kLongestPaste;
}

}  // namespace

std::u16string COrvTextEditor::SelectedCodes() const {
  const TextCaretState& s = engine_->CaretState();
  std::u16string codes;
  if (!s.selection) return codes;
  TextPos first = s.anchor, later = s.caret;
  if (FAILED(engine_->OrderPositions(first, later))) return codes;
  CharList& chars = engine_->Chars();
  CharIt it = chars.begin();
  while (it != chars.end() && &*it != first.character) ++it;
  for (; it != chars.end() && &*it != later.character; ++it) codes.push_back(it->code);
  return codes;
}

HRESULT COrvTextEditor::Copy(BOOL query) {
  const std::u16string codes = SelectedCodes();
  if (query) return codes.empty() ? S_FALSE : S_OK;
  if (engine_->CaretState().caret.line < 0) return E_UNEXPECTED;
  if (codes.empty()) return S_FALSE;
  std::wstring plain;
  KvdAppendUtf16(plain, codes.data(), codes.size());
  BSTR lines = textStringCnvEnter2CRLF(plain.c_str(), 1, 1);
  if (!lines) return E_OUTOFMEMORY;
  const std::wstring wide(lines, SysStringLen(lines));
  SysFreeString(lines);
  const std::string narrow = kp::WideToUtf8(wide);
  IDataObject* data = nullptr;
  HRESULT result = KvdCreateDataObject(&data);
  if (FAILED(result)) return result;
  result = Place(data, CF_TEXT, narrow.c_str(), narrow.size() + 1);
  if (SUCCEEDED(result)) result = Place(data, CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  if (SUCCEEDED(result)) result = OleSetClipboard(data);
  data->Release();
  return FAILED(result) ? result : S_OK;
}

HRESULT COrvTextEditor::Cut(BOOL query) {
  if (query) return Copy(TRUE);
  if (SelectedCodes().empty()) return S_FALSE;
  const HRESULT copied = Copy(FALSE);
  if (FAILED(copied)) return copied;
  DeleteSelection();
  return S_OK;
}

HRESULT COrvTextEditor::Paste(BOOL query) {
  IDataObject* data = nullptr;
  HRESULT result = OleGetClipboard(&data);
  if (FAILED(result)) return result;
  if (query) {
    FORMATETC wide = TextFormat(CF_UNICODETEXT), narrow = TextFormat(CF_TEXT);
    result = data->QueryGetData(&wide) == S_OK || data->QueryGetData(&narrow) == S_OK ? S_OK : S_FALSE;
    data->Release();
    return result;
  }
  std::wstring text;
  const bool found = ReadText(data, CF_UNICODETEXT, text) || ReadText(data, CF_TEXT, text);
  data->Release();
  if (!found) return S_FALSE;
  BSTR inserted = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  if (!inserted) return E_OUTOFMEMORY;
  result = InsertText(inserted);
  SysFreeString(inserted);
  return result;
}
