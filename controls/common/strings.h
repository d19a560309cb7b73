#pragma once

#include <QString>

namespace TessaryCCon {

// The string table of the shared controls.
enum StringId {
    IDSDatabaseMaker = 101,  // first word of the about box's database line
    IDSVersion74 = 104,      // product line of the about box without a version
    IDSNotice = 105,         // the notice line of the about box
    IDSDatabaseName = 106,   // second word of the database line
    IDSVersionLabel = 110,   // start of the splash screen's long version line
    IDSAppName = 1002,       // the product name
};

// The text of `id`; an id the table does not hold fails with error 326.
QString loadResString(int id);

}  // namespace TessaryCCon
