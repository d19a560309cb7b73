// The loaders of the structured result: the level queries behind the tree's
// nodes, their continuation, and the detail and aggregate queries of a node.
#include "controls/query/reconnect.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/structuredresult.h"
#include "controls/query/results/structuredresultparts.h"
#include "controls/query/strings.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QComboBox>

namespace TessaryQCon {

using PlatformTreeView::Node;
using TessaryUtil::Functions;

namespace {

// A node's value was NULL (its text shows the null text).
constexpr int nullValueRole = Qt::UserRole + 31;

// Decides which detail columns get aggregate entries. collectSelectLists passes over the others,
// so a detail list without a column of these four types leads to no aggregate query at all.
bool isNumericType(int type)
{
    return type == TessaryDBL::brivaneColTypeFixed || type == TessaryDBL::brivaneColTypeFloat ||
           type == TessaryDBL::brivaneColTypeInt || type == TessaryDBL::brivaneColTypeSmallInt;
}

}  // namespace

namespace StructuredTag {

// addLevelNode, endFirstBatch and token get the separator from here, so the tags they build and
// split agree.
QString separator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel4);
}

// The split yields one piece more than there are closed tokens, and `n < tokens.size()` shuts that
// last piece out. With "|" for the separator, "2|p|l|t|X" splits into five pieces: n = 4 gives
// "t", n = 5 gives an empty string. So the closing "X" is never taken for a token.
QString token(const QString& tag, int n)
{
    const QStringList tokens = tag.split(separator());
    return n >= 1 && n < tokens.size() ? tokens[n - 1] : QString();
}

}  // namespace StructuredTag

// The list position and the kind are two numberings: index 0 is kind 3 (AVG), index 3 is kind 0
// (MIN). The reference points into a static table and stays valid after the call.
const AggregateKind& AggregateKind::forListIndex(int index)
{
    static const AggregateKind kinds[] = {
        {3, QStringLiteral("AVG"), QStringLiteral("AVG")},    {4, QStringLiteral("cOUNT"), QStringLiteral("COUNT")},
        {1, QStringLiteral("MAX"), QStringLiteral("MAX")},    {0, QStringLiteral("MIN"), QStringLiteral("MIN")},
        {2, QStringLiteral("SUM"), QStringLiteral("SUM")},    {5, QStringLiteral("MINMAX"), QStringLiteral("MIN/MAX")},
    };
    return index >= 0 && index < 6 ? kinds[index] : kinds[4];
}

// Searches the table of forListIndex by kind. A kind that is not in it falls back to index 4,
// which is SUM.
const AggregateKind& AggregateKind::forKind(int kind)
{
    for (int index = 0; index < 6; ++index) {
        if (forListIndex(index).kind == kind)
            return forListIndex(index);
    }
    return forListIndex(4);
}

// Outside kind 5 the result name doubles as the SQL function name, so a new spelling of it changes
// the query too. Kind 5 has no single function and yields two result columns for each numeric
// column. The closing comma lets the entries of several columns be strung together; loadFlatResult
// cuts off the last one.
QString AggregateKind::selectEntries(const QString& columnReference) const
{
    if (kind == 5)
        return QStringLiteral("MIN(") + columnReference + QStringLiteral("),MAX(") + columnReference +
               QStringLiteral("),");
    return resultName + QLatin1Char('(') + columnReference + QStringLiteral("),");
}

// --- pieces of the SQL ---

// A column without an owner belongs to a correlation name of the FROM list.
QString StruturedResult::columnReference(const TessaryMan::ResultLevel& level)
{
    const QString owner =
        level.tableOwner().isEmpty() ? QString() : Functions::quoteIdentifier(level.tableOwner()) + QLatin1Char('.');
    return owner + Functions::quoteIdentifier(level.tableName()) + QLatin1Char('.') +
           Functions::quoteIdentifier(level.columnName());
}

