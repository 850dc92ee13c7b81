// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of the FTP control protocol that are plain text: which reply line closes a
// multi-line reply, the class of a reply, the port of a PASV reply, and the command texts that
// may not be sent.
#pragma once

#include <string>
#include <string_view>

// The reply class: the first character's digit value (1 to 5 for a well-formed reply), 0 when
// the line does not start with a digit.
int ReplyClassOf(std::string_view line);

// Whether the line ends a multi-line reply that began with `code`: at least four characters,
// a space as the fourth, and the same code in front.
bool ClosesReply(std::string_view line, std::string_view code);

// The port of a PASV reply: of the comma-separated numbers between the first "(" and the first
// ")" after it, the last two are the port's high and low bytes (the address before them is not
// used). False when the parentheses or the two bytes are missing, or the port is 0.
bool ParsePassivePort(std::string_view reply, int& port);

// Whether the text holds CR, LF or NUL: sent on the control connection, it would end the
// command early and the rest would reach the server as another command.
bool HoldsLineBreak(std::string_view text);

// The text with CR, LF and NUL written as \r, \n and \0, for a log line.
std::string PrintableText(std::string_view text);
