// TQRBarcode: a barcode on a report band. It owns one TBarcode, publishes its properties and, when its
// band prints, takes the size of the turned barcode (in 96-dpi pixels) and puts the bars on the page.
// A text the symbology cannot hold raises the barcode's Exception out of the print, as drawing would.
#pragma once

#include "ReportItems.h"
#include "TBarcode.h"

class TQRBarcode : public ReportItem {
public:
    // At (leftMm, topMm) of its band; the size follows the barcode.
    TQRBarcode(double leftMm, double topMm);

    TBarcode& barcode() { return m_barcode; }

    double Angle() const { return m_barcode.Angle(); }
    void SetAngle(double value) { m_barcode.SetAngle(value); }
    int BarcodeHeight() const { return m_barcode.Height(); }
    void SetBarcodeHeight(int value) { m_barcode.SetHeight(value); }
    int BarcodeWidth() { return m_barcode.Width(); }
    void SetBarcodeWidth(int value) { m_barcode.SetWidth(value); }
    bool Checksum() const { return m_barcode.Checksum(); }
    void SetChecksum(bool value) { m_barcode.SetChecksum(value); }
    TCheckSumMethod CheckSumMethod() const { return m_barcode.CheckSumMethod(); }
    void SetCheckSumMethod(TCheckSumMethod value);
    const QColor& Color() const { return m_barcode.Color(); }
    void SetColor(const QColor& value);
    const QColor& ColorBar() const { return m_barcode.ColorBar(); }
    void SetColorBar(const QColor& value);
    int Modul() const { return m_barcode.Modul(); }
    void SetModul(int value) { m_barcode.SetModul(value); }
    double Ratio() const { return m_barcode.Ratio(); }
    void SetRatio(double value) { m_barcode.SetRatio(value); }
    TBarcodeOption ShowText() const { return m_barcode.ShowText(); }
    void SetShowText(TBarcodeOption value) { m_barcode.SetShowText(value); }
    const QString& Text() const { return m_barcode.Text(); }
    void SetText(const QString& value) { m_barcode.SetText(value); }
    TBarcodeType Typ() const { return m_barcode.Typ(); }
    void SetTyp(TBarcodeType value) { m_barcode.SetTyp(value); }

    // Sets the item's size to the turned barcode's bounding box; encodes the text.
    void FitSize();

    void print(PrintContext& context) override;

private:
    TBarcode m_barcode;
};