// Turns a node back into the condition that selects its value: token 1 of the tag gives the level,
// the level gives the column, the node's text gives the value. A node whose level has no
// definition, such as level 0, gives an empty string.
QString StruturedResult::ownCondition(const Node& node)
{
    bool numeric = false;
    const int level = StructuredTag::token(node.tag(), 1).toInt(&numeric);
    const auto definition = numeric ? levelAt(level) : nullptr;
    if (!definition)
        return {};
    // The literal column is shared by all levels, so it must take this level's type before it
    // formats the text.
    literalColumn_.setBrivaneColType(definition->brivaneColType());
    const QString literal = node.data(0, nullValueRole).toBool() ? QStringLiteral("NULL")
                                                                   : literalColumn_.getFormattedValue(node.nodeText());
    // In SQL a comparison "= NULL" is true for no row, so a null value needs IS NULL.
    if (literal == QLatin1String("NULL"))
        return columnReference(*definition) + QStringLiteral(" IS NULL");
    return columnReference(*definition) + QStringLiteral(" = ") + literal;
}

// The conditions for the nodes below `parent`: those it carries in token 2, then its own. A parent
// with path "a = 1" and value 2 in column b gives "a = 1 AND b = 2". A path shorter than two
// characters counts as none. Continued batches use this, and it must give the same text as
// readFirstBatch builds, or siblings would filter differently.
QString StruturedResult::childPath(const Node& parent)
{
    const QString path = StructuredTag::token(parent.tag(), 2);
    if (path.size() < 2)
        return ownCondition(parent);
    return path + QStringLiteral(" AND ") + ownCondition(parent);
}

// The conditions of a node of `level` with its condition path behind the
// host's WHERE clause: the same in the level query below it and in its
// detail and aggregate queries.
QString StruturedResult::levelConditions(const Node& node, int level, const QString& path)
{
    const QString where = resultLevels_.whereClause();
    QString text;
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where;
    // Level 0 adds no condition, so the query for the first level is limited by the host's clause
    // alone.
    if (level >= 1 && levelAt(level)) {
        text += where.isEmpty() ? QStringLiteral(" WHERE  ") : QStringLiteral(" AND ");
        text += ownCondition(node);
        // A path exists only from level 2 on: a node of level 1 has no value node above it.
        if (level >= 2 && levelAt(level - 1) && !path.isEmpty())
            text += QStringLiteral(" AND ") + path;
    }
    return text;
}

// Builds the query for the values of `level` below `node`. The level must have a definition, as it
// is used unchecked here; loadLevel tests that first. The conditions are asked for `level - 1`,
// the level of the node being opened: opening a node of level 1 selects from the column of level
// 2, limited by the value of level 1.
QString StruturedResult::levelStatement(const Node& node, int level, const QString& path)
{
    const auto definition = levelAt(level);
    const QString reference = columnReference(*definition);
    QString text = QStringLiteral("SELECT DISTINCT ") + reference;
    if (!definition->synonym().isEmpty())
        text += QLatin1Char(' ') + Functions::quoteIdentifier(definition->synonym());
    text += QStringLiteral(" FROM ") + resultLevels_.fromList();
    text += levelConditions(node, level - 1, path);
    if (!definition->orderBy().isEmpty())
        text += QStringLiteral(" ORDER BY ") + reference + QLatin1Char(' ') + definition->orderBy();
    return text;
}

// A batch holds at least 32 values, and more when the tree has room for more.
int StruturedResult::batchLimit() const
{
    return Functions::max(tvwResult_->getVisibleCount(), 32);
}

// --- nodes ---

QString StruturedResult::uniqueKey(QString key) const
{
    // The counter stands still during the loop, so the key grows instead: "k", "k|7", "k|7|7" with
    // counter 7 and "|" for the separator. A longer key each round means that a free one is found
    // in the end.
    while (tvwResult_->contains(key))
        key += StructuredTag::separator() + QString::number(nodeCounter_);
    return key;
}

// Levels count from 1. Null stands for level 0 and for levels past the last; callers use it as the
// test for whether a level has a column.
std::shared_ptr<TessaryMan::ResultLevel> StruturedResult::levelAt(int level) const
{
    return level >= 1 && level <= resultLevels_.count() ? resultLevels_.item(level) : nullptr;
}

