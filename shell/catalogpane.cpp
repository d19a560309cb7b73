#include "shell/catalogpane.h"

namespace Moravel {

CatalogPanePlaceholder::CatalogPanePlaceholder(QWidget* parent) : CatalogPane(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QString CatalogPanePlaceholder::isActive() const
{
    return hasFocus() ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace Moravel
