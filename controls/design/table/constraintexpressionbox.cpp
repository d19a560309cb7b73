/*
 * Shows one expression as option buttons, check boxes and up to two text fields, and reads them
 * back as Fields. arrange() comes first: it picks the widgets for a layout, places them in twips
 * and sets the box's height; showFields() then fills them, going by the layout arrange() kept. The
 * toggle handlers keep enabled states and the caption in step with the options. Keys pass through
 * one event filter, which moves the focus inside the box or emits cancelled() or stored(); storing
 * the text and hiding the box are left to the receiver.
 */
#include "controls/design/table/constraintexpressionbox.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "util/twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>

namespace TessaryCDCon {

using ConstraintExpression::LikeOption;
using ConstraintExpression::Type;

namespace {

constexpr char source[] = "Tessary.ConstraintDefinitionControl";

// The widths depend on each other: boxWidth is innerWidth plus a border on both sides, 5000 + 2 *
// 100 = 5200, and a text field has the same margin left and right, 150 + 4700 + 150 = 5000. Change
// them together.
constexpr std::int32_t boxWidth = 5200;
constexpr std::int32_t border = 100;
constexpr std::int32_t innerWidth = 5000;
constexpr std::int32_t typeHeight = 700;
constexpr std::int32_t textLeft = 150;
constexpr std::int32_t textWidth = 4700;
constexpr std::int32_t labelHeight = 195;
constexpr std::int32_t lineHeight = 330;
constexpr std::int32_t checkWidth = 960;
constexpr std::int32_t checkHeight = 255;

const QString expressionCaption = QStringLiteral("Expression");
const QString listCaption = QStringLiteral("Expression List (comma separated)");

using TessaryUtil::Twips::place;

}  // namespace

ConstraintExpressionBox::ConstraintExpressionBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraExpression"));
    setAutoFillBackground(true);
    QPalette desktop = palette();
    desktop.setColor(QPalette::Window, palette().color(QPalette::Dark));
    setPalette(desktop);
    fraExpressionFrame_ = new QFrame(this);
    fraExpressionFrame_->setObjectName(QStringLiteral("fraExpressionFrame"));
    fraExpressionFrame_->setAutoFillBackground(true);
    // The box's own colour shows only as its border.
    QPalette inner = palette();
    inner.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    fraExpressionFrame_->setPalette(inner);
    fraType_ = new QGroupBox(QStringLiteral("Type"), fraExpressionFrame_);
    fraType_->setObjectName(QStringLiteral("fraType"));
    typeGroup_ = new QButtonGroup(this);
    // Captions and names follow the order of the enum Type: the index serves as button id and is
    // cast to Type in the handler and in checkedType().
    const std::array<QString, 4> captions = {QStringLiteral("Single Value"), QStringLiteral("ALL"),
                                             QStringLiteral("ANY"), QStringLiteral("DEFAULT")};
    const std::array<const char*, 4> names = {"rbSingleValue", "rbAll", "rbAny", "rbDefault"};
    for (size_t i = 0; i < types_.size(); ++i) {
        types_[i] = new QRadioButton(captions[i], fraType_);
        types_[i]->setObjectName(QLatin1String(names[i]));
        typeGroup_->addButton(types_[i], int(i));
        types_[i]->installEventFilter(this);
        // A change of option toggles two buttons, the old one off and the new one on; only the
        // latter is acted on, so typeChosen() runs once.
        connect(types_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                guarded(source, "rbType_Click", [&] { typeChosen(Type(i)); });
        });
    }
    fraExprText_ = new QGroupBox(expressionCaption, fraExpressionFrame_);
    fraExprText_->setObjectName(QStringLiteral("fraExprText"));
    txtExprText1_ = new QPlainTextEdit(fraExprText_);
    txtExprText1_->setObjectName(QStringLiteral("txtExprText1"));
    txtExprText2_ = new QPlainTextEdit(fraExprText_);
    txtExprText2_->setObjectName(QStringLiteral("txtExprText2"));
    for (QPlainTextEdit* text : {txtExprText1_, txtExprText2_}) {
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    lblBetween_ = new QLabel(QStringLiteral("BETWEEN"), fraExprText_);
    lblAnd_ = new QLabel(QStringLiteral("AND"), fraExprText_);
    chkSounds_ = new QCheckBox(QStringLiteral("Sounds"), fraExprText_);
    chkSounds_->setObjectName(QStringLiteral("chkSounds"));
    chkEscape_ = new QCheckBox(QStringLiteral("Escape"), fraExprText_);
    chkEscape_->setObjectName(QStringLiteral("chkEscape"));
    for (QWidget* each : {static_cast<QWidget*>(txtExprText1_), static_cast<QWidget*>(txtExprText2_),
                          static_cast<QWidget*>(chkSounds_), static_cast<QWidget*>(chkEscape_)})
        each->installEventFilter(this);
    // Sounds and Escape exclude each other by disabling: while one is checked the other cannot be
    // clicked.
    connect(chkEscape_, &QCheckBox::toggled, this, [this](bool on) {
        guarded(source, "chkEscape_Click", [&] {
            chkSounds_->setEnabled(!on);
            txtExprText2_->setEnabled(on);
        });
    });
    connect(chkSounds_, &QCheckBox::toggled, this, [this](bool on) {
        guarded(source, "chkSounds_Click", [&] {
            chkEscape_->setEnabled(!on);
            txtExprText2_->setEnabled(!on);
        });
    });
    // Comes after the connections and after the text widgets are made, because checking the option
    // runs typeChosen(), which uses the text frame and the first field.
    types_[size_t(Type::SingleValue)]->setChecked(true);
    hide();
}

