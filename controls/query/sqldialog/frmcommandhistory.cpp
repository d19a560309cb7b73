/*
 * Shows the statements of a history as shortened rows and keeps their full texts in a list beside
 * them. setCommands fills both in step; get() finds the full text through the key stored in the
 * chosen row and leaves it in import_ before it accepts. The other ways out clear import_ first,
 * so the caller reads import() once the dialog has closed. A resize places the controls anew,
 * reckoned in twips.
 */
#include "controls/query/sqldialog/frmcommandhistory.h"

#include "controls/query/reporter.h"
#include "util/history.h"
#include "util/standardicon.h"
#include "util/twips.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace TessaryQCon {

namespace {

constexpr char source[] = "frmCommandHistory";
constexpr int buttonWidth = 1305;
constexpr int buttonHeight = 375;

}  // namespace

frmCommandHistory::frmCommandHistory(QWidget* parent)
    : QDialog(parent)
    , lstCommands_(new QTreeWidget(this))
    , cmdGet_(new QPushButton(tr("&Get"), this))
    , cmdCancel_(new QPushButton(tr("&Cancel"), this))
{
    using namespace TessaryUtil::Twips;
    setObjectName(QStringLiteral("frmCommandHistory"));
    setWindowTitle(tr("Command History"));
    setWindowIcon(TessaryUtil::standardIcon(QStyle::SP_FileDialogDetailedView, style()));
    lstCommands_->setObjectName(QStringLiteral("lstCommands"));
    lstCommands_->setHeaderLabels({tr("Command")});
    lstCommands_->setRootIsDecorated(false);
    lstCommands_->setSortingEnabled(false);
    lstCommands_->header()->setSectionsClickable(false);
    cmdGet_->setObjectName(QStringLiteral("cmdGet"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    // QDialog makes its push buttons auto-default; with that off, Enter pressed in the list does
    // not click Get or Cancel.
    for (QPushButton* button : {cmdGet_, cmdCancel_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        setSize(button, buttonWidth, buttonHeight);
    }
    setTabOrder(cmdGet_, cmdCancel_);
    // A key release goes to the widget with the focus, so the filter sits on the children as well
    // as on the dialog.
    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(lstCommands_),
                          static_cast<QWidget*>(cmdGet_), static_cast<QWidget*>(cmdCancel_)})
        part->installEventFilter(this);
    connect(cmdGet_, &QPushButton::clicked, this, [this] { guarded(source, "cmdGet_Click", [&] { get(); }); });
    connect(cmdCancel_, &QPushButton::clicked, this,
            [this] { guarded(source, "cmdCancel_Click", [&] { cancel(); }); });
    connect(lstCommands_, &QTreeWidget::itemDoubleClicked, this,
            [this] { guarded(source, "lstCommands_DblClick", [&] { get(); }); });
    setSize(this, 7290, 4305);
}

QString frmCommandHistory::shortened(const QString& statement)
{
    // A break at 12 keeps 12 characters, one at 150 keeps 99.
    const auto cut = [&](qsizetype at) { return statement.left(at < 100 ? at : 99); };
    if (const qsizetype cr = statement.indexOf(QLatin1Char('\r')); cr >= 0)
        return cut(cr) + QStringLiteral("...");
    if (const qsizetype lf = statement.indexOf(QLatin1Char('\n')); lf >= 0)
        return cut(lf) + QStringLiteral(" ...");
    // The dots follow even a short statement without a break: "SELECT 1" is listed as "SELECT 1
    // ...".
    return statement.left(100) + QStringLiteral(" ...");
}

void frmCommandHistory::setCommands(TessaryUtil::History& commands)
{
    guarded(source, "P_SET_Commands", [&] {
        lstCommands_->clear();
        entries_.clear();
        const int count = commands.count();
        for (int i = 1; i <= count; ++i) {
            const QString entry = commands.getNext().toString();
            entries_.append(entry);
            auto* item = new QTreeWidgetItem(lstCommands_, QStringList{shortened(entry)});
            // The key holds the entry's number counted from 1: row "K3" belongs to entries_[2].
            // get() relies on this, so rows and entries_ must be filled together.
            item->setData(0, Qt::UserRole, QStringLiteral("K") + QString::number(i));
        }
    });
}

void frmCommandHistory::setFont(const QFont& font)
{
    guarded(source, "setFont", [&] { lstCommands_->setFont(font); });
}

void frmCommandHistory::get()
{
    const QTreeWidgetItem* item = lstCommands_->currentItem();
    // The current item may be unselected; Get then does nothing and the dialog stays open.
    if (!item || !item->isSelected())
        return;
    const int i = item->data(0, Qt::UserRole).toString().mid(1).toInt();
    // "K3" gives 3 and so index 2; value() gives an empty text for an index outside the list.
    import_ = entries_.value(i - 1);
    accept();
}

void frmCommandHistory::cancel()
{
    import_.clear();
    reject();
}

// Escape acts when it is released, not through the dialog's own key handling.
void frmCommandHistory::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject on the press without passing through cancel(), and import_ would keep
    // its earlier text.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmCommandHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        guarded(source, "Form_KeyUp", [&] { cancel(); });
        // Handled here, the release does not travel on to the parent, where the filter would
        // cancel a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmCommandHistory::closeEvent(QCloseEvent* event)
{
    import_.clear();
    QDialog::closeEvent(event);
}

void frmCommandHistory::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    guarded(source, "Form_Resize", [&] { resizeControls(); });
}

void frmCommandHistory::resizeControls()
{
    using namespace TessaryUtil::Twips;
    const double innerWidth = width() * perPixelX();
    const double innerHeight = height() * perPixelY();
    const double cancelWidth = cmdCancel_->width() * perPixelX();
    const double cancelHeight = cmdCancel_->height() * perPixelY();
    // With a Cancel button of 1305 by 375 twips, a dialog up to 2610 wide or 750 high keeps its
    // last layout.
    if (innerHeight <= 2 * cancelHeight || innerWidth <= 2 * cancelWidth)
        return;
    const double cancelLeft = innerWidth - cancelWidth - 10;
    const double cancelTop = innerHeight - cancelHeight - 10;
    place(cmdCancel_, cancelLeft, cancelTop, cancelWidth, cancelHeight);
    const double getWidth = cmdGet_->width() * perPixelX();
    // Get stands a quarter of its width left of Cancel. At 7290 twips wide, Cancel starts at 5975
    // and Get, 1305 wide, at 4343.75.
    place(cmdGet_, cancelLeft - 5.0 / 4 * getWidth, cancelTop, getWidth, cancelHeight);
    place(lstCommands_, 10, 10, innerWidth - 10, innerHeight - 5.0 / 4 * cancelHeight);
    lstCommands_->setColumnWidth(0, lstCommands_->width());
}

}  // namespace TessaryQCon
