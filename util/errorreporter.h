#pragma once

#include <QAnyStringView>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace TessaryUtil {

// Numbers of the unexpected errors that the libraries report. Code that wants
// a particular number throws RuntimeError; standard exceptions are mapped as
// errorFromCurrentException() documents.
enum RuntimeErrorNumber : std::int32_t {
    InvalidProcedureCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    InternalError = 51,
    ObjectRequired = 91,
};

// A trapped run-time error: its number and its description.
struct UnexpectedError {
    std::int32_t number = 0;
    QString description;
};

// An exception that carries the number and description it is reported with.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(std::int32_t number, const QString& description);

    std::int32_t number() const { return number_; }
    const QString& description() const { return description_; }

private:
    std::int32_t number_;
    QString description_;
};

// Must be called inside a catch block. Maps the exception being handled:
//   RuntimeError                              -> its own number and description
//   std::bad_alloc                            -> 7  (OutOfMemory)
//   std::out_of_range                         -> 9  (SubscriptOutOfRange)
//   std::overflow_error, underflow, range     -> 6  (Overflow)
//   std::invalid_argument                     -> 13 (TypeMismatch)
//   any other std::exception                  -> 5  (InvalidProcedureCall)
//   anything else                             -> 51 (InternalError)
// The description of a standard exception is its what().
UnexpectedError errorFromCurrentException();

// Tells the user in one modal message box where an unexpected error happened
// and what it was. Each library reports through a reporter of its own
// variant; the database layer's writes its number and description labels in
// lower case.
class ErrorReporter {
public:
    enum class Labels { Standard, LowerCase };

    static constexpr const char* title = "Unexpected Error:";

    explicit constexpr ErrorReporter(Labels labels = Labels::Standard) : labels_(labels) {}

    // The four label-tab-value lines joined by CR LF.
    QString text(const UnexpectedError& error, QAnyStringView source, QAnyStringView procedure) const;

    // Shows the report (exclamation icon, OK) and returns when it is closed.
    // Never throws.
    void report(const UnexpectedError& error, QAnyStringView source, QAnyStringView procedure) const noexcept;

    // Reports the exception being handled; call inside a catch block.
    void reportCurrentException(QAnyStringView source, QAnyStringView procedure) const noexcept;

    // Runs `body`; an exception it throws is reported and `fallback` returned
    // instead (nothing for a void body). The guard of every public operation:
    //   return reporter.guard("TessaryUtil.Functions", "getNextToken", [&] { ... }, false);
    template <typename Body>
        requires std::is_void_v<std::invoke_result_t<Body&>>
    void guard(QAnyStringView source, QAnyStringView procedure, Body&& body) const
    {
        try {
            body();
        } catch (...) {
            reportCurrentException(source, procedure);
        }
    }

    template <typename Body, typename Result = std::invoke_result_t<Body&>>
        requires(!std::is_void_v<Result>)
    Result guard(QAnyStringView source, QAnyStringView procedure, Body&& body,
                 std::type_identity_t<Result> fallback = Result{}) const
    {
        try {
            return body();
        } catch (...) {
            reportCurrentException(source, procedure);
        }
        return fallback;
    }

private:
    Labels labels_;
};

// The guard of one library bound to that library's reporter; each library
// names it once in its reporter.h:
//   inline constexpr TessaryUtil::Guarded<errorReporter> guarded{};
// and runs its bodies in guarded(source, procedure, body[, fallback]).
template <const ErrorReporter& (*reporter)()>
struct Guarded {
    template <typename Body>
    decltype(auto) operator()(QAnyStringView source, QAnyStringView procedure, Body&& body) const
    {
        return reporter().guard(source, procedure, std::forward<Body>(body));
    }

    template <typename Body, typename Fallback>
    auto operator()(QAnyStringView source, QAnyStringView procedure, Body&& body, Fallback&& fallback) const
    {
        return reporter().guard(source, procedure, std::forward<Body>(body), std::forward<Fallback>(fallback));
    }
};

// TessaryUtil's own reporter and the guard its classes use.
const ErrorReporter& errorReporter();
inline constexpr Guarded<errorReporter> guarded{};

void reportUnexpectedError(const UnexpectedError& error, QAnyStringView source, QAnyStringView procedure);

}  // namespace TessaryUtil
