/*
 * Composes the statements that create a synonym for one table, or fills the same form from the
 * synonyms table of the catalog to show an existing one. A new table comes in by spaghetti or by a
 * drop or choice that ends in takeTable; both routes fill the table's name and owner fields, and
 * composeSQLStatement reads those fields, not the label. refresh brings the form into line with
 * them. Loading an existing synonym ends in show mode, after which dragDropActions does nothing
 * and the two text boxes have no Tab step.
 */
#include "controls/design/objects/synonymdefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/column.h"
#include "dblayer/connections.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "util/functions.h"
#include "util/twips.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <cmath>

namespace TessaryCDCon {

namespace {

using namespace TessaryUtil::Twips;

constexpr char source[] = "Tessary.SynonymDefinitionControl";
// Sizes and positions here are in twips; at 15 to the pixel (96 dpi) the form starts as 471 by 227
// pixels.
constexpr double designWidth = 7065;
constexpr double designHeight = 3405;

}  // namespace

// The empty last entry means that there is no refusal beyond the missing name. Captions are fitted
// before the size is set because resizeControls works out widths from the left edge of the boxes,
// which a fitted caption may have moved.
SynonymDefinition::SynonymDefinition(QWidget* parent)
    : DefinitionControl(source,
                        {MissingSynonymNameText, MissingSynonymNameTitle, SynonymCreatedText, CreateSynonymTitle, {}},
                        parent)
{
    buildForm();
    buildTableMenu("mnuSynonymDefinition", QStringLiteral("Synonym &Definition"), "mnuCreateSynonym",
                   QStringLiteral("&Create Synonym"));
    fitCaptions();
    TessaryUtil::Twips::setSize(this, designWidth, designHeight);
}

void SynonymDefinition::buildForm()
{
    lblSynonymname_ = addLabel("lblSynonymname", loadString(SynonymNameText), 180, 360, 1575);
    txtSynonymname_ = new QLineEdit(this);
    txtSynonymname_->setObjectName(QStringLiteral("txtSynonymname"));
    place(txtSynonymname_, 1800, 300, 3660, 315);
    watch(txtSynonymname_, true, true);
    lblTableLabel_ = addLabel("lblTableLabel", loadString(ForTableText), 180, 750, 1455);
    lblTable_ = addLabel("lblTable", loadString(NoTemplateText), 1860, 750, 7860);
    fraMisc_ = new QFrame(this);
    fraMisc_->setObjectName(QStringLiteral("fraMisc"));
    place(fraMisc_, 180, 1095, 6630, 540);
    watch(fraMisc_, true, false);
    chkPublic_ = new QCheckBox(loadString(PublicText), fraMisc_);
    chkPublic_->setObjectName(QStringLiteral("chkPublic"));
    place(chkPublic_, 165, 135, 840, 375);
    watch(chkPublic_, true, true);
    chkUpperCase_ = new QCheckBox(QStringLiteral("Synonym Name Upper Case"), fraMisc_);
    chkUpperCase_->setObjectName(QStringLiteral("chkUpperCase"));
    place(chkUpperCase_, 1620, 135, 2340, 375);
    watch(chkUpperCase_, true, false);
    fraComment_ = new QGroupBox(loadString(CommentText), this);
    fraComment_->setObjectName(QStringLiteral("fraComment"));
    place(fraComment_, 180, 1695, 6400, 1725);
    watch(fraComment_, true, true);
    // The frame is the parent, so this position counts from the frame's corner and moves with it.
    txtComment_ = new QPlainTextEdit(fraComment_);
    txtComment_->setObjectName(QStringLiteral("txtComment"));
    place(txtComment_, 180, 330, 6000, 1200);
    watch(txtComment_, false, true);
    watch(this, true, true);
    // composedName and commentStatement work in the base class, which learns here which widgets
    // belong to this form.
    setNameWidgets(txtSynonymname_, chkUpperCase_, txtComment_);
    setUpperCase(true);
}

bool SynonymDefinition::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    // A null font leaves the widgets as they are. The result is false either way, so it tells the
    // caller nothing about success.
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        for (QWidget* widget : {static_cast<QWidget*>(lblTable_), static_cast<QWidget*>(txtComment_),
                                static_cast<QWidget*>(txtSynonymname_)})
            widget->setFont(newFont->toQFont());
    });
    return false;
}

