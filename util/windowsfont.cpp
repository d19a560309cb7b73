/*
 * Keeps a LOGFONT and the QFont made from it in step. Changes go into logFont_ first, then
 * setWindowsLogFont rebuilds font_ through makeFont; describe goes the other way, from a chosen
 * QFont back to the structure. changeFont and changeAllFonts only apply font_, and changeAllFonts
 * needs both a window and a font set beforehand. The members that touch this state run their
 * bodies through guarded, apart from the inline font().
 */
#include "util/windowsfont.h"

#include "util/errorreporter.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <cmath>
#include <cstring>

namespace TessaryUtil {

namespace {

constexpr const char* source = "TessaryUtil.WindowsFont";
constexpr int boldWeight = 700;
constexpr int normalWeight = 400;

}  // namespace

QString WindowsFont::faceName(const LOGFONT& logFont)
{
    // The length is bounded by the array, so a face name filling all 32 bytes without a NUL is
    // still read within it.
    return QString::fromUtf8(logFont.lfFacename, qsizetype(strnlen(logFont.lfFacename, sizeof logFont.lfFacename)));
}

void WindowsFont::setFaceName(LOGFONT& logFont, const QString& name)
{
    // At most 31 bytes and the NUL, cut between characters.
    QByteArray bytes = name.toUtf8();
    qsizetype length = qMin<qsizetype>(bytes.size(), sizeof logFont.lfFacename - 1);
    // Bytes of the form 10xxxxxx continue a UTF-8 character. With 30 ASCII bytes and a two-byte
    // character, length starts at 31, in the middle of that character, and drops to 30.
    while (length > 0 && length < bytes.size() && (uchar(bytes.at(length)) & 0xC0) == 0x80)
        --length;
    // Clearing the whole field supplies the terminating NUL and removes the tail of a longer
    // earlier name.
    std::memset(logFont.lfFacename, 0, sizeof logFont.lfFacename);
    std::memcpy(logFont.lfFacename, bytes.constData(), size_t(length));
}

QFont WindowsFont::makeFont(const LOGFONT& logFont)
{
    QFont font;
    if (logFont.lfFacename[0] != '\0')
        font.setFamily(faceName(logFont));
    // Zero keeps the default font's size; -16 and 16 both give 16 pixels.
    if (logFont.lfHeight != 0)
        font.setPixelSize(std::abs(logFont.lfHeight));
    if (logFont.lfWeight > 0)
        font.setWeight(QFont::Weight(qBound(1, logFont.lfWeight, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

void WindowsFont::describe(const QFont& font, LOGFONT& logFont)
{
    setFaceName(logFont, font.family());
    // pixelSize() is -1 for a font sized in points, so the height is worked out from the points:
    // 12 at 96 DPI gives 240 / 15 = 16, stored as -16.
    logFont.lfHeight = font.pixelSize() > 0
                           ? -font.pixelSize()
                           : -std::int32_t(std::lround(font.pointSizeF() * 20 / Twips::perPixelY()));
    logFont.lfWeight = font.weight();
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
}

LOGFONT WindowsFont::windowsLogFont() const
{
    return guarded(source, "Get windowsLogFont", [&] { return logFont_; });
}

void WindowsFont::setWindowsLogFont(const LOGFONT& logFont)
{
    guarded(source, "Let windowsLogFont", [&] {
        logFont_ = logFont;
        font_ = makeFont(logFont_);
    });
}

QWidget* WindowsFont::windowsHandle() const
{
    return guarded(source, "Get windowsHandle", [&] { return window_.data(); }, nullptr);
}

void WindowsFont::setWindowsHandle(QWidget* window)
{
    guarded(source, "Let windowsHandle", [&] { window_ = window; });
}

bool WindowsFont::changeAllFonts()
{
    return guarded(
        source, "changeAllFonts",
        [&] {
            // The QPointer turns null when its widget is destroyed, so this also catches a window
            // deleted since it was set.
            if (!window_) {
                messageBox(QStringLiteral("No valid windows handle"));
                return false;
            }
            if (!font_) {
                messageBox(QStringLiteral("No valid font"));
                return false;
            }
            // findChildren searches recursively, so nested widgets get the font too.
            for (QWidget* child : window_->findChildren<QWidget*>())
                child->setFont(*font_);
            return true;
        },
        false);
}

bool WindowsFont::chooseFont(QWidget* owner)
{
    return guarded(
        source, "chooseFont",
        [&] {
            const QFont initial = font_ ? *font_ : makeFont(logFont_);
            // describe leaves the fields it doesn't set, such as lfCharSet and lfEscapement, as
            // they were.
            if (const auto chosen = prompt().chooseFont(initial, QString()))
                describe(*chosen, logFont_);
            setWindowsHandle(owner);
            // The setter is what rebuilds font_, so it runs after a cancel too.
            setWindowsLogFont(logFont_);
            return true;
        },
        false);
}

void WindowsFont::setWindowsFont(const QString& fontName, bool fontBold, bool fontItalic, std::int32_t fontSize,
                                 bool fontStrikethrough, bool fontUnderline)
{
    guarded(source, "setWindowsFont", [&] {
        setFaceName(logFont_, fontName);
        logFont_.lfEscapement = 0;
        // Points are twentieths of twips: the negative character height in pixels.
        logFont_.lfHeight = -std::int32_t(std::lround(fontSize * 20 / Twips::perPixelY()));
        logFont_.lfWeight = fontBold ? boldWeight : normalWeight;
        logFont_.lfItalic = fontItalic ? 1 : 0;
        logFont_.lfUnderline = fontUnderline ? 1 : 0;
        logFont_.lfStrikeOut = fontStrikethrough ? 1 : 0;
        logFont_.lfOutPrecision = 4;    // outline fonts preferred
        logFont_.lfQuality = 4;         // antialiased
        logFont_.lfCharSet = 1;         // the default character set
        logFont_.lfPitchAndFamily = 2;  // variable pitch
        // Until this call font_ still holds the font of the previous description.
        setWindowsLogFont(logFont_);
    });
}

std::int32_t WindowsFont::changeFont(QWidget* window)
{
    return guarded(source, "changeFont", [&] {
        // A null window is skipped and the result is still 0.
        if (window)
            window->setFont(font_.value_or(QFont()));
        return std::int32_t(0);
    });
}

}  // namespace TessaryUtil
