/*
 * Builds an application-modal about box whose size follows its contents. The constructor makes the
 * widgets, and formLoad fills, measures and places them. The order there matters: the text lines
 * and the list's rows and columns must be ready before contentSize measures them, and OK and the
 * list are placed from the edges of the size it returns. Layout is reckoned in twips, while
 * widgets report pixels, so measured sizes are converted first.
 */
#include "controls/common/frmabout.h"

#include "controls/common/files.h"
#include "controls/common/strings.h"
#include "controls/common/twipswidget.h"
#include "util/twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace TessaryCCon {

namespace {

const QSizeF boxSize(4290, 3720);
const QSizeF okSize(1095, 375);
const QSizeF filesLabelSize(4095, 255);

struct ListColumn {
    const char* caption;
    double width;
};
// Widths are in twips and act as minimums, which fitColumns raises for longer texts.
constexpr ListColumn listColumns[] = {{"Name", 1440}, {"Version", 720}, {"Date", 1080}, {"Location", 1440}};

QSizeF twipsSizeOf(const QSize& pixels)
{
    const QPointF size = twipsOf(QPointF(pixels.width(), pixels.height()));
    return QSizeF(size.x(), size.y());
}

QSizeF twipsSizeOf(const QWidget* widget)
{
    return twipsSizeOf(widget->size());
}

// The list's height in a box `height` high with "Files:" at `filesTop`: it
// ends above OK by two thirds of OK's height and by 120 more.
double listHeightIn(double height, double filesTop)
{
    // A height of 3720 and filesTop 1020 give 3285 - 250 - 1020 - 120 = 1895. The division by 3 is
    // on whole numbers.
    const double okTop = height - okSize.height() - 60;
    return okTop - double(std::lround(2 * okSize.height()) / 3) - filesTop - 120;
}

}  // namespace

// The dialog owns its child widgets. The file list is read only during construction and not kept,
// so it stays the caller's.
frmAbout::frmAbout(int idsAppName, const QString& version, const Files* files)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , lblInfo_{new QLabel(this), new QLabel(this), new QLabel(this)}
    , lblFiles_(new QLabel(QStringLiteral("Files:"), this))
    , lvwFiles_(new QTreeWidget(this))
    , cmdOK_(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowModality(Qt::ApplicationModal);
    for (std::size_t i = 0; i < lblInfo_.size(); ++i)
        lblInfo_[i]->setObjectName(QStringLiteral("lblInfo(%1)").arg(i));
    lblFiles_->setObjectName(QStringLiteral("lblFiles"));
    TessaryUtil::Twips::setSize(lblFiles_, filesLabelSize.width(), filesLabelSize.height());
    // Hidden explicitly, as the label would otherwise appear with the dialog even when no files
    // are given; the same holds for the list below.
    lblFiles_->hide();
    lvwFiles_->setObjectName(QStringLiteral("lvwFiles"));
    lvwFiles_->setRootIsDecorated(false);
    lvwFiles_->setColumnCount(int(std::size(listColumns)));
    QStringList captions;
    for (const ListColumn& column : listColumns)
        captions << QString::fromLatin1(column.caption);
    lvwFiles_->setHeaderLabels(captions);
    lvwFiles_->hide();
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    formLoad(idsAppName, version, files);
}

