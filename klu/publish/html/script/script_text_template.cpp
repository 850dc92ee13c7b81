// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_text_template.h"

#include "klu/publish/html/script/gallery_runtime.h"
#include "klu/publish/html/script/program_functions.h"
#include "klu/publish/html/script/script_binding.h"
#include "klu/publish/html/script/script_file_functions.h"
#include "klu/publish/html/script/script_global.h"

// Keeps a template text with an ordered list of search and replacement pairs and offers both to
// scripts as CTemplate. A script loads or sets the text, edits the pairs and then calls Replace,
// which builds a new string and leaves the text and the pairs unchanged, so it can be called again
// after further edits. The functions in the unnamed namespace take the arguments from the
// ScriptCall and act on the object; InitTemplateClass registers them.
const JSClass CJSTemplate::kClass = kjs::MakeNativeClass("CTemplate");

// Each pair works on the result of the one before, so order matters: with a to b followed by b to
// c, the text "a" ends as "c", while the reverse order ends at "b". The character set name goes in
// first and can therefore be changed by a pair too.
std::wstring CJSTemplate::Replace(UINT outputCodePage) const {
  std::wstring result = Program().ReplaceAll(m_text, L"#{ENCODING}", Program().CharsetName(outputCodePage));
  for (const SReplacePair& pair : m_pairs) result = Program().ReplaceAll(std::move(result), pair.search, pair.replacement);
  return result;
}

// The new pair is applied before the others, whose positions all rise by one. A search text that
// is already listed is not detected, so duplicates can exist.
int CJSTemplate::AddHeadReplace(const std::wstring& search, const std::wstring& replacement) {
  m_pairs.push_front({search, replacement});
  return 0;
}

// Gives the position of the new pair, counted from 0: the third pair returns 2.
int CJSTemplate::AddTailReplace(const std::wstring& search, const std::wstring& replacement) {
  m_pairs.push_back({search, replacement});
  return static_cast<int>(m_pairs.size()) - 1;
}

// Drops every pair with exactly this search text, duplicates included; without a match the list
// stays as it is.
void CJSTemplate::RemoveReplace(const std::wstring& search) {
  m_pairs.remove_if([&](const SReplacePair& pair) { return pair.search == search; });
}

// Changes the first match in place, so its turn in the order is kept, and appends when there is
// none. With pairs A and B, setting B returns 1 and setting C adds it and returns 2. Later
// duplicates of the search text keep their old replacement.
int CJSTemplate::SetReplace(const std::wstring& search, const std::wstring& replacement) {
  int position = 0;
  for (SReplacePair& pair : m_pairs) {
    if (pair.search == search) {
      pair.replacement = replacement;
      return position;
    }
    ++position;
  }
  return AddTailReplace(search, replacement);
}

namespace {

bool ReadPair(ScriptCall& call, std::wstring* search, std::wstring* replacement) {
  return call.String(0, search) && call.String(1, replacement);
}

bool Load(ScriptCall& call, CJSTemplate& self) {
  std::wstring path, text;
  int32_t flags = 0;
  bool opened = false;
  if (!call.String(0, &path) || !call.Int(1, &flags)) return false;
  auto* global = static_cast<CJSglobal*>(kjs::NativeOf(self.GetGlobal(), &CJSglobal::kClass));
  if (!global) return false;
  // A false result here is an ordinary outcome for the script, which receives false. The path is
  // passed by address because the file actually loaded may differ from the argument.
  if (!AskForTextFile(global->GetHost(), true, flags, &path)) return call.ReturnBool(false);
  if (!LoadScriptText(call, *global, path, &text, &opened)) return false;
  // A file that could not be opened leaves the previous text in place.
  if (opened) self.m_text = text;
  return call.ReturnBool(opened);
}

bool SetText(ScriptCall& call, CJSTemplate& self) {
  if (!call.String(0, &self.m_text)) return false;
  return call.ReturnNothing();
}

bool RemoveAllReplaces(ScriptCall& call, CJSTemplate& self) {
  self.RemoveAllReplaces();
  return call.ReturnNothing();
}

bool AddHeadReplace(ScriptCall& call, CJSTemplate& self) {
  std::wstring search, replacement;
  return ReadPair(call, &search, &replacement) && call.ReturnInt(self.AddHeadReplace(search, replacement));
}

bool AddTailReplace(ScriptCall& call, CJSTemplate& self) {
  std::wstring search, replacement;
  return ReadPair(call, &search, &replacement) && call.ReturnInt(self.AddTailReplace(search, replacement));
}

bool RemoveReplace(ScriptCall& call, CJSTemplate& self) {
  std::wstring search;
  if (!call.String(0, &search)) return false;
  self.RemoveReplace(search);
  return call.ReturnNothing();
}

bool Replace(ScriptCall& call, CJSTemplate& self) {
  // Without a host the code page passed on is 0.
  return call.ReturnString(self.Replace(self.GetHost() ? self.GetHost()->GetOutputCodePage() : 0));
}

bool GetText(ScriptCall& call, CJSTemplate& self) { return call.ReturnString(self.m_text); }

bool Save(ScriptCall& call, CJSTemplate&) {
  std::wstring path;
  int32_t flags = 0;
  if (!call.String(0, &path) || !call.Int(1, &flags)) return false;
  JS_ReportErrorUTF8(call.cx(), "CTemplate::Save() not implemented");
  if (GalleryRuntime* runtime = GalleryRuntime::Of(call.cx())) runtime->ReportFailure();
  return call.ReturnBool(false);
}

bool SetReplace(ScriptCall& call, CJSTemplate& self) {
  std::wstring search, replacement;
  return ReadPair(call, &search, &replacement) && call.ReturnInt(self.SetReplace(search, replacement));
}

const JSFunctionSpec kMethods[] = {
    JS_FN("Load", (Method<CJSTemplate, Load>), 2, 0),
    JS_FN("SetText", (Method<CJSTemplate, SetText>), 1, 0),
    JS_FN("RemoveAllReplaces", (Method<CJSTemplate, RemoveAllReplaces>), 0, 0),
    JS_FN("AddHeadReplace", (Method<CJSTemplate, AddHeadReplace>), 2, 0),
    JS_FN("AddTailReplace", (Method<CJSTemplate, AddTailReplace>), 2, 0),
    JS_FN("RemoveReplace", (Method<CJSTemplate, RemoveReplace>), 1, 0),
    JS_FN("Replace", (Method<CJSTemplate, Replace>), 0, 0),
    JS_FN("GetText", (Method<CJSTemplate, GetText>), 0, 0),
    JS_FN("Save", (Method<CJSTemplate, Save>), 2, 0),
    JS_FN("SetReplace", (Method<CJSTemplate, SetReplace>), 2, 0),
    JS_FS_END,
};
// The class has no script properties, so scripts reach the text and the pairs through the methods
// alone.
const JSPropertySpec kProperties[] = {JS_PS_END};

}  // namespace

JSObject* InitTemplateClass(JSContext* cx, JS::HandleObject global) {
  return InitScriptClass(cx, global, &CJSTemplate::kClass, Construct<CJSTemplate>, kProperties, kMethods);
}
