// The design as a stored object: written into and read back from its texts,
// saved through the host, the question before closing, and Export to SQL
// Dialog.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/qtableinfo.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/numbers.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/errorreporter.h"
#include "util/freelist.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QFontMetrics>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace TessaryQCon {

using namespace VisualQueryParts;
using TessaryUtil::Functions;

namespace {

// Boxes stand within the reach of the scroll bars, on either side.
constexpr double farthestPlace = double(VisualQuery::maxScroll) * VisualQuery::scrollUnit;

QString recordSeparator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
}

QString fieldSeparator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel3);
}

const QStringList& compareOperators()
{
    static const QStringList operators = {QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("="),
                                          QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    return operators;
}

bool holdsControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// A whole number, or nothing for a text that is none or lies beyond 32 bits.
std::optional<std::int32_t> storedNumber(const QString& text)
{
    try {
        return TessaryMan::Numbers::wholeNumber(text);
    } catch (const TessaryUtil::RuntimeError&) {
        return std::nullopt;
    }
}

std::optional<QTableInfo> storedTableInfo(const QString& text)
{
    try {
        return QTableInfo::split(text);
    } catch (const TessaryUtil::RuntimeError&) {
        return std::nullopt;
    }
}

// A place read from a record: a number rounded to whole twips, 0 for any
// other text, kept within the area's reach.
double storedPlace(const QString& text)
{
    return std::clamp(double(storedNumber(text).value_or(0)), -farthestPlace, farthestPlace);
}

// The reader takes a name that begins with a double quote out of its quotes:
// such a name is written enclosed in them.
QString storedName(const QString& name)
{
    return name.startsWith(QLatin1Char('"')) ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

QString nameOf(const QString& field)
{
    if (!field.startsWith(QLatin1Char('"')))
        return field;
    return field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
}

QString cellText(QString text)
{
    Functions::replaceNonChars(text);
    return text;
}

// The fields of one record; a field missing at its end reads as empty.
QStringList fieldsOf(QString record, int count)
{
    QStringList fields;
    QString field;
    for (int i = 0; i < count; ++i) {
        if (!Functions::getNextToken(record, field, fieldSeparator()))
            field.clear();
        fields << field;
    }
    return fields;
}

// The whole grid selected, and shown so without the focus, while it lives.
class GridShownSelected {
public:
    explicit GridShownSelected(PlatformFlexGrid::FlexGrid& grid) : view_(grid.view())
    {
        grid.setRow(1);
        grid.setCol(1);
        grid.setRowSel(grid.Rows() - 1);
        grid.setColSel(grid.Cols() - 1);
        if (!view_)
            return;
        saved_ = view_->palette();
        QPalette shown = saved_;
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            shown.setColor(QPalette::Inactive, role, saved_.color(QPalette::Active, role));
        view_->setPalette(shown);
    }
    ~GridShownSelected()
    {
        if (view_)
            view_->setPalette(saved_);
    }
    GridShownSelected(const GridShownSelected&) = delete;
    GridShownSelected& operator=(const GridShownSelected&) = delete;

private:
    QPointer<QTableView> view_;
    QPalette saved_;
};

}  // namespace

void VisualQuery::wireSaving()
{
    connect(menuItem("mnuSave"), &QAction::triggered, this, [this] { mnuSave_Click(); });
    connect(menuItem("mnuSaveAs"), &QAction::triggered, this, [this] { mnuCommonSaveAs_Click(); });
    connect(menuItem("mnuShowSQL"), &QAction::triggered, this, [this] { mnuCommonShowSQL_Click(); });
}

QString VisualQuery::fieldText(const TessaryMan::VIQColumn& criteria)
{
    const QString table = criteria.tableRefName().isEmpty()
                              ? criteria.tableOwner() + QLatin1Char('.') + criteria.tableName()
                              : criteria.tableRefName();
    return table + QLatin1Char('.') + criteria.columnName();
}

double VisualQuery::textWidth(const QString& text) const
{
    return QFontMetrics(sprColumn_->font()).horizontalAdvance(text) * TessaryUtil::Twips::perPixelX();
}

// --- writing ---

bool VisualQuery::GetVisualQuery(TessaryMan::StoredFileContent& content)
{
    return guarded(source, "GetVisualQuery", [&] {
        QString sql, tables, joins, views;
        if (!GetSQLFromVisualQuery(sql) || !GetTablesFromVisualQuery(tables) || !GetJoinsFromVisualQuery(joins)
            || !GetViewsFromVisualQuery(views))
            return false;
        content.setSqlData(sql);
        content.setTableData(tables);
        content.setJoinData(joins);
        content.setViewData(views);
        return true;
    }, false);
}

bool VisualQuery::GetTablesFromVisualQuery(QString& text) const
{
    return guarded(source, "GetTablesFromVisualQuery", [&] {
        QStringList records;
        for (int index = 1; index <= maxTables; ++index) {
            const QPointer<TessaryCCon::QTable> box = lstTable(index);
            if (tableFreeList_->isFree(index) || !box)
                continue;
            const QString info = qTableInfo(index);
            const QRectF place = box->geometryTwips();
            records << QStringList{info, QString::number(std::llround(place.left())),
                                   QString::number(std::llround(place.top())), info, QString()}
                           .join(fieldSeparator());
        }
        text = records.join(recordSeparator());
        return true;
    }, false);
}

bool VisualQuery::GetJoinsFromVisualQuery(QString& text) const
{
    return guarded(source, "GetJoinsFromVisualQuery", [&] {
        QStringList records;
        for (const auto& join : joins_) {
            records << QStringList{storedName(join->leftTableOwner),
                                   storedName(join->leftTableName),
                                   storedName(join->leftColumnName),
                                   storedName(join->rightTableOwner),
                                   storedName(join->rightTableName),
                                   storedName(join->rightColumnName),
                                   QString::number(join->joinType),
                                   join->compareOperator,
                                   QString()}
                           .join(fieldSeparator());
        }
        text = records.join(recordSeparator());
        return true;
    }, false);
}

bool VisualQuery::GetViewsFromVisualQuery(QString& text) const
{
    return guarded(source, "GetViewsFromVisualQuery", [&] {
        const PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
        std::vector<int> used;
        for (int c = 1; c < spareColumn; ++c) {
            if (!grid.TextMatrix(FieldRow, c).isEmpty())
                used.push_back(c);
        }
        QStringList records;
        for (int row = 0; row < gridRows; ++row) {
            QString record;
            for (const int c : used) {
                const QString cell = grid.TextMatrix(row, c);
                QString field;
                switch (row) {
                case FieldRow: {
                    const auto& criteria = criteriaColumns_.at(std::size_t(c));
                    field = criteria ? criteria->columnInfo() : QString();
                    break;
                }
                case VisibleRow:
                case GroupRow:
                    field = cell == QLatin1String("No") ? QStringLiteral("2") : QStringLiteral("1");
                    break;
                case OrderRow:
                    field = cell == QLatin1String("Ascending")    ? QStringLiteral("1")
                            : cell == QLatin1String("Descending") ? QStringLiteral("2")
                                                                  : QString();
                    break;
                default:
                    field = cellText(cell);
                    break;
                }
                record += field + fieldSeparator();
            }
            records << record;
        }
        text = records.join(recordSeparator());
        return true;
    }, false);
}

// --- reading ---

bool VisualQuery::setVisualQuery(const TessaryMan::StoredFileContent& content)
{
    const QPointer<VisualQuery> self(this);
    return guarded(source, "setVisualQuery", [&] {
        if (busy())
            return false;
        // Busy from the first box to the last cell: reading boxes and joins
        // pumps events.
        boxLoading_ = true;
        const bool read = readTables(content.tableData()) && self && readJoins(content.joinData()) && self
                          && readGrid(content.viewData());
        if (self) {
            boxLoading_ = false;
            isGrouped_ = anyColumnGrouped();
        }
        return read;
    }, false);
}

bool VisualQuery::canClaim(const QString& owner, const QString& table, std::int32_t tableNumber,
                           std::int32_t occurrence) const
{
    if (tableNumber < 1 || tableNumber > maxTables || occurrence < 1 || occurrence > maxTables
        || !occurrenceFreeList_.at(std::size_t(tableNumber))->isFree(occurrence))
        return false;
    for (int index = 1; index <= maxTables; ++index) {
        if (tableFreeList_->isFree(index))
            continue;
        const auto other = QTableInfo::split(qTableInfo(index));
        if (other && other->owner == owner && other->table == table)
            return other->tableNumber == tableNumber;
    }
    return occurrenceFreeList_[0]->isFree(tableNumber);
}

bool VisualQuery::readTables(const QString& tableData)
{
    const QPointer<VisualQuery> self(this);
    QString records = tableData;
    QString record;
    double left = 0;
    double top = 0;
    while (Functions::getNextToken(records, record, recordSeparator())) {
        QString info;
        QString field;
        Functions::getNextToken(record, info, fieldSeparator());
        // A place missing from the record keeps the one before.
        if (Functions::getNextToken(record, field, fieldSeparator()))
            left = storedPlace(field);
        if (Functions::getNextToken(record, field, fieldSeparator()))
            top = storedPlace(field);
        const auto stored = storedTableInfo(info);
        if (!stored || holdsControlCharacter(stored->owner) || holdsControlCharacter(stored->table)
            || !canClaim(stored->owner, stored->table, stored->tableNumber, stored->occurrence))
            return false;
        claimedTable_ = stored->tableNumber;
        claimedOccurrence_ = stored->occurrence;
        const bool loaded = loadTableDefinitions(stored->owner, stored->table, stored->kind, float(left), float(top));
        if (!self)
            return false;
        claimedTable_ = 0;
        claimedOccurrence_ = 0;
        if (!loaded)
            return false;
    }
    return true;
}

// The box a join side names: its reference, and its owner as well, since a
// point in a name could make two boxes' references equal.
QPointer<TessaryCCon::QTable> VisualQuery::storedBox(const QString& owner, const QString& table) const
{
    for (int index = 1; index <= maxTables; ++index) {
        const auto info = tableFreeList_->isFree(index) ? std::nullopt : QTableInfo::split(qTableInfo(index));
        if (info && info->owner == owner && info->caption() == owner + QLatin1Char('.') + table)
            return lstTable(index);
    }
    return nullptr;
}

bool VisualQuery::readJoins(const QString& joinData)
{
    const QPointer<VisualQuery> self(this);
    QString records = joinData;
    QString record;
    while (Functions::getNextToken(records, record, recordSeparator())) {
        const QStringList fields = fieldsOf(record, 8);
        QStringList names;
        for (int i = 0; i < 6; ++i)
            names << nameOf(fields.at(i));
        if (std::any_of(names.begin(), names.end(), holdsControlCharacter))
            return false;
        const QPointer<TessaryCCon::QTable> leftBox = storedBox(names.at(0), names.at(1));
        const QPointer<TessaryCCon::QTable> rightBox = storedBox(names.at(3), names.at(4));
        if (!leftBox || !rightBox)
            return false;
        TessaryCCon::Column* leftRow = nullptr;
        TessaryCCon::Column* rightRow = nullptr;
        FindColumn(*leftBox, names.at(2), leftRow);
        FindColumn(*rightBox, names.at(5), rightRow);
        const auto type = storedNumber(fields.at(6));
        // An operator outside the six would stand in the SELECT as it is.
        if (!type || !compareOperators().contains(fields.at(7)))
            continue;
        drawNewJoin(leftBox, leftRow, rightBox, rightRow, *type, fields.at(7), true);
        if (!self)
            return false;
    }
    return true;
}

bool VisualQuery::readGrid(const QString& viewData)
{
    QString records = viewData;
    QString record;
    for (int row = 0; row < gridRows && Functions::getNextToken(records, record, recordSeparator()); ++row) {
        QString field;
        // Fields beyond the last criteria column are passed over: the spare
        // column stays empty.
        for (int c = 1; c < spareColumn && Functions::getNextToken(record, field, fieldSeparator()); ++c) {
            if (!field.isEmpty() && !readCell(row, c, field))
                return false;
        }
    }
    return true;
}

bool VisualQuery::readCell(int row, int c, const QString& field)
{
    PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
    QString text = grid.TextMatrix(row, c);
    switch (row) {
    case FieldRow: {
        // Eight parts, none holding a control character.
        const QStringList parts = field.split(Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5));
        if (parts.size() != 8 || std::any_of(parts.begin(), parts.end(), holdsControlCharacter))
            return false;
        auto criteria = std::make_shared<TessaryMan::VIQColumn>();
        criteria->setColumnInfo(field);
        criteriaColumns_[std::size_t(c)] = criteria;
        text = fieldText(*criteria);
        grid.setColWidth(c, int(textWidth(text) + fieldMargin));
        break;
    }
    case VisibleRow:
    case GroupRow:
        text = field == QLatin1String("1") ? QStringLiteral("Yes") : QStringLiteral("No");
        break;
    case OrderRow:
        if (field == QLatin1String("1"))
            text = QStringLiteral("Ascending");
        else if (field == QLatin1String("2"))
            text = QStringLiteral("Descending");
        break;
    default:
        text = cellText(field);
        break;
    }
    grid.setTextMatrix(row, c, text);
    grid.setRow(row);
    grid.setCol(c);
    grid.setCellAlignment(centredCell);
    return true;
}

