// The two windows that show while the caller works: the green "please wait" box and the progress window.
// Both are shown before the routine returns and belong to the caller, who deletes them.
#include "LibraryWindows.h"
#include "WindowSeam.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <cmath>

// Builds two parentless windows, shows them and runs the event loop once, so that they can appear
// before the caller's work blocks it. DisplayMessageForm returns the window itself, while
// DisplayProgreassForm returns the bar inside its window. The caller moves that bar with setValue
// and must reach the window through bar->window() to delete it. Having no parent, neither window
// is deleted by another widget.
QWidget* DisplayMessageForm(const QRect& r, const QString& text)
{
    auto* box = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box->setObjectName(QStringLiteral("MessageForm"));
    box->setFixedSize(320, 70);
    // The position is worked out from the box's size, so the size must be fixed first.
    box->move(WindowSeam::centredIn(r, box->size()));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x80, 0x00));
    box->setPalette(palette);
    box->setAutoFillBackground(true);

    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("Label"));
    label->setGeometry(0, 0, 320, 70);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(WindowSeam::libraryFont(12, true));
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(labelPalette);

    box->show();
    label->setText(text);
    // Handles the pending events, painting among them. Other queued events are delivered here too,
    // so slots of the program may run before this returns.
    QCoreApplication::processEvents();
    return box;
}

// Deleting the returned bar alone would leave its window on the screen.
QProgressBar* DisplayProgreassForm(const QRect& r, const QString& caption, const QString& text, const QString& subText)
{
    // CustomizeWindowHint with only the title hint asks for a caption without a close button, so
    // the window stays until the caller removes it.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                                             | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("ProgressForm"));
    window->setWindowTitle(caption);
    window->setWindowIcon(QIcon());
    window->setFont(WindowSeam::libraryFont(10, true));
    // The height follows the screen's pixels per inch, as the window's fonts do.
    const int designHeight = subText.isEmpty() ? 110 : 120;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At 120 dpi a design height of 110 gives 137.5, rounded to 138. The width and the positions
    // of the controls are not scaled.
    window->setFixedSize(380, int(std::nearbyint(designHeight * dpi / 96.0)));
    window->move(WindowSeam::centredIn(r, window->size()));

    auto* icon = new QLabel(window);
    icon->setObjectName(QStringLiteral("Image"));
    icon->setGeometry(8, 17, 40, 54);
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon->setPixmap(window->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    // An empty text falls back to the caption, so the large label repeats the title.
    auto* label = new QLabel(text.isEmpty() ? caption : text, window);
    label->setObjectName(QStringLiteral("Label"));
    label->move(60, 10);
    label->setFont(WindowSeam::libraryFont(14, true));
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    // The window is disabled before it is shown, so its labels are drawn from the Disabled group,
    // which must hold the blue as well.
    blue.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    label->setPalette(blue);
    // No layout manages the label, so it is sized by hand, after its text and font are set.
    label->adjustSize();

    // The bar ends at y = 70 and this line starts at 75, which is why the window is designed 10
    // pixels higher when it is present.
    if (!subText.isEmpty()) {
        auto* sub = new QLabel(subText, window);
        sub->setObjectName(QStringLiteral("SubLabel"));
        sub->move(60, 75);
        sub->setFont(WindowSeam::libraryFont(9, true));
        sub->adjustSize();
    }

    auto* bar = new QProgressBar(window);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setGeometry(60, 40, 300, 30);
    // With this range the value is the percentage itself: setValue(42) shows "42%".
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setFormat(QStringLiteral("%p%"));
    QPalette lime = bar->palette();
    lime.setColor(QPalette::Highlight, QColor(0x00, 0xFF, 0x00));
    lime.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x00, 0xFF, 0x00));
    bar->setPalette(lime);

    // Disabling the window disables its children too, so clicks and keys do nothing here while
    // events are processed.
    window->setEnabled(false);
    window->show();
    QCoreApplication::processEvents();
    return bar;
}
