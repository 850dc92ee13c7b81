// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of a template's controls.xml: the pages of settings controls it describes ("PAGES"
// holding "PAGE" elements, which hold items and further pages), each field bound to a template
// variable that takes its stored value or the file's default. With a parent window the pages,
// their windows and the variables are made; without one only the variables. The file is read
// with no network and no external entity; a DTD it names is used to validate it only when it
// lies inside the template's folder, and is never fetched. A page of its own always holds the
// map link setting "cGPSLink".
#pragma once

#include <string>

#include "platform/ui/afx/afxwnd.h"

class CPagesCombo;
class CVariables;
class CCtrlContainer;
struct _xmlDoc;
struct _xmlNode;

inline constexpr wchar_t kGpsLinkVariable[] = L"cGPSLink";

// pages may be null when only the variables are wanted.
void LoadControlsXml(CPagesCombo* pages, const std::wstring& path, CWnd* parent, double xs, double ys,
                     CVariables& variables, const std::wstring& sampleFile);

// One PAGE element at the nesting depth, and one item element inside the container (null in
// the variables-only run).
void ParseSettingsPage(CPagesCombo* pages, _xmlDoc* document, _xmlNode* node, CWnd* parent, double xs, double ys,
                       CVariables& variables, const std::wstring& sampleFile, int depth);
void ParseSettingsItem(CPagesCombo* pages, _xmlDoc* document, _xmlNode* node, CCtrlContainer* container, double xs,
                       double ys, CVariables& variables, const std::wstring& sampleFile);

// The document's verdict: well-formed, and valid against the DTD it names when it names one
// (which must lie inside the folder). False also for a DTD outside the folder.
bool ControlsXmlLoads(const std::string& bytes, const std::wstring& folder);
