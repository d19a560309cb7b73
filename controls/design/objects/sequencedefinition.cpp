/*
 * Builds the form that describes a database sequence and turns its fields into a CREATE SEQUENCE
 * statement, with a COMMENT statement after it when there is a comment. Invalid input comes back
 * from the composing step as a short marker, which is turned into a message here or in the base
 * class. The same form can be filled from the catalog to show an existing sequence; it is then
 * locked, and the name box's read-only state serves as the flag for that. Key filtering, the Tab
 * order and the layout follow the same set of boxes, so a new field has to be added to each of
 * them.
 */
#include "controls/design/objects/sequencedefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "util/catalognames.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace TessaryCDCon {

namespace {

using namespace TessaryUtil::Twips;

constexpr char source[] = "Tessary.SequenceDefinition";
// Starts the refusal marker of a field that holds no valid number; the field's caption follows it.
// composeSQLStatement writes it and showRefusal takes it apart.
constexpr char numberMarker[] = "Number:";
// The form's initial size in twips, 1440 to the inch, the unit of the positions in buildForm.
constexpr double designWidth = 6540;
constexpr double designHeight = 6030;
// Longer than a 64-bit number needs, so a box can hold a value that does not fit; wholeNumber
// turns such a value away.
constexpr int fieldLength = 38;
// PostgreSQL's cache size of a sequence without cache.
constexpr char noCache[] = "1";

// A typed number as a 64-bit integer: an optional sign and digits, nothing
// else; none when it is something else or does not fit.
std::optional<qint64> wholeNumber(const QString& text)
{
    // The pattern is needed because toLongLong alone would also accept blanks around the digits.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // "+5" gives 5 and "-3" gives -3, while 9223372036854775808 is one too large and gives none.
    // Empty text has already failed the pattern, so an empty box gives none as well.
    const qint64 value = (text.startsWith(u'+') ? text.mid(1) : text).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// The keys "Start" and "MinMax" must match the markers that composeSQLStatement sets as its
// refusal, since they lead to the message texts given here.
SequenceDefinition::SequenceDefinition(QWidget* parent)
    : DefinitionControl(source,
                        {MissingSequenceNameText,
                         MissingSequenceNameTitle,
                         SequenceCreatedText,
                         CreateSequenceTitle,
                         {{QStringLiteral("Start"), {StartOutOfRangeText, CreateSequenceTitle}},
                          {QStringLiteral("MinMax"), {MaximumBelowMinimumText, CreateSequenceTitle}}}},
                        parent)
{
    buildForm();
    buildMenu("mnuSequenceDefinition", QStringLiteral("Sequence &Definition"));
    addMenuItem("mnuCreateSequence", QStringLiteral("&Create Sequence"), QKeySequence(Qt::Key_F8));
    addMenuItem("mnuShowSQL", QStringLiteral("Export to S&QL Dialog"));
    // The menu items are looked up by name, so they must have been added before they are
    // connected.
    connect(menuItem(QStringLiteral("mnuCreateSequence")), &QAction::triggered, this, [this] { execute(); });
    connect(menuItem(QStringLiteral("mnuShowSQL")), &QAction::triggered, this, [this] { exportToSqlDialog(); });
    fitCaptions();
    TessaryUtil::Twips::setSize(this, designWidth, designHeight);
}

void SequenceDefinition::buildForm()
{
    auto label = [this](const char* name, int text, double left, double top) {
        auto* widget = new QLabel(loadString(text), this);
        widget->setObjectName(QLatin1String(name));
        place(widget, left, top, 1455, 255);
        watch(widget, true, true);
        return widget;
    };
    auto box = [this](const char* name, double top, bool numeric) {
        auto* widget = new QLineEdit(this);
        widget->setObjectName(QLatin1String(name));
        widget->setMaxLength(fieldLength);
        place(widget, 1800, top, 3945, 315);
        watch(widget, true, true);
        // The property is what eventFilter looks for when it decides whether to check the typed
        // keys.
        if (numeric)
            widget->setProperty("numericKeys", true);
        return widget;
    };
    lblSequencename_ = label("lblSequencename", SequenceNameText, 200, 240);
    txtSequencename_ = new QLineEdit(this);
    txtSequencename_->setObjectName(QStringLiteral("txtSequencename"));
    place(txtSequencename_, 1800, 200, 1665, 315);
    watch(txtSequencename_, true, true);
    cmbSchema_ = new QComboBox(this);
    cmbSchema_->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema_->setEditable(true);
    // A schema typed by hand is used as it stands but not added to the list.
    cmbSchema_->setInsertPolicy(QComboBox::NoInsert);
    // The tooltip doubles as the caption of the schema in composition.names, so a change here
    // shows there too.
    cmbSchema_->setToolTip(QStringLiteral("Schema"));
    place(cmbSchema_, 4320, 240, 1695, 315);
    chkUpperCase_ = new QCheckBox(QStringLiteral("Sequence Name Upper Case"), this);
    chkUpperCase_->setObjectName(QStringLiteral("chkUpperCase"));
    place(chkUpperCase_, 240, 600, 2700, 255);
    watch(chkUpperCase_, true, false);
    lblStartValue_ = label("lblStartValue", StartWithText, 195, 1275);
    txtStartValue_ = box("txtStartValue", 1245, true);
    lblIncrement_ = label("lblIncrement", IncrementByText, 195, 1785);
    txtIncrement_ = box("txtIncrement", 1740, true);
    txtIncrement_->setText(QStringLiteral("1"));
    lblMinimum_ = label("lblMinimum", MinimumValueText, 195, 2280);
    txtMinimum_ = box("txtMinimum", 2235, true);
    lblMaximum_ = label("lblMaximum", MaximumValueText, 195, 2775);
    txtMaximum_ = box("txtMaximum", 2745, true);
    chkCache_ = new QCheckBox(loadString(ValuesToCacheText), this);
    chkCache_->setObjectName(QStringLiteral("chkCache"));
    chkCache_->setChecked(true);
    place(chkCache_, 195, 3285, 1560, 315);
    watch(chkCache_, true, true);
    // Built without the numeric key filter, so its text is checked only when the statement is
    // composed. The second placing moves it slightly to the right, clear of the check box.
    txtCache_ = box("txtCache", 3285, false);
    place(txtCache_, 1815, 3285, 3945, 315);
    txtCache_->setText(QStringLiteral("100"));
    chkCyclic_ = new QCheckBox(loadString(CycleText), this);
    chkCyclic_->setObjectName(QStringLiteral("chkCyclic"));
    place(chkCyclic_, 195, 3720, 960, 315);
    watch(chkCyclic_, true, true);
    fraComment_ = new QGroupBox(loadString(CommentText), this);
    fraComment_->setObjectName(QStringLiteral("fraComment"));
    place(fraComment_, 120, 4200, 6120, 1845);
    watch(fraComment_, true, true);
    txtComment_ = new QPlainTextEdit(fraComment_);
    txtComment_->setObjectName(QStringLiteral("txtComment"));
    place(txtComment_, 200, 240, 5700, 1320);
    watch(txtComment_, false, true);
    watch(this, true, true);

    // Connected after the box was checked above, so the handler does not run during the build; the
    // cache box starts enabled, which matches.
    connect(chkCache_, &QCheckBox::toggled, this, [this](bool checked) {
        guarded(source, "chkCache_Click", [&] { txtCache_->setEnabled(checked); });
    });
    setNameWidgets(txtSequencename_, chkUpperCase_, txtComment_);
    // The box shows unchecked until the host's session brings box and flag
    // together.
    chkUpperCase_->setChecked(false);
}

// Sets the font of the name, comment and schema boxes; the number boxes keep theirs. A null font
// changes nothing, and the result is false either way.
bool SequenceDefinition::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        for (QWidget* widget : {static_cast<QWidget*>(txtSequencename_), static_cast<QWidget*>(txtComment_),
                                static_cast<QWidget*>(cmbSchema_)})
            widget->setFont(newFont->toQFont());
    });
    return false;
}

