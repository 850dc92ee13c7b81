// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_strings.h"

#include <algorithm>
#include <iterator>

#include "klu/publish/html/html_progress_sink.h"
#include "klu/publish/html/script/program_functions.h"
#include "klu/publish/html/script/script_binding.h"
#include "klu/publish/html/script_host.h"

// The address of this record identifies the class when kjs::NativeOf checks an object.
const JSClass CJSStrings::kClass = kjs::MakeNativeClass("CStrings");

namespace {

template <class List>
typename List::iterator At(List& list, int position) {
  // Does no bounds check; callers test the position first.
  return std::next(list.begin(), position);
}

bool Valid(int position, size_t size) { return position >= 0 && static_cast<size_t>(position) < size; }

}  // namespace

int CJSStrings::AddHead(const std::wstring& text) {
  m_texts.push_front(text);
  // While tracking, a mark of 0 means not yet read. Marks are kept in step with the texts, so each
  // insertion adds one at the same place.
  if (m_tracking) m_marks.push_front(0);
  return 0;
}

int CJSStrings::Insert(int position, const std::wstring& text) {
  // The position must be that of an existing text, before which the new one goes. With 3 texts, 0
  // to 2 work and 3 gives -1, so an empty list is filled through AddHead or AddTail.
  if (!Valid(position, m_texts.size())) return -1;
  m_texts.insert(At(m_texts, position), text);
  if (m_tracking && static_cast<size_t>(position) <= m_marks.size()) m_marks.insert(At(m_marks, position), 0);
  return position;
}

int CJSStrings::AddTail(const std::wstring& text) {
  m_texts.push_back(text);
  if (m_tracking) m_marks.push_back(0);
  return GetCount() - 1;
}

std::wstring CJSStrings::GetAt(int position) {
  if (!Valid(position, m_texts.size())) return std::wstring();
  if (Valid(position, m_marks.size())) *At(m_marks, position) = 1;
  if (m_tracking && GetHost() && GetHost()->GetSink()) {
    // Counts the texts read at least once, so repeated reads do not advance the progress: with 4
    // tracked texts, reading 0, 2 and 0 again reports 2 of 4.
    const int read = static_cast<int>(std::count(m_marks.begin(), m_marks.end(), 1));
    GetHost()->GetSink()->SetProgressEx(read, 0, static_cast<int>(m_marks.size()));
  }
  return *At(m_texts, position);
}

void CJSStrings::Delete(int position) {
  if (!Valid(position, m_texts.size())) return;
  m_texts.erase(At(m_texts, position));
  if (m_tracking && Valid(position, m_marks.size())) m_marks.erase(At(m_marks, position));
}

std::wstring CJSStrings::GetLines() const {
  std::wstring lines;
  for (const std::wstring& text : m_texts) lines += text + L"\r\n";
  // Cuts the break after the last text: "a" and "b" build "a\r\nb\r\n" and return "a\r\nb". An
  // empty list and a single empty text both give an empty string.
  return lines.substr(0, lines.size() >= 2 ? lines.size() - 2 : 0);
}

void CJSStrings::SetLines(const std::wstring& text) {
  // Reducing the pairs to plain feeds lets both line endings split alike; a lone carriage return
  // stays in its text. Program() needs the function table to have been set before.
  std::wstring rest = Program().ReplaceAll(text, L"\r\n", L"\n");
  m_texts.clear();
  for (size_t feed = rest.find(L'\n'); feed != std::wstring::npos; feed = rest.find(L'\n')) {
    m_texts.push_back(rest.substr(0, feed));
    rest.erase(0, feed + 1);
  }
  // What follows the last feed counts as a line if it is not empty: "a\n\nb\n" gives "a", "" and
  // "b", with no fourth text.
  if (!rest.empty()) m_texts.push_back(rest);
}

void CJSStrings::Clear() {
  m_texts.clear();
  if (m_tracking) m_marks.clear();
}

namespace {

bool GetCount(ScriptCall& call, CJSStrings& self) { return call.ReturnInt(self.GetCount()); }

bool AddHead(ScriptCall& call, CJSStrings& self) {
  std::wstring text;
  return call.String(0, &text) && call.ReturnInt(self.AddHead(text));
}

bool Insert(ScriptCall& call, CJSStrings& self) {
  int32_t position = 0;
  std::wstring text;
  // The chain stops at the first argument that does not convert, so the list is changed after both
  // are known.
  return call.Int(0, &position) && call.String(1, &text) && call.ReturnInt(self.Insert(position, text));
}

bool AddTail(ScriptCall& call, CJSStrings& self) {
  std::wstring text;
  return call.String(0, &text) && call.ReturnInt(self.AddTail(text));
}

bool GetAt(ScriptCall& call, CJSStrings& self) {
  int32_t position = 0;
  return call.Int(0, &position) && call.ReturnString(self.GetAt(position));
}

bool Delete(ScriptCall& call, CJSStrings& self) {
  int32_t position = 0;
  if (!call.Int(0, &position)) return false;
  self.Delete(position);
  return call.ReturnNothing();
}

bool GetLines(ScriptCall& call, CJSStrings& self) { return call.ReturnString(self.GetLines()); }

bool SetLines(ScriptCall& call, CJSStrings& self) {
  std::wstring text;
  if (!call.String(0, &text)) return false;
  self.SetLines(text);
  return call.ReturnNothing();
}

bool Clear(ScriptCall& call, CJSStrings& self) {
  self.Clear();
  return call.ReturnNothing();
}

const JSFunctionSpec kMethods[] = {
    JS_FN("GetCount", (Method<CJSStrings, GetCount>), 0, 0),
    JS_FN("AddHead", (Method<CJSStrings, AddHead>), 1, 0),
    JS_FN("Insert", (Method<CJSStrings, Insert>), 2, 0),
    JS_FN("AddTail", (Method<CJSStrings, AddTail>), 1, 0),
    JS_FN("GetAt", (Method<CJSStrings, GetAt>), 1, 0),
    JS_FN("Delete", (Method<CJSStrings, Delete>), 1, 0),
    JS_FN("GetLines", (Method<CJSStrings, GetLines>), 0, 0),
    JS_FN("SetLines", (Method<CJSStrings, SetLines>), 1, 0),
    JS_FN("Clear", (Method<CJSStrings, Clear>), 0, 0),
    JS_FS_END,
};
// There are no properties, but the terminator is still needed to end the table; scripts get the
// size through GetCount().
const JSPropertySpec kProperties[] = {JS_PS_END};

}  // namespace

JSObject* InitStringsClass(JSContext* cx, JS::HandleObject global) {
  return InitScriptClass(cx, global, &CJSStrings::kClass, Construct<CJSStrings>, kProperties, kMethods);
}
