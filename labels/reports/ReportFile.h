// The report file ("QRP"): a report's finished pages saved to be loaded into the preview again.
//
// File rules:
//  (1) the file begins with its own mark and a format version; a file without them, of a newer version
//      or not read to its exact end is refused;
//  (2) big-endian numbers; texts as their UTF-8 length and bytes; pictures once each, as PNG (photos
//      read from picture files as JPEG), kept encoded when the file is loaded;
//  (3) every count is checked against the bytes left in the file before anything is made of it, and
//      every reference (font, picture, bar element) against what the file holds, so a damaged or
//      foreign file is refused with a message and never read past its end;
//  (4) loading makes a new document: a refused file changes nothing;
//  (5) a file larger than MaxReportFileBytes is refused before it is read, as other files the program
//      reads whole are.
#pragma once

#include "ReportDocument.h"

#include <QString>
#include <memory>

inline constexpr qint64 MaxReportFileBytes = qint64(256) * 1024 * 1024;

// Raises Exception "Unable to write to <file>" when the file cannot be written.
void SaveReportFile(const ReportDocument& document, const QString& fileName);
// Raises Exception with the user's message when the file cannot be read or is no report file.
std::unique_ptr<ReportDocument> LoadReportFile(const QString& fileName);