// Adds one value as a node. Both batch loaders come here: the first with tvwChild below the opened
// node, the continuation with tvwPrevious in front of the "continue" node.
Node* StruturedResult::addLevelNode(Node* relative, int relationship, const QString& key, int level,
                                    const QString& path, const QString& label, const TessaryDBL::Column& value,
                                    const QString& placeholderKey)
{
    const QString sep = StructuredTag::separator();
    const QString text = value.colIsNull() ? value.representationOfNullValue() : value.colValue();
    Node* node = tvwResult_->add(relative, PlatformTreeView::Relationship(relationship), uniqueKey(key), text,
                                 QStringLiteral("FolderClosed"));
    // Kept apart from the text, because a real value may read just like the null text;
    // ownCondition relies on it.
    node->setData(0, nullValueRole, value.colIsNull());
    // Tokens: 1 the level, 2 the conditions of the nodes above, 3 the label, 4 the shown text. The
    // last one needs its separator too, or token would not return it.
    node->setTag(QString::number(level) + sep + path + sep + label + sep + text + sep);
    node->ensureVisible();
    // The first batch numbers its placeholders; a continuation does not.
    const QString suffix = relationship == PlatformTreeView::tvwChild ? QString::number(nodeCounter_) : QString();
    // Above the last level a placeholder child lets the node be expanded before its values are
    // read; loadLevel removes it. A node of the last level gets none, since it opens the detail
    // grid.
    if (level < resultLevels_.count())
        tvwResult_->add(node, PlatformTreeView::tvwChild, uniqueKey(placeholderKey + text + suffix),
                        text + text);
    return node;
}

void StruturedResult::setImage(Node* node, const QString& image)
{
    if (node)
        node->setImage(image);
}

// Swaps a picture for its partner in the table, in the direction `broken` asks for. A picture
// already in the wanted state, or not in the table, stays as it is, so repeated calls do no harm.
// The broken form marks a node with values still to be read.
void StruturedResult::breakImage(Node* node, bool broken)
{
    static const QHash<QString, QString> brokenOf = {{QStringLiteral("FolderOpen"), QStringLiteral("FolderOpenBroke")},
                                                     {QStringLiteral("FolderClosed"), QStringLiteral("FolderClosedBroke")},
                                                     {QStringLiteral("World"), QStringLiteral("WorldBroke")}};
    if (!node)
        return;
    for (auto it = brokenOf.begin(); it != brokenOf.end(); ++it) {
        if (node->image() == (broken ? it.key() : it.value())) {
            node->setImage(broken ? it.value() : it.key());
            return;
        }
    }
}

void StruturedResult::removeChildren(Node* node)
{
    // The first child is asked for anew each round, as the one just removed can't lead to the
    // next.
    while (Node* child = node->child())
        tvwResult_->remove(child->key());
}

// --- running ---

void StruturedResult::setHourglass(int state)
{
    if (globalInfo_ && globalInfo_->hourglass())
        globalInfo_->hourglass()->setState(TessaryUtil::hourGlassState(state));
}

// The common end of a load. Each path that has set loadBusy_ must come through here, or loadLevel,
// continueLoadLevel and loadFlatResult would refuse to start from then on.
void StruturedResult::initExit()
{
    guarded(structuredResultSource, "initExit", [&] {
        loadBusy_ = false;
        setHourglass(TessaryUtil::kxArrowHourglassOff);
    });
}

// Runs a loader's body and turns an exception into false. The busy state is undone before the
// report, and the report is made inside the handler because it needs the exception still current.
template <typename Body>
bool StruturedResult::runLoader(const char* procedure, Body&& body)
{
    try {
        return body();
    } catch (...) {
        initExit();
        errorReporter().reportCurrentException(structuredResultSource, QLatin1String(procedure));
        return false;
    }
}

// Opens the query and fetches once, so on true the result stands where readBatch expects it: on
// the first row, or at noRows when there is none. On failure only the hourglass is reset; the busy
// flag is left to the caller.
bool StruturedResult::commonResultOperation(TessaryDBL::Result& result, const QString& statement)
{
    return guarded(structuredResultSource, "commonResultOperation", [&] {
        if (result.openResult(statement, TessaryDBL::Internal)) {
            if (result.fetch()) {
                result.setLimitForLong(-1);
                return true;
            }
            setHourglass(TessaryUtil::kxArrowHourglassOff);
            return false;
        }
        TessaryDBL::Error& error = result.connection()->error();
        if (!error.connectionLost()) {
            error.showError();
            setHourglass(TessaryUtil::kxArrowHourglassOff);
            return false;
        }
        // The control may be destroyed while the reconnect is offered, so it is touched afterwards
        // only if it still exists.
        const QPointer<StruturedResult> self(this);
        offerReconnect(globalInfo_, this);
        if (self)
            setHourglass(TessaryUtil::kxArrowHourglassOff);
        return false;
    });
}

