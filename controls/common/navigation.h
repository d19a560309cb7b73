#pragma once

#include "controls/common/imagestore.h"
#include "controls/common/twipswidget.h"

#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>

class QFrame;
class QLabel;
class QTimer;

namespace TessaryCCon {

class ImageControl;
struct MouseArgs;

// A thin bar for stepping through rows: first, previous, next and last row
// buttons and a centred label "current / total" ("?" for a value below 0;
// "? / ?" until the host writes either). The control never changes the row
// numbers itself: it asks the host by events, once per click and once more
// per double click; a held previous or next button repeats its event every
// 100 ms after a start delay of one second (timStart, then timClick), with the
// currentRow of that moment.
//
// Unexpected errors are not shown: each procedure raises them as Error with
// the module "BrivanexNavigation.Navigation" and its own name, and ends. The
// places of the parts are kept in twips (placeOf) and applied in pixels.
class Navigation : public TwipsWidget {
    Q_OBJECT
public:
    enum Part : int { Panel, FirstButton, PreviousButton, NextButton, LastButton, RowInfo };

    explicit Navigation(QWidget* parent = nullptr);
    ~Navigation() override;

    std::int32_t currentRow();
    void setCurrentRow(std::int32_t row);
    std::int32_t totalRows();
    void setTotalRows(std::int32_t rows);

    // Wide enough for the label to show two numbers of ten digits in its
    // font between the previous and the next button.
    QSize sizeHint() const override;

    // For tests and hosts that inspect the control.
    QRectF placeOf(Part part) const { return places_[part]; }
    QString rowInfo() const;
    QString pictureKey(Part button) const;
    ImageControl* buttonWidget(Part button) const;
    ImageStore& imageStore() { return images_; }

signals:
    void Error(const QString& moduleName, const QString& functionName, qint32 errorNumber,
               const QString& errorDescription);
    void FirstRow();
    void PreviousRow(qint32 currentRow);
    void NextRow(qint32 currentRow);
    void LastRow();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct ButtonRole;
    static const std::array<ButtonRole, 4>& roles();

    template <typename Body>
    void trapped(const QString& procedure, Body&& body);
    void raiseError(const QString& procedure);

    void setRowInfo();
    void resizeControls();
    double twipsX();
    double twipsY();
    void place(Part part, const QRectF& twips);
    // The label's width in twips for `text`: the design width, or more when
    // its font needs it.
    double labelWidth(const QString& text) const;
    void showPicture(const ButtonRole& role, bool pressed);
    void raiseStep(const ButtonRole& role);
    void pressRoutine(const ButtonRole& role);
    void onMouseDown(const ButtonRole& role);
    void onMouseUp(const ButtonRole& role);
    void onMouseMove(const ButtonRole& role, const MouseArgs& args);
    void onClick(const ButtonRole& role);
    void onDoubleClick(const ButtonRole& role);
    void onStartTimer();
    void onClickTimer();

    std::int32_t currentRow_ = 0;
    std::int32_t totalRows_ = 0;
    int pressedButton_ = 0;
    ImageStore images_;
    QFrame* pnlNavigation_;
    std::array<ImageControl*, 4> buttons_{};
    QLabel* lblRowInfo_;
    std::array<QRectF, 6> places_{};
    QTimer* timStart_;
    QTimer* timClick_;
};

}  // namespace TessaryCCon
