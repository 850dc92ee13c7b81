// SPDX-License-Identifier: GPL-3.0-or-later
// libxml2, loaded on the first controls.xml that a template's settings read, so that a start
// that opens no gallery template never maps it (nor the compression libraries under it).
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>

#include "platform/win/library_functions.h"

// xmlFree is the library's variable that holds its release function: its slot holds the
// variable's address.
#define KLU_XML_FUNCTIONS(X)                                                                                \
  X(xmlReadMemory) X(xmlFreeDoc) X(xmlDocGetRootElement) X(xmlStrcmp) X(xmlNodeListGetString)               \
  X(xmlNodeGetContent) X(xmlFree) X(xmlSetExternalEntityLoader) X(xmlSetGenericErrorFunc)                   \
  X(xmlSetStructuredErrorFunc) X(xmlParserInputBufferCreateMem) X(xmlIOParseDTD) X(xmlNewValidCtxt)          \
  X(xmlFreeValidCtxt) X(xmlValidateDtd) X(xmlValidateDocument) X(xmlFreeDtd)
struct XmlFunctions {
  KLU_XML_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when libxml2 is not present: then no controls.xml is read, as when it cannot be parsed.
const XmlFunctions* Xml();
