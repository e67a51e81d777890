// The layout of a receipt template as read from its file: paper, margins, bands and their items, and
// the texts cut into literal pieces and placeholders. ReceiptTemplate checks the names the placeholders
// use and lays the pages out; the format itself is described in docs/receipt-templates.md.
#pragma once

#include "ReportDocument.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

namespace TemplateFile {

// Biggest template file read; a template is a few kilobytes.
inline constexpr qint64 MaxTemplateBytes = 4 * 1024 * 1024;

struct Segment {
    enum class Kind { Literal, Field, Function, Page, TotalPages, Date } kind = Kind::Literal;
    QString text;       // the literal, or the placeholder as written
    QString dataset;    // Field
    QString field;      // Field; Function: its name
    int argument = 0;   // Function
};

enum class ItemKind { Text, Memo, Picture, Line, Box };

struct ItemDef {
    ItemKind kind = ItemKind::Text;
    QRectF rectMm;
    QList<Segment> segments;  // Text, Memo; Picture: one Field segment
    QString format;           // "money", "currency", "number", "percent", "date", "time", "datetime"
    QString fontFamily = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft;
    double penMm = 0.3;
    QColor fill;
    int maxLines = 0;
    int lineNumber = 0;
};

struct BandDef {
    BandKind kind = BandKind::Detail;
    double heightMm = 5;
    QString dataset;  // Detail
    QList<ItemDef> items;
};

}  // namespace TemplateFile

struct TemplateLayout {
    QString name;
    QString description;
    QSizeF paperMm{80, 297};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{3, 3, 3, 3};
    QList<TemplateFile::BandDef> bands;
};

// The layout of a file's bytes; nothing, with `error` saying where and why ("line 4: ..."), when the
// file is damaged or holds what the format does not know.
std::shared_ptr<TemplateLayout> ParseTemplateLayout(const QByteArray& bytes, QString& error);