void ConstraintExpressionBox::arrange(Layout layout)
{
    if (layout == Layout::None)
        return;
    layout_ = layout;
    const bool comparison = layout == Layout::Comparison;
    fraType_->setVisible(comparison);
    place(fraType_, 0, 0, innerWidth, typeHeight);
    placeTypeOptions();
    fraExprText_->show();
    // The DEFAULT option may have left the frame and the first field disabled, and a layout
    // without Type options would have no way to enable them again.
    fraExprText_->setEnabled(true);
    txtExprText1_->setEnabled(true);
    fraExprText_->setTitle(layout == Layout::In ? listCaption : expressionCaption);
    const bool between = layout == Layout::Between;
    const bool like = layout == Layout::Like;
    lblBetween_->setVisible(between);
    lblAnd_->setVisible(between);
    chkSounds_->setVisible(like);
    chkEscape_->setVisible(like);
    txtExprText2_->setVisible(between || like);
    // The bottom of the lowest text box, twips.
    std::int32_t lowest = 0;
    // The branches set only places and the bottom edge, from which the heights below follow. For a
    // comparison that is 300 + 600 = 900, for BETWEEN 1655 and for LIKE 1510.
    if (comparison || layout == Layout::In) {
        place(txtExprText1_, textLeft, 300, textWidth, 600);
        lowest = 300 + 600;
    } else if (between) {
        place(lblBetween_, 200, 300, textWidth, labelHeight);
        place(txtExprText1_, textLeft, 600, textWidth, lineHeight);
        // Each top is derived from the one above: AND at 600 + 330 + 100 = 1030, the second field
        // at 1030 + 195 + 100 = 1325, its bottom at 1655.
        const std::int32_t andTop = 600 + lineHeight + 100;
        place(lblAnd_, 210, andTop, textWidth, labelHeight);
        const std::int32_t secondTop = andTop + labelHeight + 100;
        place(txtExprText2_, textLeft, secondTop, textWidth, lineHeight);
        txtExprText2_->setEnabled(true);
        lowest = secondTop + lineHeight;
    } else {
        place(chkSounds_, textLeft, 300, checkWidth, checkHeight);
        place(txtExprText1_, textLeft, 650, textWidth, lineHeight);
        const std::int32_t escapeTop = 650 + lineHeight + 200;
        place(chkEscape_, textLeft, escapeTop, checkWidth, checkHeight);
        const std::int32_t escapeRight = textLeft + checkWidth;
        // Starts where the check box ends, 150 + 960 = 1110, and is 4850 - 1110 = 3740 wide, so
        // its right edge lines up with the first field's.
        place(txtExprText2_, escapeRight, escapeTop, textLeft + textWidth - escapeRight, lineHeight);
        txtExprText2_->setEnabled(false);
        lowest = escapeTop + lineHeight;
    }
    // With the Type frame shown, 700 high, the text frame starts 150 below it; otherwise it takes
    // the top.
    const std::int32_t textTop = comparison ? 850 : 0;
    const std::int32_t textHeight = lowest + 150;
    place(fraExprText_, 0, textTop, innerWidth, textHeight);
    place(fraExpressionFrame_, border, border, innerWidth, textTop + textHeight);
    // For a comparison the text frame is 900 + 150 = 1050 high, so the box gets 850 + 1050 + 200 =
    // 2100; an IN list, without the Type frame, gets 1250.
    boxHeight_ = textTop + textHeight + 2 * border;
    TessaryUtil::Twips::setSize(this, boxWidth, boxHeight_);
}

