/*
 * Carries three session values from fields to drop-down lists and back. Each value setter stores
 * its field and refreshes all three lists from the fields; the lists are read back only when OK is
 * clicked, so after Cancel the getters still give what was set. setFileType() changes the SQL mode
 * list but not its field, so a value setter called after it would undo that selection.
 */
#include "controls/catalogview/frmproperties.h"

#include "controls/catalogview/reporter.h"
#include "controls/catalogview/strings.h"
#include "dblayer/enums.h"
#include "management/session/enums.h"
#include "util/twips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace TessaryCV {

namespace {

constexpr const char* source = "frmProperties";

// List positions of the SQL modes and isolation levels.
constexpr std::int32_t sqlModes[] = {TessaryDBL::Internal, TessaryDBL::DB2, TessaryDBL::Ansi, TessaryDBL::Oracle};
constexpr std::int32_t isoLevels[] = {TessaryDBL::UnCommitted, TessaryDBL::Committed, TessaryDBL::Repeatable,
                                      TessaryDBL::Serializable};

// Gives the list position of a value, for example 2 for Repeatable in isoLevels. The result for an
// unknown value, -1, is also the index with which a combo box shows no selection.
template <std::size_t N>
int positionOf(const std::int32_t (&values)[N], std::int32_t value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == value)
            return int(i);
    return -1;
}

QComboBox* dropDown(QWidget* parent, const char* name, std::initializer_list<int> strings)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    for (int id : strings)
        list->addItem(loadString(id));
    return list;
}

}  // namespace

frmProperties::frmProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Session Mode"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    TessaryUtil::Twips::setFixedSize(this, 4035, 2340);

    lstCommitMode_ = dropDown(this, "lstCommitMode", {330, 331});
    // The string ids here and in the next list must keep the order of sqlModes and isoLevels,
    // because a list position is used directly as an index into those arrays.
    lstSQLMode_ = dropDown(this, "lstSQLMode", {321, 322, 323, 324});
    lstIsolationlevel_ = dropDown(this, "lstIsolationlevel", {301, 302, 303, 304});
    auto* cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Auto Commit Mode:"), this), 0, 0);
    grid->addWidget(lstCommitMode_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("SQL Mode:"), this), 1, 0);
    grid->addWidget(lstSQLMode_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Isolation Level:"), this), 2, 0);
    grid->addWidget(lstIsolationlevel_, 2, 1, 1, 2);
    grid->addWidget(cmdOk, 3, 1);
    grid->addWidget(cmdCancel, 3, 2);

    connect(cmdOk, &QPushButton::clicked, this, &frmProperties::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProperties::cmdCancel_Click);
    // Escape and the close box count as Cancel.
    connect(this, &QDialog::rejected, this, [this] { ok_ = false; });
    // Needs all three lists, so it runs after they are made; they then match the fields even
    // before a setter is called.
    setItemAttributes();
}

void frmProperties::setAutoCommitMode(std::int32_t mode)
{
    autoCommitMode_ = mode;
    setItemAttributes();
}

void frmProperties::setSQLMode(std::int32_t mode)
{
    sqlMode_ = mode;
    setItemAttributes();
}

void frmProperties::setIsoLevel(std::int32_t level)
{
    isoLevel_ = level;
    setItemAttributes();
}

void frmProperties::setFileType(std::int32_t fileType)
{
    guarded(source, "P_LET fileType", [&] {
        fileType_ = fileType;
        lstCommitMode_->setEnabled(false);
        lstSQLMode_->setEnabled(false);
        if (fileType == TessaryMan::fileTypeStatement) {
            lstCommitMode_->setEnabled(true);
            lstSQLMode_->setEnabled(true);
        } else {
            // Position 0 is Internal in sqlModes. The field sqlMode_ keeps its old value until OK,
            // when getItemAttributes() reads this position and stores Internal.
            lstSQLMode_->setCurrentIndex(0);
        }
    });
}

void frmProperties::setItemAttributes()
{
    guarded(source, "setItemAttributes", [&] {
        // Any value other than AutoCommitOn selects the second entry.
        lstCommitMode_->setCurrentIndex(autoCommitMode_ == TessaryDBL::AutoCommitOn ? 0 : 1);
        lstSQLMode_->setCurrentIndex(positionOf(sqlModes, sqlMode_));
        lstIsolationlevel_->setCurrentIndex(positionOf(isoLevels, isoLevel_));
    });
}

void frmProperties::getItemAttributes()
{
    guarded(source, "getItemAttributes", [&] {
        if (lstCommitMode_->currentIndex() >= 0)
            autoCommitMode_ = lstCommitMode_->currentIndex() == 0 ? TessaryDBL::AutoCommitOn : TessaryDBL::AutoCommitOff;
        // With nothing selected the index is -1, which must not reach the array; the field then
        // keeps its value. The isolation level below is handled alike.
        if (const int at = lstSQLMode_->currentIndex(); at >= 0)
            sqlMode_ = sqlModes[at];
        if (const int at = lstIsolationlevel_->currentIndex(); at >= 0)
            isoLevel_ = isoLevels[at];
    });
}

void frmProperties::cmdOk_Click()
{
    // The fields and ok_ are set before done(), which ends the modal show and lets the caller read
    // them.
    getItemAttributes();
    ok_ = true;
    done(QDialog::Accepted);
}

void frmProperties::cmdCancel_Click()
{
    ok_ = false;
    // This also sends the rejected signal, whose handler sets ok_ to false once more.
    done(QDialog::Rejected);
}

}  // namespace TessaryCV