// With the public box ticked, name S, owner ann and table T1, the first statement reads CREATE
// PUBLIC SYNONYM S FOR ann.T1, each identifier having gone through quoteIdentifier.
DefinitionControl::Composition SynonymDefinition::composeSQLStatement()
{
    Composition composition;
    if (txtSynonymname_->text().isEmpty()) {
        // The empty marker stands for the missing name, whose message and title the constructor
        // passes first.
        composition.refusal = QString();
        return composition;
    }
    // The blank belongs to the word, so an unticked box adds nothing to either statement. The same
    // string decides the owner below.
    const QString isPublic = chkPublic_->checkState() != Qt::Unchecked ? QStringLiteral("PUBLIC ") : QString();
    const QString name = TessaryUtil::Functions::quoteIdentifier(composedName());
    composition.statements.append(QStringLiteral("CREATE ") + isPublic + QStringLiteral("SYNONYM ") + name
                                  + QStringLiteral(" FOR ") + TessaryUtil::Functions::quoteIdentifier(tableOwner_)
                                  + u'.' + TessaryUtil::Functions::quoteIdentifier(tableName_));
    // The comment statement has to follow the CREATE, since it names the synonym made there.
    // Without a comment the list holds one statement.
    const QString comment = commentStatement(QStringLiteral("COMMENT ON ") + isPublic + QStringLiteral("SYNONYM "), name);
    if (!comment.isEmpty())
        composition.statements.append(comment);
    composition.names = {writtenName(SynonymNameText)};
    // The database keeps a public synonym in schema public, a private one in
    // the user's own.
    composition.createdType = TessaryMan::cmSynonym;
    composition.createdOwner = !isPublic.isEmpty() ? QStringLiteral("public")
                               : globalInfo()           ? globalInfo()->conMan()->uid()
                                                        : QString();
    return composition;
}

void SynonymDefinition::dragDropActions(const QString& tablename)
{
    guarded(source, "dragDropActions", [&] {
        if (showMode() || busy())
            return;
        // A given name replaces only the table name. Refreshing is right even for the same name,
        // as the owner may have changed just before.
        if (!tablename.isEmpty()) {
            tableName_ = tablename;
            refresh();
            return;
        }
        // Both steps can fail: there may be no payload, or takeTable may turn it down. refresh
        // runs only after both succeed, so a refused drop also keeps the comment already typed.
        const auto taken = takeDroppedTable(OnlyTablesText, WrongDropTitle);
        if (taken && takeTable(taken))
            refresh();
    });
}

bool SynonymDefinition::takeTable(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    return guarded(source, "loadSynonymFromTable", [&] {
        // The parts are split into locals first and reach the fields only after the last check.
        QString owner;
        QString name;
        TessaryMan::CvItemType type = TessaryMan::cmUnknown;
        if (!globalInfo() || !globalInfo()->splitCatalogDragInfo(table->objectName(), owner, name, type))
            return false;
        // A synonym can't be the target here, and the user is told so; a payload that can't be
        // split is dropped without a message.
        if (type == TessaryMan::cmSynonym) {
            message(OnlyTablesText, WrongDropTitle);
            return false;
        }
        tableName_ = name;
        tableOwner_ = owner;
        return true;
    }, false);
}

void SynonymDefinition::refresh()
{
    txtComment_->clear();
    lblTable_->setText(tableName_);
    bringToFront();
    if (txtSynonymname_->isVisible())
        txtSynonymname_->setFocus();
}

void SynonymDefinition::spaghetti(const QString& tablename, const QString& owner)
{
    guarded(source, "spaghetti", [&] {
        // The owner must be set first, because dragDropActions with a name changes the name alone
        // and then shows the result.
        tableOwner_ = owner;
        dragDropActions(tablename);
    });
}