// --- saving, closing and export ---

TessaryMan::FileSaveState VisualQuery::saveVIQObject(bool& saveAs)
{
    const QPointer<VisualQuery> self(this);
    return guarded(source, "saveVIQObject", [&] {
        if (!storedFileContent_)
            storedFileContent_ = std::make_shared<TessaryMan::StoredFileContent>();
        if (!GetVisualQuery(*storedFileContent_))
            return TessaryMan::SaveError;
        setState(QString(), false);
        TessaryMan::StoredFileContent& content = *storedFileContent_;
        content.setAppVersion(appVersion_);
        content.setVersion(appVersion_);
        content.setStoredIcon(TessaryMan::cmStoredVIQ);
        content.setFileType(TessaryMan::fileTypeVisualQuery);
        if (content.fileName().isEmpty())
            saveAs = true;
        const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
        if (info)
            info->setSaveTessaryObjectCanceled(false);
        // The host clears the mark when it stored the design: set for the
        // call, it tells a store from a failure even for an unchanged design.
        const bool wasDirty = isDirty_;
        isDirty_ = true;
        emit SaveMe(storedFileContent_, saveAs);
        if (!self)
            return TessaryMan::SaveError;
        if (!isDirty_)
            return TessaryMan::Saved;
        isDirty_ = wasDirty;
        return info && info->saveTessaryObjectCanceled() ? TessaryMan::SaveCanceled : TessaryMan::SaveError;
    }, TessaryMan::SaveError);
}

