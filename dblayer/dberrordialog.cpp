/*
 * Shows the last database error of a connection: a statement editor with the failing token
 * selected, and six captioned read-only fields below it. The dialog hosts the pane and hands it
 * the connection; showing the dialog lays both out and then copies the connection's error into the
 * pane. The pane never closes anything itself: it emits UnloadRequest, which the dialog answers
 * with reject(), as it does its button. Geometry is kept in twips and converted to pixels where a
 * widget is placed.
 */
#include "dblayer/dberrordialog.h"

#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/reporter.h"
#include "platform/keycodes/keycodes.h"
#include "platform/sqldialect/passwordmask.h"
#include "util/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace TessaryDBL {

namespace {

using namespace TessaryUtil::Twips;

constexpr const char* paneSource = "DBError";
constexpr const char* dialogSource = "BrivaneKX.frmShowDBError";

// Tops of the six fields below the statement, in twips.
constexpr int fieldTops[] = {1440, 1770, 2190, 2520, 2940, 3300};
// Their offsets from the statement's height when the pane grows.
constexpr int grownOffsets[] = {75, 405, 825, 1155, 1575, 1935};

}  // namespace

// The order of the addField calls is the index order of labels_ and fields_, which refreshContext
// and resizeControls rely on, so a new field also needs an entry in both offset tables and in the
// list of values.
DBError::DBError(QWidget* parent)
    : QWidget(parent)
    , tmrUnload_(new QTimer(this))
    , txtStatement_(new PlatformSqlEditor::TessaryDSQLInput(this))
{
    setObjectName(QStringLiteral("ctlDBError"));
    resize(toPixelsX(7080), toPixelsY(3630));
    tmrUnload_->setObjectName(QStringLiteral("tmrUnload"));
    // The 100 ms delay lets the editor's key handler return before the dialog closes. Pressing
    // Escape again within that time restarts the timer, so one request results.
    tmrUnload_->setInterval(100);
    tmrUnload_->setSingleShot(true);
    connect(tmrUnload_, &QTimer::timeout, this, [this] {
        tmrUnload_->stop();
        emit UnloadRequest();
    });

    auto* statementLabel = new QLabel(QStringLiteral("Statement:"), this);
    statementLabel->setObjectName(QStringLiteral("lblStatement"));
    statementLabel->setGeometry(toPixelsX(60), toPixelsY(60), toPixelsX(1215), toPixelsY(255));
    txtStatement_->setObjectName(QStringLiteral("txtStatement"));
    txtStatement_->setGeometry(toPixelsX(1290), toPixelsY(60), toPixelsX(5715), toPixelsY(1000));
    // Escape in the statement field closes the dialog a moment later.
    connect(txtStatement_, &PlatformSqlEditor::TessaryDSQLInput::KeyDown, this, [this](int keyCode, int) {
        if (keyCode == PlatformKeys::vbKeyEscape)
            tmrUnload_->start();
    });

    addField("txtNativeErrorNo", "lblNativeErrorNo", QStringLiteral("Native Error No:"), fieldTops[0]);
    addField("txtErrorText", "lblErrorText", QStringLiteral("Error Text:"), fieldTops[1]);
    addField("txtPosition", "lblPosition", QStringLiteral("Position:"), fieldTops[2]);
    addField("txtTime", "lblTime", QStringLiteral("Time:"), fieldTops[3]);
    addField("txtReturnCode", "lblReturnCode", QStringLiteral("Return Code:"), fieldTops[4]);
    addField("txtSQLState", "lblSQLState", QStringLiteral("SQL State:"), fieldTops[5]);
}

// Appends label and field together, so that equal indexes in labels_ and fields_ always belong to
// one row.
QPlainTextEdit* DBError::addField(const char* name, const char* labelName, const QString& caption, int top)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(labelName));
    label->setGeometry(toPixelsX(60), toPixelsY(top), toPixelsX(1215), toPixelsY(255));
    auto* field = new QPlainTextEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    field->setGeometry(toPixelsX(1290), toPixelsY(top), toPixelsX(5715), toPixelsY(255));
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, colours.color(QPalette::ButtonText));
    field->setPalette(colours);
    labels_.append(label);
    fields_.append(field);
    return field;
}