void frmAbout::formLoad(int idsAppName, const QString& version, const Files* files)
{
    lblInfo_[1]->setText(loadResString(idsAppName) + QStringLiteral(", ")
                         + (version.isEmpty() ? loadResString(IDSVersion74) : version));
    lblInfo_[0]->setText(loadResString(IDSDatabaseMaker) + QLatin1Char(' ') + loadResString(IDSDatabaseName));
    lblInfo_[2]->setText(loadResString(IDSNotice));
    QRectF info;
    for (std::size_t i = 0; i < lblInfo_.size(); ++i) {
        lblInfo_[i]->adjustSize();
        const QSizeF size = twipsSizeOf(lblInfo_[i]);
        info = QRectF(QPointF(120, (size.height() + 60) * double(i) + 120), size);
        TessaryUtil::Twips::place(lblInfo_[i], info);
    }
    // After the loop, info holds the notice line: top 630 and height 195 put "Files:" at 1020.
    const QRectF filesLabel(QPointF(120, info.top() + 2 * info.height()), filesLabelSize);
    if (files) {
        // Passing the list as parent appends the row and gives the list ownership of it.
        for (const auto& file : *files)
            new QTreeWidgetItem(lvwFiles_,
                                {file->name(), file->versionString(), file->fileDateString(), file->path()});
        fitColumns();
    }
    const QSizeF content = contentSize(files != nullptr, filesLabel.top());
    TessaryUtil::Twips::setFixedSize(this, content.width(), content.height());
    // The size is read back from the dialog, so OK is placed against the edges it really has in
    // whole pixels.
    const QSizeF inner = twipsSizeOf(this);
    const QRectF ok(QPointF(inner.width() - okSize.width() - 60, inner.height() - okSize.height() - 60), okSize);
    TessaryUtil::Twips::place(cmdOK_, ok);
    if (!files)
        return;

    TessaryUtil::Twips::place(lblFiles_, filesLabel);
    const double listTop = filesLabel.bottom() + 50;
    const double listHeight = listHeightIn(inner.height(), filesLabel.top());
    // The 180 is the 120 left of the list plus 60 on its right.
    TessaryUtil::Twips::place(lvwFiles_, 120, listTop, inner.width() - 180, listHeight);
    lblFiles_->show();
    lvwFiles_->show();
}

void frmAbout::fitColumns()
{
    // QTreeView makes sizeHintForColumn protected, so it is called through the base class, where
    // it is public.
    const QAbstractItemView& view = *lvwFiles_;
    for (int i = 0; i < int(std::size(listColumns)); ++i) {
        // At 15 twips a pixel, 720 twips are 48 pixels; a text needing 62 makes the column 62
        // wide.
        const int design = TessaryUtil::Twips::toPixelsX(listColumns[i].width);
        const int content = std::max(view.sizeHintForColumn(i), lvwFiles_->header()->sectionSizeHint(i));
        lvwFiles_->setColumnWidth(i, std::max(design, content));
    }
}

QSizeF frmAbout::contentSize(bool withFiles, double filesTop) const
{
    QSizeF size = boxSize;
    // QRect::right() is the last pixel inside, hence the + 1 for the true edge. The 120 leaves the
    // same margin on the right as on the left.
    for (const QLabel* line : lblInfo_)
        size.setWidth(std::max(size.width(), twipsSizeOf(QSize(line->geometry().right() + 1, 0)).width() + 120));
    if (!withFiles)
        return size;
    // Every column whole beside a vertical scroll bar, every row below the header.
    int listWidth = 2 * lvwFiles_->frameWidth() + lvwFiles_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i = 0; i < lvwFiles_->columnCount(); ++i)
        listWidth += lvwFiles_->columnWidth(i);
    const int rows = lvwFiles_->topLevelItemCount();
    // One row's height stands for all of them, and an empty list needs only its header and frame.
    const int listHeight = 2 * lvwFiles_->frameWidth() + lvwFiles_->header()->sizeHint().height()
                           + (rows > 0 ? rows * lvwFiles_->sizeHintForRow(0) : 0);
    const QSizeF list = twipsSizeOf(QSize(listWidth, listHeight));
    size.setWidth(std::max(size.width(), list.width() + 180));
    // The box grows by just what the list lacks: with 1895 available and 2500 needed, 3720 becomes
    // 4325. A shorter list adds nothing, so the box never shrinks.
    size.setHeight(size.height() + std::max(0.0, list.height() - listHeightIn(size.height(), filesTop)));
    return size;
}

}  // namespace TessaryCCon
