// SPDX-License-Identifier: GPL-3.0-or-later
// The global text, colour and geometry functions of the gallery API.
#pragma once

// Declares native handlers with one common signature, which lets them be bound to script names in
// the same way: arguments and result travel through the ScriptCall, and false means that the call
// failed.
class ScriptCall;
class CJSglobal;

bool RGBColor(ScriptCall& call, CJSglobal& self);
bool HEXColor(ScriptCall& call, CJSglobal& self);
bool IntToStr(ScriptCall& call, CJSglobal& self);
bool SafeHTML(ScriptCall& call, CJSglobal& self);
bool StrReplace(ScriptCall& call, CJSglobal& self);
bool ReplaceExifStrings(ScriptCall& call, CJSglobal& self);
bool NewRect(ScriptCall& call, CJSglobal& self);
bool NewFont(ScriptCall& call, CJSglobal& self);
bool CalcRectAfterRotate(ScriptCall& call, CJSglobal& self);
bool CalcRectBeforeRotate(ScriptCall& call, CJSglobal& self);
bool GetRotatedImageMap(ScriptCall& call, CJSglobal& self);
