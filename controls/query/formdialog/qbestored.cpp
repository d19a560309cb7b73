// The stored Form Dialog: its description written and read back, Save and
// Save As through the host's SaveMe, and the question when its window closes.
#include "controls/query/formdialog/qbe.h"

#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "dblayer/connection.h"
#include "management/session/enums.h"
#include "management/session/fieldescape.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/errorreporter.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace TessaryQCon {

namespace {

constexpr char objectSource[] = "QBEObject";
const QString formDialogTitle = QStringLiteral("Form Dialog");

// Both field and nextField take the separator from here, so writing and reading agree. The token
// separator must not be empty, since its first character is taken.
QChar fieldSeparator()
{
    return TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2).front();
}

// Field texts may hold any character: each is escaped in the separator.
QString field(const QString& text)
{
    return TessaryMan::FieldEscape::escaped(text, fieldSeparator()) + fieldSeparator();
}

// Cuts the first token off fields, so successive calls walk through the description. Cutting
// before unescaping matters: a separator inside a text is still escaped at that point and does not
// end the token.
QString nextField(QString& fields)
{
    QString token;
    TessaryUtil::Functions::getNextToken(fields, token, QString(fieldSeparator()));
    return TessaryMan::FieldEscape::unescaped(token, fieldSeparator());
}

[[noreturn]] void typeMismatch()
{
    throw TessaryUtil::RuntimeError(TessaryUtil::TypeMismatch, QStringLiteral("Type mismatch"));
}

// "True" or "False" in any letter case, or a whole number (0 is false).
bool booleanOf(const QString& text)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?([0-9]+)$"));
    const QRegularExpressionMatch number = wholeNumber.match(text);
    if (!number.hasMatch())
        typeMismatch();
    // The digits are tested as text, so a number of any length is accepted without overflow:
    // "-007" is true, "000" is false.
    return number.captured(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
}

}  // namespace

// Builds the description in a fresh object and hands it over as the last step. If the filter
// cannot be described, the caller's content stays as it was.
bool QBEObject::getQueryByExampleDescription(std::shared_ptr<TessaryMan::StoredFileContent>& content)
{
    return guarded(objectSource, "getQueryByExampleDescription", [&] {
        auto fresh = std::make_shared<TessaryMan::StoredFileContent>();
        if (connection_) {
            fresh->setAutoCommit(connection_->autoCommit());
            fresh->setSqlMode(connection_->sqlMode());
            fresh->setIsoLevel(connection_->isoLevel());
        }
        // The name is carried over because the fresh object replaces the old one; without it
        // saveQBEObject would find no name and turn each Save into Save As.
        if (content)
            fresh->setFileName(content->fileName());
        fresh->setFileType(TessaryMan::fileTypeQueryByExample);
        fresh->setSqlData(GetQueryByExampleSQL());
        QString filterText;
        if (!filter().GetDescription(filterText, 2))
            return false;
        // Seven fields in the order setQueryByExample reads them; a change here needs the same
        // change there. Each field, the last included, ends with the separator.
        fresh->setViewData(field(tableOwner_) + field(tableName_) + field(QString::number(tableType_))
                           + field(originTableOwner_) + field(originTableName_)
                           + field(useFilter_ ? QStringLiteral("True") : QStringLiteral("False")) + field(filterText));
        content = std::move(fresh);
        return true;
    }, false);
}

bool QBEObject::setQueryByExample(const TessaryMan::StoredFileContent& content)
{
    return guarded(objectSource, "setQueryByExample", [&] {
        QString fields = content.viewData();
        // A content without view data is accepted and leaves the object as it is.
        if (fields.isEmpty())
            return true;
        tableOwner_ = nextField(fields);
        tableName_ = nextField(fields);
        const QString type = nextField(fields);
        // An empty type keeps the present table type, while any other text that is not a whole
        // number is a type mismatch.
        if (!type.isEmpty()) {
            bool numeric = false;
            const int number = type.toInt(&numeric);
            if (!numeric)
                typeMismatch();
            tableType_ = number;
        }
        originTableOwner_ = nextField(fields);
        originTableName_ = nextField(fields);
        useFilter_ = booleanOf(nextField(fields));
        QString filterText = nextField(fields);
        // An empty filter text counts as success and is not passed on, so the present filter
        // stays.
        return filterText.isEmpty() || filter().setDescription(filterText);
    }, false);
}

std::shared_ptr<TessaryMan::StoredFileContent> QBE::storedFileContent()
{
    return guarded(QBEParts::source, "P_Get storedFileContent", [&] {
        // Works on a copy of the pointer, so the stored content is replaced after the description
        // succeeded and not before.
        std::shared_ptr<TessaryMan::StoredFileContent> content = state_.storedFileContent;
        if (!qbeObject().getQueryByExampleDescription(content))
            return std::shared_ptr<TessaryMan::StoredFileContent>();
        state_.storedFileContent = content;
        return content;
    }, std::shared_ptr<TessaryMan::StoredFileContent>());
}

