/*
 * Builds and reads the keys and tags that tell what a node of the catalog tree stands for, and
 * sorts item types into groups with their captions and images. Names are escaped on the way into a
 * key and unescaped only after the key has been split, so both directions must use the same
 * separator and the same escape rule. Tags carry the folder kind, the loaded mark and, for
 * Continue nodes, a slot number and kind. The functions share only constant tables, so they can be
 * called in any order.
 */
#include "controls/catalogview/nodekeys.h"

#include "controls/catalogview/reporter.h"
#include "controls/catalogview/strings.h"
#include "platform/treeview/treeview.h"
#include "util/functions.h"

namespace TessaryCV {

using TessaryMan::CvItemType;
using TessaryUtil::Functions;

namespace NodeKeys {

namespace {

struct KindName {
    CmItemsToLoad kind;
    const char* word;
};

// Read in both directions by kindWord and kindOfWord, so each kind and each word may appear only
// once. No word ends in "X", which keeps a word distinct from the same word with the loaded mark.
constexpr KindName kindWords[] = {
    {itemTables, "TABLES"},   {itemIndexes, "INDEXES"}, {itemSequence, "SEQUENCES"}, {itemOwnedUser, "OWNEDUSERS"},
    {itemDBProc, "DBPROC"},   {itemTriggers, "TRIGGERS"}, {itemSchemata, "SCHEMATA"},
};

// Surrounding blanks are accepted because category folder keys write their numbers with a leading
// space, as in " 1". Empty text and values beyond 64 bits are not numbers.
bool isNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

// A part of a key never holds a separator of keys or of the lists keys are
// kept in (Chr(0) to Chr(6)), nor a bare escape character: each such
// character is written as the escape character and the character moved up
// by 0x40 (Chr(3) becomes escape "C").
constexpr char16_t escapeCharacter = 0x10;
constexpr char16_t escapeShift = 0x40;

// The escape character is itself in the set: without that, a name that really holds 0x10 followed
// by "C" would come back from a key as Chr(3).
bool isEscaped(QChar c)
{
    return c.unicode() <= 6 || c.unicode() == escapeCharacter;
}

QString escapedPart(const QString& part)
{
    QString text;
    text.reserve(part.size());
    for (QChar c : part) {
        if (isEscaped(c)) {
            text += QChar(escapeCharacter);
            // The shifted characters are 0x40 to 0x46 and 0x50, none of which isEscaped matches,
            // so the result has no separator left and can be decoded in one pass.
            text += QChar(char16_t(c.unicode() + escapeShift));
        } else {
            text += c;
        }
    }
    return text;
}

QString unescapedPart(const QString& part)
{
    QString text;
    text.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        // An escape character at the very end has nothing to shift and is kept as it is. Otherwise
        // the pair becomes one character: 0x10 "C" gives 0x43 - 0x40 = 3. The increment inside the
        // branch skips the second half of the pair.
        if (part[i].unicode() == escapeCharacter && i + 1 < part.size())
            text += QChar(char16_t(part[++i].unicode() - escapeShift));
        else
            text += part[i];
    }
    return text;
}

}  // namespace

QString separator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel4);
}

QString withLoadedMark(const QString& tag)
{
    return tag.endsWith(loadedMark) ? tag : tag + loadedMark;
}

QString withoutLoadedMark(const QString& tag)
{
    return tag.endsWith(loadedMark) ? tag.chopped(loadedMark.size()) : tag;
}

QString kindWord(CmItemsToLoad kind)
{
    for (const auto& entry : kindWords)
        if (entry.kind == kind)
            return QString::fromLatin1(entry.word);
    return {};
}

// The word must match exactly, so a tag that carries the loaded mark, such as "TABLESX", gives
// itemNone until withoutLoadedMark has been applied.
CmItemsToLoad kindOfWord(const QString& word)
{
    for (const auto& entry : kindWords)
        if (word == QLatin1String(entry.word))
            return entry.kind;
    return itemNone;
}