// Expects a row already fetched. It stops at the limit without fetching the next row, and leaves
// stopLoading_ set to say that more may follow. With limit 32 and 40 rows, the first batch adds 32
// nodes and the continuation fetches row 33 and adds 8. With exactly 32 rows it stops as well, and
// only the next fetch finds the end. The end shows in noRows; a false fetch is a failure, after
// which initExit has already run.
bool StruturedResult::readBatch(TessaryDBL::Result& result, int limit,
                                const std::function<void(const TessaryDBL::Column&)>& addNode)
{
    int batch = 0;
    while (!result.noRows() && !stopLoading_) {
        if (!result.getData()) {
            initExit();
            return false;
        }
        ++nodeCounter_;
        addNode(*result.column(1));
        if (++batch >= limit) {
            stopLoading_ = true;
            break;
        }
        if (!result.fetch()) {
            initExit();
            return false;
        }
    }
    return true;
}

// Opens a node: its children are the values one level below it. With two levels, level 0 reads
// level 1, a node of level 1 reads level 2, and a node of level 2 asks for level 3, which exceeds
// the count and so shows the detail rows instead.
bool StruturedResult::loadLevel(Node* node)
{
    if (loadBusy_ || !connection_)
        return false;
    return runLoader("loadLevel", [&] {
        bool numeric = false;
        const int parentLevel = StructuredTag::token(node->tag(), 1).toInt(&numeric);
        if (node->tag().isEmpty() || !numeric)
            return false;
        const int level = parentLevel + 1;
        const QString path = StructuredTag::token(node->tag(), 2);
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        // Drops the placeholder, or the values of an earlier read, which would otherwise stand
        // beside the new ones.
        removeChildren(node);
        if (resultLevels_.count() < level) {
            loadFlatResult(node);
            initExit();
            return true;
        }
        const auto definition = levelAt(level);
        ctlResult_->clearResultWindow(false);
        clearMaster();
        if (!definition) {
            setHourglass(TessaryUtil::kxArrowHourglassOff);
            return false;
        }
        // Added once only, however often the node is opened. It stands behind the last separator,
        // so the tokens keep their numbers.
        if (!node->tag().endsWith(QLatin1Char('X')))
            node->setTag(node->tag() + QLatin1Char('X'));
        // For level 1 the opened node is the one of level 0, which keeps its own picture.
        if (level > 1)
            setImage(node, QStringLiteral("FolderOpen"));
        return readFirstBatch(node, level, path, *definition);
    });
}

// Runs the level query and adds its first values. An empty result ends as false, with the node
// left without children.
bool StruturedResult::readFirstBatch(Node* node, int level, const QString& path,
                                     const TessaryMan::ResultLevel& definition)
{
    const QString statement = levelStatement(*node, level, path);
    const QString key = node->key();
    const std::shared_ptr<TessaryDBL::Result> result = addLevelResult();
    // The place of this query in the three parallel lists that addLevelResult extends.
    const std::size_t i = levelResults_.size() - 1;
    // The query lets events run: nothing else may load meanwhile.
    loadBusy_ = true;
    const bool opened = commonResultOperation(*result, statement);
    // The node may have been removed while events ran, so the old pointer is dropped and the node
    // looked up by its key.
    node = tvwResult_->find(key);
    if (!opened || !node) {
        initExit();
        return false;
    }
    stopLoading_ = false;
    const int limit = batchLimit();
    if (result->noRows()) {
        initExit();
        return false;
    }
    const QString label = definition.synonym().isEmpty() ? definition.columnName() : definition.synonym();
    // The children of one node share these conditions, so they are built once, before the loop.
    const QString childConditions = path.size() < 2 ? ownCondition(*node) : path + QStringLiteral(" AND ") +
                                                                                 ownCondition(*node);
    const bool read = readBatch(*result, limit, [&](const TessaryDBL::Column& value) {
        const QString text = value.colIsNull() ? value.representationOfNullValue() : value.colValue();
        addLevelNode(node, PlatformTreeView::tvwChild, QStringLiteral("LEVEL") + text + QString::number(nodeCounter_),
                     level, childConditions, label, value, key);
    });
    if (!read)
        return false;
    endFirstBatch(node, level, i, *result);
    // Only now, because endFirstBatch still reads the flag to learn whether rows are left.
    stopLoading_ = false;
    initExit();
    return true;
}

