#pragma once

// The one message form of the workbench's driver, written and read here:
//
//   "[Tessary][VEXNOR32 DLL][PostgreSQL] text;<native> POS(<n>) details"
//
// for a record with a native error, and the prefix and the text alone for a
// record whose native error is 0 (information, warnings, notices). The
// details repeat the text at their start.
//
// The text is the server's as it wrote it: ";", "]", "[" and line breaks
// stay in it. So a reader never splits at the first ";" or the last "]"
// before it: the prefix is the run of bracket groups the message starts
// with, and the tail is a ";<native> POS(<n>) " whose native number is the
// record's and whose details repeat the text before it.

#include <sql.h>

#include <QString>

namespace OdbcDriver {

QString composeMessage(const QString& text, SQLINTEGER native, int position, const QString& details);

struct MessageParts {
    QString prefix;    // the leading bracket groups, "" when the message has none
    QString text;      // the rest up to the tail (all of the rest when there is none)
    QString native;    // the native number of the tail, "" when there is no tail
    QString position;  // the number in "POS(n)", "" when the tail has none
    QString details;   // what follows the tail
};

// Splits a message in this form, or in the general form "[maker][driver]...
// text;<native> POS(<n>) details" of other drivers, given the native error
// that came with it. A native error of 0 has no tail.
MessageParts splitMessage(const QString& message, SQLINTEGER native);

}  // namespace OdbcDriver
