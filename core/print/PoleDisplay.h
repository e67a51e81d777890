// The customer pole display: two lines of text, each sent as the display's start command, the text and
// its end command, with no line ends. The commands are kept in the settings as text in which a
// backslash and up to three characters after it stand for one byte ("\027" is ESC).
#pragma once

#include "RawPrintSettings.h"
#include "TRAWPrinter.h"

// The bytes of a command text. Read from left to right, each backslash takes the (up to) three
// characters after it as a decimal number, optionally signed, and becomes the byte of that number
// modulo 256 (0 when they are no number). A backslash so produced is output, not read again. Other
// characters pass as their Windows-1252 bytes. Command texts are at most 255 characters long; the rest
// of a longer text is ignored.
QByteArray DecodeDisplayEscapes(const QString& s);

class PoleDisplay {
public:
    // pole is the display's printer; settings are read at every call.
    PoleDisplay(TRAWPrinter& pole, const RawPrintSettings& settings);

    // Clears the display and shows the two idle messages, centred unless they scroll. Nothing unless
    // the display is enabled and has a printer name.
    void ShowPoleIdleMessages();
    // Two lines filled with blanks or cut to the display's width, without clearing first. Nothing when
    // the display has no printer name; the callers check "Enabled" themselves.
    void ShowPoleLines(const QString& line1, const QString& line2);

    TRAWPrinter& printer() { return m_pole; }

private:
    TRAWPrinter& m_pole;
    const RawPrintSettings& m_settings;
};
