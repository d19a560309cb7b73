/*
 * Edits the table-wide properties of a Plinthos definition: comment, duplicates rule, statistics
 * sample, temporary and rollback flags, and identifier case. Widget signals write a change
 * straight to the definition, except for the typed sample value, which is checked on key release
 * and on leaving the box. In the other direction updateMiscDefinition loads the widgets, which
 * raises the same signals. The handlers write to whatever tableDef_ names, so setTableDef has to
 * come before the other calls that touch the definition. One event filter serves drops, Tab and
 * the sample box, and the layout is computed in twips from the size.
 */
#include "controls/design/table/miscdefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>

#include <array>
#include <cmath>
#include <limits>

namespace TessaryCDCon {

namespace {

constexpr char source[] = "Tessary.MiscDefinitionControl";
// Values compared with the definition's table mode. Alter mode locks what cannot change here on an
// existing table, and template mode is the one in which the duplicates options can be chosen.
constexpr std::int32_t alterMode = 3;
constexpr std::int32_t templateMode = 2;
// Written to definition and box when the user changes the unit or a value is refused, so each must
// itself be valid for its unit.
constexpr std::int32_t percentDefault = 10;
constexpr std::int32_t rowsDefault = 20000;
const QString invalidValue = QStringLiteral("Invalid value");
const QString invalidPercentage = QStringLiteral("Invalid Percentage Value");

// Design places, twips.
constexpr int leastCommentWidth = 3000;
constexpr int duplicatesWidth = 2004;
constexpr int statisticsWidth = 3460;
constexpr int statisticsHeight = 1500;
constexpr int othersHeight = 1500;
constexpr int frameGap = 60;
// Inside the Statistics and Others frames: the rows below the frame's title,
// this far apart, and the frame's edge this far below the last.
constexpr int rowGap = 60;
constexpr int bottomMargin = 90;
constexpr int boxesLeft = 1560;
constexpr int boxesWidth = 1700;

// The Duplicates values index this array and serve as button ids, so the order must match them.
// All but the first caption are also the texts stored in the definition and compared on loading;
// rewording one changes what is stored and recognised.
const std::array<QString, 4> duplicatesCaptions = {QStringLiteral("Nothing Defined"), QStringLiteral("Reject"),
                                                   QStringLiteral("Ignore"), QStringLiteral("Update")};

using TessaryUtil::Twips::place;

// An option or check box as wide as its caption needs, at least `width`.
void placeCaptioned(QWidget* widget, int left, int top, int width, int height)
{
    QRect at = TessaryUtil::Twips::toPixels(left, top, width, height);
    at.setWidth(std::max(at.width(), widget->sizeHint().width()));
    widget->setGeometry(at);
}

}  // namespace

MiscDefinitionControl::MiscDefinitionControl(QWidget* parent) : MiscDefinition(parent)
{
    guarded(source, "UserControl_Initialize", [&] {
        // The handlers are connected only after the widgets have their initial state, so checking
        // "Nothing Defined" writes nothing while no definition is set.
        buildWidgets();
        connectHandlers();
        resizeControls(TessaryUtil::Twips::widthOf(this), TessaryUtil::Twips::heightOf(this));
    });
}

void MiscDefinitionControl::buildWidgets()
{
    setAcceptDrops(true);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    page_ = new QWidget;
    // The scroll area takes ownership of the page. It is not made resizable, so the page keeps the
    // size that resizeControls gives it and scroll bars appear when the view is smaller.
    area_->setWidget(page_);
    fraComment_ = new QGroupBox(QStringLiteral("Comment"), page_);
    txtComment_ = new QPlainTextEdit(fraComment_);
    txtComment_->setObjectName(QStringLiteral("txtComment"));
    txtComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    fraDuplicates_ = new QGroupBox(QStringLiteral("Duplicates"), page_);
    duplicates_ = new QButtonGroup(this);
    for (int i = 0; i < int(duplicatesCaptions.size()); ++i) {
        auto* option = new QRadioButton(duplicatesCaptions[size_t(i)], fraDuplicates_);
        option->setObjectName(QStringLiteral("rb%1").arg(i == NothingDefined ? QStringLiteral("Nothing")
                                                                              : duplicatesCaptions[size_t(i)]));
        // Stays disabled until updateMiscDefinition finds template mode without read-only.
        option->setEnabled(false);
        duplicates_->addButton(option, i);
        // The tops are 300, 660, 1020 and 1380 twips, which leaves 60 between options 300 high.
        placeCaptioned(option, 120, 300 + 360 * i, duplicatesWidth - 240, 300);
    }
    duplicatesOption(NothingDefined)->setChecked(true);

    fraStatistics_ = new QGroupBox(QStringLiteral("Statistics"), page_);
    lblSampleValue_ = new QLabel(QStringLiteral("Sample Value:"), fraStatistics_);
    txtSampleValue_ = new QLineEdit(fraStatistics_);
    txtSampleValue_->setObjectName(QStringLiteral("txtSampleValue"));
    txtSampleValue_->setAlignment(Qt::AlignRight);
    txtSampleValue_->setMaxLength(10);
    cbSampleUnit_ = new QComboBox(fraStatistics_);
    cbSampleUnit_->setObjectName(QStringLiteral("cbSampleUnit"));
    {
        const QSignalBlocker quiet(cbSampleUnit_);
        cbSampleUnit_->addItems({QStringLiteral("Percent"), QStringLiteral("Rows")});
        // Adding items to an empty box selects the first one. Going back to -1 leaves no unit
        // chosen, so the first setTableDef makes a real change to Rows and its handler runs.
        cbSampleUnit_->setCurrentIndex(-1);
    }

    fraOthers_ = new QGroupBox(QStringLiteral("Others"), page_);
    chkTemporary_ = new QCheckBox(QStringLiteral("Temporary Table"), fraOthers_);
    chkTemporary_->setObjectName(QStringLiteral("chkTemporary"));
    chkIgnoreRollback_ = new QCheckBox(QStringLiteral("Ignore Rollback"), fraOthers_);
    chkIgnoreRollback_->setObjectName(QStringLiteral("chkIgnoreRollback"));
    chkIgnoreRollback_->setEnabled(false);
    chkIdentUpperCase_ = new QCheckBox(QStringLiteral("Identifiers Upper Case"), fraOthers_);
    chkIdentUpperCase_->setObjectName(QStringLiteral("chkIdentUpperCase"));

    // A drag is offered to the widget under the pointer, so each child takes part, and for the
    // scroll area and the comment box that is the viewport. The same filter also gives tabKey the
    // key presses of the input widgets.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             area_->viewport(), page_, fraComment_, txtComment_, txtComment_->viewport(), fraDuplicates_, fraStatistics_, lblSampleValue_,
             txtSampleValue_, cbSampleUnit_, fraOthers_, chkTemporary_, chkIgnoreRollback_, chkIdentUpperCase_})
        acceptDrops(widget);
    for (QAbstractButton* option : duplicates_->buttons())
        acceptDrops(option);
}

