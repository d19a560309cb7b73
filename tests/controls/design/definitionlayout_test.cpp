/*
 * Checks how the sequence, synonym, index and view controls place their captions and boxes when
 * the font or size changes. The tests make fresh controls, show them, set a font and then read the
 * geometry of the live widgets. One helper turns the first layout fault it meets into a sentence
 * and the other turns the whole layout into text, so a failed comparison names the widgets
 * concerned.
 */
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
    // The search is recursive, so captions inside frames are checked too; isVisibleTo leaves out
    // those hidden within the control.
    for (const QWidget* caption : control.findChildren<QWidget*>()) {
        if ((!qobject_cast<const QLabel*>(caption) && !qobject_cast<const QCheckBox*>(caption))
            || !caption->isVisibleTo(&control))
            continue;
        const std::string name = caption->objectName().toStdString();
        if (caption->width() < caption->sizeHint().width())
            return name + " is clipped";
        const QRect place = caption->geometry();
        // Geometry is relative to the parent, so a caption can be compared only with its direct
        // siblings.
        for (const QWidget* box : caption->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // QRect's bottom() and right() are the last pixels inside, hence the inclusive
            // comparisons: a caption at x 10 with width 50 ends at 59, so a box at 59 covers it
            // and one at 60 does not.
            const bool sameRow = box->y() <= place.bottom() && box->geometry().bottom() >= place.top();
            if (box != caption && box->isVisibleTo(&control) && sameRow && box->x() > place.x()
                && box->x() <= place.right())
                return name + " covers " + box->objectName().toStdString();
        }
    }
    return {};
}

// The place of each of the control's own widgets (those it names; Qt's
// inner parts lay themselves out lazily), a line "name x,y wxh" each.
std::string places(const QWidget& control)
{
    QStringList found;
    for (const QWidget* widget : control.findChildren<QWidget*>()) {
        const QRect r = widget->geometry();
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            found << QStringLiteral("%1 %2,%3 %4x%5")
                         .arg(widget->objectName())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
    }
    return found.join(u'\n').toStdString();
}

using ControlMaker = std::function<std::unique_ptr<DefinitionControl>()>;

// Makers instead of finished controls, because this table is built before main, when no
// QApplication exists and no widget may be created.
const std::pair<const char*, ControlMaker> controls[] = {
    {"sequence", [] { return std::make_unique<SequenceDefinition>(); }},
    {"synonym", [] { return std::make_unique<SynonymDefinition>(); }},
    {"index", [] { return std::make_unique<IndexDefinition>(); }},
    {"view", [] { return std::make_unique<ViewDefinition>(); }},
};

}  // namespace

TEST(DefinitionLayout, NoCaptionIsClippedOrCoversTheBoxBesideItAtAnyFontSize)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    for (const auto& [name, make] : controls) {
        // 0 stands for the control's own font, since QFont accepts only point sizes above zero.
        for (const int points : {0, 14, 20}) {
            const std::unique_ptr<DefinitionControl> control = make();
            if (points > 0) {
                QFont font = control->font();
                font.setPointSize(points);
                // The qualified name picks QWidget's setFont for a QFont, whatever the control
                // classes declare under that name.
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
    // Proves that the larger caption really pushed its box; otherwise equal right edges would show
    // nothing.
    EXPECT_GT(control.cacheBox()->x(), control.startBox()->x());
    for (const QWidget* box : {control.cacheBox(), control.incrementBox(), control.maximumBox()})
        EXPECT_EQ(box->geometry().right(), control.startBox()->geometry().right()) << box->objectName().toStdString();
}

TEST(DefinitionLayout, CaptionsThatFitKeepTheDesignedPlaces)
{
    SequenceDefinition control;
    control.show();
    // The design place is promised only while the caption fits, so a default font that is too wide
    // stops the test here.
    ASSERT_LE(control.startLabel()->sizeHint().width(), control.startLabel()->width());
    EXPECT_EQ(control.startBox()->x(), TessaryUtil::Twips::toPixelsX(1800));
}

TEST(DefinitionLayout, TheDesignFontAgainGivesTheDesignLayoutBackAtTheCurrentWidth)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    for (const auto& [name, make] : controls) {
        SCOPED_TRACE(name);
        const std::unique_ptr<DefinitionControl> designed = make();
        const std::unique_ptr<DefinitionControl> refitted = make();
        const QSize wider = designed->size() + QSize(150, 40);
        designed->resize(wider);
        designed->show();
        refitted->show();
        const QFont designFont = refitted->font();
        QFont large = designFont;
        large.setPointSize(20);
        // The font grows before the resize, so going back has to combine the design layout with
        // the new width; restoring remembered positions would fail.
        refitted->QWidget::setFont(large);
        refitted->resize(wider);
        // Guards the last comparison, which would also pass if the font had no effect at all.
        ASSERT_NE(places(*refitted), places(*designed)) << "the larger font moved nothing";
        refitted->QWidget::setFont(designFont);
        EXPECT_EQ(places(*refitted), places(*designed));
    }
}