// Extends the three lists together, so that one index means the same query in each. A finished
// result is reset in its place and not erased, because the tags of "continue" nodes hold such
// positions.
std::shared_ptr<TessaryDBL::Result> StruturedResult::addLevelResult()
{
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(connection_);
    result->setResultMode(TessaryDBL::brivaneSimpleMode);
    levelResults_.push_back(result);
    resultDone_.push_back(false);
    continueNodes_.emplace_back();
    return result;
}

// Settles a first batch by stopLoading_. If it is set, the result stays open and a "continue" node
// is added as last child; otherwise the result is closed and released and the node gets its whole
// picture back.
void StruturedResult::endFirstBatch(Node* node, int level, std::size_t i, TessaryDBL::Result& result)
{
    if (stopLoading_) {
        const QString sep = StructuredTag::separator();
        resultDone_[i] = false;
        Node* more = tvwResult_->add(node, PlatformTreeView::tvwChild,
                                     uniqueKey(QStringLiteral("continue") + QString::number(level)),
                                     QStringLiteral("continue"), QStringLiteral("continue"));
        // The result's number counts from 1, so index 0 is stored as "1"; continueLoadLevel takes
        // such a number and subtracts 1.
        more->setTag(QString::number(level) + sep + QString::number(i + 1) + sep);
        more->ensureVisible();
        continueNodes_[i] = more->key();
        breakImage(node, true);
    } else {
        resultDone_[i] = true;
        breakImage(node, false);
        result.closeResult();
        levelResults_[i].reset();
    }
}

// Reads the next batch of a result left open. A number below 1, one past the list, or one whose
// result was already released is refused before any state changes.
bool StruturedResult::continueLoadLevel(Node* node, int resultIndex, int level)
{
    const std::size_t i = std::size_t(resultIndex - 1);
    if (loadBusy_ || resultIndex < 1 || i >= levelResults_.size() || !levelResults_[i])
        return false;
    return runLoader("continueLoadLevel", [&] {
        loadBusy_ = true;
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        ctlResult_->clearResultWindow(false);
        clearMaster();
        stopLoading_ = false;
        const int limit = batchLimit();
        const std::shared_ptr<TessaryDBL::Result> result = levelResults_[i];
        const QString key = node->key();
        // Makes the fetch that readBatch left out at its limit; without it the last row would be
        // added twice. The node is then looked up again by key.
        if (!result->fetch() || !(node = tvwResult_->find(key))) {
            initExit();
            return false;
        }
        const auto definition = levelAt(level);
        Node* parent = node->parentNode();
        if (!definition || !parent) {
            initExit();
            return false;
        }
        // The "continue" node carries a result number where value nodes carry their path, so the
        // conditions must come from its parent.
        const QString path = childPath(*parent);
        const bool read = readBatch(*result, limit, [&](const TessaryDBL::Column& value) {
            // Inserting in front of the "continue" node keeps the query's order and leaves that
            // node last.
            addLevelNode(node, PlatformTreeView::tvwPrevious, QStringLiteral("LEVEL") + QString::number(nodeCounter_),
                         level, path, definition->columnName(), value, key);
        });
        if (!read)
            return false;
        if (stopLoading_) {
            resultDone_[i] = false;
            node->ensureVisible();
            continueNodes_[i] = node->key();
        } else {
            resultDone_[i] = true;
            // Levels 1 and 2 keep their parent's broken picture, as they always have.
            if (level > 2)
                breakImage(parent, false);
            result->closeResult();
            levelResults_[i].reset();
        }
        stopLoading_ = false;
        initExit();
        return true;
    });
}

