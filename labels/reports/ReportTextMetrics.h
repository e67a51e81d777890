// Measuring report texts. Every text is measured at one fixed resolution (0.01 mm per unit), whatever
// screen or printer the program runs with, so that a report breaks its lines and pages alike on every
// machine with the same fonts and on every surface it is painted on.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace ReportTextMetrics {

// Width of a one-line text, in millimetres.
double widthMm(const QFont& font, const QString& text);
// Height of one line (ascent, descent and leading), in millimetres.
double lineHeightMm(const QFont& font);
// The text broken into lines no wider than widthMm: at its own line breaks, then between words; a word
// wider than the line is cut between characters. An empty text gives no line.
QStringList wrap(const QFont& font, const QString& text, double widthMm);
// The text as it fits in widthMm on one line: whole when it fits, else cut between characters and
// ended with "…" (just the characters that fit when even "…" does not).
QString clipped(const QFont& font, const QString& text, double widthMm);

} // namespace ReportTextMetrics