void MiscDefinitionControl::acceptDrops(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

void MiscDefinitionControl::connectHandlers()
{
    // Every change reaches the definition, also a paste with the mouse.
    connect(txtComment_, &QPlainTextEdit::textChanged, this, [this] {
        guarded(source, "txtComment_Change", [&] { Plinthos::table_setComment(tableDef_, txtComment_->toPlainText()); });
    });
    connect(duplicates_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        guarded(source, "rbDuplicates_Click", [&] {
            // The signal comes for the option being left as well as for the one chosen; only the
            // latter may write. "Nothing Defined" is stored as empty text.
            if (checked)
                Plinthos::table_setDuplicates(tableDef_, id == NothingDefined ? QString() : duplicatesCaptions[size_t(id)]);
        });
    });
    connect(cbSampleUnit_, &QComboBox::currentIndexChanged, this,
            [this](int index) { guarded(source, "cbSampleUnit_Click", [&] { unitChosen(index); }); });
    connect(chkTemporary_, &QCheckBox::toggled, this,
            [this](bool checked) { guarded(source, "chkTemporary_Click", [&] { temporaryToggled(checked); }); });
    connect(chkIgnoreRollback_, &QCheckBox::toggled, this, [this](bool checked) {
        guarded(source, "chkIgnoreRollback_Click", [&] { Plinthos::table_setIgnoreRollback(tableDef_, checked ? 1 : 0); });
    });
    connect(chkIdentUpperCase_, &QCheckBox::toggled, this,
            [this](bool checked) { guarded(source, "chkIdentUpperCase_Click", [&] { upperCaseToggled(checked); }); });
}

