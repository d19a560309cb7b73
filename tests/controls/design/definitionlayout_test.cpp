#include "controls/design/objects/indexdefinition.h"
#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace TessaryCDCon;

namespace {

// A caption that is not wide enough for its text, or a widget beside it that
// begins under it; empty when there is none.
std::string clippedOrCovered(const QWidget& control)
{
    for (const QWidget* caption : control.findChildren<QWidget*>()) {
        if ((!qobject_cast<const QLabel*>(caption) && !qobject_cast<const QCheckBox*>(caption))
            || !caption->isVisibleTo(&control))
            continue;
        const std::string name = caption->objectName().toStdString();
        if (caption->width() < caption->sizeHint().width())
            return name + " is clipped";
        const QRect place = caption->geometry();
        for (const QWidget* box : caption->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool sameRow = box->y() <= place.bottom() && box->geometry().bottom() >= place.top();
            if (box != caption && box->isVisibleTo(&control) && sameRow && box->x() > place.x()
                && box->x() <= place.right())
                return name + " covers " + box->objectName().toStdString();
        }
    }
    return {};
}

}  // namespace

TEST(DefinitionLayout, NoCaptionIsClippedOrCoversTheBoxBesideItAtAnyFontSize)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    const std::pair<const char*, std::function<std::unique_ptr<DefinitionControl>()>> controls[] = {
        {"sequence", [] { return std::make_unique<SequenceDefinition>(); }},
        {"synonym", [] { return std::make_unique<SynonymDefinition>(); }},
        {"index", [] { return std::make_unique<IndexDefinition>(); }},
        {"view", [] { return std::make_unique<ViewDefinition>(); }},
    };
    for (const auto& [name, make] : controls) {
        for (const int points : {0, 14, 20}) {
            const std::unique_ptr<DefinitionControl> control = make();
            if (points > 0) {
                QFont font = control->font();
                font.setPointSize(points);
                control->QWidget::setFont(font);
            }
            control->show();
            EXPECT_EQ(clippedOrCovered(*control), "") << name << " at " << points << " points";
        }
    }
}

TEST(DefinitionLayout, ABoxPushedByItsCaptionStillEndsWhereTheOthersEnd)
{
    SequenceDefinition control;
    QFont font = control.font();
    font.setPointSize(20);
    control.QWidget::setFont(font);
    control.show();
    EXPECT_GT(control.cacheBox()->x(), control.startBox()->x());
    for (const QWidget* box : {control.cacheBox(), control.incrementBox(), control.maximumBox()})
        EXPECT_EQ(box->geometry().right(), control.startBox()->geometry().right()) << box->objectName().toStdString();
}

TEST(DefinitionLayout, CaptionsThatFitKeepTheDesignedPlaces)
{
    SequenceDefinition control;
    control.show();
    ASSERT_LE(control.startLabel()->sizeHint().width(), control.startLabel()->width());
    EXPECT_EQ(control.startBox()->x(), TessaryUtil::Twips::toPixelsX(1800));
}
