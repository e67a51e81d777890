// Message and button-list rules of the program's dialogs.
#include "DialogText.h"

// Turns message text and button words into their displayed form, and a pressed button's number
// back into a letter. The functions keep no state.
QString PrepareDialogText(const QString& msg)
{
    QString text = msg;
    const qsizetype marker = text.indexOf(QLatin1String(" CENTERTEXT"), 0, Qt::CaseInsensitive);
    if (marker >= 0)
        text.remove(marker, 11);
    // Pairs go before single characters; otherwise "a\r\nb" would become "a;;b", with an empty
    // line between.
    text.replace(QLatin1String("\r\n"), QLatin1String(";"));
    text.replace(QLatin1String("\n\r"), QLatin1String(";"));
    text.replace(u'\n', u';');
    text.replace(u'\r', u';');
    return text;
}

QStringList DialogButtons(const QString& buttons)
{
    QStringList words = buttons.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        words.append(QStringLiteral("&OK"));
    return words;
}

QChar ButtonAnswer(const QString& caption)
{
    const qsizetype amp = caption.indexOf(u'&');
    // A trailing "&" marks no letter, so "Save&" falls through to 'S'.
    if (amp >= 0 && amp + 1 < caption.size())
        return caption.at(amp + 1).toUpper();
    return caption.isEmpty() ? QChar(u' ') : caption.front().toUpper();
}

QChar DialogAnswer(const QStringList& buttons, int buttonNumber)
{
    if (buttonNumber < 1 || buttonNumber > buttons.size())
        return u' ';
    return ButtonAnswer(buttons.at(buttonNumber - 1));
}