void VisualQuery::mnuSave_Click()
{
    guarded(source, "mnuSave_Click", [&] {
        bool saveAs = false;
        if (!busy())
            saveVIQObject(saveAs);
    });
}

void VisualQuery::mnuCommonSaveAs_Click()
{
    guarded(source, "mnuCommonSaveAs_Click", [&] {
        bool saveAs = true;
        if (!busy())
            saveVIQObject(saveAs);
    });
}

void VisualQuery::mnuCommonShowSQL_Click()
{
    guarded(source, "mnuCommonShowSQL_Click", [&] {
        QString sql;
        if (busy() || !GetSQLFromVisualQuery(sql) || sql.isEmpty())
            return;
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setSqlData(sql);
        content->setAppVersion(appVersion_);
        content->setVersion(appVersion_);
        content->setStoredIcon(TessaryMan::cmStoredDSQL);
        content->setFileName(QString());
        emit ShowSQLInDirectSQL(content);
    });
}

void VisualQuery::queryUnload(int& Cancel, int /*UnloadMode*/)
{
    const QPointer<VisualQuery> self(this);
    guarded(source, "queryUnload", [&] {
        const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
        if (!info)
            return;
        const auto keepWindow = [&] {
            Cancel = 1;
            info->setDisconnectCanceled(true);
        };
        // Boxes being read or a run between events keep the window.
        if (busy()) {
            keepWindow();
            return;
        }
        if (!info->userProfile()->confirmation() || !isDirty_)
            return;
        const QString fileName = storedFileContent_ ? storedFileContent_->fileName() : QString();
        const QString question = fileName.isEmpty()
                                     ? tr("Save Visual Query ?")
                                     : QLatin1Char('"') + fileName + QStringLiteral("\"\r\n")
                                           + tr("Save Modified Visual Query ?");
        TessaryUtil::PromptAnswer answer = TessaryUtil::PromptAnswer::Cancel;
        {
            const GridShownSelected selected(*sprColumn_);
            answer = TessaryUtil::messageBox(question, TessaryUtil::PromptButtons::YesNoCancel,
                                             TessaryUtil::PromptIcon::Question, tr("Visual Query"));
        }
        if (!self)
            return;
        if (answer == TessaryUtil::PromptAnswer::Cancel) {
            keepWindow();
        } else if (answer == TessaryUtil::PromptAnswer::Yes) {
            bool saveAs = false;
            if (saveVIQObject(saveAs) != TessaryMan::Saved)
                keepWindow();
        }
    });
}

}  // namespace TessaryQCon
