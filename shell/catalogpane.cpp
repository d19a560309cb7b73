#include "shell/catalogpane.h"

namespace Moravel {

CatalogPanePlaceholder::CatalogPanePlaceholder(QWidget* parent) : CatalogPane(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

bool CatalogPanePlaceholder::isActive() const
{
    return hasFocus();
}

}  // namespace Moravel