// Checks run from the name through the single numbers to the ranges, and the first failure returns
// its marker without a statement. The later checks rely on the earlier ones.
DefinitionControl::Composition SequenceDefinition::composeSQLStatement()
{
    Composition composition;
    if (txtSequencename_->text().isEmpty()) {
        composition.refusal = QString();
        return composition;
    }
    // Caching needs both a ticked box and a value. Otherwise the cache text is not checked and the
    // statement says NOCACHE.
    const bool cached = txtCache_->text().size() > 0 && chkCache_->checkState() != Qt::Unchecked;
    const struct {
        QLineEdit* box;
        int caption;
        bool used;
    } fields[] = {{txtStartValue_, StartWithText, true},
                  {txtIncrement_, IncrementByText, true},
                  {txtMinimum_, MinimumValueText, true},
                  {txtMaximum_, MaximumValueText, true},
                  {txtCache_, ValuesToCacheText, cached}};
    for (const auto& field : fields) {
        // An empty box passes, since its clause is optional.
        if (field.used && !field.box->text().isEmpty() && !wholeNumber(field.box->text())) {
            // The caption's colon is removed, so a caption "Start with:" gives the marker
            // "Number:Start with".
            composition.refusal = QLatin1String(numberMarker) + loadString(field.caption).remove(u':');
            return composition;
        }
    }
    // Text that is no number was refused above, so none now means an empty box.
    const auto minimum = wholeNumber(txtMinimum_->text());
    const auto maximum = wholeNumber(txtMaximum_->text());
    const auto start = wholeNumber(txtStartValue_->text());
    // Equal limits pass. Minimum 10 with maximum 5 is refused here, before the start value is
    // compared with either.
    if (minimum && maximum && *maximum < *minimum) {
        composition.refusal = QStringLiteral("MinMax");
        return composition;
    }
    // Both limits are inclusive: with 1 to 10, a start of 10 passes and 0 or 11 is refused. A
    // limit left empty is not compared.
    if ((minimum && start && *minimum > *start) || (maximum && start && *maximum < *start)) {
        composition.refusal = QStringLiteral("Start");
        return composition;
    }

    // The schema is written as the box holds it: only the typed name follows
    // the upper-case box.
    const QString name = TessaryUtil::Functions::quoteIdentifier(cmbSchema_->currentText()) + u'.'
                         + TessaryUtil::Functions::quoteIdentifier(composedName());
    // The clauses take the text as typed, not the parsed number. On a fresh form with just a name
    // filled in, the clauses after the name read INCREMENT BY 1 NOMINVALUE NOMAXVALUE NOCYCLE
    // CACHE 100.
    QString create = QStringLiteral("CREATE SEQUENCE ") + name;
    if (!txtIncrement_->text().isEmpty())
        create += QStringLiteral(" INCREMENT BY ") + txtIncrement_->text();
    if (!txtStartValue_->text().isEmpty())
        create += QStringLiteral(" START WITH ") + txtStartValue_->text();
    create += minimum ? QStringLiteral(" MINVALUE ") + txtMinimum_->text() : QStringLiteral(" NOMINVALUE");
    create += maximum ? QStringLiteral(" MAXVALUE ") + txtMaximum_->text() : QStringLiteral(" NOMAXVALUE");
    create += chkCyclic_->checkState() != Qt::Unchecked ? QStringLiteral(" CYCLE") : QStringLiteral(" NOCYCLE");
    create += cached ? QStringLiteral(" CACHE ") + txtCache_->text() : QStringLiteral(" NOCACHE");
    // The order matters: the sequence must exist before the comment statement can name it.
    composition.statements.append(create);
    // The comment names the sequence in the schema it is created in.
    const QString comment = commentStatement(QStringLiteral("COMMENT ON SEQUENCE "), name);
    if (!comment.isEmpty())
        composition.statements.append(comment);
    composition.names = {writtenName(SequenceNameText), {cmbSchema_->toolTip(), cmbSchema_->currentText()}};
    composition.createdType = TessaryMan::cmSequence;
    composition.createdOwner = cmbSchema_->currentText();
    return composition;
}

