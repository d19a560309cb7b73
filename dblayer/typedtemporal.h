#pragma once

#include <QString>

// Dates, times and time stamps typed by the user, as they are written into
// SQL.
//
// A text in the server's ISO form (yyyy-mm-dd, hh:mm[:ss[.f]], the two
// joined by a blank or a T, an offset such as Z, -08 or +05:30, an era BC or
// AD) is written field for field as typed: an era, an hour of 24, an offset
// and up to six digits of a fraction of a second stay what they are, so the
// server either stores the value typed or refuses it with its own message,
// and never receives another valid value. Only the spelling is made plain: a
// blank between date and time, two-digit hours, seconds where they were left
// out, a point before the fraction.
//
// A text in one of the user's regional forms is read in that form and
// written in ISO form, with the offset it names. Any other text is returned
// unchanged, for the server to read or refuse.
namespace TessaryDBL::TypedTemporal {

QString isoDate(const QString& typed);
QString isoTime(const QString& typed);
QString isoTimeStamp(const QString& typed);

}  // namespace TessaryDBL::TypedTemporal
