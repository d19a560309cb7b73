#include "platform/sqldialect/sqldialect.h"

namespace SqlDialect {

Translation translate(const QString& statement, const CatalogLookup&)
{
    return {{statement}, {}, false};
}

}  // namespace SqlDialect