// Number markers carry a caption and so can't be fixed keys in the constructor's table; they are
// handled here and the others go to the base class.
void SequenceDefinition::showRefusal(const QString& marker)
{
    if (!marker.startsWith(QLatin1String(numberMarker))) {
        DefinitionControl::showRefusal(marker);
        return;
    }
    // The limits in the text are those of the 64-bit integer that wholeNumber parses into.
    TessaryUtil::messageBox(QStringLiteral("\"%1\" must be a whole number from -9223372036854775808 to "
                                           "9223372036854775807.")
                                .arg(marker.mid(int(qstrlen(numberMarker)))),
                            TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation,
                            loadString(CreateSequenceTitle));
}

// Without an owner or a name it fills the schema list and stops, which leaves the form ready for a
// new sequence.
void SequenceDefinition::loadSequenceDefinition(const QString& sName, const QString& sOwner)
{
    const QPointer<SequenceDefinition> self(this);
    guarded(source, "loadSequenceDefinition", [&] {
        const auto connection = this->connection();
        if (!connection || busy())
            return;
        // fillSchemaBox gets a copy, so that the comparisons and the query below still use the
        // owner that was asked for.
        QString owner = sOwner;
        Common::fillSchemaBox(connection, owner, *cmbSchema_);
        if (!self || sOwner.isEmpty() || sName.isEmpty())
            return;
        // The owner may be absent from the list; the editable box can show it all the same.
        if (cmbSchema_->currentText() != sOwner)
            cmbSchema_->setEditText(sOwner);
        // The name as the catalog holds it, so that Export names this sequence.
        setUpperCase(false);
        txtSequencename_->setText(sName);
        const QString query =
            QStringLiteral("SELECT min_value,max_value,increment_by,cycle_flag,cache_size,comment,last_number "
                           "FROM sequences WHERE ")
            + TessaryUtil::relationNamed(TessaryUtil::RelationKind::Sequence, sOwner, sName);
        TessaryDBL::Result result;
        result.setConnection(connection);
        bool found = false;
        {
            // The guard covers just the query and the fetch; its block ends before the form is
            // filled.
            const Common::ConnectionBusy polling(*connection);
            found = result.openResult(query, TessaryDBL::Internal) && result.fetch()
                    && !result.noRows() && result.getData();
        }
        // The form may have been destroyed during the query, so this comes before the first use of
        // a widget.
        if (!self || !found)
            return;
        // Columns count from 1 in the order of the SELECT list, so changing that list means
        // changing the numbers below.
        auto value = [&](int column) { return result.column(column)->colValue(); };
        txtMinimum_->setText(value(1));
        txtMaximum_->setText(value(2));
        txtIncrement_->setText(value(3));
        chkCyclic_->setChecked(value(4) == QLatin1String("Y"));
        // A stored cache size of 1 means no caching: the box is unticked and the value left empty.
        // A size of 20 ticks the box and shows 20.
        const bool cached = value(5) != QLatin1String(noCache);
        chkCache_->setChecked(cached);
        txtCache_->setText(cached ? value(5) : QString());
        if (value(6) != result.representationOfNullValue())
            txtComment_->setPlainText(value(6));
        // The start box shows last_number here, so its label is changed to say so.
        txtStartValue_->setText(value(7));
        lblStartValue_->setText(loadString(LastValueText));
        result.closeResult();
        // Comes last, so the form is locked once the values are in place.
        lock();
    });
}

