/*
 * Supplies the constructor that passes the parent on to TwipsWidget.
 */
#include "controls/common/documentcontrol.h"

namespace TessaryCCon {

DocumentControl::DocumentControl(QWidget* parent) : TwipsWidget(parent) {}

}  // namespace TessaryCCon
