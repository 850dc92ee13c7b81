// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/template_settings/xml_functions.h"

// Defines Xml()'s function table; the L"" prefix widens the adjacent file-name literal.
KP_FUNCTION_TABLE(XmlFunctions, Xml, KLU_XML_FUNCTIONS, L"" KLU_XML_FILE)
