#include "shell/statuswindow.h"

#include "shell/reporter.h"

#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/sqleditor/tessarydsqlinput.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>

namespace Moravel {

namespace {

constexpr char source[] = ".StatusWindow";

}  // namespace

StatusWindow::StatusWindow(QWidget* parent)
    : QWidget(parent),
      rtfSQL_(new PlatformSqlEditor::TessaryDSQLInput(this)),
      chkVerbose_(new QCheckBox(QStringLiteral("&Trace All"), this)),
      mnuStatusWindow_(new QMenu(QStringLiteral("&Status Window"), this))
{
    reporter().guard(source, "UserControl_Initialize", [&] {
        rtfSQL_->setObjectName(QStringLiteral("rtfSQL"));
        rtfSQL_->setTextLimit(protocolTextLimit);
        rtfSQL_->setReadOnly(true);
        chkVerbose_->setObjectName(QStringLiteral("chkVerbose"));
        chkVerbose_->adjustSize();
        chkVerbose_->raise();
        QObject::connect(chkVerbose_, &QCheckBox::toggled, this, [this] { chkVerbose_Click(); });
    });

    mnuStatusWindow_->setObjectName(QStringLiteral("mnuStatusWindow"));
    mnuTraceAll_ = mnuStatusWindow_->addAction(QStringLiteral("&Trace All"));
    mnuTraceAll_->setObjectName(QStringLiteral("mnuTraceAll"));
    mnuTraceAll_->setCheckable(true);
    QObject::connect(mnuTraceAll_, &QAction::triggered, this, [this] { mnuTraceAll_Click(); });
    mnuStatusWindow_->addSeparator()->setObjectName(QStringLiteral("mnuSeperator1"));
    mnuClearWindow_ = mnuStatusWindow_->addAction(QStringLiteral("&Clear"));
    mnuClearWindow_->setObjectName(QStringLiteral("mnuClearWindow"));
    mnuClearWindow_->setShortcut(Qt::Key_F2);
    // F2 clears only while the focus is in this window.
    mnuClearWindow_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuClearWindow_);
    QObject::connect(mnuClearWindow_, &QAction::triggered, this, [this] { mnuClearWindow_Click(); });
    mnuSelectAll_ = mnuStatusWindow_->addAction(QStringLiteral("&Select All"));
    mnuSelectAll_->setObjectName(QStringLiteral("mnuSelectAll"));
    QObject::connect(mnuSelectAll_, &QAction::triggered, this, [this] { mnuSelectAll_Click(); });

    rtfSQL_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(rtfSQL_, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& position) { mnuStatusWindow_->popup(rtfSQL_->mapToGlobal(position)); });
}

void StatusWindow::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    reporter().guard(source, "P_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        if (!globalInfo_)
            return;
        QString name;
        bool bold = false, italic = false, strikeOut = false, underline = false;
        std::int32_t size = 0;
        globalInfo_->userProfile()->getStatusFont(name, bold, italic, size, strikeOut, underline);
        QFont font = rtfSQL_->font();
        font.setFamily(name);
        font.setBold(bold);
        font.setItalic(italic);
        if (size > 0)
            font.setPointSize(size);
        font.setStrikeOut(strikeOut);
        font.setUnderline(underline);
        rtfSQL_->setFont(font);

        rtfSQL_->setReadOnly(false);
        rtfSQL_->setText(QString());
        rtfSQL_->setReadOnly(true);
        rtfSQL_->update();

        const bool verbose = globalInfo_->conMan()->statusVerbose();
        chkVerbose_->setChecked(verbose);
    });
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
        if (!globalInfo_)
            return;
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
        chkVerbose_->move(rtfSQL_->x() + rtfSQL_->width() - chkVerbose_->width() - 4, rtfSQL_->y() - 5);
    });
}

}  // namespace Moravel
