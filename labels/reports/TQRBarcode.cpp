// TQRBarcode: the barcode control of report bands.
#include "TQRBarcode.h"

#include "ReportUnits.h"

TQRBarcode::TQRBarcode(double leftMm, double topMm)
    : ReportItem(QRectF(leftMm, topMm, 0, 0))
{
    m_barcode.SetHeight(50);
}

// These three take effect at the next print without a change notice, as the control has always done.
void TQRBarcode::SetCheckSumMethod(TCheckSumMethod value)
{
    const auto handler = m_barcode.OnChange();
    m_barcode.SetOnChange({});
    m_barcode.SetCheckSumMethod(value);
    m_barcode.SetOnChange(handler);
}

void TQRBarcode::SetColor(const QColor& value)
{
    const auto handler = m_barcode.OnChange();
    m_barcode.SetOnChange({});
    m_barcode.SetColor(value);
    m_barcode.SetOnChange(handler);
}

void TQRBarcode::SetColorBar(const QColor& value)
{
    const auto handler = m_barcode.OnChange();
    m_barcode.SetOnChange({});
    m_barcode.SetColorBar(value);
    m_barcode.SetOnChange(handler);
}

void TQRBarcode::FitSize()
{
    setWidth(PxToMm(m_barcode.RotatedWidth()));
    setHeight(PxToMm(m_barcode.RotatedHeight()));
}

void TQRBarcode::print(PrintContext& context)
{
    BarcodeRun run;
    run.bars = std::make_shared<const BarcodeBars>(m_barcode.Bars());
    FitSize();
    run.rect = pageRect(context);
    run.band = context.band;
    context.page.items.emplace_back(std::move(run));
}