// Returns SaveCanceled when the cancel flag is up after SaveMe, and NotSave in the other cases.
// bSaveAs is passed by reference: it is raised here for a content without a file name.
int QBE::saveQBEObject(bool& bSaveAs)
{
    int outcome = TessaryMan::NotSave;
    guarded(QBEParts::source, "saveQBEObject", [&] {
        if (!qbeObject().connection())
            return;
        if (!state_.storedFileContent)
            state_.storedFileContent = std::make_shared<TessaryMan::StoredFileContent>();
        if (!qbeObject().getQueryByExampleDescription(state_.storedFileContent)) {
            TessaryUtil::messageBox(QStringLiteral("- 23050 Unknown error."), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Exclamation, formDialogTitle);
            return;
        }
        setState(QString());
        // Taken after the description call, which puts a new object into state_.storedFileContent;
        // a reference taken earlier would point to the replaced one.
        TessaryMan::StoredFileContent& content = *state_.storedFileContent;
        content.setVersion(appVersion());
        content.setAppVersion(appVersion());
        content.setStoredIcon(TessaryMan::cmStoredQBE);
        content.setFileType(TessaryMan::fileTypeQueryByExample);
        if (content.fileName().isEmpty())
            bSaveAs = true;
        // Lowered before the signal, so that a cancel left over from an earlier save is not read
        // as the answer to this one.
        if (state_.globalInfo)
            state_.globalInfo->setSaveTessaryObjectCanceled(false);
        // A slot connected to SaveMe may destroy this form. The guarded pointer is then null, and
        // the function leaves without touching members again.
        const QPointer<QBE> self(this);
        emit SaveMe(state_.storedFileContent, bSaveAs);
        if (!self)
            return;
        if (state_.globalInfo && state_.globalInfo->saveTessaryObjectCanceled())
            outcome = TessaryMan::SaveCanceled;
        setState(tableText());
    });
    return outcome;
}

void QBE::mnuSave_Click()
{
    // Does nothing while the form is busy reading rows. The flag is a local variable because
    // saveQBEObject may change it.
    guarded(QBEParts::source, "mnuSave_Click", [&] {
        bool saveAs = false;
        if (!busy())
            saveQBEObject(saveAs);
    });
}

void QBE::mnuSaveAs_Click()
{
    guarded(QBEParts::source, "mnuSaveAs_Click", [&] {
        bool saveAs = true;
        if (!busy())
            saveQBEObject(saveAs);
    });
}

// The form is the context object of both connections, so Qt drops them when the form is destroyed.
void QBE::buildSaveMenu()
{
    connect(addMenuItem(mnuQueryByExample_, "mnuSave", "&Save", Qt::CTRL | Qt::Key_S), &QAction::triggered, this,
            [this] { mnuSave_Click(); });
    connect(addMenuItem(mnuQueryByExample_, "mnuSaveAs", "Save &As..."), &QAction::triggered, this,
            [this] { mnuSaveAs_Click(); });
}

// Closing passes three gates: no reading in progress, no changed row left unwritten, and the
// user's answer about saving. Each can keep the window by setting Cancel and telling the session
// that the disconnect is off.
void QBE::queryUnload(int& Cancel, int)
{
    const QPointer<QBE> self(this);
    guarded(QBEParts::source, "queryUnload", [&] {
        if (!state_.globalInfo)
            return;
        // An own shared pointer keeps the session information alive if the form is destroyed
        // during a prompt. keepWindow uses just this and the caller's Cancel, so it does not
        // depend on the form.
        const std::shared_ptr<TessaryMan::GlobalInfo> info = state_.globalInfo;
        const auto keepWindow = [&] {
            Cancel = 1;
            info->setDisconnectCanceled(true);
        };
        // Rows being read between events keep the window.
        if (busy()) {
            keepWindow();
            return;
        }
        // A changed row that was not written (Cancel, or a failed write)
        // keeps the window too.
        if (!checkForDirtyRow(false)) {
            keepWindow();
            return;
        }
        // self comes first, because writing the changed row may have let the form go and the later
        // tests read its members. At least two entries are needed, since rows_[1] is used below.
        if (!self || !info->userProfile()->confirmation() || !state_.isDirty || !info->systemtablesLoaded()
            || rows_.size() < 2)
            return;
        MaskValueBox* first = rows_[1].txtColumn;
        first->setSelection(0, int(first->text().size()));
        const QString fileName = state_.storedFileContent ? state_.storedFileContent->fileName() : QString();
        const QString question = fileName.isEmpty()
                                     ? QStringLiteral("Save Form Dialog ?")
                                     : u'"' + fileName + QStringLiteral("\"\r\nSave Modified Form Dialog ?");
        const TessaryUtil::PromptAnswer answer = TessaryUtil::messageBox(
            question, TessaryUtil::PromptButtons::YesNoCancel, TessaryUtil::PromptIcon::Question, formDialogTitle);
        // The message box runs its own event loop, in which the form can be destroyed. The answer
        // is then dropped.
        if (!self)
            return;
        if (answer == TessaryUtil::PromptAnswer::Yes) {
            bool saveAs = false;
            // A save the user called off also calls off the closing; any other outcome lets the
            // window close.
            if (saveQBEObject(saveAs) == TessaryMan::SaveCanceled)
                keepWindow();
        } else if (answer == TessaryUtil::PromptAnswer::Cancel) {
            keepWindow();
        }
        if (self)
            rows_[1].txtColumn->deselect();
    });
}

}  // namespace TessaryQCon
