// The dialog window: built from its request and placed by LayoutDialog.
#include "TDialogForm.h"

#include "DialogText.h"
#include "FormUtils.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <limits>

namespace {

// Turns a request into a fixed-size window, and a click, key or close into a button number. The
// constructor has LayoutDialog measure the request, then puts the widgets on one panel, which sits
// in a scroll area when the text is too tall for the window. Buttons end the dialog through done()
// with their 1-based number and reject() with the close-box number. Hot keys and Enter click a
// button rather than ending the dialog themselves, so they take the same path as the mouse.
constexpr QRgb DialogColour = 0xE2E2E2;

// front() needs a character, so dlgType must not be empty; the constructor asks for an icon only
// when the layout has a place for one. A letter not listed gives an empty icon.
QIcon iconFor(const QString& dlgType, const QStyle* style)
{
    switch (dlgType.left(1).toUpper().front().unicode()) {
    case u'?':
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case u'H':
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case u'I':
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case u'!':
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case u'A': {
        const QIcon app = QApplication::windowIcon();
        return app.isNull() ? style->standardIcon(QStyle::SP_ComputerIcon) : app;
    }
    default:
        return {};
    }
}

// The hot key of a caption: the letter after its first "&", or none.
QChar hotKey(const QString& caption)
{
    const qsizetype amp = caption.indexOf(u'&');
    // "Save &as" gives 'A'. A caption ending in "&" gives a null character, as there is no letter
    // after it to read.
    return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toUpper() : QChar();
}

QSize screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the layout still needs a size to work with.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

} // namespace

// CustomizeWindowHint turns off the default title hints, so a request without a caption gets a
// window with no title bar, system menu or close button.
TDialogForm::TDialogForm(const DialogRequest& request, QWidget* parent)
    : QDialog(parent,
        request.caption.isEmpty() ? Qt::Dialog | Qt::CustomizeWindowHint
                                  : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(request.caption);
    // Set before the layout is made, because LayoutDialog measures with the metrics of this font.
    setFont(DialogFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(DialogColour));
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    m_layout = LayoutDialog(request, QFontMetrics(font()), screenSize());

    auto* panel = new QWidget;
    panel->setFixedSize(m_layout.client);
    if (m_layout.verticalScroll) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(panel);
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The scroll bar gets width of its own beside the panel, so it covers no text: a client
        // 400 wide with a bar of 16 makes a window 416 wide.
        setFixedSize(m_layout.client.width() + bar, m_layout.windowHeight);
        scroll->setGeometry(rect());
    } else {
        panel->setParent(this);
        setFixedSize(m_layout.client);
    }

    if (!m_layout.icon.isEmpty()) {
        m_icon = new QLabel(panel);
        m_icon->setGeometry(m_layout.icon);
        m_icon->setPixmap(iconFor(request.dlgType, style()).pixmap(DialogIconSize, DialogIconSize));
    }

    m_label = new QLabel(panel);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    // A semicolon in the text marks a line break, so "One;Two" takes two lines. The replacement
    // works on a copy and leaves the request as it was.
    m_label->setText(QString(request.text).replace(u';', u'\n'));
    // The height is asked of the label itself, which needs its text and word wrap set first.
    m_label->setGeometry(m_layout.label.x(), m_layout.label.y(), m_layout.label.width(),
        m_label->heightForWidth(m_layout.label.width()));

    if (request.kind == DialogKind::Input) {
        m_input = new QLineEdit(panel);
        m_input->setGeometry(m_layout.input);
        // Must come before setText, which would cut a value longer than the limit in force.
        m_input->setMaxLength(std::numeric_limits<int>::max()); // any length
        m_input->setText(request.value);
        m_input->installEventFilter(this);
    }

    for (int i = 0; i < m_layout.buttons.size(); ++i) {
        auto* button = new QPushButton(request.buttons.value(i).trimmed(), panel);
        button->setGeometry(m_layout.buttons.at(i));
        // Captured by value, so each button keeps its own number: the first one, i = 0, answers 1.
        const int number = i + 1;
        connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
        m_buttons.append(button);
    }

    auto* bevel = new QFrame(panel);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(m_layout.bevel);

    if (m_input)
        m_input->setFocus();
    else if (!m_buttons.isEmpty())
        m_buttons.front()->setFocus();
    centre();
}

QString TDialogForm::value() const
{
    return m_input ? m_input->text() : QString();
}

// Half the free space goes on each side: over a main window at left 100 and 800 wide, a dialog 300
// wide goes to 100 + 250 = 350. With neither a visible main window nor a screen the area stays
// invalid and the dialog is not moved.
void TDialogForm::centre()
{
    QRect area;
    if (const QWidget* main = MainForm(); main && main->isVisible())
        area = main->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    if (area.isValid())
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

// QDialog would end with 0 here, which is no button number.
void TDialogForm::reject()
{
    done(DialogReply::CloseBox);
}

void TDialogForm::keyPressEvent(QKeyEvent* event)
{
    // As in a Windows dialog, a button's hot-key letter pressed alone clicks it unless the input box has
    // the keys; with Alt the button's own shortcut answers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Shift and the keypad flag are masked out, so "n" and "N" both click "&No"; Ctrl or Alt sends
    // the key on to QDialog.
    if (mods == Qt::NoModifier && event->text().size() == 1 && event->text().front().isLetterOrNumber()) {
        const QChar key = event->text().front().toUpper();
        for (QPushButton* button : std::as_const(m_buttons))
            if (hotKey(button->text()) == key) {
                button->click();
                // The click has answered the question, so QDialog must not handle the same key
                // again.
                return;
            }
    }
    QDialog::keyPressEvent(event);
}

bool TDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            HandleEnterKey();
            // The key stops here; passed on, it could also set off QDialog's own handling of
            // Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDialogForm::HandleEnterKey()
{
    if (!m_buttons.isEmpty())
        m_buttons.front()->click();
}
