// The form utilities over Qt's windows and document area.
#include "FormUtils.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QPointer>
#include <QWidget>

namespace {

// Remembers one main window and works out the open child windows from it at each call, either from
// its document area or from the application's top-level windows. The broadcasts and the search by
// caption run over that list, while saving and restoring a placement work on the frame round a
// single form. Saving and restoring build the section and the extra key with the same helpers, so
// what one writes the other finds. The pointer becomes null by itself when the main window is
// destroyed, after which there are no child forms.
QPointer<QWidget> g_mainForm;

// The window whose frame holds the form: its document sub-window, or the form itself.
QWidget* frameOf(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

QString sectionOf(const QWidget* form)
{
    // Windows without an object name share a section with others of their class.
    return form->objectName().isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : form->objectName();
}

QString extraKeyOf(const QWidget* extraComponent, const QString& extraProperty)
{
    // An empty key means there is no extra property. Both callers test the key before they touch
    // extraComponent, which may be null.
    if (!extraComponent || extraProperty.isEmpty())
        return {};
    return sectionOf(extraComponent) + u'.' + extraProperty;
}

bool isVisibleProperty(const QString& property)
{
    return property.compare(QLatin1String("Visible"), Qt::CaseInsensitive) == 0;
}

// The Qt name of a property named as the program names it ("Enabled" is "enabled").
QByteArray qtPropertyName(const QObject* object, const QString& property)
{
    QByteArray name = property.toLatin1();
    // The spelling given is tried first; only when the object has no such property is the first
    // letter lowered.
    if (object->metaObject()->indexOfProperty(name) < 0 && !name.isEmpty())
        name[0] = QChar::toLower(char16_t(name[0]));
    return name;
}

bool isScreenWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    // Leaves out the other top-level widgets Qt lists, such as menus, tool tips and splash
    // screens.
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

} // namespace

void SetMainForm(QWidget* form)
{
    g_mainForm = form;
}

QWidget* MainForm()
{
    return g_mainForm;
}

QMdiArea* MainMdiArea()
{
    auto* main = qobject_cast<QMainWindow*>(g_mainForm.data());
    return main ? qobject_cast<QMdiArea*>(main->centralWidget()) : nullptr;
}

QList<QWidget*> ChildForms()
{
    QList<QWidget*> result;
    if (!g_mainForm)
        return result;
    if (QMdiArea* area = MainMdiArea()) {
        // A sub-window that holds no widget stands for itself in the list.
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
            result.append(sub->widget() ? sub->widget() : sub);
        return result;
    }
    const QWidgetList all = QApplication::topLevelWidgets();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (*it != g_mainForm && isScreenWindow(*it))
            result.append(*it);
    return result;
}

void RestoreFormState(const FormStore& store, QWidget* form, bool position, bool size, QWidget* extraComponent,
    const QString& extraProperty)
{
    QWidget* frame = frameOf(form);
    const QString extraKey = extraKeyOf(extraComponent, extraProperty);
    const FormPlacement p = store.read(sectionOf(form), extraKey);

    // A position is used only when both halves were stored; the same goes for the size below.
    if (position && p.left && p.top)
        frame->move(*p.left, *p.top);
    if (size) {
        // The size is set before the state, so that a window maximised next has these bounds to
        // return to.
        if (p.width && p.height)
            frame->resize(*p.width, *p.height);
        // While the frame's active child is maximised, a new child takes the frame's maximised state.
        const QMdiArea* area = MainMdiArea();
        const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
        const bool frameMaximised = active && active != frame && active->isMaximized();
        if (p.windowState && !frameMaximised) {
            // Only the maximised and minimised flags are replaced. A stored normal state therefore
            // ends with both cleared, and the frame's other flags stay.
            Qt::WindowStates state = frame->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
            if (*p.windowState == WindowStateMaximized)
                state |= Qt::WindowMaximized;
            else if (*p.windowState == WindowStateMinimized)
                state |= Qt::WindowMinimized;
            frame->setWindowState(state);
        }
    }
    if (!extraKey.isEmpty() && p.extra) {
        if (isVisibleProperty(extraProperty))
            extraComponent->setVisible(p.extra->toInt() != 0);
        else
            extraComponent->setProperty(qtPropertyName(extraComponent, extraProperty), *p.extra);
    }
}

void SaveFormState(const FormStore& store, QWidget* form, bool position, bool size, QWidget* extraComponent,
    const QString& extraProperty)
{
    const QWidget* frame = frameOf(form);
    const QString extraKey = extraKeyOf(extraComponent, extraProperty);
    const bool maximised = frame->isMaximized();
    const bool minimised = frame->isMinimized();
    FormPlacement p;
    // The current bounds of a maximised or minimised frame are not its normal ones, so these
    // fields stay empty.
    if (position && !maximised && !minimised) {
        p.left = frame->x();
        p.top = frame->y();
    }
    if (size) {
        if (!maximised && !minimised) {
            p.width = frame->width();
            p.height = frame->height();
        }
        p.windowState = maximised ? WindowStateMaximized : minimised ? WindowStateMinimized : WindowStateNormal;
    }
    if (!extraKey.isEmpty()) {
        if (isVisibleProperty(extraProperty)) {
            // isHidden tells whether the component itself was hidden. isVisible would also be
            // false just because the window round it is not on screen.
            p.extra = extraComponent->isHidden() ? QStringLiteral("0") : QStringLiteral("1");
        } else {
            const QVariant v = extraComponent->property(qtPropertyName(extraComponent, extraProperty));
            // An unknown property gives an invalid value and nothing is stored for it. A bool is
            // written as "1" or "0", which Qt turns back into a bool when the property is set.
            if (v.isValid())
                p.extra = v.typeId() == QMetaType::Bool ? QString::number(int(v.toBool())) : v.toString();
        }
    }
    store.write(sectionOf(form), p, extraKey);
}

void BroadcastRefresh()
{
    // No child equals a null sender, so none is left out.
    BroadcastRefreshFrom(nullptr);
}

void BroadcastRefreshFrom(const QWidget* sender)
{
    for (QWidget* child : ChildForms())
        if (child != sender)
            PostWindowMessage(child, WM_REFRESHDATA);
}

void BroadcastLanguageChange()
{
    if (!g_mainForm)
        return;
    // The child list does not contain the main window, so it gets its own message.
    PostWindowMessage(g_mainForm, WM_RETRANSLATE);
    for (QWidget* child : ChildForms())
        PostWindowMessage(child, WM_RETRANSLATE);
}

bool ActivateFormByCaption(const QString& caption)
{
    if (!g_mainForm)
        return false;
    if (QMdiArea* area = MainMdiArea()) {
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder)) {
            // The caption compared is that of the form inside, not that of the frame round it.
            QWidget* form = sub->widget() ? sub->widget() : sub;
            if (form->windowTitle() == caption) {
                area->setActiveSubWindow(sub);
                sub->raise();
                form->setFocus(Qt::ActiveWindowFocusReason);
                return true;
            }
        }
        return false;
    }
    QList<QWidget*> windows = ChildForms();
    // The main window goes last, so a child window with the same caption is found first.
    windows.append(g_mainForm);
    for (QWidget* w : windows)
        if (w->windowTitle() == caption) {
            w->raise();
            return true;
        }
    return false;
}

void BounceFocus(QWidget* form)
{
    // This is the form's remembered focus widget, and it may be the form itself; isAncestorOf is
    // false for that case and ends the routine.
    QWidget* active = form->focusWidget();
    if (!active || !form->isAncestorOf(active))
        return;
    for (QWidget* w = active->nextInFocusChain(); w && w != active; w = w->nextInFocusChain()) {
        // Takes the next enabled, visible tab stop inside the form. Widgets with a focus proxy are
        // passed over, because their focus would land elsewhere.
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
            && w->isVisibleTo(form) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    // The control's exit handling may have disabled or hidden it; the focus then stays where it
    // was moved.
    if (active->isEnabled() && active->isVisibleTo(form))
        active->setFocus(Qt::OtherFocusReason);
}

void CloseChildForm(QWidget* form)
{
    if (!form)
        return;
    // Closing the frame makes Qt close the form inside first, so the form's closeEvent can still
    // refuse.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        frame->close();
    else
        form->close();
}
