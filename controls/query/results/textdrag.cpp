/*
 * Hands out one process-wide text drag, which runs a QDrag unless installTextDrag has put another
 * in its place.
 */
#include "controls/query/results/textdrag.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace TessaryQCon {

namespace {

class QtTextDrag : public TextDrag {
public:
    Qt::DropAction start(QWidget& source, const QString& text, Qt::DropActions allowed) override
    {
        // Not deleted here: Qt disposes of the drag when it is over, and the drag owns its data.
        auto* drag = new QDrag(&source);
        auto* data = new QMimeData;
        data->setText(text);
        drag->setMimeData(data);
        return drag->exec(allowed, Qt::CopyAction);
    }
};

QtTextDrag qtDrag;
TextDrag* installed = &qtDrag;

}  // namespace

TextDrag& textDrag()
{
    return *installed;
}

TextDrag* installTextDrag(TextDrag* drag)
{
    TextDrag* previous = installed;
    installed = drag ? drag : &qtDrag;
    return previous;
}

}  // namespace TessaryQCon