// Shows the detail rows of a node and, if there are numeric columns, their totals. Both statements
// share the FROM list and the conditions, so the totals cover the same rows as the grid.
bool StruturedResult::loadFlatResult(Node* node)
{
    if (loadBusy_ || !connection_)
        return false;
    return runLoader("loadFlatResult", [&] {
        bool numeric = false;
        const int level = StructuredTag::token(node->tag(), 1).toInt(&numeric);
        if (node->tag().isEmpty() || !numeric)
            return false;
        const QString path = StructuredTag::token(node->tag(), 2);
        markFlatNode(node, level);
        if (resultItems_.count() < 1)
            return false;

        const AggregateKind& aggregate = AggregateKind::forKind(aggregateKind_);
        FlatSelectLists lists;
        if (!collectSelectLists(aggregate, lists))
            return false;
        const QString from = QStringLiteral(" FROM ") + resultLevels_.fromList();
        // Set only once the lists are complete, so the returns above have no busy state to undo.
        loadBusy_ = true;
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        const QString conditions = levelConditions(*node, level, path);
        // At least one column is in the list here, so the cut removes just the closing comma:
        // "a,b," becomes "a,b".
        QString detailText = QStringLiteral("SELECT ") + lists.details.chopped(1) + from + conditions;
        if (!lists.order.isEmpty())
            detailText += QStringLiteral(" order by ") + lists.order.chopped(1);
        const QString key = node->key();

        auto flat = newDetailResult();
        if (globalInfo_)
            flat->setRepresentationOfNullValue(globalInfo_->userProfile()->repOfNullValue());
        flatResult_ = flat;
        if (!openDetailResult(*flat, detailText))
            return false;
        std::shared_ptr<TessaryDBL::Result> totals;
        if (!lists.aggregates.isEmpty()) {
            lstAggragate_->show();
            totals = newDetailResult();
            aggregateResult_ = totals;
            if (!openDetailResult(*totals, QStringLiteral("SELECT ") + lists.aggregates.chopped(1) + from + conditions))
                return false;
            totals->setResultName(aggregate.resultName);
        } else {
            // Without numeric columns the totals of the node shown before must go; `totals` stays
            // null and is passed on like that.
            aggregateResult_.reset();
            lstAggragate_->hide();
        }
        ctlResult_->setResult(flat);
        ctlResult_->setAggregatResult(totals);
        ctlResult_->showResult();
        stopLoading_ = false;
        initExit();
        // Opening may have let events run, so the node is sought by key and may be gone.
        if (Node* shown = tvwResult_->find(key))
            setLevelInfo(shown);
        return true;
    });
}

// Closes the folder of the node shown before and opens this one's; a node
// of the last level loses its children, the detail grid takes their place.
void StruturedResult::markFlatNode(Node* node, int level)
{
    // flatNode_ holds a key, not a pointer, so a node removed since is just not found. The level
    // test spares the picture of level 0.
    if (Node* previous = tvwResult_->find(flatNode_);
        previous && StructuredTag::token(previous->tag(), 1).toInt() >= 1)
        setImage(previous, QStringLiteral("FolderClosed"));
    if (level == resultLevels_.count()) {
        if (level >= 1)
            setImage(node, QStringLiteral("FolderOpen"));
        removeChildren(node);
        if (!node->tag().endsWith(QLatin1Char('X')))
            node->setTag(node->tag() + QLatin1Char('X'));
    }
    flatNode_ = node->key();
}

// Fills three lists in one pass, each entry closed by a comma. A numeric column T.A with synonym
// S, leaving out the quotes, adds "T.A S," to the details and "SUM(T.A)," to the aggregates. A
// missing item gives up the whole load.
bool StruturedResult::collectSelectLists(const AggregateKind& aggregate, FlatSelectLists& lists)
{
    for (int n = 1; n <= resultItems_.count(); ++n) {
        const auto item = resultItems_.item(n);
        if (!item)
            return false;
        const QString reference = columnReference(*item);
        lists.details += reference;
        if (!item->synonym().isEmpty())
            lists.details += QLatin1Char(' ') + Functions::quoteIdentifier(item->synonym());
        lists.details += QLatin1Char(',');
        if (isNumericType(item->brivaneColType()))
            lists.aggregates += aggregate.selectEntries(reference);
        if (!item->orderBy().isEmpty())
            lists.order += reference + QLatin1Char(' ') + item->orderBy() + QLatin1Char(',');
    }
    return true;
}

// Detail and aggregate results use the control's result mode, whereas level queries run in the
// simple mode.
std::shared_ptr<TessaryDBL::Result> StruturedResult::newDetailResult() const
{
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(connection_);
    result->setResultMode(resultMode_);
    return result;
}

bool StruturedResult::openDetailResult(TessaryDBL::Result& result, const QString& statement)
{
    // Opening pumps events: the control may be closed meanwhile.
    const QPointer<StruturedResult> self(this);
    if (result.openResult(statement, TessaryDBL::Internal))
        return true;
    // The busy state ends before the message appears. The message itself needs only `result`,
    // which the caller's shared pointer keeps alive even if the control is gone.
    if (self)
        initExit();
    result.connection()->error().showError();
    return false;
}

}  // namespace TessaryQCon
