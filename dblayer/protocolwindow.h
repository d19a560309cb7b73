#pragma once

#include "platform/sqleditor/tessarydsqlinput.h"

namespace TessaryDBL {

// The protocol window the application lends the database layer: an SQL
// input editor control.
using ProtocolWindow = PlatformSqlEditor::TessaryDSQLInput;

}  // namespace TessaryDBL
