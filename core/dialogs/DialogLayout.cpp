// The dialog's geometry; see the rules in DialogLayout.h.
#include "DialogLayout.h"

#include <QFontMetrics>
#include <algorithm>

// Measures a dialog's text and buttons, sizes the client area around them, then places the parts
// inside it. LayoutDialog depends on this order: positions come from the final width and from the
// full height, not the one cut to the screen, and the button row is counted back from the bottom
// edge. Nothing is kept between calls.
QFont DialogFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(9);
    return font;
}

bool DialogHasIcon(const QString& dlgType)
{
    const QString t = dlgType.left(1).toUpper();
    return t == u"?" || t == u"A" || t == u"H" || t == u"I" || t == u"!";
}

DialogLayout LayoutDialog(const DialogRequest& request, const QFontMetrics& metrics, const QSize& screen)
{
    DialogLayout l;
    const bool icon = DialogHasIcon(request.dlgType);
    const bool input = request.kind == DialogKind::Input;
    const int iconSize = icon ? DialogIconSize : 0;
    const int lineHeight = metrics.height();

    // Text.
    const QStringList measured = request.text.left(254).split(u';');
    for (const QString& line : measured)
        l.textWidth
            = std::max(l.textWidth, metrics.horizontalAdvance(QStringLiteral("  ") + line + QStringLiteral("  ")));
    const int margin = 10 + (icon ? iconSize + 10 : 0) + 10;
    // A line wider than this has to wrap; the height below still counts only the lines separated
    // by ";".
    l.textWidth = std::min(l.textWidth, screen.width() - margin);
    l.textHeight = int(request.text.count(u';') + 1) * lineHeight;

    // Buttons.
    const QString inputButton = QStringLiteral("WCancelW");
    int totalButtons = 0;
    if (input) {
        l.buttonWidth = metrics.horizontalAdvance(inputButton);
        totalButtons = 2 * l.buttonWidth + 5;
    } else {
        for (int i = 0; i < request.buttons.size(); ++i) {
            QString word = request.buttons.at(i);
            word.remove(u'&');
            if (i + 1 < request.buttons.size())
                word += u' ';
            l.buttonWidth = std::max(l.buttonWidth, metrics.horizontalAdvance(u'W' + word + u'W'));
        }
        l.buttonWidth = std::max(l.buttonWidth, 75);
        // One gap fewer than buttons: three of 75 take 80 * 3 - 5 = 235.
        totalButtons = (l.buttonWidth + 5) * int(request.buttons.size()) - 5;
    }
    l.buttonHeight = lineHeight + 10;

    // Input box.
    QSize inputBox;
    if (input)
        inputBox = QSize(metrics.horizontalAdvance(QString(request.valueWidthChars, u'W')) + 8, lineHeight + 8);

    // Client area.
    int width = icon ? iconSize + l.textWidth + 10 : l.textWidth;
    width = std::max(width, metrics.horizontalAdvance(request.caption));
    if (input)
        width = std::max(width, inputBox.width());
    width = std::min(std::max(width, totalButtons) + 20, screen.width());
    // The 40 is 10 above the content, 20 between it and the buttons and 10 below them. With an
    // icon, one 16-pixel line and buttons 26 high this gives 32 + 40 + 26 = 98, so the buttons
    // start at 62 and the line above them at 52.
    int height = std::max(l.textHeight, iconSize) + 40 + l.buttonHeight;
    if (input)
        height += inputBox.height() + 10;
    l.client = QSize(width, height);
    l.verticalScroll = height > screen.height();
    l.windowHeight = std::min(height, screen.height());

    // Parts.
    l.label = QRect(std::max(iconSize + 20, (width - l.textWidth) / 2), 10, l.textWidth, l.textHeight);
    if (icon)
        l.icon = QRect(10, 10, iconSize, iconSize);
    if (input) {
        const int w = std::min(inputBox.width(), width);
        // QRect::bottom() is the last row inside, 41 for the icon, so 1 is added to reach the edge
        // below it.
        const int top = std::max(l.label.top() + l.textHeight, icon ? l.icon.bottom() + 1 : 0) + 10;
        l.input = QRect((width - w) / 2, top, w, inputBox.height());
    }
    const int count = input ? 2 : int(request.buttons.size());
    const int buttonTop = height - l.buttonHeight - 10;
    // Leaves 5 pixels at the right: in a width of 262, two buttons of 75 (155 with their gap)
    // start at 102 and end at 257.
    int left = width - totalButtons - 5;
    for (int i = 0; i < count; ++i) {
        l.buttons.append(QRect(left, buttonTop, l.buttonWidth, l.buttonHeight));
        left += l.buttonWidth + 5;
    }
    l.bevel = QRect(5, height - l.buttonHeight - 20, width - 10, 2);
    return l;
}
