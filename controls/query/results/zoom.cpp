/*
 * Shows a text and, on request, its bytes in hexadecimal, and keeps the selections of the two
 * panes in step. setZoomText stores the value together with its bytes; toggleHex then converts
 * these piece by piece while events keep running, so the user can cancel and the control may even
 * be destroyed meanwhile. The event filter on both panes notes the active one and hands key and
 * mouse releases to the matching handler, which translates between character and byte offsets.
 * Closing or hiding the control ends this linking.
 */
#include "controls/query/results/zoom.h"

#include "controls/query/reporter.h"
#include "platform/varnutil/varnutil.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace TessaryQCon {

namespace {

constexpr auto source = "Zoom";
constexpr int segmentSize = 4096;

QPlainTextEdit* makePane(QWidget* parent, const QString& name)
{
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // The pane's own menu is off because eventFilter opens mnuZoom_ on a right click.
    pane->setContextMenuPolicy(Qt::NoContextMenu);
    return pane;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    TessaryUtil::Twips::setSize(button, 1260, 325);
    return button;
}

// The keys whose release moves the caret in a way the other pane follows.
bool linksSelection(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// Both ends are capped at the last caret position, since setPosition refuses one outside the
// document. characterCount includes the final paragraph mark: "abc" counts 4, so the cap is 3.
void select(QPlainTextEdit& pane, qsizetype start, int length)
{
    QTextCursor cursor = pane.textCursor();
    const int end = pane.document()->characterCount() - 1;
    cursor.setPosition(int(std::min<qsizetype>(start, end)));
    cursor.setPosition(int(std::min<qsizetype>(start + length, end)), QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
    pane.viewport()->update();
}

}  // namespace

Zoom::Zoom(QWidget* parent) : QWidget(parent)
{
    using namespace TessaryUtil::Twips;
    setObjectName(QStringLiteral("Zoom"));
    setSize(this, 5640, 4395);

    txtZoomValue_ = makePane(this, QStringLiteral("txtZoomValue"));
    place(txtZoomValue_, 0, 0, 5415, 2055);
    txtZoomValueHex_ = makePane(this, QStringLiteral("txtZoomValueHex"));
    place(txtZoomValueHex_, 0, 2040, 5415, 1815);
    txtZoomValueHex_->hide();

    gauHex_ = new QProgressBar(this);
    gauHex_->setObjectName(QStringLiteral("gauHex"));
    gauHex_->setTextVisible(false);
    place(gauHex_, 60, 3945, 2280, 325);
    gauHex_->hide();
    cmdCancel_ = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    placeAt(cmdCancel_, 2535, 4155);
    cmdCancel_->hide();
    cmdClose_ = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    placeAt(cmdClose_, 4290, 4185);
    lblOffset_ = new QLabel(QStringLiteral("Offset: 0"), this);
    lblOffset_->setObjectName(QStringLiteral("lblOffset"));
    place(lblOffset_, 255, 4365, 2115, 375);

    mnuZoom_ = new QMenu(QStringLiteral("&Zoom"), this);
    mnuZoomCopy_ = mnuZoom_->addAction(QStringLiteral("&Copy"));
    mnuZoomHex_ = mnuZoom_->addAction(QStringLiteral("&Hex"));
    mnuZoomHex_->setCheckable(true);
    mnuZoomHex_->setEnabled(false);
    // The check is toggled by the command itself, so that a refused command
    // leaves it alone.
    connect(mnuZoomHex_, &QAction::triggered, this, [this](bool checked) {
        {
            const QSignalBlocker blocker(mnuZoomHex_);
            mnuZoomHex_->setChecked(!checked);
        }
        toggleHex();
    });
    connect(mnuZoomCopy_, &QAction::triggered, this, [this] { guarded(source, "mnuZoomCopy_Click", [&] { copy(); }); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { guarded(source, "cmdClose_Click", [&] { close(); }); });

    // Mouse events reach the viewport, key and focus events the pane itself, so both need the
    // filter.
    for (QPlainTextEdit* pane : {txtZoomValue_, txtZoomValueHex_}) {
        pane->installEventFilter(this);
        pane->viewport()->installEventFilter(this);
    }
}

Zoom::~Zoom()
{
    linkSelections_ = false;
}

void Zoom::setZoomText(const QString& value)
{
    guarded(source, "P_LET ZoomText", [&] {
        value_ = value;
        // With all characters below 0x100 a byte offset equals a character index. A single
        // character beyond that puts the whole value into UTF-8: "é" is one byte alone, but two
        // once the text also holds "€".
        singleByte_ = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x100; });
        bytes_ = singleByte_ ? value.toLatin1() : value.toUtf8();
        txtZoomValue_->setPlainText(value);
        mnuZoomHex_->setEnabled(!value.isEmpty());
    });
}

QString Zoom::zoomText() const
{
    return guarded(source, "P_Get zoomText", [&] { return txtZoomValue_->toPlainText(); }, QString());
}

QString Zoom::zoomTextHex() const
{
    return guarded(source, "P_Get zoomTextHex", [&] { return txtZoomValueHex_->toPlainText(); }, QString());
}

void Zoom::toggleHex()
{
    guarded(source, "mnuZoomHex_Click", [&] {
        // ascToHex lets events run, so the command can arrive again during a conversion.
        if (converting_)
            return;  // one conversion at a time
        mnuZoomHex_->setChecked(!mnuZoomHex_->isChecked());
        if (mnuZoomHex_->isChecked()) {
            const QPointer<Zoom> self(this);
            // The control may be gone when this returns, so `self` is tested before a member is
            // touched.
            const QString hex = ascToHex();
            if (!self)
                return;
            txtZoomValueHex_->setPlainText(hex);
        } else {
            txtZoomValueHex_->clear();
            // A cancelled conversion leaves its partial text in the pane with the command checked.
            // The next one can only start after this branch, which clears the flag for it.
            cancelled_ = false;
        }
        resizeControls();
    });
}

// Converts in pieces of up to 4096 bytes, with three characters of output for each byte. 10000
// bytes in full pieces make steps of 4096, 4096 and 1808 and a text of 30000 characters. A count
// of 0 ends the loop.
QString Zoom::ascToHex()
{
    const QPointer<Zoom> self(this);
    const QPointer<QWidget> owner(parentWidget());
    if (owner)
        owner->setCursor(Qt::BusyCursor);
    cmdClose_->setEnabled(false);
    converting_ = true;

    PlatformVarnutil::HexSegment segment;
    segment.segmentSize = segmentSize;
    segment.length = std::int32_t(bytes_.size());
    segment.input = bytes_;
    segment.output = QString(3 * segmentSize, QChar(0));

    gauHex_->setRange(0, segment.length);
    gauHex_->setValue(0);
    gauHex_->show();
    cmdCancel_->show();
    lblOffset_->hide();

    QString result;
    result.reserve(3 * bytes_.size());
    for (std::int32_t count = PlatformVarnutil::asciiToHexSegmented(segment); count > 0;) {
        result.append(QStringView(segment.output).left(3 * count));
        gauHex_->setValue(gauHex_->value() + count);
        count = PlatformVarnutil::asciiToHexSegmented(segment);
        QCoreApplication::processEvents();
        // Events may have destroyed the control; from there on no member may be used, so the
        // cleanup below is skipped.
        if (!self)
            return {};
        // What was appended so far is kept; the piece already converted ahead is dropped.
        if (cancelled_)
            break;
    }

    converting_ = false;
    gauHex_->hide();
    cmdCancel_->hide();
    lblOffset_->show();
    if (owner)
        owner->unsetCursor();
    cmdClose_->setEnabled(true);
    return result;
}

void Zoom::copy()
{
    QPlainTextEdit* pane = activePane();
    if (!pane)
        return;
    // selectedText separates lines by U+2029, which is turned into newlines for other programs.
    const QString selected = pane->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(selected.isEmpty() ? pane->toPlainText() : selected);
}

void Zoom::close()
{
    txtZoomValue_->clear();
    txtZoomValueHex_->clear();
    linkSelections_ = false;
    emit CloseMe();
}

// The focused pane comes first. If the focus is elsewhere, the pane last used counts; that may be
// null, and copy then does nothing.
QPlainTextEdit* Zoom::activePane() const
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == txtZoomValue_ || focus == txtZoomValueHex_)
        return static_cast<QPlainTextEdit*>(focus);
    return activePane_;
}

