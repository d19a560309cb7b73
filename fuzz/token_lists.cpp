// Token lists and text helpers of TessaryUtil: every reader ends, for every
// separator level, and the helpers keep the promises of their header.
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"
#include "util/functions.h"

using TessaryUtil::Functions;

namespace {

QString detailOf(const char* reader, const QString& list, const QString& separator, qsizetype calls)
{
    return QStringLiteral("%1 of %2 with separator %3, call %4")
        .arg(QLatin1String(reader), Fuzz::visible(list), Fuzz::visible(separator))
        .arg(calls + 1);
}

// getNextToken takes a token off the front of every non-empty list, so
// reading until it says the list is empty ends.
void checkNextToken(const QString& list, const QString& separator)
{
    QString rest = list;
    QString token;
    // The step expression runs before the next call in the condition, so before holds the length
    // of the list as that call finds it.
    for (qsizetype calls = 0, before = rest.size(); Functions::getNextToken(rest, token, separator);
         ++calls, before = rest.size()) {
        const auto detail = [&] { return detailOf("getNextToken", list, separator, calls); };
        // Each call must shorten the list, so there cannot be more tokens than characters. A
        // reader that stops making progress fails here and does not hang.
        Fuzz::check(calls < list.size(), "every token reader ends, for every separator level", detail);
        Fuzz::check(!token.contains(separator), "no token holds its separator", detail);
        const qsizetype taken = before - rest.size();
        // The last token has no separator behind it, hence two allowed lengths: from "a,b" the
        // first call takes 2 characters and the second takes 1.
        Fuzz::check(rest.size() < before && (taken == token.size() || taken == token.size() + separator.size()),
                    "getNextToken takes one token and its separator off the list", detail);
    }
    Fuzz::check(rest.isEmpty(), "getNextToken stops only at the end of its list", [&] { return Fuzz::visible(list); });
}

// getLastToken takes the token after the last separator off the list while
// the list holds a separator; without one it leaves the list whole and gives
// an empty token, which ends a reading loop.
void checkLastToken(const QString& list, const QString& separator)
{
    QString rest = list;
    QString token;
    // The loop is led by contains and not by the return value, because the reader also returns
    // true for a non-empty list without a separator and would then go on forever.
    for (qsizetype calls = 0; rest.contains(separator); ++calls) {
        const auto detail = [&] { return detailOf("getLastToken", list, separator, calls); };
        Fuzz::check(calls < list.size(), "every token reader ends, for every separator level", detail);
        const qsizetype before = rest.size();
        Fuzz::check(Functions::getLastToken(rest, token, separator), "getLastToken reads a list with a separator",
                    detail);
        // "a,b" becomes the list "a" and the token "b": 1 + 1 + 1 gives the 3 characters there
        // were.
        Fuzz::check(rest.size() + token.size() + separator.size() == before,
                    "getLastToken takes one token and its separator off the list", detail);
        Fuzz::check(!token.contains(separator), "no token holds its separator", detail);
    }
    const QString whole = rest;
    const bool read = Functions::getLastToken(rest, token, separator);
    // For "abc" the reader must return true with an empty token and the list unchanged. For an
    // empty list it must return false, and the token is not looked at, as it may still hold the
    // one read before.
    Fuzz::check(read == !whole.isEmpty() && rest == whole && (whole.isEmpty() || token.isEmpty()),
                "getLastToken leaves a list without separator whole", [&] { return Fuzz::visible(list); });
}

void checkTextHelpers(FuzzedDataProvider& in)
{
    const QString text = Fuzz::anyText(in, 40);
    const QString other = Fuzz::anyText(in, 4);

    const auto maxLen = in.ConsumeIntegralInRange<std::int32_t>(-2, 50);
    const QString caption = Functions::makeCaption(text, maxLen);
    // Below 3 the limit stays at 3, so a maxLen of -2 still allows a caption of three characters.
    Fuzz::check(caption.size() <= std::max(maxLen, 3), "a caption keeps to its length",
                [&] { return Fuzz::visible(text); });
    Fuzz::check(!caption.contains(QLatin1Char('\t')) && !caption.contains(QLatin1Char('\r')) &&
                    !caption.contains(QLatin1Char('\n')),
                "a caption is one line", [&] { return Fuzz::visible(caption); });

    // An empty result also passes, as every text ends with the empty one.
    Fuzz::check(text.endsWith(Functions::skip(text, other)), "skip leaves an end of the text",
                [&] { return Fuzz::visible(text); });

    QString replaced = text;
    // The last argument is drawn separately and may be longer or shorter than the text looked for;
    // the length must stay the same all the same.
    Functions::replace(replaced, other, Fuzz::anyText(in, 4));
    Fuzz::check(replaced.size() == text.size(), "replace keeps the length", [&] { return Fuzz::visible(text); });
    QString plain = text;
    Functions::replaceNonChars(plain);
    Fuzz::check(plain.size() == text.size(), "replaceNonChars keeps the length", [&] { return Fuzz::visible(text); });
    for (const QChar c : plain)
        Fuzz::check(c.unicode() >= 32, "replaceNonChars leaves no control character",
                    [&] { return Fuzz::visible(plain); });

    const QString literal = Functions::convertStringForCharCol(text, true);
    // Undoing the doubling must give the text back: "it''s" returns to "it's". The copy is needed
    // because QString::replace changes the string it is called on.
    Fuzz::check(QString(literal).replace(QStringLiteral("''"), QStringLiteral("'")) == text,
                "a char-column value is the text with its quotes doubled", [&] { return Fuzz::visible(text); });
    // No property is stated for this form, nor for the three calls after stripWS; they run so that
    // a crash or a sanitizer report shows.
    Functions::convertStringForCharCol(text, false);

    const QString stripped = Functions::stripWS(text);
    for (const QChar c : {u' ', u'\t', u'\r', u'\n'})
        Fuzz::check(!stripped.contains(c), "stripWS leaves no white space", [&] { return Fuzz::visible(stripped); });
    Functions::simplifyWS(text);
    Functions::isStatementSupported(text);
    Functions::getBoolValueFromToken(text);

    // The round trip is asked only of text without U+0000 and without unpaired surrogates, which
    // have no UTF-8 form and could not come back.
    if (!text.contains(QChar(0))) {
        bool wellFormed = true;
        for (qsizetype i = 0; i < text.size() && wellFormed; ++i) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            else if (text.at(i).isSurrogate())
                wellFormed = false;
        }
        if (wellFormed)
            Fuzz::check(Functions::getStringFromUtf8(Functions::getUtf8FromString(text)) == text,
                        "a text survives UTF-8 and back", [&] { return Fuzz::visible(text); });
    }
    // The bytes may be malformed UTF-8; the call only has to get through them.
    Functions::getStringFromUtf8(Fuzz::anyBytes(in, 40));
}

// The separator of every level, and two a caller might pass.
const QStringList& separators()
{
    static const QStringList all = [] {
        QStringList list;
        // Steps through the numbers between the two enumerators, so a level whose value lies
        // outside them would not be tried. The list is built once, on the first call.
        for (int level = TessaryUtil::kxlSaveObjectLevel1; level <= TessaryUtil::kxlObjectLevel7; ++level)
            list += Functions::getTokenSeperator(TessaryUtil::kxlTokenSeperator(level));
        return list + QStringList{QStringLiteral(","), QStringLiteral("\r\n")};
    }();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::installSilentPrompt();
    const QString list = Fuzz::textOf(data, size);
    // Both checks work on their own copy, so each separator starts from the whole list.
    for (const QString& separator : separators()) {
        checkNextToken(list, separator);
        checkLastToken(list, separator);
    }
    FuzzedDataProvider in(data, size);
    checkTextHelpers(in);
    return 0;
}