// The cast holds because buildWidgets puts nothing but radio buttons into the group.
QRadioButton* MiscDefinitionControl::duplicatesOption(Duplicates which) const
{
    return static_cast<QRadioButton*>(duplicates_->button(which));
}

// --- change handling ---

void MiscDefinitionControl::unitChosen(int index)
{
    if (index < 0)
        return;
    Plinthos::table_setSampleUnit(tableDef_, cbSampleUnit_->itemText(index));
    // The limit has to be set before the text: on a change from Percent to Rows, "20000" would be
    // cut to "200" under the old limit of 3. Three characters are enough for 100.
    txtSampleValue_->setMaxLength(index == Percent ? 3 : 10);
    // Set while updateMiscDefinition loads, so that choosing the stored unit does not replace the
    // stored value with 10 or 20000.
    if (keepSampleValue_)
        return;
    const std::int32_t value = index == Percent ? percentDefault : rowsDefault;
    Plinthos::table_setSampleValue(tableDef_, value);
    txtSampleValue_->setText(QString::number(value));
}

void MiscDefinitionControl::temporaryToggled(bool checked)
{
    if (!checked) {
        // Ignore Rollback depends on Temporary. Clearing the box raises its own signal, which sets
        // the definition's flag to 0 as well.
        chkIgnoreRollback_->setChecked(false);
        chkIgnoreRollback_->setEnabled(false);
    } else {
        chkIgnoreRollback_->setEnabled(true);
    }
    Plinthos::table_setTemporary(tableDef_, checked ? 1 : 0);
}

void MiscDefinitionControl::upperCaseToggled(bool checked)
{
    // Box and definition have opposite senses: checked means case sensitive 0. The signal is also
    // raised when code changes the box, not just on a click.
    Plinthos::table_setCaseSensitive(tableDef_, checked ? 0 : 1);
    emit IdentifiersUpperCase(checked);
}

// No unit chosen counts as Rows.
std::int32_t MiscDefinitionControl::unitDefault() const
{
    return cbSampleUnit_->currentIndex() == Percent ? percentDefault : rowsDefault;
}

// Stores the typed value, or the unit's default when the box is empty, in which case the box stays
// empty. It runs after each key release, so it also sees half-typed values.
void MiscDefinitionControl::checkSampleValue()
{
    const QString text = txtSampleValue_->text().trimmed();
    // Written back only when trimming changed something, since setText moves the cursor to the end
    // and would disturb typing.
    if (text != txtSampleValue_->text())
        txtSampleValue_->setText(text);
    std::int32_t value = unitDefault();
    if (!text.isEmpty()) {
        bool number = false;
        // Read by the default locale, so its decimal sign applies. Text that is no number empties
        // the box and leaves the definition's value as it was.
        const double read = QLocale().toDouble(text, &number);
        if (!number || !std::isfinite(read)) {
            TessaryUtil::messageBox(invalidValue, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical,
                                    QString());
            txtSampleValue_->clear();
            txtSampleValue_->setFocus();
            return;
        }
        // Halves go to the even neighbour.
        const double rounded = std::nearbyint(read);
        // The range is tested on the double, because converting a value outside it to an integer
        // is undefined. Ten characters allow 9999999999, which is above the limit of 2147483647.
        if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max()) {
            restoreSample(invalidValue, QString(), unitDefault(), false);
            return;
        }
        value = std::int32_t(rounded);
    }
    // Both ends are allowed: 0 and 100 pass, while 101 or -5 is replaced by 10.
    if (cbSampleUnit_->currentIndex() == Percent && (value < 0 || value > 100)) {
        restoreSample(QStringLiteral("Sample value must be between 0 and 100 if Percent is the sample unit."),
                      invalidPercentage, percentDefault, true);
        return;
    }
    if (cbSampleUnit_->currentIndex() == Rows && value < 0) {
        restoreSample(invalidValue, invalidPercentage, rowsDefault, true);
        return;
    }
    Plinthos::table_setSampleValue(tableDef_, value);
}