// In a UTF-8 value the offset is the encoded length of the text before the index: in "a€b" index 2
// gives 1 + 3 = 4. An index past the end counts as the end.
qsizetype Zoom::byteOffsetOf(qsizetype index) const
{
    index = std::min(index, value_.size());
    return singleByte_ ? index : QStringView(value_).left(index).toUtf8().size();
}

qsizetype Zoom::characterAt(qsizetype byteOffset) const
{
    if (singleByte_)
        return byteOffset;
    // The character whose UTF-8 bytes hold the offset: count the lead bytes before it.
    const qsizetype end = std::min(byteOffset + 1, bytes_.size());
    // Starting at -1 makes the first lead byte index 0. In "a€b" offset 2 lies inside "€": of the
    // bytes 0 to 2 two are lead bytes, so the result is 1.
    qsizetype index = -1;
    for (qsizetype i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(bytes_[i]);
        if ((byte & 0xC0) != 0x80)
            index += byte >= 0xF0 ? 2 : 1;  // four-byte sequences are surrogate pairs
    }
    return std::max<qsizetype>(index, 0);
}

void Zoom::textSelChange()
{
    if (!linkSelections_)
        return;
    guarded(source, "ZoomValueSelChange", [&] {
        const qsizetype byte = byteOffsetOf(txtZoomValue_->textCursor().position());
        // After a cancelled conversion the hex text may end before this byte, so its length is
        // tested too.
        if (activePane_ == txtZoomValue_ && txtZoomValueHex_->isVisible()
            && 3 * byte <= txtZoomValueHex_->document()->characterCount() - 1) {
            // Byte n starts at character 3n, and 2 leaves out the third character of its group:
            // byte 5 selects characters 15 and 16.
            select(*txtZoomValueHex_, 3 * byte, 2);
            txtZoomValueHex_->setFocus();
            activePane_ = txtZoomValueHex_;
        }
        showOffset(byte);
    });
}

