// The record navigator.
#include "TDBNavigator.h"

#include "Dialogs.h"
#include "FormUtils.h"
#include "NavigatorTarget.h"
#include "dUtils06.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QToolButton>

namespace {

// The glyph is UTF-8 text and stays empty for First and Last, whose icons are drawn by endIcon.
// The hint is the untranslated source text, so it can be translated again whenever the language
// changes.
struct ButtonLook {
    const char* glyph;
    const char* hint;
};

// Glyphs and hints by button, in the order of TDBNavigator::Button.
constexpr std::array<ButtonLook, TDBNavigator::ButtonCount> Looks = {{
    {.glyph = "", .hint = QT_TRANSLATE_NOOP("Kvel", "First record")},
    {.glyph = "\u25C0", .hint = QT_TRANSLATE_NOOP("Kvel", "Prior record")},
    {.glyph = "\u25B6", .hint = QT_TRANSLATE_NOOP("Kvel", "Next record")},
    {.glyph = "", .hint = QT_TRANSLATE_NOOP("Kvel", "Last record")},
    {.glyph = "+", .hint = QT_TRANSLATE_NOOP("Kvel", "Insert record")},
    {.glyph = "\u2212", .hint = QT_TRANSLATE_NOOP("Kvel", "Delete record")},
    {.glyph = "\u2714", .hint = QT_TRANSLATE_NOOP("Kvel", "Post edit")},
    {.glyph = "\u2716", .hint = QT_TRANSLATE_NOOP("Kvel", "Cancel edit")},
}};

// First and Last as a bar beside a triangle, drawn here in the button's text colour: the style's media
// icons and the fonts' skip glyphs are missing on many desktops.
QIcon endIcon(const QColor& colour, bool toLast)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The two pictures mirror each other about x = 8. For First the bar covers 2.5 to 4.5 and the
    // triangle's tip is at 5.5; for Last the bar covers 11.5 to 13.5 and the tip is at 10.5. Both
    // leave a gap of one pixel.
    const qreal bar = toLast ? 11.5 : 2.5;
    painter.drawRect(QRectF(bar, 3, 2, 10));
    const QPolygonF triangle = toLast ? QPolygonF{{3.5, 3}, {10.5, 8}, {3.5, 13}}
                                      : QPolygonF{{12.5, 3}, {5.5, 8}, {12.5, 13}};
    painter.drawPolygon(triangle);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// Builds the buttons in the order of the Button enum, so that an index serves as enum value, as
// place in Looks and as place in m_buttons. The hints and states are set after the loop because
// both calls go through the whole array; with no target yet, every button starts disabled.
TDBNavigator::TDBNavigator(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        if (i == int(Button::First) || i == int(Button::Last))
            b->setIcon(endIcon(b->palette().color(QPalette::ButtonText), i == int(Button::Last)));
        else
            b->setText(QString::fromUtf8(Looks[i].glyph));
        // A click must leave the focus in the editor being typed in, as BounceFocus works on the
        // focused editor when click() runs.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setMinimumWidth(26);
        b->setObjectName(QStringLiteral("navigatorButton%1").arg(i));
        layout->addWidget(b);
        m_buttons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
    }
    retranslate();
    updateButtons();
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::retranslate()
{
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setToolTip(QCoreApplication::translate("Kvel", Looks[i].hint));
}

// The target is not owned: it must stay alive until another one, or nullptr, is set. The old
// connection is cut first, so that a former target no longer refreshes these buttons. The signal
// is connected by name, so a misspelt or renamed navigatorStateChanged() shows up only at run
// time.
void TDBNavigator::setTarget(NavigatorTarget* target)
{
    if (m_stateConnection)
        disconnect(m_stateConnection);
    m_target = target;
    if (m_target && m_target->stateNotifier())
        m_stateConnection = connect(m_target->stateNotifier(), SIGNAL(navigatorStateChanged()), this, SLOT(updateButtons()));
    updateButtons();
}

QString TDBNavigator::deleteQuestion() const
{
    return m_deleteQuestion.isEmpty() ? QCoreApplication::translate("Kvel", "Delete record?") : m_deleteQuestion;
}

void TDBNavigator::setButtonVisible(Button button, bool visible)
{
    m_buttons[int(button)]->setVisible(visible);
}

QToolButton* TDBNavigator::button(Button button) const
{
    return m_buttons[int(button)];
}

// Runs one button's action on the target and turns its exceptions into a false result, so callers
// need not catch EAbort or Exception from the action. The clicked signal is sent only when the
// action came through.
bool TDBNavigator::click(Button button)
{
    if (!m_target)
        return false;
    BounceFocus(window());
    try {
        switch (button) {
        case Button::First: m_target->first(); break;
        case Button::Prior: m_target->prior(); break;
        case Button::Next: m_target->next(); break;
        case Button::Last: m_target->last(); break;
        case Button::Insert: m_target->insertRecord(); break;
        case Button::Delete:
            // An empty set can still hold a record being inserted, and that one may be deleted.
            // updateButtons() enables Delete by the same condition, so the two must change
            // together.
            if (m_target->isEmpty() && !m_target->isEditing())
                return false;
            if (ShowDialog(QCoreApplication::translate("Kvel", "Confirmation"), QStringLiteral("?"), deleteQuestion(),
                    QCoreApplication::translate("Kvel", "&Yes &No"))
                == u'N')
                return false;
            m_target->deleteRecord();
            break;
        case Button::Post:
            // The button is disabled in this state, but click() is public and can be called
            // without it.
            if (!m_target->isEditing())
                return false;
            m_target->postRecord();
            break;
        case Button::Cancel: m_target->cancelRecord(); break;
        }
    } catch (const EAbort&) {
        // Caught apart from Exception, so that a stop by a rule brings up no error dialog.
        updateButtons();
        return false;
    } catch (const Exception& e) {
        // The buttons are refreshed before the dialog opens, so that they already show the state
        // the failure left, such as a record still being edited.
        updateButtons();
        ShowDialog(QCoreApplication::translate("Kvel", "Error"), QStringLiteral("H"), e.message(),
            QCoreApplication::translate("Kvel", "&Ok"));
        return false;
    }
    // Refreshed before the signal, so that its receivers find the buttons matching the target's
    // new state.
    updateButtons();
    Q_EMIT clicked(button);
    return true;
}

// Without a target, has is false and empty is true, and the short-circuit tests keep the null
// pointer from being used. When isBof() and isEof() both hold, as they may with a single record,
// all four moving buttons are off.
void TDBNavigator::updateButtons()
{
    const bool has = m_target != nullptr;
    const bool editing = has && m_target->isEditing();
    const bool empty = !has || m_target->isEmpty();
    button(Button::First)->setEnabled(has && !empty && !m_target->isBof());
    button(Button::Prior)->setEnabled(has && !empty && !m_target->isBof());
    button(Button::Next)->setEnabled(has && !empty && !m_target->isEof());
    button(Button::Last)->setEnabled(has && !empty && !m_target->isEof());
    button(Button::Insert)->setEnabled(has);
    button(Button::Delete)->setEnabled(has && (!empty || editing));
    button(Button::Post)->setEnabled(editing);
    button(Button::Cancel)->setEnabled(editing);
}