// With the caption "Tables" and itemTables the key is "Brivane.Tables" <3> " 1" <3> " 1" <3> "0".
// The caption goes in unescaped, unlike the parts of itemKey.
QString categoryFolderKey(const QString& caption, CmItemsToLoad kind)
{
    const QString n = QStringLiteral(" ") + QString::number(kind);
    return QStringLiteral("Brivane.") + caption + separator() + n + separator() + n + separator() + QStringLiteral("0");
}

QString continueKey(const QString& ownerKey, int slotNumber)
{
    return ownerKey + continueMarker + QString::number(slotNumber);
}

// Slot 2 of itemTables gives "2" <3> "1" <3>. The closing separator is part of the tag, and
// readContinueNode compares against the exact text.
QString continueTag(int slotNumber, CmItemsToLoad kind)
{
    return QString::number(slotNumber) + separator() + QString::number(kind) + separator();
}

// Parses the tag, then rebuilds key and tag from the parsed numbers and demands equality. This
// turns away tags that merely begin with two numbers, and numbers written differently, such as "
// 2" or one too large for an int. The outputs may already be set when the result is false, so use
// them only on true.
bool readContinueNode(const PlatformTreeView::Node& node, int& slotNumber, CmItemsToLoad& kind)
{
    QString tag = node.tag();
    QString first;
    QString second;
    Functions::getNextToken(tag, first, separator());
    Functions::getNextToken(tag, second, separator());
    // The parent is needed because its key is the first part of a Continue key; a top-level node
    // can therefore never be one.
    if (!isNumber(first) || !isNumber(second) || !node.parentNode())
        return false;
    slotNumber = first.trimmed().toInt();
    kind = CmItemsToLoad(second.trimmed().toInt());
    return node.key() == continueKey(node.parentNode()->key(), slotNumber) && node.tag() == continueTag(slotNumber, kind);
}

// The item type is a plain number and needs no escaping; every other part does, the tail included.
// Owner A, name B, property C, type 1 and tail "7" give A <3> B <3> C <3> 1 <3> 7.
QString itemKey(const QString& owner, const QString& name, const QString& property, std::int32_t itemType,
                const QStringList& tail)
{
    QString key = escapedPart(owner) + separator() + escapedPart(name) + separator() + escapedPart(property) +
                  separator() + QString::number(itemType);
    for (const QString& part : tail)
        key += separator() + escapedPart(part);
    return key;
}

QString itemKey(const QString& owner, const QString& name, const QString& property, std::int32_t itemType,
                qlonglong number)
{
    return itemKey(owner, name, property, itemType, QStringList{QString::number(number)});
}

// Anything after the fourth token is ignored. The result tells only whether owner, name and
// property are all filled: a key whose type is not a number can still give true, with itemType
// left at cmUnknown.
bool splitItemKeyInfo(const QString& key, QString& sOwner, QString& sName, QString& sProperty, CvItemType& itemType)
{
    return guarded(controlSource, "splitItemKeyInfo", [&] {
        itemType = TessaryMan::cmUnknown;
        QString rest = key;
        QString type;
        sOwner.clear();
        sName.clear();
        sProperty.clear();
        Functions::getNextToken(rest, sOwner, separator());
        Functions::getNextToken(rest, sName, separator());
        Functions::getNextToken(rest, sProperty, separator());
        Functions::getNextToken(rest, type, separator());
        // Unescaping has to wait until all tokens are taken. Done earlier, a Chr(3) inside a name
        // would reappear and be split as a separator.
        sOwner = unescapedPart(sOwner);
        sName = unescapedPart(sName);
        sProperty = unescapedPart(sProperty);
        if (isNumber(type))
            itemType = CvItemType(type.trimmed().toInt());
        return !sOwner.isEmpty() && !sName.isEmpty() && !sProperty.isEmpty();
    }, false);
}