void Zoom::hexSelChange()
{
    if (!linkSelections_)
        return;
    guarded(source, "ZoomValueHexSelChange", [&] {
        // The division maps all three characters of a group to one byte: positions 15, 16 and 17
        // give byte 5. Unlike textSelChange, this handler leaves the focus where it is.
        const qsizetype byte = txtZoomValueHex_->textCursor().position() / 3;
        if (activePane_ == txtZoomValueHex_ && txtZoomValue_->isVisible() && byte <= bytes_.size())
            select(*txtZoomValue_, characterAt(byte), 1);
        showOffset(byte);
    });
}

void Zoom::showOffset(qsizetype byteOffset)
{
    lblOffset_->setText(QStringLiteral("Offset: ") + QString::number(byteOffset));
}

bool Zoom::eventFilter(QObject* watched, QEvent* event)
{
    QPlainTextEdit* pane = nullptr;
    for (QPlainTextEdit* candidate : {txtZoomValue_, txtZoomValueHex_})
        if (watched == candidate || watched == candidate->viewport())
            pane = candidate;
    if (!pane)
        return QWidget::eventFilter(watched, event);

    const auto selChange = [&] {
        activePane_ = pane;
        if (pane == txtZoomValue_)
            textSelChange();
        else
            hexSelChange();
    };
    switch (event->type()) {
    case QEvent::FocusIn:
        activePane_ = pane;
        break;
    // At the release the pane has already moved its caret, so the handlers read the new position.
    case QEvent::KeyRelease:
        if (linksSelection(static_cast<QKeyEvent*>(event)->key()))
            selChange();
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            selChange();
        } else if (mouse->button() == Qt::RightButton) {
            activePane_ = pane;
            mnuZoom_->popup(mouse->globalPosition().toPoint());
            // Ends the event here; the other events go on to the pane.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Zoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded(source, "UserControl_Resize", [&] { resizeControls(); });
}

void Zoom::hideEvent(QHideEvent* event)
{
    // Only a hide of the control itself, not of its window being minimised.
    if (!event->spontaneous())
        linkSelections_ = false;
    QWidget::hideEvent(event);
}

// Places the controls for the current size and the state of the hex command, so toggleHex must set
// the check before calling it. Widths change only when the control is wider than four Close
// buttons, heights only when it is taller than three; below that the old layout stays.
void Zoom::resizeControls()
{
    using namespace TessaryUtil::Twips;
    const int w = widthOf(this);
    const int h = heightOf(this);
    const int closeWidth = widthOf(cmdClose_);
    const int closeHeight = heightOf(cmdClose_);
    const int cancelWidth = widthOf(cmdCancel_);

    if (4 * closeWidth < w) {
        setWidth(txtZoomValue_, w);
        setWidth(txtZoomValueHex_, w);
        // With w = 5640 and both buttons 1260 wide, Close goes to 5640 - 1272 = 4368 and Cancel to
        // 4368 - 1512 = 2856.
        const int closeLeft = w - (100 * closeWidth) / 99;
        const int cancelLeft = closeLeft - (6 * cancelWidth) / 5;
        setLeft(cmdClose_, closeLeft);
        setLeft(cmdCancel_, cancelLeft);
        place(gauHex_, 10, topOf(gauHex_), cancelLeft - cancelWidth / 5, heightOf(gauHex_));
        place(lblOffset_, 10, topOf(lblOffset_), closeLeft - closeWidth / 5, heightOf(lblOffset_));
    }
    if (3 * closeHeight >= h)
        return;
    const int bottom = (5 * closeHeight) / 4;
    if (mnuZoomHex_->isChecked()) {
        // With h = 4395 and a button height of 325, `bottom` is 406. The text pane gets 2197 - 60
        // - 406 = 1731, and the hex pane starts at 1791 with height 2198.
        const int textHeight = h / 2 - 60 - bottom;
        place(txtZoomValue_, leftOf(txtZoomValue_), 0, widthOf(txtZoomValue_), textHeight);
        const int hexTop = textHeight + 60;
        place(txtZoomValueHex_, leftOf(txtZoomValueHex_), hexTop, widthOf(txtZoomValueHex_), h - hexTop - bottom);
        txtZoomValueHex_->show();
    } else {
        setHeight(txtZoomValue_, h - bottom);
        txtZoomValueHex_->hide();
    }
    setTop(cmdClose_, h - closeHeight);
    setTop(gauHex_, h - (10 * closeHeight) / 9);
    setTop(cmdCancel_, h - closeHeight);
    // On the buttons' line, no higher than they.
    place(lblOffset_, leftOf(lblOffset_), h - closeHeight, widthOf(lblOffset_),
          std::min(heightOf(lblOffset_), closeHeight));
}

}  // namespace TessaryQCon
