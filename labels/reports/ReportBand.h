// One band of a report: a strip across the page that prints once per page (headers and footers), once
// per report (title, summary), once per record (detail) or around a group of records. A band holds its
// items, its fill and frame lines, and the hook that runs before it prints.
#pragma once

#include "ReportDocument.h"
#include "ReportItems.h"

#include <QColor>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class ReportBand {
public:
    ReportBand(BandKind kind, double heightMm) : m_kind(kind), m_heightMm(heightMm) {}
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    BandKind kind() const { return m_kind; }

    double heightMm() const { return m_heightMm; }
    void setHeightMm(double mm) { m_heightMm = mm; }

    // The fill; an invalid colour leaves the band unfilled.
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }

    // Frame lines on the sides named (BoxRun::Side), drawn over the band's items.
    quint8 frameSides() const { return m_frameSides; }
    void setFrameSides(quint8 sides) { m_frameSides = sides; }
    double frameWidthMm() const { return m_frameWidthMm; }
    void setFrameWidthMm(double mm) { m_frameWidthMm = mm; }

    // The band starts a new page unless it would be the first band below the page's headers.
    bool forceNewPage() const { return m_forceNewPage; }
    void setForceNewPage(bool on) { m_forceNewPage = on; }

    // A disabled band never prints.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }

    // Runs before the band prints; answering false leaves the band out (for a detail band, the record).
    // The hook may change the band's height and colour and any of its items.
    void setBeforePrint(std::function<bool()> hook) { m_beforePrint = std::move(hook); }
    bool runBeforePrint() const { return m_beforePrint ? m_beforePrint() : true; }

    // The group key of a group header: the group changes whenever the key of a record differs from the
    // previous record's.
    void setGroupKey(std::function<QVariant()> key) { m_groupKey = std::move(key); }
    const std::function<QVariant()>& groupKey() const { return m_groupKey; }

    template <typename Item, typename... Args>
    Item& add(Args&&... args)
    {
        auto item = std::make_unique<Item>(std::forward<Args>(args)...);
        Item& ref = *item;
        m_items.push_back(std::move(item));
        return ref;
    }
    const std::vector<std::unique_ptr<ReportItem>>& items() const { return m_items; }

private:
    BandKind m_kind;
    double m_heightMm;
    QColor m_color;
    quint8 m_frameSides = 0;
    double m_frameWidthMm = ReportShape::OnePixelMm;
    bool m_forceNewPage = false;
    bool m_enabled = true;
    std::function<bool()> m_beforePrint;
    std::function<QVariant()> m_groupKey;
    std::vector<std::unique_ptr<ReportItem>> m_items;
};
