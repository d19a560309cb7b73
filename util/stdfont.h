#pragma once

#include <QFont>
#include <QString>

#include <memory>

namespace TessaryUtil {

// A font as a shared, changeable object (held by StdFontPtr): whoever holds
// one sees the changes made through any other holder, and an owner that
// replaces its font leaves the holders of the old object with the old values.
// Holders read it when they use it; QFont values are made from it at the
// widget edge only.
class StdFont {
public:
    // The values of a font object made without a description.
    static constexpr const char* defaultName = "MS Sans Serif";
    static constexpr double defaultSize = 8.25;
    static constexpr double maximumSize = 2048.0;

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // Points, fractions kept. Throws TessaryUtil::RuntimeError for a size
    // that is not above 0 and at most maximumSize; the size then stays.
    double size() const { return size_; }
    void setSize(double points);
    bool bold() const { return bold_; }
    void setBold(bool on) { bold_ = on; }
    bool italic() const { return italic_; }
    void setItalic(bool on) { italic_ = on; }
    bool underline() const { return underline_; }
    void setUnderline(bool on) { underline_ = on; }
    bool strikethrough() const { return strikethrough_; }
    void setStrikethrough(bool on) { strikethrough_ = on; }

    QFont toQFont() const;

private:
    QString name_ = QString::fromLatin1(defaultName);
    double size_ = defaultSize;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethrough_ = false;
};

using StdFontPtr = std::shared_ptr<StdFont>;

}  // namespace TessaryUtil
