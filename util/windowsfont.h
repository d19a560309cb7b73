#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace TessaryUtil {

// A font description in the classic single-byte layout. lfHeight below 0 is
// the character height in pixels; the face name is NUL-terminated (UTF-8).
struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFacename[32] = {};
};

// Keeps one font description, lets the user choose a font, makes a font from
// the description and sets it on a window or on every window inside one.
class WindowsFont {
public:
    // Storing a description makes a new font from it.
    LOGFONT windowsLogFont() const;
    void setWindowsLogFont(const LOGFONT& logFont);

    // The window of changeAllFonts().
    QWidget* windowsHandle() const;
    void setWindowsHandle(QWidget* window);

    // The font made from the description; none before the first. A made font
    // never changes: storing a description makes the next one.
    const std::optional<QFont>& font() const { return font_; }

    // Sets the font on every window inside windowsHandle() (not on it).
    bool changeAllFonts();
    // Asks for a font (starting from the description); a cancel keeps it.
    // Either way `owner` becomes windowsHandle() and a font is made.
    bool chooseFont(QWidget* owner);
    // Describes the font by name, flags and size in points at the screen's DPI, and makes it.
    void setWindowsFont(const QString& fontName, bool fontBold, bool fontItalic, std::int32_t fontSize,
                        bool fontStrikethrough, bool fontUnderline);
    // Sets the font (without one, the application's) on `window`; 0.
    std::int32_t changeFont(QWidget* window);

    static QString faceName(const LOGFONT& logFont);
    static void setFaceName(LOGFONT& logFont, const QString& name);

private:
    static QFont makeFont(const LOGFONT& logFont);
    static void describe(const QFont& font, LOGFONT& logFont);

    LOGFONT logFont_;
    QPointer<QWidget> window_;
    std::optional<QFont> font_;
};

}  // namespace TessaryUtil
