#pragma once

#include "controls/design/table/constraintexpressionbox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

namespace DesignTest {

// Types the fields into the open expression box and clicks the option they
// name, as a person would; the LIKE options start unchecked.
inline void typeFields(TessaryCDCon::ConstraintExpressionBox& box,
                       const TessaryCDCon::ConstraintExpression::Fields& fields)
{
    using TessaryCDCon::ConstraintExpression::LikeOption;
    box.firstText()->setPlainText(fields.first);
    box.secondText()->setPlainText(fields.second);
    box.soundsBox()->setChecked(false);
    box.escapeBox()->setChecked(false);
    QAbstractButton* option = box.typeOption(fields.type);
    if (fields.like == LikeOption::Sounds)
        option = box.soundsBox();
    if (fields.like == LikeOption::Escape)
        option = box.escapeBox();
    if (option->isVisible() && !option->isChecked())
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(4, option->height() / 2));
}

}  // namespace DesignTest
