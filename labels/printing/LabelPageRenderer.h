// Paints the pages of a label print run on any QPainter: the preview, the printer, a PDF file or an
// image. The painter's device origin is the page's physical top-left edge (a printer in full-page mode,
// a PDF without margins), so that labels land where the sheet has them, whatever the printable area.
//
// Drawing rules:
//  (1) lengths are millimetres turned into device dots at the device's resolution, in floating point;
//  (2) each label is clipped to its rectangle and each text line to its box;
//  (3) a barcode is drawn as vector bars on whole device dots: its module is 1/96 inch scaled down
//      (never up) to fit BarcodeW, then rounded down to whole dots; its height and text shrink with it;
//      a module under one dot is a barcode failure; the symbology's quiet zones are kept clear;
//  (4) a barcode that fails leaves its label without bars and is remembered once per code and
//      message; the run goes on;
//  (5) a picture is fitted in its box keeping its proportions and decoded at the box's size in device
//      dots through the bounded picture cache (ItemPicture.h), which keeps the pictures used last, so a
//      sheet of one picture reads it once and a run of many holds a few decoded; a file that cannot be
//      shown leaves the label without it.
#pragma once

#include "LabelFormatData.h"
#include "LabelQueue.h"
#include "LabelSheet.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>

class QPainter;

class LabelPageRenderer {
public:
    LabelPageRenderer(LabelFormatData format, LabelSheet sheet, QList<QueuedLabel> labels);

    const LabelFormatData& format() const { return m_format; }
    const LabelSheet& sheet() const { return m_sheet; }
    const QList<QueuedLabel>& labels() const { return m_labels; }
    qint64 pageCount() const { return m_sheet.pageCount(); }

    // Draws each label's outline too (a check of the sheet geometry).
    void setDrawOutlines(bool on) { m_outlines = on; }

    // Paints page (0-based) on painter.
    void paintPage(QPainter& painter, qint64 page);

    // Barcodes that could not be drawn ("code: reason"), and line formats that did not apply, each once,
    // since the last takeProblems().
    QStringList takeBarcodeFailures();
    QStringList takeLineProblems();

private:
    void paintLabel(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots, double dotsPerMm);
    void paintLines(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots, double dotsPerMm);
    void paintBarcode(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots, double dotsPerMm);
    void paintPicture(QPainter& painter, const QueuedLabel& label, const QRectF& labelDots, double dotsPerMm);

    LabelFormatData m_format;
    LabelSheet m_sheet;
    QList<QueuedLabel> m_labels;
    bool m_outlines = false;
    QStringList m_barcodeFailures;
    QStringList m_lineProblems;
};

// Writes every page of the run into a PDF file of the sheet's paper, at dotsPerInch (barcode modules are
// whole dots of it). The file is written beside its place and put there only when complete. Raises
// Exception with the user's text (and the reason) when the file cannot be written.
void WriteLabelsPdf(LabelPageRenderer& renderer, const QString& fileName, int dotsPerInch = 300);
