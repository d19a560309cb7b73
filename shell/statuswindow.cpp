/*
 * Shows the database protocol in a read-only editor and keeps one trace flag equal in a check box,
 * a menu entry, the user profile and the connections. A click on either switch passes through
 * setTrace, which writes the flag to the profile and the connection manager, and then brings the
 * other switch along. Until setGlobalInfo hands over a session object, toggles and font picks
 * change the widgets and nothing is stored. A font from the profile or from the user goes through
 * fixedPitch before it stays on the editor.
 */
#include "shell/statuswindow.h"

#include "shell/reporter.h"

#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QStyle>

#include <cmath>

namespace Moravel {

namespace {

constexpr char source[] = ".StatusWindow";

// A family the system has, whose characters all have one width.
bool isFixedPitch(const QFont& font)
{
    // QFontInfo names the family Qt really matched. When the system lacks the wanted one, a
    // substitute would be measured instead, so a differing name already answers no.
    if (QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) != 0)
        return false;
    // A narrow letter, a wide letter and the blank stand for the whole family: in a proportional
    // font the "i" is narrower than the "W".
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'))
           && metrics.horizontalAdvance(QLatin1Char(' ')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

// The protocol is read in columns, and its styles must agree on widths: a
// family that is not fixed pitch gives way to the system's fixed-pitch one.
QFont fixedPitch(QFont font)
{
    // Only the family is replaced; size, weight and the other styles stay. The system font may go
    // by an alias, which QFontInfo turns into the name of the matched family, the form that
    // isFixedPitch compares with.
    if (!isFixedPitch(font))
        font.setFamily(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
    return font;
}

}  // namespace

// Members are initialised in the order of their declaration, so rtfSQL_ must stay declared ahead
// of mnuStatusWindow_, which is taken from it.
StatusWindow::StatusWindow(QWidget* parent)
    : QWidget(parent),
      rtfSQL_(new PlatformSqlEditor::TessaryDSQLInput(this)),
      chkVerbose_(new QCheckBox(QStringLiteral("&Trace All"), this)),
      mnuStatusWindow_(rtfSQL_->contextMenu())
{
    reporter().guard(source, "UserControl_Initialize", [&] {
        rtfSQL_->setObjectName(QStringLiteral("rtfSQL"));
        rtfSQL_->setTextLimit(protocolTextLimit);
        rtfSQL_->setReadOnly(true);
        // The newest protocol entry stays in view.
        rtfSQL_->setFollowAppend(true);
        rtfSQL_->setFontChooser(
            [](const QFont& current) { return TessaryUtil::prompt().chooseFont(current, QStringLiteral("Font")); });
        rtfSQL_->setColorChooser([](const QColor& current) {
            return TessaryUtil::prompt().chooseColor(current, QStringLiteral("Color"));
        });
        QObject::connect(rtfSQL_, &PlatformSqlEditor::TessaryDSQLInput::FontChange, this,
                         [this] { rtfSQL_FontChange(); });
        chkVerbose_->setObjectName(QStringLiteral("chkVerbose"));
        chkVerbose_->adjustSize();
        // Box and editor are siblings and resizeEvent lays one over the other, so the box has to
        // be on top.
        chkVerbose_->raise();
        // toggled also fires when code changes the box, so setChecked in setGlobalInfo and in
        // mnuTraceAll_Click ends up in chkVerbose_Click too.
        QObject::connect(chkVerbose_, &QCheckBox::toggled, this, [this] { chkVerbose_Click(); });
    });

    // The window's own entries head the editor's context menu; the editor's
    // Select All gives way to the window's.
    mnuStatusWindow_->setObjectName(QStringLiteral("mnuStatusWindow"));
    mnuStatusWindow_->setTitle(QStringLiteral("&Status Window"));
    if (QAction* editorSelectAll = mnuStatusWindow_->findChild<QAction*>(QStringLiteral("actSelectAll")))
        editorSelectAll->setVisible(false);
    // The entry that was first is remembered before anything is added: each new one goes in front
    // of it, so they appear in the order of the calls below. With an empty menu this is null and
    // insertAction appends.
    QAction* editorFirst = mnuStatusWindow_->actions().value(0);
    auto entry = [&](const char* name, const QString& caption) {
        auto* action = new QAction(caption, mnuStatusWindow_);
        action->setObjectName(QString::fromLatin1(name));
        mnuStatusWindow_->insertAction(editorFirst, action);
        return action;
    };
    mnuTraceAll_ = entry("mnuTraceAll", QStringLiteral("&Trace All"));
    mnuTraceAll_->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so chkVerbose_Click can set
    // the check mark without being called back.
    QObject::connect(mnuTraceAll_, &QAction::triggered, this, [this] { mnuTraceAll_Click(); });
    entry("mnuSeperator1", QString())->setSeparator(true);
    mnuClearWindow_ = entry("mnuClearWindow", QStringLiteral("&Clear"));
    mnuClearWindow_->setShortcut(Qt::Key_F2);
    // F2 clears only while the focus is in this window.
    mnuClearWindow_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut of this context listens on the widgets that hold its action; without this line
    // the window and the editor in it would not be covered.
    addAction(mnuClearWindow_);
    QObject::connect(mnuClearWindow_, &QAction::triggered, this, [this] { mnuClearWindow_Click(); });
    mnuSelectAll_ = entry("mnuSelectAll", QStringLiteral("&Select All"));
    QObject::connect(mnuSelectAll_, &QAction::triggered, this, [this] { mnuSelectAll_Click(); });
    entry("mnuSeperator2", QString())->setSeparator(true);
}

void StatusWindow::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    reporter().guard(source, "P_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        // Without a session object the font, the text and the switches stay as they are.
        if (!globalInfo_)
            return;
        rtfSQL_->setFont(statusFont(*globalInfo_->userProfile()));

        // The editor is writable just while its text is replaced; left so, the user could type
        // into the protocol.
        rtfSQL_->setReadOnly(false);
        rtfSQL_->setText(QString());
        rtfSQL_->setReadOnly(true);
        rtfSQL_->update();

        const bool verbose = globalInfo_->conMan()->statusVerbose();
        // If this changes the box, chkVerbose_Click runs, sets the menu entry and writes the flag
        // to the profile as well. If the box has the value already, no signal comes.
        chkVerbose_->setChecked(verbose);
    });
}

void StatusWindow::prepareFont(const TessaryMan::UserProfile& profile) const
{
    // The font is thrown away; building and measuring it makes Qt match the family, and Qt caches
    // such matches.
    reporter().guard(source, "prepareFont", [&] { statusFont(profile); });
}

QFont StatusWindow::statusFont(const TessaryMan::UserProfile& profile) const
{
    QString name;
    bool bold = false, italic = false, strikeOut = false, underline = false;
    std::int32_t size = 0;
    profile.getStatusFont(name, bold, italic, size, strikeOut, underline);
    // Starting from the editor's font keeps its size when the profile gives 0 or less, which
    // setPointSize does not accept.
    QFont font = rtfSQL_->font();
    font.setFamily(name);
    font.setBold(bold);
    font.setItalic(italic);
    if (size > 0)
        font.setPointSize(size);
    font.setStrikeOut(strikeOut);
    font.setUnderline(underline);
    return fixedPitch(font);
}

void StatusWindow::setTrace(bool on)
{
    if (!globalInfo_)
        return;
    globalInfo_->userProfile()->setStatusVerbose(on);
    globalInfo_->conMan()->setStatusVerbose(on);
}

void StatusWindow::chkVerbose_Click()
{
    reporter().guard(source, "chkVerbose_Click", [&] {
        const bool on = chkVerbose_->isChecked();
        setTrace(on);
        mnuTraceAll_->setChecked(on);
    });
}

void StatusWindow::mnuTraceAll_Click()
{
    reporter().guard(source, "mnuTraceAll_Click", [&] {
        // The entry has toggled its own check mark already.
        const bool on = mnuTraceAll_->isChecked();
        setTrace(on);
        // When the box differs this runs chkVerbose_Click, which stores the same value once more
        // and sets the entry to the state it has; there the chain ends.
        chkVerbose_->setChecked(on);
    });
}

void StatusWindow::mnuClearWindow_Click()
{
    reporter().guard(source, "mnuClearWindow_Click", [&] {
        rtfSQL_->setReadOnly(false);
        rtfSQL_->setText(QString());
        rtfSQL_->setReadOnly(true);
        rtfSQL_->SetSelectionIndexes(0, 0);
        rtfSQL_->setRangeTextColor(0, 0, QColor(0, 0, 0));
        if (rtfSQL_->isVisible())
            rtfSQL_->setFocus();
    });
}

void StatusWindow::mnuSelectAll_Click()
{
    reporter().guard(source, "mnuSelectAll_Click", [&] { rtfSQL_->SetSelectionIndexes(0, rtfSQL_->textLength()); });
}

void StatusWindow::rtfSQL_FontChange()
{
    reporter().guard(source, "rtfSQL_FontChange", [&] {
        rtfSQL_->setFont(fixedPitch(rtfSQL_->font()));
        if (!globalInfo_)
            return;
        // Read back after fixedPitch, so the family stored is the corrected one. A size of 10.5 is
        // stored as 10; a font sized in pixels reports -1, which statusFont later skips.
        const QFont font = rtfSQL_->font();
        // Fonts are kept in whole points; a fraction is dropped.
        const auto points = std::int32_t(std::floor(font.pointSizeF()));
        globalInfo_->userProfile()->setStatusFont(font.family(), font.bold(), font.italic(), points,
                                                  font.strikeOut(), font.underline());
    });
}

void StatusWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reporter().guard(source, "UserControl_Resize", [&] {
        rtfSQL_->setGeometry(1, 2, std::max(0, width() - 2), std::max(0, height() - 2));
        // The box lies over the editor's top-right corner, inside its frame and
        // clear of its scroll bar; the editor's right margin keeps the text
        // clear of the box.
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, rtfSQL_);
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rtfSQL_);
        // With an editor at x 1 of width 398, a frame of 1, a scroll bar of 16 and a box of 80,
        // the box starts at 1 + 398 - 1 - 16 - 80 - 4 = 298 and ends 4 pixels before the scroll
        // bar; the margin becomes 16 + 80 + 8 = 104.
        chkVerbose_->move(rtfSQL_->x() + rtfSQL_->width() - frame - scrollBar - chkVerbose_->width() - 4,
                          rtfSQL_->y() + frame);
        rtfSQL_->setRightMargin(scrollBar + chkVerbose_->width() + 8);
    });
}

}  // namespace Moravel
