/*
 * Builds the dialog that lists the command line options and sizes it to its texts. The constructor
 * places everything at the design positions, formLoad fills in the texts and adds a pair of labels
 * per option, and fitToTexts then measures those labels and moves the parts. The design rectangles
 * are in twips and serve twice, as least sizes and as the source of the gaps kept between the
 * parts when they grow.
 */
#include "shell/frmcmdlineopt.h"

#include "shell/cmdline.h"
#include "shell/reporter.h"

#include "util/twips.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace Moravel {

namespace {

constexpr auto source = "Tessary.frmCmdLineOpt";

const QSizeF formSize(6495, 3495);
const QRectF exeNameBox(180, 120, 1095, 195);
const QRectF usageBox(1440, 120, 4875, 435);
const QRectF optionsBox(180, 660, 6195, 2235);
const QRectF okBox(5220, 3000, 1155, 375);
const QRectF nameRow(240, 360, 1875, 195);
const QRectF descriptionRow(2160, 360, 3855, 195);
// Below the last row in a frame grown for its rows.
constexpr double rowsBottomMargin = 120;

QLabel* label(QWidget* parent, const QString& name, const QRectF& twips)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    TessaryUtil::Twips::place(label, twips);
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

// Naming the window hints one by one leaves only a title and a close button on the frame.
frmCmdLineOpt::frmCmdLineOpt(const CmdLine& cmdLine)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , lblExeName_(label(this, QStringLiteral("lblExeName"), exeNameBox))
    , lblCmdLineOpts_(label(this, QStringLiteral("lblCmdLineOpts"), usageBox))
    , fraOptions_(new QGroupBox(QStringLiteral("Options"), this))
    , cmdOK_(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("frmCmdLineOpt"));
    setWindowTitle(QStringLiteral("Tessary Command Line Options"));
    TessaryUtil::Twips::setFixedSize(this, formSize.width(), formSize.height());
    lblCmdLineOpts_->setWordWrap(true);
    lblCmdLineOpts_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fraOptions_->setObjectName(QStringLiteral("fraOptions"));
    TessaryUtil::Twips::place(fraOptions_, optionsBox);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    TessaryUtil::Twips::place(cmdOK_, okBox);
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, [this] { reporter().guard(source, "cmdOK_Click", [&] { accept(); }); });

    // Texts must be set before they can be measured. If formLoad fails, fitToTexts is skipped and
    // the dialog keeps its design size.
    reporter().guard(source, "Form_Load", [&] {
        formLoad(cmdLine);
        fitToTexts();
    });
}

QString frmCmdLineOpt::usageLine(const CmdLine& cmdLine)
{
    QString line;
    for (const CmdLineOpt& option : cmdLine) {
        const QString text = optionText(option);
        // Optional entries stand in brackets, and a blank follows each entry, the last one
        // included.
        line += (option.isOptional() ? QLatin1Char('[') + text + QLatin1Char(']') : text) + QLatin1Char(' ');
    }
    return line;
}

void frmCmdLineOpt::formLoad(const CmdLine& cmdLine)
{
    // The frame paints its own background in the button colour, which needs both the changed
    // palette and the automatic fill.
    QPalette buttonFace = fraOptions_->palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    fraOptions_->setPalette(buttonFace);
    fraOptions_->setAutoFillBackground(true);
    // Only the last suffix is cut off: "my.tool.exe" shows as "my.tool[.exe]".
    lblExeName_->setText(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                         + QStringLiteral("[.exe]"));
    lblCmdLineOpts_->setText(usageLine(cmdLine));

    int row = 0;
    for (const CmdLineOpt& option : cmdLine) {
        // Rows first stand at the design distance: row 2 is 2 * 195 = 390 twips below row 0.
        // fitToTexts spaces them anew.
        const QPointF down(0, nameRow.height() * row);
        names_ << label(fraOptions_, QStringLiteral("lblName(%1)").arg(row), nameRow.translated(down));
        names_.last()->setText(optionText(option));
        descriptions_ << label(fraOptions_, QStringLiteral("lblDescription(%1)").arg(row),
                               descriptionRow.translated(down));
        descriptions_.last()->setText(option.description());
        ++row;
    }
}

