#pragma once

#include <QLineEdit>
#include <QRectF>

#include <functional>

// Pieces the Form Dialog control's files share.
namespace TessaryQCon {

namespace QBEParts {

// The source its unexpected errors are reported under.
inline constexpr char source[] = "QueryByExample";

// Designed places in twips: the template row's parts and the fixed parts.
inline const QRectF labelTemplate{300, 270, 1185, 345};
inline const QRectF valueBoxTemplate{165, 1110, 4680, 345};
inline const QRectF predicateTemplate{135, 615, 1560, 315};
inline const QRectF expressionTemplate{0, 1095, 2040, 315};
inline const QRectF logOpTemplate{615, -15, 825, 315};
inline const QRectF scrollBarDesign{6870, 0, 240, 2715};
inline const QRectF frameDesign{120, 3000, 8160, 975};
inline const QRectF cancelFetchDesign{9360, 4320, 780, 375};
inline const QRectF wanderDesign{9840, 2880, 375, 135};

// Gap between a row's value box and the next row's.
inline constexpr double rowGap = 60;
// A label stands this far below its value box's top.
inline constexpr double labelDrop = 85;
inline constexpr double statusBarHeight = 315;
// The execution state panel's width, where the status bar has the room.
inline constexpr int executionStateWidth = 4000;

// Status bar panels, numbered from 1.
enum Panel { SQLModePanel = 1, IsolationLevelPanel = 2, ExecutionStatePanel = 3 };

// Rounds to the nearest whole number, halves to the even neighbour.
int whole(double value);

// Characters a numeric value box accepts: control codes below 31, digits,
// sign, separators and the exponent.
bool acceptedInNumber(QChar character);
// Whether a type number is one of the numeric column types.
bool isNumericType(int brivaneColType);
bool isLongType(int brivaneColType);
// Whether an ODBC type number is a binary type, whose values are read one
// character per byte.
bool isBinaryOdbcType(int odbcColType);
// Reports a second entry under a name a collection already holds.
[[noreturn]] void throwDuplicateKey();
// Whether two texts agree over the shorter of their lengths (case counts).
bool agreesWithNullText(const QString& text, const QString& nullText);

}  // namespace QBEParts

// A mask row's value box. It tells the control about every key before the
// box handles it, may refuse a typed character, and leaves a right click to
// the control first.
class MaskValueBox : public QLineEdit {
    Q_OBJECT

public:
    // False refuses the typed character.
    using KeyPressRule = std::function<bool(QChar)>;
    // True when the control handled the right click.
    using RightClickRule = std::function<bool()>;

    // No drop target: a table dropped on the mask must not land as text.
    explicit MaskValueBox(QWidget* parent = nullptr) : QLineEdit(parent) { setAcceptDrops(false); }

    void setKeyPressRule(KeyPressRule rule) { keyPressRule_ = std::move(rule); }
    void setRightClickRule(RightClickRule rule) { rightClickRule_ = std::move(rule); }

signals:
    void keyDown(int keyCode, int shift);
    // Ctrl+V, before the paste happens.
    void pasteKey();
    void gotFocus();
    void lostFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    KeyPressRule keyPressRule_;
    RightClickRule rightClickRule_;
    // No click nor key reached the box since it got the focus.
    bool firstClick_ = false;
};

}  // namespace TessaryQCon
