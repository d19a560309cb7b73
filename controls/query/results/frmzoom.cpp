/*
 * Puts one Zoom control into a modal dialog. showValue builds the window as a local, hands it the
 * text and runs it through the prompt, so the window lives only for that call. Keys typed in
 * either pane pass through eventFilter first, and since no layout is set, resizeEvent gives the
 * control the window's size.
 */
#include "controls/query/results/frmzoom.h"

#include "controls/query/reporter.h"
#include "controls/query/results/zoom.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>

namespace TessaryQCon {

namespace {
constexpr auto source = "Brivane.frmZoom";
}

FrmZoom::FrmZoom(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    using namespace TessaryUtil::Twips;
    setObjectName(QStringLiteral("frmZoom"));
    setWindowTitle(QStringLiteral("Zoom"));
    ctlZoom_ = new Zoom(this);
    ctlZoom_->setObjectName(QStringLiteral("ctlZoom"));
    // The control has to exist before the window gets its size, as resizeEvent uses ctlZoom_
    // without a null check.
    setSize(this, 6885, 5220);
    connect(ctlZoom_, &Zoom::CloseMe, this, [this] { guarded(source, "ctlZoom_CloseMe", [&] { reject(); }); });
    // Every key reaches the window first, so Escape closes it from either pane.
    ctlZoom_->textPane().installEventFilter(this);
    ctlZoom_->hexPane().installEventFilter(this);
}

void FrmZoom::setZoomText(const QString& zoomText)
{
    guarded(source, "setZoomText", [&] {
        setWindowTitle(QStringLiteral("Zoom into ") + TessaryUtil::Functions::makeCaption(zoomText, 50));
        ctlZoom_->setZoomText(zoomText);
    });
}

void FrmZoom::showValue(const QString& zoomText, QWidget* owner)
{
    FrmZoom window(owner);
    window.setZoomText(zoomText);
    TessaryUtil::prompt().exec(window, QStringLiteral("frmZoom"));
}

bool FrmZoom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        guarded(source, "Form_KeyDown", [&] { reject(); });
        // The key ends here: the pane does not see it, and the dialog's own Escape handling does
        // not run a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmZoom::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    guarded(source, "Form_Resize", [&] { ctlZoom_->resize(size()); });
}

}  // namespace TessaryQCon