void ConstraintExpressionBox::placeTypeOptions()
{
    // Each as wide as its caption, at its design place unless the one
    // before needs the room; packed closer when the row would pass the
    // frame's edge.
    const std::array<std::int32_t, 4> lefts = {150, 1550, 2550, 3550};
    std::array<std::int32_t, 4> widths{};
    std::int32_t captions = 0;
    for (size_t i = 0; i < types_.size(); ++i) {
        // Measured at each arrange() from the size hints, so the places follow the font and style
        // in use at that time.
        widths[i] = TessaryUtil::Twips::fromPixelsX(types_[i]->sizeHint().width()) + 15;
        captions += widths[i];
    }
    const std::int32_t edge = innerWidth - 50;
    std::int32_t gap = 100;
    std::int32_t right = 0;
    // A trial run of the placing below that only finds where the last option would end; both must
    // use the same rule for the left edges.
    for (size_t i = 0; i < types_.size(); ++i)
        right = std::max(lefts[i], right + gap) + widths[i];
    const bool packed = right > edge;
    // Shares the room left over among the three gaps. Captions of 4600 in all leave (4950 - 150 -
    // 4600) / 3 = 66 each; captions wider than 4800 get a gap of 0 and may still pass the edge.
    if (packed)
        gap = std::clamp((edge - lefts[0] - captions) / 3, std::int32_t(0), gap);
    right = 0;
    for (size_t i = 0; i < types_.size(); ++i) {
        const std::int32_t left = packed ? (i == 0 ? lefts[0] : right + gap) : std::max(lefts[i], right + gap);
        place(types_[i], left, 300, widths[i],
              std::max(255, TessaryUtil::Twips::fromPixelsY(types_[i]->sizeHint().height())));
        right = left + widths[i];
    }
}

void ConstraintExpressionBox::showFields(const Fields& fields)
{
    if (layout_ == Layout::Comparison) {
        types_[size_t(fields.type)]->setChecked(true);
        // Called directly as well, since setChecked() emits nothing when the option is already
        // checked, while arrange() has just reset the caption and the enabled states.
        typeChosen(fields.type);
    }
    if (layout_ == Layout::Like) {
        const bool sounds = fields.like == LikeOption::Sounds;
        const bool escape = fields.like == LikeOption::Escape;
        chkSounds_->setChecked(sounds);
        chkEscape_->setChecked(escape);
        // Set outright after the marks, because a mark that does not change emits no toggled() and
        // its handler then does not run.
        chkSounds_->setEnabled(!escape);
        chkEscape_->setEnabled(!sounds);
        txtExprText2_->setEnabled(escape);
    }
    txtExprText1_->setPlainText(fields.first);
    txtExprText2_->setPlainText(fields.second);
    // With DEFAULT the first field is disabled and could not take the focus.
    if (layout_ == Layout::Comparison && fields.type == Type::Default) {
        types_[size_t(Type::Default)]->setFocus();
    } else {
        txtExprText1_->setFocus();
        // Also covers a field that already has the focus, for which no FocusIn reaches the event
        // filter.
        txtExprText1_->selectAll();
    }
}

// Reads the widgets whatever the layout, hidden ones included, so a mark left from LIKE can still
// show up under IN; ConstraintExpression::write() looks only at what its layout uses. The texts
// are returned as typed, since write() cleans them.
ConstraintExpressionBox::Fields ConstraintExpressionBox::fields() const
{
    Fields fields;
    fields.type = checkedType();
    fields.like = chkSounds_->isChecked() ? LikeOption::Sounds
                  : chkEscape_->isChecked() ? LikeOption::Escape
                                            : LikeOption::None;
    fields.first = txtExprText1_->toPlainText();
    fields.second = txtExprText2_->toPlainText();
    return fields;
}

