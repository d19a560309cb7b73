/*
 * Turns a caught exception into a number and a description and shows both to the user in a message
 * box. A catch block calls reportCurrentException, which maps the exception through
 * errorFromCurrentException; report then builds the text and hands it to prompt(). Both reporting
 * methods are noexcept and swallow their own failures, so a guard built on them can go on to
 * return its fallback.
 */
#include "util/errorreporter.h"

#include "util/prompt.h"

#include <new>

namespace TessaryUtil {

// The base class gets a UTF-8 copy, so what() also serves handlers that know only std::exception.
RuntimeError::RuntimeError(std::int32_t number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description)
{
}

namespace {

UnexpectedError fromStandard(std::int32_t number, const std::exception& e)
{
    return {number, QString::fromUtf8(e.what())};
}

}  // namespace

UnexpectedError errorFromCurrentException()
{
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type; with
        // none being handled this ends in std::terminate. RuntimeError must stand before
        // std::exception, its base, because the first matching clause wins.
        throw;
    } catch (const RuntimeError& e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc& e) {
        return fromStandard(OutOfMemory, e);
    } catch (const std::out_of_range& e) {
        return fromStandard(SubscriptOutOfRange, e);
    } catch (const std::overflow_error& e) {
        return fromStandard(Overflow, e);
    } catch (const std::underflow_error& e) {
        return fromStandard(Overflow, e);
    } catch (const std::range_error& e) {
        return fromStandard(Overflow, e);
    } catch (const std::invalid_argument& e) {
        return fromStandard(TypeMismatch, e);
    } catch (const std::exception& e) {
        return fromStandard(InvalidProcedureCall, e);
    } catch (...) {
        return {InternalError, QStringLiteral("Internal error")};
    }
}

QString ErrorReporter::text(const UnexpectedError& error, QAnyStringView source, QAnyStringView procedure) const
{
    // The variant changes only the last two labels: number 9 in LowerCase gives "error No:", a tab
    // and 9.
    const bool lower = labels_ == Labels::LowerCase;
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Module:\t") + source.toString() + crlf + QStringLiteral("Function:\t") +
           procedure.toString() + crlf + (lower ? QStringLiteral("error No:\t") : QStringLiteral("Error No:\t")) +
           QString::number(error.number) + crlf + (lower ? QStringLiteral("error:\t") : QStringLiteral("Error:\t")) +
           error.description;
}

void ErrorReporter::report(const UnexpectedError& error, QAnyStringView source, QAnyStringView procedure) const noexcept
{
    try {
        MessageQuestion question;
        question.title = QString::fromLatin1(title);
        question.text = text(error, source, procedure);
        question.icon = PromptIcon::Exclamation;
        question.buttons = PromptButtons::Ok;
        prompt().message(question);
    } catch (...) {
        // The reporter is the last resort; a failure to show the box must not
        // reach the caller.
    }
}

void ErrorReporter::reportCurrentException(QAnyStringView source, QAnyStringView procedure) const noexcept
{
    // Mapping copies strings and can itself run out of memory. The error then becomes number 51,
    // since an exception leaving a noexcept method would end the program.
    UnexpectedError error;
    try {
        error = errorFromCurrentException();
    } catch (...) {
        error = {InternalError, QStringLiteral("Internal error")};
    }
    report(error, source, procedure);
}

const ErrorReporter& errorReporter()
{
    static constexpr ErrorReporter reporter(ErrorReporter::Labels::Standard);
    return reporter;
}

void reportUnexpectedError(const UnexpectedError& error, QAnyStringView source, QAnyStringView procedure)
{
    errorReporter().report(error, source, procedure);
}

}  // namespace TessaryUtil