// lock makes the name box read-only, and that state is the form's record of being locked; tabStep
// depends on it.
bool SequenceDefinition::locked() const
{
    return txtSequencename_->isReadOnly();
}

void SequenceDefinition::lock()
{
    for (QLineEdit* box : {txtSequencename_, txtStartValue_, txtIncrement_, txtMinimum_, txtMaximum_, txtCache_})
        box->setReadOnly(true);
    txtComment_->setReadOnly(true);
    for (QCheckBox* box : {chkCache_, chkCyclic_, chkUpperCase_})
        box->setEnabled(false);
    menuItem(QStringLiteral("mnuCreateSequence"))->setEnabled(false);
    setShowMode(true);
}

// Each entry names a widget, its next step and its previous one. The entries form a ring: the
// comment leads on to the name, and the name back to the comment.
DefinitionControl::TabStep SequenceDefinition::tabStep(QWidget* from, bool forward) const
{
    // On a locked form the text boxes get an empty step instead of one from the table.
    const bool textBox = qobject_cast<const QLineEdit*>(from) || from == txtComment_;
    if (textBox && locked())
        return {};
    // With caching off the cache box is disabled, so the walk goes between the two check boxes
    // directly in both directions.
    const bool cached = chkCache_->isChecked();
    return tabStepIn({{txtSequencename_, {chkUpperCase_, false}, {txtComment_, true}},
                      {chkUpperCase_, {txtStartValue_, true}, {txtSequencename_, true}},
                      {txtStartValue_, {txtIncrement_, true}, {chkUpperCase_, false}},
                      {txtIncrement_, {txtMinimum_, true}, {txtStartValue_, true}},
                      {txtMinimum_, {txtMaximum_, true}, {txtIncrement_, true}},
                      {txtMaximum_, {chkCache_, false}, {txtMinimum_, true}},
                      {chkCache_, cached ? TabStep{txtCache_, true} : TabStep{chkCyclic_, false}, {txtMaximum_, true}},
                      {txtCache_, {chkCyclic_, false}, {chkCache_, false}},
                      {chkCyclic_, {txtComment_, true}, cached ? TabStep{txtCache_, false} : TabStep{chkCache_, false}},
                      {txtComment_, {txtSequencename_, true}, {chkCyclic_, false}}},
                     from, forward);
}

