#include "shell/frmcmdlineopt.h"

#include "shell/cmdline.h"
#include "shell/reporter.h"

#include "controls/common/twipswidget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace Moravel {

namespace {

constexpr auto source = "Tessary.frmCmdLineOpt";

const QRectF nameRow(240, 360, 1875, 195);
const QRectF descriptionRow(2160, 360, 3855, 195);

QLabel* label(QWidget* parent, const QString& name, const QRectF& twips)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(TessaryCCon::pixelsOf(twips));
    return label;
}

// "-n" and, when the option takes a value, " <node>".
QString optionText(const CmdLineOpt& option)
{
    QString text = option.prefixString() + option.name();
    if (!option.valueDesc().isEmpty())
        text += QStringLiteral(" <") + option.valueDesc() + QLatin1Char('>');
    return text;
}

}  // namespace

frmCmdLineOpt::frmCmdLineOpt(const CmdLine& cmdLine)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , lblExeName_(label(this, QStringLiteral("lblExeName"), QRectF(180, 120, 1095, 195)))
    , lblCmdLineOpts_(label(this, QStringLiteral("lblCmdLineOpts"), QRectF(1440, 120, 4875, 435)))
    , fraOptions_(new QGroupBox(QStringLiteral("Options"), this))
    , cmdOK_(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("frmCmdLineOpt"));
    setWindowTitle(QStringLiteral("Tessary Command Line Options"));
    setFixedSize(TessaryCCon::pixelsOf(QRectF(0, 0, 6495, 3495)).size());
    lblCmdLineOpts_->setWordWrap(true);
    lblCmdLineOpts_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fraOptions_->setObjectName(QStringLiteral("fraOptions"));
    fraOptions_->setGeometry(TessaryCCon::pixelsOf(QRectF(180, 660, 6195, 2235)));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(TessaryCCon::pixelsOf(QRectF(5220, 3000, 1155, 375)));
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, [this] { reporter().guard(source, "cmdOK_Click", [&] { accept(); }); });

    reporter().guard(source, "Form_Load", [&] { formLoad(cmdLine); });
}

QString frmCmdLineOpt::usageLine(const CmdLine& cmdLine)
{
    QString line;
    for (const CmdLineOpt& option : cmdLine) {
        const QString text = optionText(option);
        line += (option.isOptional() ? QLatin1Char('[') + text + QLatin1Char(']') : text) + QLatin1Char(' ');
    }
    return line;
}

void frmCmdLineOpt::formLoad(const CmdLine& cmdLine)
{
    QPalette buttonFace = fraOptions_->palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    fraOptions_->setPalette(buttonFace);
    fraOptions_->setAutoFillBackground(true);
    lblExeName_->setText(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                         + QStringLiteral("[.exe]"));
    lblCmdLineOpts_->setText(usageLine(cmdLine));

    int row = 0;
    for (const CmdLineOpt& option : cmdLine) {
        const QPointF down(0, nameRow.height() * row);
        label(fraOptions_, QStringLiteral("lblName(%1)").arg(row), nameRow.translated(down))
            ->setText(optionText(option));
        label(fraOptions_, QStringLiteral("lblDescription(%1)").arg(row), descriptionRow.translated(down))
            ->setText(option.description());
        ++row;
    }
}

}  // namespace Moravel
