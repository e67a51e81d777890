// The pole display routines and the decoding of its command texts.
#include "PoleDisplay.h"

#include "TextLayout.h"
#include "dUtils06.h"

namespace {

// The number that up to three characters of an escape stand for, or 0 when they are not one.
int escapeValue(const QByteArray& digits)
{
    // Digits are read as decimal, so "031" gives 31, and a sign counts only in first place. An
    // empty text, a lone sign or any other character gives 0 for the whole escape: "1C2" is 0, not
    // 1.
    qsizetype i = 0;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
        negative = digits[i] == '-';
        ++i;
    }
    if (i == digits.size())
        return 0;
    int value = 0;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c < '0' || c > '9')
            return 0;
        // The caller passes at most three characters, so the value stays within 999 and cannot
        // overflow.
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

QByteArray DecodeDisplayEscapes(const QString& s)
{
    constexpr qsizetype MaxCommandLength = 255;
    // The limit is applied to the command text before conversion, so an escape that straddles it
    // is read with whatever characters are left.
    const QByteArray text = CodePage::toWindows1252(QStringView(s).left(MaxCommandLength));
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            bytes.append(text[i++]);
            continue;
        }
        // Near the end of the text mid() returns fewer than three characters, or none after a
        // final backslash, which then yields a zero byte.
        const QByteArray digits = text.mid(i + 1, 3);
        // The mask wraps the number into one byte: 300 becomes 44 and -1 becomes 255.
        bytes.append(char(escapeValue(digits) & 0xFF));
        // Skips the backslash and the characters really taken, valid or not. In "\031C\000" the
        // steps are 4, 1 and 4, giving the bytes 31, 'C' and 0.
        i += 1 + digits.size();
    }
    return bytes;
}

PoleDisplay::PoleDisplay(TRAWPrinter& pole, const RawPrintSettings& settings)
    : m_pole(pole)
    , m_settings(settings)
{
}

void PoleDisplay::ShowPoleIdleMessages()
{
    const RawPrintSettings& s = m_settings;
    if (!s.poleEnabled || s.poleDisplay.isEmpty())
        return;
    m_pole.setPrinterName(s.poleDisplay);
    // The result is not needed here: unless a page was started, Write passes nothing on, and
    // EndDoc still closes a printer that was opened but refused the document.
    m_pole.BeginDoc();
    m_pole.WriteString(DecodeDisplayEscapes(s.clearCmd));
    const auto idleLine = [&](bool scrolls, const QString& scrollStart, const QString& scrollEnd, const QString& start,
                              const QString& end, const QString& message) -> QByteArray {
        const QByteArray text = CodePage::toWindows1252(message);
        if (scrolls)
            return DecodeDisplayEscapes(scrollStart) + text + DecodeDisplayEscapes(scrollEnd);
        // Only the left side is padded, so a 10-character message on 20 columns gets 5 blanks
        // before it and none after; the clear command has already been sent for both lines.
        return DecodeDisplayEscapes(start) + TextLayout::center(text, s.displayColumn) + DecodeDisplayEscapes(end);
    };
    m_pole.WriteString(idleLine(s.scrollLine1, s.start3, s.end3, s.start1, s.end1, s.scrollMsg1));
    m_pole.WriteString(idleLine(s.scrollLine2, s.start4, s.end4, s.start2, s.end2, s.scrollMsg2));
    m_pole.EndDoc();
}

void PoleDisplay::ShowPoleLines(const QString& line1, const QString& line2)
{
    const RawPrintSettings& s = m_settings;
    if (s.poleDisplay.isEmpty())
        return;
    m_pole.setPrinterName(s.poleDisplay);
    m_pole.BeginDoc();
    // No clear command is sent here, so the text is padded to the full width to cover what a
    // longer earlier line left behind. The conversion to one-byte text comes first because fit
    // counts bytes.
    m_pole.WriteString(DecodeDisplayEscapes(s.start1) + TextLayout::fit(CodePage::toWindows1252(line1), s.displayColumn)
        + DecodeDisplayEscapes(s.end1));
    m_pole.WriteString(DecodeDisplayEscapes(s.start2) + TextLayout::fit(CodePage::toWindows1252(line2), s.displayColumn)
        + DecodeDisplayEscapes(s.end2));
    m_pole.EndDoc();
}