// A refused value: the message, then the unit's default in definition and
// box. An overflow keeps the focus where it is, with the critical icon.
void MiscDefinitionControl::restoreSample(const QString& text, const QString& title, std::int32_t value, bool focus)
{
    TessaryUtil::messageBox(text, TessaryUtil::PromptButtons::Ok,
                            title.isEmpty() ? TessaryUtil::PromptIcon::Critical : TessaryUtil::PromptIcon::Exclamation,
                            title);
    Plinthos::table_setSampleValue(tableDef_, value);
    txtSampleValue_->setText(QString::number(value));
    if (focus)
        txtSampleValue_->setFocus();
}

// --- what the table editor sets and calls ---

void MiscDefinitionControl::setTableDef(std::int32_t tableDef)
{
    guarded(source, "p_Set tableDef", [&] {
        // The handle comes first, as the unit change below writes through it.
        tableDef_ = tableDef;
        // Stored directly because the box raises no signal when it already shows Rows. When it
        // does change, unitChosen also writes the default of 20000 to the definition.
        Plinthos::table_setSampleUnit(tableDef_, QStringLiteral("Rows"));
        cbSampleUnit_->setCurrentIndex(Rows);
        if (Plinthos::table_mode(tableDef_) == alterMode)
            chkTemporary_->setEnabled(false);
    });
}

void MiscDefinitionControl::setIdentifiersCaseSensitiv(bool caseSensitive)
{
    guarded(source, "p_Let identifiersCaseSensitiv", [&] {
        // Stored directly because setChecked raises no signal when the box already fits; when it
        // does change, the handler stores the same value again and emits IdentifiersUpperCase.
        Plinthos::table_setCaseSensitive(tableDef_, caseSensitive ? 1 : 0);
        chkIdentUpperCase_->setChecked(!caseSensitive);
        // A case-sensitive table being altered cannot be switched to upper case; setReadOnly
        // applies the same rule.
        if (caseSensitive && Plinthos::table_mode(tableDef_) == alterMode)
            chkIdentUpperCase_->setEnabled(false);
    });
}

void MiscDefinitionControl::updateMiscDefinition()
{
    guarded(source, "updateMiscDefinition", [&] {
        txtComment_->setPlainText(Plinthos::table_comment(tableDef_));
        txtSampleValue_->setText(QString::number(Plinthos::table_sampleValue(tableDef_)));
        // The unit's handler would otherwise put its default over the sample value just loaded.
        keepSampleValue_ = true;
        cbSampleUnit_->setCurrentIndex(Plinthos::table_sampleUnit(tableDef_) == QLatin1String("Percent") ? Percent
                                                                                                      : Rows);
        keepSampleValue_ = false;
        // Temporary is loaded before Ignore Rollback, because its handler clears that box when
        // Temporary goes off and would undo a value loaded earlier.
        chkTemporary_->setChecked(Plinthos::table_temporary(tableDef_) == 1);
        chkIgnoreRollback_->setChecked(Plinthos::table_ignoreRollback(tableDef_) == 1);
        chkIdentUpperCase_->setChecked(Plinthos::table_caseSensitive(tableDef_) == 0);
        const QString rule = Plinthos::table_duplicates(tableDef_);
        // Stored text that matches none of the three captions, empty text included, selects
        // "Nothing Defined".
        Duplicates chosen = NothingDefined;
        for (Duplicates each : {Reject, Update, Ignore})
            if (rule == duplicatesCaptions[size_t(each)])
                chosen = each;
        duplicatesOption(chosen)->setChecked(true);
        const std::int32_t mode = Plinthos::table_mode(tableDef_);
        // The options follow read-only here and not in setReadOnly, so a change of that state
        // reaches them at the next update.
        for (QAbstractButton* option : duplicates_->buttons())
            option->setEnabled(mode == templateMode && !readOnly_);
        // Has to follow the loading of the boxes, since checking Temporary enables Ignore
        // Rollback.
        if (mode == alterMode) {
            chkIgnoreRollback_->setEnabled(false);
            chkTemporary_->setEnabled(false);
        }
    });
}

void MiscDefinitionControl::setReadOnly(bool readOnly)
{
    guarded(source, "let readOnly", [&] {
        readOnly_ = readOnly;
        const bool alter = Plinthos::table_mode(tableDef_) == alterMode;
        // Locked by read-only, and also for an altered table whose names are case sensitive, so
        // leaving read-only does not open it there.
        chkIdentUpperCase_->setEnabled(!(alter && Plinthos::table_caseSensitive(tableDef_) != 0) && !readOnly);
        // Temporary only for a table still to be created, Ignore Rollback
        // only for a temporary one.
        chkTemporary_->setEnabled(!readOnly && !alter);
        chkIgnoreRollback_->setEnabled(!readOnly && !alter && chkTemporary_->isChecked());
        for (QWidget* widget : std::initializer_list<QWidget*>{cbSampleUnit_, txtSampleValue_, txtComment_})
            widget->setEnabled(!readOnly);
    });
}