void SynonymDefinition::loadSynonymDefinition(const QString& sName, const QString& sOwner)
{
    // The control may be destroyed while the query runs, so self is tested before any member is
    // used again.
    const QPointer<SynonymDefinition> self(this);
    guarded(source, "loadSynonymDefinition", [&] {
        // The this-> is needed: a bare connection() would refer to the variable being declared on
        // this line.
        const auto connection = this->connection();
        if (!connection || busy())
            return;
        // The name as the catalog holds it, so that Export names this synonym.
        setUpperCase(false);
        txtSynonymname_->setText(sName);
        // The order of the columns fixes the numbers used with value below: 1 table name, 2
        // public, 3 comment, 4 table owner. Both search values are converted before they go
        // between the quotes.
        const QString query = QStringLiteral("SELECT tablename, public, comment, tableowner FROM synonyms WHERE "
                                             "synonymname = '")
                              + TessaryUtil::Functions::convertStringForCharCol(sName, true)
                              + QStringLiteral("' AND owner = '")
                              + TessaryUtil::Functions::convertStringForCharCol(sOwner, true) + QStringLiteral("'");
        TessaryDBL::Result result;
        result.setConnection(connection);
        bool found = false;
        {
            // The block ends the busy mark as soon as the query is done, before the form is
            // filled.
            const Common::ConnectionBusy polling(*connection);
            found = result.openResult(query, TessaryDBL::Internal) && result.fetch() && !result.noRows()
                    && result.getData();
        }
        if (!self || !found)
            return;
        auto value = [&](int column) { return result.column(column)->colValue(); };
        tableName_ = value(1);
        lblTable_->setText(tableName_);
        tableOwner_ = value(4);
        chkPublic_->setChecked(value(2) == QLatin1String("YES"));
        // A null comes back as a representation text, which must not appear as if it were the
        // comment.
        if (value(3) != result.representationOfNullValue())
            txtComment_->setPlainText(value(3));
        result.closeResult();
        // Read-only text boxes still let the user select and copy; check boxes have no such state
        // and are disabled.
        txtSynonymname_->setReadOnly(true);
        txtComment_->setReadOnly(true);
        for (QWidget* widget : {static_cast<QWidget*>(chkPublic_), static_cast<QWidget*>(chkUpperCase_)})
            widget->setEnabled(false);
        menuItem(QStringLiteral("mnuCreateSynonym"))->setEnabled(false);
        // Reached only when the synonym was found, so a failed load leaves the form usable for a
        // new one.
        setShowMode(true);
    });
}

DefinitionControl::TabStep SynonymDefinition::tabStep(QWidget* from, bool forward) const
{
    if ((from == txtSynonymname_ || from == txtComment_) && showMode())
        return {};
    // Each row gives a widget, its next stop forward and its next stop backward. The stops form a
    // ring, from the comment back to the name.
    return tabStepIn({{txtSynonymname_, {chkPublic_}, {txtComment_}},
                      {chkPublic_, {chkUpperCase_}, {txtSynonymname_}},
                      {chkUpperCase_, {txtComment_}, {chkPublic_}},
                      {txtComment_, {txtSynonymname_}, {chkUpperCase_}}},
                     from, forward);
}

void SynonymDefinition::resizeControls(double width, double height)
{
    guarded(source, "ResizeControls", [&] {
        // Width and height are handled apart, so a change in one leaves the other's layout alone.
        // At width 7065 a name box beginning at 1800 becomes 5065 wide, the frames 6715 and the
        // comment 6365.
        if (width != lastWidth_) {
            // Each ends at the right margin, wherever its caption lets it begin.
            for (QWidget* box : {static_cast<QWidget*>(txtSynonymname_), static_cast<QWidget*>(lblTable_)})
                setWidth(box, width - twipsOf(box).left() - 200);
            setWidth(fraComment_, width - 350);
            setWidth(txtComment_, width - 350 - 350);
            setWidth(fraMisc_, width - 350);
            lastWidth_ = double(std::lround(width));
        }
        if (height != lastHeight_) {
            // At height 3405 with the frame at 1695, the frame becomes 1510 high and the text 960;
            // starting 330 down, the text leaves 220 below it.
            const double frameHeight = height - twipsOf(fraComment_).top() - 200;
            setHeight(fraComment_, frameHeight);
            setHeight(txtComment_, frameHeight - 550);
            lastHeight_ = double(std::lround(height));
        }
    });
}

}  // namespace TessaryCDCon