// Without a connection it returns at once and leaves the pane's contents as they are. Otherwise it
// fills the editor first, because the selection is worked out from the text the editor then holds.
void DBError::refreshContext()
{
    guarded(paneSource, "refreshContext", [&] {
        if (!connection_)
            return;
        Error& error = connection_->error();
        txtStatement_->setReadOnly(false);
        txtStatement_->setText(SqlDialect::maskPasswords(error.lastStatement()));
        // Listed in the order in which the constructor added the fields, since the loop below
        // pairs them by index.
        const QStringList values = {error.lastNativeError(), errorTextWithoutPrefix(error.lastText()),
                                    error.lastPos(),         error.lastTime(),
                                    error.lastRC(),          error.lastSQLState()};
        for (int i = 0; i < fields_.size(); ++i)
            fields_.at(i)->setPlainText(values.at(i));

        const QString statement = txtStatement_->text();
        int start = 0;
        int width = 0;
        // The reported position counts from 1, the selection from 0. With position 8 and token end
        // 13, start is 7 and width 13 - 7 - 1 = 5, so 7 to 12 is selected. Without a token end
        // both stay 0 and the selection is empty.
        if (const int end = errorTokenEnd(error.lastIsError(), error.lastPos(), statement); end > 0) {
            const int position = error.lastPos().toInt();
            start = position > 0 ? position - 1 : 0;
            width = qMax(0, end - start - 1);
        }
        txtStatement_->SetSelectionIndexes(start, start + width);
        txtStatement_->setReadOnly(true);
        txtStatement_->setFocus();
    });
}

void DBError::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event keeps it from travelling on to the dialog, which would handle Escape a
    // second time.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit UnloadRequest();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DBError::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resizeControls();
}

void DBError::resizeControls()
{
    guarded(paneSource, "resizeControls", [&] {
        const int innerWidth = fromPixelsX(width());
        const int innerHeight = fromPixelsY(height());
        // The fields start at 1290 twips and leave 60 free on the right. At 3000 twips or less
        // they keep their last width, so the subtraction cannot turn negative.
        if (innerWidth > 3000) {
            const int fieldWidth = toPixelsX(innerWidth - 1290 - 60);
            txtStatement_->resize(fieldWidth, txtStatement_->height());
            for (QPlainTextEdit* field : fields_)
                field->resize(fieldWidth, field->height());
        }
        if (innerHeight > 3510) {
            // The statement takes whatever height the rows below do not need. A pane of 3780 twips
            // gives 3780 + 1305 - 3970 = 1115, which puts the first row at 1115 + 75 = 1190 and
            // the last at 3050. Lower panes keep the positions they had.
            const int statementHeight = innerHeight + 1305 - 3970;
            txtStatement_->resize(txtStatement_->width(), toPixelsY(statementHeight));
            for (int i = 0; i < fields_.size(); ++i) {
                const int top = toPixelsY(statementHeight + grownOffsets[i]);
                fields_.at(i)->move(fields_.at(i)->x(), top);
                labels_.at(i)->move(labels_.at(i)->x(), top);
            }
        }
    });
}

frmShowDBError::frmShowDBError(QWidget* parent)
    : QDialog(parent)
    , ctlDBError_(new DBError(this))
    , cmdOk_(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("frmShowDBError"));
    setWindowTitle(QStringLiteral("Database Error"));
    resize(toPixelsX(8070), toPixelsY(4530));
    ctlDBError_->setGeometry(0, 0, toPixelsX(8025), toPixelsY(3930));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setGeometry(toPixelsX(3264), toPixelsY(4068), toPixelsX(1200), toPixelsY(375));
    cmdOk_->setDefault(true);
    connect(cmdOk_, &QPushButton::clicked, this, [this] { guarded(dialogSource, "cmdOk_Click", [&] { reject(); }); });
    connect(ctlDBError_, &DBError::UnloadRequest, this,
            [this] { guarded(dialogSource, "ctlDBError_UnloadRequest", [&] { reject(); }); });
}

void frmShowDBError::setConnection(Connection* connection)
{
    ctlDBError_->setConnection(connection);
}

// The error is read on each show, so the connection has to be set before the dialog is shown.
void frmShowDBError::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded(dialogSource, "Form_Paint", [&] {
        ResizeControls();
        ctlDBError_->refreshContext();
    });
}

void frmShowDBError::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ResizeControls();
}

// Reserves a strip of two button heights at the bottom and gives the pane the rest; resizing the
// pane in turn makes it arrange its own fields.
void frmShowDBError::ResizeControls()
{
    guarded(dialogSource, "ResizeControls", [&] {
        ctlDBError_->resize(width(), ctlDBError_->height());
        const int buttonHeight = fromPixelsY(cmdOk_->height());
        // With a height of 4530 and a button of 375 twips, 3780 remain for the pane, and the
        // button's top lands at 3780 + 187 = 3967, about the middle of the strip.
        const int available = fromPixelsY(height()) - 2 * buttonHeight;
        const int left = fromPixelsX(frameGeometry().width()) / 2 - fromPixelsX(cmdOk_->width()) / 2;
        // When hardly any height is left, the pane gets a fixed height that runs past the dialog's
        // edge, and the button keeps its vertical place.
        if (available <= 100) {
            ctlDBError_->resize(ctlDBError_->width(), toPixelsY(4860));
        } else {
            ctlDBError_->resize(ctlDBError_->width(), toPixelsY(available));
            cmdOk_->move(cmdOk_->x(), toPixelsY(available + buttonHeight / 2));
        }
        // A dialog narrower than its button would give a negative left edge, so the button then
        // stays where it is.
        if (left > 0)
            cmdOk_->move(toPixelsX(left), cmdOk_->y());
    });
}

}  // namespace TessaryDBL