// Swallows keys that can't be part of a number. This covers typing only; text that arrives in
// another way, such as by dropping, is caught when the statement is composed.
bool SequenceDefinition::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->property("numericKeys").toBool()) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without text, such as the arrows, pass; for the others the first character decides.
        if (!text.isEmpty() && !Common::isNumericKey(text.at(0).unicode()))
            return true;
    }
    return DefinitionControl::eventFilter(watched, event);
}

void SequenceDefinition::resizeControls(double width, double height)
{
    guarded(source, "ResizeControls", [&] {
        // Width and height are handled apart, and each part is skipped while its measure is the
        // one last applied.
        if (width != lastWidth_) {
            // Integer division drops the remainder: both 6540 and 6542 give 1308.
            const double schemaWidth = double(std::lround(width) / 5);
            place(cmbSchema_, width - schemaWidth - 50, twipsOf(cmbSchema_).top(), schemaWidth, 315);
            // The boxes end before the schema box, wherever their captions
            // let them begin.
            for (QWidget* box : {txtSequencename_, txtCache_, txtStartValue_, txtIncrement_, txtMinimum_, txtMaximum_})
                setWidth(box, width - twipsOf(box).left() - schemaWidth - 100);
            // The comment box is 400 narrower than its frame: at a width of 6540 they get 5890 and
            // 6290.
            setWidth(fraComment_, width - 250);
            setWidth(txtComment_, width - 250 - 400);
            lastWidth_ = double(std::lround(width));
        }
        if (height != lastHeight_) {
            // Lines the schema box up with the name box and keeps the width set above, which is
            // why the width is dealt with first.
            place(cmbSchema_, twipsOf(cmbSchema_).left(), twipsOf(txtSequencename_).top(), twipsOf(cmbSchema_).width(), 315);
            // At a height of 6030 with the frame at 4200 this gives 1680, and 1230 for the comment
            // box inside. The lower bounds of 20 and 10 keep both sizes positive when the form is
            // too low for the frame.
            const double frameHeight = std::max(20.0, double(std::lround(height - twipsOf(fraComment_).top() - 150)));
            place(fraComment_, twipsOf(fraComment_).left(), twipsOf(fraComment_).top(), twipsOf(fraComment_).width(), frameHeight);
            place(txtComment_, twipsOf(txtComment_).left(), twipsOf(txtComment_).top(), twipsOf(txtComment_).width(),
                  std::max(10.0, double(std::lround(frameHeight - 450))));
            lastHeight_ = double(std::lround(height));
        }
    });
}

}  // namespace TessaryCDCon
