// The grid's look: column and cell alignment, cell colour and the one font
// of every cell.
#include "platform/flexgrid/flexgrid.h"

#include "platform/flexgrid/flexgridmodel.h"
#include "platform/flexgrid/gridview.h"

#include <stdexcept>

namespace PlatformFlexGrid {

int FlexGrid::ColAlignment(int col) const
{
    // The model answers 9 for a column it does not have, so the check comes first to turn a bad
    // number into an exception.
    checkCol(col);
    return model_->colAlignment(col);
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    model_->setColAlignment(col, alignment);
}

int FlexGrid::CellAlignment() const
{
    return model_->cellAlignment(row_, col_);
}

void FlexGrid::setCellAlignment(int alignment)
{
    model_->setCellAlignment(row_, col_, alignment);
}

QColor FlexGrid::CellBackColor() const
{
    return model_->cellBackColor(row_, col_);
}

void FlexGrid::setCellBackColor(const QColor& color)
{
    model_->setCellBackColor(row_, col_, color);
}

QFont FlexGrid::cellFont() const
{
    return model_->font();
}

// The name, size, italic, strikethrough and underline setters each change one trait on a copy of
// the model's font and end here. Bold goes to the model per cell instead, so a cell with its own
// bold setting keeps it through a font change.
void FlexGrid::setCellFont(const QFont& font)
{
    if (font == model_->font())
        return;
    model_->setFont(font);
    for (GridView* view : {main_, top_, left_, corner_})
        view->setFont(font);
    // Default row heights follow the font, so they are worked out again before the layout, whose
    // margins depend on the height of the fixed rows.
    applyRowHeights();
    layoutOverlays();
}

QString FlexGrid::CellFontName() const
{
    return model_->font().family();
}

void FlexGrid::setCellFontName(const QString& name)
{
    QFont font = model_->font();
    font.setFamily(name);
    setCellFont(font);
}

double FlexGrid::CellFontSize() const
{
    // Qt answers -1 here when the font's size was given in pixels.
    return model_->font().pointSizeF();
}

void FlexGrid::setCellFontSize(double points)
{
    if (points <= 0)
        throw std::out_of_range("Invalid font size");
    QFont font = model_->font();
    font.setPointSizeF(points);
    setCellFont(font);
}

bool FlexGrid::CellFontBold() const
{
    // A cell that was never set bold or not bold follows the shared font's own weight.
    return model_->cellBold(row_, col_);
}

void FlexGrid::setCellFontBold(bool on)
{
    model_->setCellBold(row_, col_, on);
}

QPixmap FlexGrid::CellPicture() const
{
    return model_->cellPicture(row_, col_);
}

void FlexGrid::setCellPicture(const QPixmap& picture)
{
    model_->setCellPicture(row_, col_, picture);
}

bool FlexGrid::CellFontItalic() const
{
    return model_->font().italic();
}

void FlexGrid::setCellFontItalic(bool on)
{
    QFont font = model_->font();
    font.setItalic(on);
    setCellFont(font);
}

bool FlexGrid::CellFontStrikeThrough() const
{
    return model_->font().strikeOut();
}

void FlexGrid::setCellFontStrikeThrough(bool on)
{
    QFont font = model_->font();
    font.setStrikeOut(on);
    setCellFont(font);
}

bool FlexGrid::CellFontUnderline() const
{
    return model_->font().underline();
}

void FlexGrid::setCellFontUnderline(bool on)
{
    QFont font = model_->font();
    font.setUnderline(on);
    setCellFont(font);
}

}  // namespace PlatformFlexGrid
