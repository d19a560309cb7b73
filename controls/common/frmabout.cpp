#include "controls/common/frmabout.h"

#include "controls/common/files.h"
#include "controls/common/strings.h"
#include "controls/common/twipswidget.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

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
constexpr ListColumn listColumns[] = {{"Name", 1440}, {"Version", 720}, {"Date", 1080}, {"Location", 1440}};

QSizeF twipsSizeOf(const QWidget* widget)
{
    const QPointF size = twipsOf(QPointF(widget->width(), widget->height()));
    return QSizeF(size.x(), size.y());
}

}  // namespace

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
    setFixedSize(pixelsOf(QRectF(QPointF(), boxSize)).size());
    for (std::size_t i = 0; i < lblInfo_.size(); ++i)
        lblInfo_[i]->setObjectName(QStringLiteral("lblInfo(%1)").arg(i));
    lblFiles_->setObjectName(QStringLiteral("lblFiles"));
    lblFiles_->resize(pixelsOf(QRectF(QPointF(), filesLabelSize)).size());
    lblFiles_->hide();
    lvwFiles_->setObjectName(QStringLiteral("lvwFiles"));
    lvwFiles_->setRootIsDecorated(false);
    lvwFiles_->setColumnCount(int(std::size(listColumns)));
    QStringList captions;
    for (const ListColumn& column : listColumns)
        captions << QString::fromLatin1(column.caption);
    lvwFiles_->setHeaderLabels(captions);
    for (int i = 0; i < int(std::size(listColumns)); ++i)
        lvwFiles_->setColumnWidth(i, pixelsOf(QRectF(0, 0, listColumns[i].width, 0)).width());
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
        lblInfo_[i]->setGeometry(pixelsOf(info));
    }
    const QSizeF inner = twipsSizeOf(this);
    const QRectF ok(QPointF(inner.width() - okSize.width() - 60, inner.height() - okSize.height() - 60), okSize);
    cmdOK_->setGeometry(pixelsOf(ok));
    if (!files)
        return;

    for (const auto& file : *files)
        new QTreeWidgetItem(lvwFiles_, {file->name(), file->versionString(), file->fileDateString(), file->path()});
    const QRectF filesLabel(QPointF(120, info.top() + 2 * info.height()), filesLabelSize);
    lblFiles_->setGeometry(pixelsOf(filesLabel));
    const double listTop = filesLabel.bottom() + 50;
    const double listHeight =
        ok.top() - double(std::lround(2 * ok.height()) / 3) - filesLabel.top() - 120;
    lvwFiles_->setGeometry(pixelsOf(QRectF(120, listTop, inner.width() - 180, listHeight)));
    lblFiles_->show();
    lvwFiles_->show();
}

}  // namespace TessaryCCon
