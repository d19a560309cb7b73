/*
 * Forwards its properties and show() to a GenMsgBox dialog that the constructor creates, running
 * each call inside guarded() so that errors are reported under this class's own source. The dialog
 * is held through a QPointer because show() lends it to the owner's window, which can destroy it.
 */
#include "controls/common/genericmsgbox.h"

#include "controls/common/genmsgbox.h"
#include "controls/common/reporter.h"
#include "util/prompt.h"

namespace TessaryCCon {

namespace {

constexpr auto source = "Tessary.GenericMsgBoxClass";

GenMsgBox& loaded(const QPointer<GenMsgBox>& form)
{
    // The pointer turns null once the dialog is destroyed; throwing gives the surrounding
    // guarded() an error to report in place of a null dereference.
    if (!form)
        throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
    return *form;
}

}  // namespace

GenericMsgBox::GenericMsgBox()
{
    guarded(source, "Class_Initialize", [&] { form_ = new GenMsgBox(); });
}

GenericMsgBox::~GenericMsgBox()
{
    // If an owner's window has already destroyed the dialog the pointer is null, and deleting null
    // does nothing.
    guarded(source, "Class_Terminate", [&] { delete form_.data(); });
}

QString GenericMsgBox::button(qint16 index)
{
    return guarded(source, "P_GET_Button", [&] { return loaded(form_).button(index); }, QString());
}

void GenericMsgBox::setButton(qint16 index, const QString& caption)
{
    guarded(source, "P_LET_Button", [&] { loaded(form_).setButton(index, caption); });
}

QString GenericMsgBox::caption()
{
    return guarded(source, "P_GET_Caption", [&] { return loaded(form_).windowTitle(); }, QString());
}

void GenericMsgBox::setCaption(const QString& caption)
{
    guarded(source, "P_LET_Caption", [&] { loaded(form_).setWindowTitle(caption); });
}

void GenericMsgBox::setDefaultButton(qint16 index)
{
    guarded(source, "P_LET_DefaultButton", [&] { loaded(form_).setDefaultButton(index); });
}

void GenericMsgBox::setEscapeButton(qint16 index)
{
    guarded(source, "P_LET_EscapeButton", [&] { loaded(form_).setEscapeButton(index); });
}

QString GenericMsgBox::text()
{
    return guarded(source, "P_GET_Text", [&] { return loaded(form_).text(); }, QString());
}

void GenericMsgBox::setText(const QString& text)
{
    guarded(source, "P_LET_Text", [&] { loaded(form_).setText(text); });
}

qint16 GenericMsgBox::show(QWidget* owner)
{
    return guarded(source, "show", [&] {
        GenMsgBox& form = loaded(form_);
        // setParent() without flags would turn the dialog into an embedded child, so its window
        // flags are kept for both calls.
        const Qt::WindowFlags flags = form.windowFlags();
        if (owner)
            form.setParent(owner->window(), flags);
        TessaryUtil::prompt().exec(form, QStringLiteral("GenMsgBox"));
        // The owner may have gone, and the box with it, while the box was up.
        if (!form_)
            return qint16(0);
        // Detached again so that destroying the owner's window later does not take the dialog
        // along.
        if (owner)
            form_->setParent(nullptr, flags);
        return qint16(form_->selection());
    }, qint16(0));
}

}  // namespace TessaryCCon