void frmCmdLineOpt::fitToTexts()
{
    using namespace TessaryUtil::Twips;
    const QRect nameBox = toPixels(nameRow);
    const QRect descriptionBox = toPixels(descriptionRow);
    int nameWidth = nameBox.width();
    int descriptionWidth = descriptionBox.width();
    int rowHeight = nameBox.height();
    // The widest and tallest label sets the measure for all rows, so both columns stay aligned.
    for (const QLabel* name : std::as_const(names_)) {
        nameWidth = std::max(nameWidth, name->sizeHint().width());
        rowHeight = std::max(rowHeight, name->sizeHint().height());
    }
    for (const QLabel* description : std::as_const(descriptions_)) {
        descriptionWidth = std::max(descriptionWidth, description->sizeHint().width());
        rowHeight = std::max(rowHeight, description->sizeHint().height());
    }
    // Keeps the design gap between the columns. At 15 twips a pixel the name column spans pixels
    // 16 to 140 and the descriptions start at 144, so the gap is 144 - 140 - 1 = 3; the 1 is there
    // because QRect::right() is the last pixel inside.
    const int descriptionLeft = nameBox.left() + nameWidth + (descriptionBox.left() - nameBox.right() - 1);
    for (int row = 0; row < names_.size(); ++row) {
        const int top = nameBox.top() + row * rowHeight;
        names_.at(row)->setGeometry(nameBox.left(), top, nameWidth, rowHeight);
        descriptions_.at(row)->setGeometry(descriptionLeft, top, descriptionWidth, rowHeight);
    }

    // The frame holds the rows with its design margins; the dialog holds the frame.
    QRect options = toPixels(optionsBox);
    // Adds up the parts from left to right and the two right margins. At 15 twips a pixel and
    // design sizes this is 12 + 144 + 257 + 12 + 8 = 433, exactly the design width, so the dialog
    // widens only when a column does.
    const int formWidth = std::max(toPixelsX(formSize.width()),
                                   options.left() + descriptionLeft + descriptionWidth
                                       + toPixelsX(optionsBox.width() - descriptionRow.right())
                                       + toPixelsX(formSize.width() - optionsBox.right()));
    options.setWidth(formWidth - options.left() - toPixelsX(formSize.width() - optionsBox.right()));

    QRect exeName = lblExeName_->geometry();
    exeName.setSize(exeName.size().expandedTo(lblExeName_->sizeHint()));
    lblExeName_->setGeometry(exeName);
    QRect usage = lblCmdLineOpts_->geometry();
    // The left edge moves first because moveLeft keeps the width; setRight then fixes the final
    // width, on which the height of the wrapped text depends.
    usage.moveLeft(std::max(usage.left(), exeName.right() + 1 + toPixelsX(usageBox.left() - exeNameBox.right())));
    usage.setRight(formWidth - 1 - toPixelsX(formSize.width() - usageBox.right()));
    usage.setHeight(std::max(usage.height(), lblCmdLineOpts_->heightForWidth(usage.width())));
    lblCmdLineOpts_->setGeometry(usage);

    // A usage text of more lines pushes the frame down. With rows of 13 pixels the design height
    // of 149 holds 24 + 9 * 13 + 8, so a tenth row is the first to make the frame grow.
    options.moveTop(std::max(options.top(), usage.bottom() + 1 + toPixelsY(optionsBox.top() - usageBox.bottom())));
    options.setHeight(std::max(options.height(),
                               nameBox.top() + int(names_.size()) * rowHeight + toPixelsY(rowsBottomMargin)));
    fraOptions_->setGeometry(options);
    QRect ok = cmdOK_->geometry();
    // The button follows the frame's lower right corner at the design gap, and the dialog's height
    // is then taken from the button.
    ok.moveTopRight(QPoint(options.right(), options.bottom() + 1 + toPixelsY(okBox.top() - optionsBox.bottom())));
    cmdOK_->setGeometry(ok);
    setFixedSize(formWidth, std::max(toPixelsY(formSize.height()),
                                     ok.bottom() + 1 + toPixelsY(formSize.height() - okBox.bottom())));
}

}  // namespace Moravel