void ConstraintExpressionBox::setTextFont(const QFont& font)
{
    txtExprText1_->setFont(font);
    txtExprText2_->setFont(font);
}

void ConstraintExpressionBox::setTextsEnabled(bool enabled)
{
    txtExprText1_->setEnabled(enabled);
    txtExprText2_->setEnabled(enabled);
}

ConstraintExpression::Type ConstraintExpressionBox::checkedType() const
{
    const int id = typeGroup_->checkedId();
    // The group's id is -1 when no option is checked.
    return id < 0 ? Type::Default : Type(id);
}

// Changes caption and enabled states but not the text, so what was typed is still there after a
// switch to DEFAULT and back.
void ConstraintExpressionBox::typeChosen(Type type)
{
    const bool list = type == Type::Any || type == Type::All;
    fraExprText_->setTitle(list ? listCaption : expressionCaption);
    const bool typed = type != Type::Default;
    fraExprText_->setEnabled(typed);
    txtExprText1_->setEnabled(typed);
}

bool ConstraintExpressionBox::usable(const QWidget* widget) const
{
    // Visibility is asked relative to the box, so a widget of the current layout counts even while
    // the box itself is hidden.
    return widget->isVisibleTo(this) && widget->isEnabled();
}

bool ConstraintExpressionBox::eventFilter(QObject* watched, QEvent* event)
{
    // Selects the text on entry but does not consume the event: it goes on to the base class and
    // then to the field.
    if (event->type() == QEvent::FocusIn && (watched == txtExprText1_ || watched == txtExprText2_))
        static_cast<QPlainTextEdit*>(watched)->selectAll();
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    return guarded(
        source, "fraExpression_KeyDown",
        [&] {
            const auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Escape:
                emit cancelled();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter with one of these keys is left to the widget, so Shift+Enter can break a
                // line in a field; the break becomes a blank when the text is written.
                if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                    return false;
                emit stored(Exit::Cell);
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Consumed in each case, so neither Qt's own focus chain nor a tab character typed
                // into a field gets in the way.
                tabFrom(watched, Common::isBackwardTab(*key));
                return true;
            default:
                return false;
            }
        },
        false);
}

// Forward, a comparison goes from option to text and out, BETWEEN from first to second text and
// out, and LIKE from Sounds to first text, Escape, second text and out, passing over what is
// disabled. Leaving forward stores towards the logical operator, leaving backward towards the
// predicate.
void ConstraintExpressionBox::tabFrom(QObject* watched, bool backward)
{
    const auto isType = std::find(types_.begin(), types_.end(), watched) != types_.end();
    if (isType) {
        if (backward)
            emit stored(Exit::Predicate);
        else if (watched == types_[size_t(Type::Default)])
            emit stored(Exit::LogOperator);
        else
            txtExprText1_->setFocus();
    } else if (watched == txtExprText1_) {
        // Escape is tried before the second field because LIKE shows both. With Sounds checked
        // Escape is disabled, as is the second field, and Tab leaves the box from here.
        if (!backward && usable(chkEscape_))
            chkEscape_->setFocus();
        else if (!backward && usable(txtExprText2_))
            txtExprText2_->setFocus();
        else if (!backward)
            emit stored(Exit::LogOperator);
        else if (fraType_->isVisibleTo(this))
            types_[size_t(checkedType())]->setFocus();
        else if (usable(chkSounds_))
            chkSounds_->setFocus();
        else
            emit stored(Exit::Predicate);
    } else if (watched == txtExprText2_) {
        if (!backward)
            emit stored(Exit::LogOperator);
        else if (usable(chkEscape_))
            chkEscape_->setFocus();
        else
            txtExprText1_->setFocus();
    } else if (watched == chkSounds_) {
        if (backward)
            emit stored(Exit::Predicate);
        else
            txtExprText1_->setFocus();
    } else if (watched == chkEscape_) {
        if (backward)
            txtExprText1_->setFocus();
        else if (txtExprText2_->isEnabled())
            txtExprText2_->setFocus();
        else
            emit stored(Exit::LogOperator);
    }
}

}  // namespace TessaryCDCon