// Of the old key only the last token can survive, and only with keepCounter: an old key ending in
// <3> 7 gives a new key ending in <3> 7. A last token that is not a number counts as 0. Without
// keepCounter the new key ends at the item type.
QString changeKey(const QString& oldKey, const QString& owner, const QString& name, const QString& property,
                  std::int32_t itemType, bool keepCounter)
{
    return guarded(controlSource, "ChangeKey", [&] {
        QString rest = oldKey;
        QString last;
        Functions::getLastToken(rest, last, separator());
        const qlonglong counter = isNumber(last) ? last.trimmed().toLongLong() : 0;
        return keepCounter ? itemKey(owner, name, property, itemType, counter)
                           : itemKey(owner, name, property, itemType);
    }, oldKey);
}

QString getItemTypeAsString(CvItemType itemType)
{
    static const QHash<int, int> stringOf = {
        {TessaryMan::cmTable, 225},      {TessaryMan::cmView, 226},       {TessaryMan::cmResult, 227},
        {TessaryMan::cmSystem, 228},     {TessaryMan::cmSnapshot, 229},   {TessaryMan::cmSynonym, 230},
        {TessaryMan::cmUser, 231},       {TessaryMan::cmUserGroup, 232},  {TessaryMan::cmStoredDSQL, 237},
        {TessaryMan::cmStoredVIQ, 239},  {TessaryMan::cmStoredQBE, 238},  {TessaryMan::cmIndex, 235},
        {TessaryMan::cmSequence, 236},   {TessaryMan::cmSOFolder, 204},   {TessaryMan::cmStoredDraft, 300},
        {TessaryMan::cmLinkDSQL, 308},   {TessaryMan::cmLinkVIQ, 310},    {TessaryMan::cmLinkQBE, 309},
        {TessaryMan::cmLinkDraft, 311},  {TessaryMan::cmDBProcInt, 307},  {TessaryMan::cmDBProcExt, 307},
        {TessaryMan::cmTrigger, 241},    {TessaryMan::cmSchema, 243},
    };
    // A type without an entry gets string 1, so a new item type needs its own line in the table to
    // show its own caption.
    return loadString(stringOf.value(itemType, 1));
}

// Several types share a picture (results and snapshots use the table image), so an image cannot be
// mapped back to a type. A type without an entry gives an empty string.
QString imageOf(CvItemType itemType)
{
    static const QHash<int, QString> images = {
        {TessaryMan::cmTable, "TABLE"},          {TessaryMan::cmView, "VIEW"},
        {TessaryMan::cmResult, "TABLE"},         {TessaryMan::cmSystem, "SYSTEMTABLE"},
        {TessaryMan::cmSnapshot, "TABLE"},       {TessaryMan::cmSynonym, "Synonym"},
        {TessaryMan::cmUser, "USER"},            {TessaryMan::cmUserGroup, "USERGROUP"},
        {TessaryMan::cmStoredDSQL, "STOREDSQL"}, {TessaryMan::cmStoredVIQ, "STOREDVIQ"},
        {TessaryMan::cmStoredQBE, "STOREDQBE"},  {TessaryMan::cmIndex, "Indexes"},
        {TessaryMan::cmSequence, "Sequences"},   {TessaryMan::cmSOFolder, "FolderClosed"},
        {TessaryMan::cmStoredDraft, "CreateTable"}, {TessaryMan::cmLinkDSQL, "LINKDSQL"},
        {TessaryMan::cmLinkVIQ, "LINKVIQ"},      {TessaryMan::cmLinkQBE, "LINKQBE"},
        {TessaryMan::cmLinkDraft, "LINKCREATETABLE"}, {TessaryMan::cmDBProcInt, "DBPROCINT"},
        {TessaryMan::cmDBProcExt, "DBPROCEXT"},  {TessaryMan::cmTrigger, "TRIGGERS"},
        {TessaryMan::cmSchema, "SCHEMA"},
    };
    return images.value(itemType);
}