bool MiscDefinitionControl::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        // Only the comment box takes the font; a null font changes nothing.
        if (newFont)
            txtComment_->setFont(newFont->toQFont());
    });
    return false;
}

void MiscDefinitionControl::enterFocusForward()
{
    guarded(source, "enterFocusForward", [&] {
        if (txtComment_->isEnabled() && txtComment_->isVisible())
            txtComment_->setFocus();
        txtComment_->selectAll();
        // The columns are looked at on each forward entry. One Long column is enough to rule out a
        // temporary table: unchecking the box also clears Ignore Rollback through its handler, and
        // the box is then locked.
        for (std::int32_t i = 0; i < Plinthos::table_columnCount(tableDef_); ++i) {
            if (Plinthos::column_dataType(Plinthos::table_column(tableDef_, i)) == QLatin1String("Long")) {
                chkTemporary_->setChecked(false);
                chkTemporary_->setEnabled(false);
                break;
            }
        }
    });
}

void MiscDefinitionControl::enterFocusBackward()
{
    guarded(source, "enterFocusBackward", [&] {
        if (chkIdentUpperCase_->isVisible())
            chkIdentUpperCase_->setFocus();
    });
}

// --- keys, mouse, drops ---

bool MiscDefinitionControl::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop:
        // The dropped data is not read here; the signal passes the event on. Returning true keeps
        // the comment box from inserting dropped text itself.
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        emit Dropped();
        return true;
    case QEvent::KeyPress: {
        // Tab is caught before the widget sees it, so in the comment box it moves the focus
        // instead of inserting a tab character.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Common::isTabKey(*key))
            return guarded(source, "KeyDown", [&] { return tabKey(watched, key); }, false);
        // Returning true swallows a character that is not numeric. Keys without text, such as the
        // arrows, go through.
        if (watched == txtSampleValue_ && !key->text().isEmpty() && !Common::isNumericKey(key->text().at(0).unicode()))
            return true;
        break;
    }
    case QEvent::KeyRelease:
        // A held key sends repeated releases; the check waits for the one that really ends it, so
        // a message cannot come up in the middle.
        if (watched == txtSampleValue_ && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            guarded(source, "txtSampleValue_KeyUp", [&] { checkSampleValue(); });
        break;
    case QEvent::FocusOut:
        // Also covers a value changed without a key, such as a paste from the context menu. The
        // event still goes on to the widget.
        if (watched == txtSampleValue_)
            guarded(source, "txtSampleValue_LostFocus", [&] { checkSampleValue(); });
        break;
    default:
        break;
    }
    return MiscDefinition::eventFilter(watched, event);
}

// The focus walks the widgets in their order, passing disabled ones; past
// either end it leaves the tab.
bool MiscDefinitionControl::tabKey(QObject* watched, const QKeyEvent* key)
{
    // The checked option stands for the whole group, so Tab enters and leaves the four options as
    // one stop.
    QAbstractButton* option = duplicates_->checkedButton();
    const std::array<QWidget*, 7> order = {txtComment_,   option,         txtSampleValue_,    cbSampleUnit_,
                                           chkTemporary_, chkIgnoreRollback_, chkIdentUpperCase_};
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const bool isOption = button && duplicates_->buttons().contains(button);
    const auto from = std::find(order.begin(), order.end(), isOption ? option : watched);
    // A widget outside the walk, such as a frame, gets its normal key handling.
    if (from == order.end())
        return false;
    const int step = Common::isBackwardTab(*key) ? -1 : 1;
    // From Temporary at place 4, Tab goes to 6 when Ignore Rollback at 5 is disabled; a backward
    // tab from the comment at 0 runs off the start and leaves the tab.
    for (int i = int(from - order.begin()) + step; i >= 0 && i < int(order.size()); i += step) {
        if (order[size_t(i)] && order[size_t(i)]->isEnabled()) {
            order[size_t(i)]->setFocus(Qt::TabFocusReason);
            if (order[size_t(i)] == txtComment_)
                txtComment_->selectAll();
            return true;
        }
    }
    emit ResetFocus();
    return true;
}

void MiscDefinitionControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit popupTableMenu();
    MiscDefinition::mouseReleaseEvent(event);
}

void MiscDefinitionControl::resizeEvent(QResizeEvent* event)
{
    MiscDefinition::resizeEvent(event);
    guarded(source, "ResizeControls", [&] {
        area_->setGeometry(rect());
        resizeControls(TessaryUtil::Twips::widthOf(this), TessaryUtil::Twips::heightOf(this));
    });
}

// Places the two rows and returns the height the frame needs. With a title of 240 and rows of 300
// that is 240 + 300 + 60 + 300 + 90 = 990 twips; the row heights come from the widgets' size
// hints.
int MiscDefinitionControl::placeStatistics()
{
    int top = TessaryUtil::Twips::fromPixelsY(fraStatistics_->contentsRect().top());
    const int value = TessaryUtil::Twips::fromPixelsY(
        std::max(txtSampleValue_->sizeHint().height(), lblSampleValue_->sizeHint().height()));
    // The label ends at 120 + 1400 = 1520 twips, 40 before the box.
    place(lblSampleValue_, 120, top, boxesLeft - 160, value);
    place(txtSampleValue_, boxesLeft, top, boxesWidth, value);
    top += value + rowGap;
    const int unit = TessaryUtil::Twips::fromPixelsY(cbSampleUnit_->sizeHint().height());
    place(cbSampleUnit_, boxesLeft, top, boxesWidth, unit);
    return top + unit + bottomMargin;
}

int MiscDefinitionControl::placeOthers()
{
    int top = TessaryUtil::Twips::fromPixelsY(fraOthers_->contentsRect().top());
    for (QCheckBox* box : {chkTemporary_, chkIgnoreRollback_, chkIdentUpperCase_}) {
        const int height = TessaryUtil::Twips::fromPixelsY(box->sizeHint().height());
        placeCaptioned(box, 120, top, statisticsWidth - 240, height);
        top += height + rowGap;
    }
    // The gap added after the last box is taken back and the bottom margin put in its place.
    return top - rowGap + bottomMargin;
}

void MiscDefinitionControl::resizeControls(int width, int height)
{
    // The constructor and resizeEvent can ask for the same size; it is laid out once.
    if (width == lastWidth_ && height == lastHeight_)
        return;
    // The comment frame gives up width down to its least; Statistics and
    // Others give up height down to what their boxes need. Only a tab
    // smaller than that scrolls.
    const int comment = std::max(leastCommentWidth, width - duplicatesWidth - statisticsWidth - 400);
    const int duplicatesLeft = comment + 200;
    // At width 10000 the comment gets 4136 and both terms give 6540, so the frames end at the
    // right edge. At 8000 the comment stops at 3000, the first term wins with 5404, and the page
    // is 8864 wide and scrolls.
    const int statisticsLeft = std::max(duplicatesLeft + duplicatesWidth + 200, width - statisticsWidth);
    const int statisticsNeeds = placeStatistics();
    const int othersNeeds = placeOthers();
    // Others shrinks first, then Statistics. If both need 1000, a height of 2500 gives Statistics
    // 1440 and Others 1000, with the gap of 60 between them.
    const int statistics = std::max(statisticsNeeds, std::min(statisticsHeight, height - frameGap - othersNeeds));
    const int othersTop = statistics + frameGap;
    const int others = std::max(othersNeeds, std::min(othersHeight, height - othersTop));
    const int frames = std::max(othersTop + others, height);
    place(fraComment_, 0, 0, comment, frames);
    place(txtComment_, 200, 300, comment - 400, frames - 420);
    place(fraDuplicates_, duplicatesLeft, 0, duplicatesWidth, frames);
    place(fraStatistics_, statisticsLeft, 0, statisticsWidth, statistics);
    place(fraOthers_, statisticsLeft, othersTop, statisticsWidth, others);
    // QRect's right and bottom are the last pixel inside, hence the added 1.
    page_->resize(fraStatistics_->geometry().right() + 1, fraComment_->geometry().bottom() + 1);
    lastWidth_ = width;
    lastHeight_ = height;
}

}  // namespace TessaryCDCon
