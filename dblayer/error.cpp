/*
 * Turns the return code of an ODBC call into a yes or no and a readable outcome. checkRC first
 * clears the current fields, then settles the simple codes itself and hands errors and warnings to
 * readDiagnostic, which fetches the driver's record and lets scanErrorText split it. Recorded
 * errors are copied into last_, which later successful checks leave alone. The statement has to be
 * set before a check, because its text is used to mask password values in the message.
 */
#include "dblayer/error.h"

#include "dblayer/common.h"
#include "dblayer/reporter.h"
#include "dblayer/strings.h"
#include "platform/odbcdriver/messageform.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "util/prompt.h"

#include <QDateTime>
#include <QLocale>

#include <climits>
#include <vector>

namespace TessaryDBL {

namespace {

constexpr QLatin1StringView crlf("\r\n");

QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// A second native number for a lost connection, next to the driver's
// NativeConnectionLost: the server ended the session.
constexpr SQLINTEGER NativeSessionEnded = -807;

}  // namespace

// Compares decimal strings, since nativeError_ holds the number split out of the message text. Any
// later check clears that field, so ask before making another call on the connection.
bool Error::connectionLost() const
{
    return nativeError_ == QString::number(OdbcDriver::NativeConnectionLost) ||
           nativeError_ == QString::number(NativeSessionEnded);
}

// Also drops last_ and the two exclusions, noSQLState_ and noNativeError_, so exclusions have to
// be set after a reset to have an effect.
void Error::reset()
{
    guarded("error", "Reset", [&] {
        isError_ = isWarning_ = false;
        rc_.clear();
        nativeError_.clear();
        sqlState_.clear();
        sqlStateErrorNumber_.clear();
        pos_.clear();
        time_.clear();
        message_.clear();
        noSQLState_.clear();
        noNativeError_.clear();
        wasCancelled_ = false;
        last_ = Outcome{};
        text_ = loadString(ExecutedText);
    });
}

void Error::cannotAnalyze()
{
    isError_ = true;
    text_ = loadString(CannotAnalyzeErrorText);
    TessaryUtil::messageBox(text_, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation,
                            QStringLiteral("error"));
    setLastError();
}

bool Error::checkRC(SQLRETURN returnCode, SQLHSTMT hStmt)
{
    // A failure inside the check answers failure, never the success it
    // started from.
    return guarded(
        "error", "checkRC",
        [&] {
            clearForCheck(returnCode);
            // A missing row counts as success with its own text. An invalid handle has no
            // diagnostic record to read, so its error is put together here. Codes such as
            // SQL_STILL_EXECUTING and SQL_NEED_DATA fall to the default and count as success,
            // while rc_ keeps their number.
            switch (returnCode) {
            case SQL_SUCCESS:
                return true;
            case SQL_NO_DATA:
                text_ = loadString(RowNotFoundText);
                return true;
            case SQL_INVALID_HANDLE:
                isError_ = true;
                text_ = loadString(InvalidHandleText);
                setLastError();
                return false;
            case SQL_SUCCESS_WITH_INFO:
            case SQL_ERROR:
                break;
            default:
                return true;
            }

            return readDiagnostic(returnCode, hStmt);
        },
        false);
}

// Leaves wasCancelled_, the exclusions and last_ as they are. The success text is loaded once and
// then shared by every check.
void Error::clearForCheck(SQLRETURN returnCode)
{
    static const QString successCode = QStringLiteral("0");
    static const QString successText = loadString(ExecutedText);
    isError_ = isWarning_ = false;
    rc_ = returnCode == SQL_SUCCESS ? successCode : QString::number(returnCode);
    nativeError_.clear();
    sqlState_.clear();
    sqlStateErrorNumber_.clear();
    pos_.clear();
    time_.clear();
    message_.clear();
    text_ = successText;
}

bool Error::readDiagnostic(SQLRETURN returnCode, SQLHSTMT hStmt)
{
    // Five characters of SQL state and the terminator.
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    // The record is handed out once: the buffer takes any message the
    // call can report.
    std::vector<SQLWCHAR> message(SHRT_MAX, 0);
    SQLSMALLINT messageLength = 0;
    const SQLRETURN read =
        OdbcDriver::SQLErrorW(hEnv_, hDbc_, hStmt, state, &native, message.data(), SHRT_MAX, &messageLength);
    if (read != SQL_SUCCESS && read != SQL_SUCCESS_WITH_INFO) {
        cannotAnalyze();
        return false;
    }
    const QString stateText = fromWide(state, 5);
    // The driver may report the full length of a message it had to cut, so the length is held
    // between 0 and the characters that fit before the terminator.
    const QString messageText =
        fromWide(message.data(), qBound(qsizetype(0), qsizetype(messageLength), qsizetype(SHRT_MAX - 1)));
    sqlStateErrorNumber_ = stateText.trimmed();

    // An excluded state or native number turns the failure into a success with rc "0". State 00000
    // and native 0 cannot be excluded; otherwise an empty noNativeError_, which converts to 0,
    // would match each record without a native number.
    const bool excludedState = stateText != QLatin1String("00000") && stateText == noSQLState_;
    const bool excludedNative = native != 0 && native == noNativeError_.trimmed().toInt();
    if (excludedState || excludedNative) {
        rc_ = QStringLiteral("0");
        isError_ = false;
        return true;
    }
    wasCancelled_ = native == OdbcDriver::NativeCancelled;

    // Only text and state are filled for information; nativeError_ and message_ stay empty, so
    // message() falls back on text_. A plain warning is not copied into last_.
    if (returnCode == SQL_SUCCESS_WITH_INFO) {
        sqlState_ = stateText.trimmed();
        text_ = maskPasswordValues(messageText, statement_);
        rc_ = QStringLiteral("0");
        if (native == -22005) {
            // Information that counts as an error is recorded like any error.
            isError_ = true;
            setLastError();
            return false;
        }
        isWarning_ = true;
        return true;
    }

    if (messageLength != 0) {
        scanErrorText(messageText, stateText, QString::number(native));
        // Masked once read: the native number and position come from the
        // message as the server wrote it.
        text_ = maskPasswordValues(messageText, statement_);
        sqlState_ = maskPasswordValues(sqlState_, statement_);
        message_ = maskPasswordValues(message_, statement_);
        isError_ = true;
        setLastError();
    } else {
        cannotAnalyze();
    }
    return false;
}

void Error::scanErrorText(const QString& message, const QString& state, const QString& native)
{
    guarded("error", "scanErrorText", [&] {
        // The server's text may hold ";", "]", "[" and line breaks: the form
        // itself says where it ends (see messageform.h). A message of state
        // 00000 is not split at all.
        OdbcDriver::MessageParts parts;
        if (state == QLatin1String("00000"))
            parts.text = message;
        else
            parts = OdbcDriver::splitMessage(message, native.toInt());
        // The text is left out of the state line when the driver gave a native number but none
        // could be split from the message. Otherwise state 42000 with text "Syntax error" gives
        // "[ODBC] [42000] Syntax error".
        const QString shortText = native.toInt() == 0 || !parts.native.isEmpty() ? parts.text : QString();
        nativeError_ = parts.native;
        sqlState_ = QStringLiteral("[ODBC] [") + state.trimmed() + QStringLiteral("] ") + shortText.trimmed();
        bool isNumber = false;
        const int value = parts.position.trimmed().toInt(&isNumber);
        // A position that is missing or not a number becomes "0".
        pos_ = QString::number(isNumber ? value : 0);
        // The driver's details start with the text again.
        const QString text = parts.text.trimmed();
        const QString details = parts.details.trimmed();
        // Avoids saying the text twice: "Unknown table" with details "Unknown table T1" gives only
        // the details, while details "near T1" give "Unknown table near T1".
        message_ = details.startsWith(text) ? details : details.isEmpty() ? text : text + u' ' + details;
        // This is the client's clock at the moment of reading, not a time from the server.
        time_ = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    });
}

// message_ is filled only by scanErrorText, so warnings and errors set by hand are served from
// text_ without its prefix.
QString Error::message() const
{
    return message_.isEmpty() ? errorTextWithoutPrefix(text_).trimmed() : message_;
}

// Copies the current fields as they stand, so callers finish masking and set isError_ first.
// message_ and wasCancelled_ are not part of the copy.
void Error::setLastError()
{
    last_.isError = isError_;
    last_.isWarning = isWarning_;
    last_.nativeError = nativeError_;
    last_.text = text_;
    last_.sqlState = sqlState_;
    last_.pos = pos_;
    last_.time = time_;
    last_.statement = statement_;
    last_.noSQLState = noSQLState_;
    last_.noNativeError = noNativeError_;
    last_.rc = rc_;
    last_.sqlStateErrorNumber = sqlStateErrorNumber_;
}

void Error::showError()
{
    guarded("error", "ShowError", [&] {
        // A protocol entry that nobody sees would leave the message nowhere.
        const bool protocolSeen = protocolWindow_ && protocolWindow_->isVisible();
        if (protocolSeen || !isError_)
            return;
        QString message;
        if (!nativeError_.isEmpty()) {
            message = QStringLiteral("Database error occured:") + crlf + crlf + QStringLiteral("Native error:\t")
                      + nativeError_ + crlf + QStringLiteral("Text:\t\t") + text_ + crlf;
        } else if (!text_.isEmpty()) {
            message = QStringLiteral("error occured:") + crlf + crlf + QStringLiteral("Text:\t") + text_ + crlf;
        } else {
            message = QStringLiteral("error occured:") + crlf + crlf + QStringLiteral("Text: Can't analyze.") + crlf;
        }
        // Errors set through setIsError and setText have not passed through checkRC's recording,
        // so they are recorded here before the box is shown.
        setLastError();
        TessaryUtil::messageBox(message, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation,
                                QStringLiteral("error"));
    });
}

void Error::showWarning()
{
    guarded("error", "ShowWarning", [&] {
        const QString message = isWarning_ ? QStringLiteral("Warning:") + crlf + crlf + QStringLiteral("Text:\t\t")
                                                 + text_ + crlf
                                           : QString();
        TessaryUtil::messageBox(message, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation,
                                QStringLiteral("Warning"));
    });
}

// Works in place, one character for one, so tabs and line breaks become blanks and positions in
// the text stay valid.
void Error::replaceNonChars(QString& text)
{
    for (QChar& c : text) {
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    }
}

}  // namespace TessaryDBL