// The type text is matched exactly, case included. An unknown text gives cmUnknown with the table
// image and leaves displayText untouched, so the caller must set a default text beforehand.
void switchTableType(const QString& typeText, const QString& name, CvItemType& itemType, QString& imageKey,
                     QString& displayText)
{
    guarded(moduleSource, "switchTableType", [&] {
        static const QHash<QString, CvItemType> types = {
            {"VIEW", TessaryMan::cmView},     {"TABLE", TessaryMan::cmTable},   {"SYSTEM", TessaryMan::cmSystem},
            {"RESULT", TessaryMan::cmResult}, {"SYNONYM", TessaryMan::cmSynonym}, {"SNAPSHOT", TessaryMan::cmSnapshot},
        };
        itemType = types.value(typeText, TessaryMan::cmUnknown);
        imageKey = itemType == TessaryMan::cmUnknown ? QStringLiteral("TABLE") : imageOf(itemType);
        if (itemType != TessaryMan::cmUnknown)
            displayText = name;
    });
}

bool isItemDBObject(CvItemType itemType)
{
    // The types are given by number here, so a renumbering of CvItemType must be carried over by
    // hand: 8 and 24 pass, 9 and 26 do not.
    return (itemType >= 1 && itemType <= 8) || itemType == 16 || itemType == 17 || itemType == 24 || itemType == 25 ||
           itemType == 27 || itemType == 28;
}

bool isItemTableType(CvItemType itemType)
{
    return itemType == TessaryMan::cmTable || itemType == TessaryMan::cmView || itemType == TessaryMan::cmSynonym;
}

// The local tag is compared whole, with or without the loaded mark, so a longer tag that starts
// with it is not a main folder, though isItemLocal accepts it. The other main folder is matched by
// prefix, which lets its loaded mark through as well.
bool isItemMainFolder(const QString& tag)
{
    const QString local = storedObjectFolderTag + localFolder;
    return tag.startsWith(storedObjectFolderTag + storedObjectMain) || tag == local || tag == local + loadedMark;
}

bool isItemAnyDBFSFolder(CvItemType itemType)
{
    return itemType == TessaryMan::cmSOFolder;
}

bool isItemAnyDBFSObject(CvItemType itemType)
{
    return isItemSOFile(itemType) || itemType == TessaryMan::cmSOFolder;
}

bool isItemSOFile(CvItemType itemType)
{
    return itemType == TessaryMan::cmStoredDSQL || itemType == TessaryMan::cmStoredVIQ ||
           itemType == TessaryMan::cmStoredQBE || itemType == TessaryMan::cmStoredDraft;
}

// A range test: it relies on the link types lying together in the enumeration, with cmLinkDSQL
// first and cmLinkDraft last.
bool isItemSOLink(CvItemType itemType)
{
    return itemType >= TessaryMan::cmLinkDSQL && itemType <= TessaryMan::cmLinkDraft;
}

bool isItemLocal(const PlatformTreeView::Node& node)
{
    return isItemLocal(node.tag());
}

bool isItemLocal(const QString& tag)
{
    return tag.startsWith(storedObjectFolderTag + localFolder) || tag.startsWith(storedObjectItemTag + localFolder);
}

bool isItemLocalByFullPath(const QString& path)
{
    const QString root = QStringLiteral("/") + localFolder;
    return path == root || path.startsWith(root + QStringLiteral("/"));
}

}  // namespace NodeKeys

namespace {

// One level deeper than the key separator, so a drag text is split at Chr(4) rather than Chr(3),
// and splitItemKeyInfo cannot read it.
QString descriptionSeparator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5);
}

QString quoted(const QString& text)
{
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

}  // namespace

QString buildDBODesc(const QString& owner, const QString& name, CvItemType itemType)
{
    return quoted(owner) + descriptionSeparator() + quoted(name) + descriptionSeparator() + QString::number(itemType);
}

// The property comes before the type, so the type is the last field in both forms and the number
// of fields tells them apart: three here without a property, four with one.
QString buildDBODescEx(const QString& owner, const QString& name, const QString& property, CvItemType itemType)
{
    return quoted(owner) + descriptionSeparator() + quoted(name) + descriptionSeparator() + quoted(property) +
           descriptionSeparator() + QString::number(itemType);
}

}  // namespace TessaryCV
