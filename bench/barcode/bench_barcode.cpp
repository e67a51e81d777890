// Encoding speed: a million EAN-13 and a million Code 128 values through our encoder, through TBarcode
// (text property and measuring), and through zint's library on the same values, in one run.
#include "BarcodeEncoder.h"
#include "TBarcode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QTextStream>

#ifdef KVEL_HAVE_ZINT
#include <zint.h>
#endif

#include <cstdio>

namespace {

// Times the same generated values through up to three encoders, one after another on one thread.
// The values are built before a clock starts, as text for our own code and as Latin-1 bytes for
// zint, so no conversion falls inside a measurement. Each runner adds up something from its
// results and hands the sum with the time to the printing function, which gives the encoded output
// a use.
struct Values {
    QList<QString> text;
    QList<QByteArray> bytes;
};

Values ean13Values(int count)
{
    Values v;
    for (int i = 0; i < count; ++i) {
        // Twelve digits for 400000000000 + i * 7919: i = 2 gives 400000015838. The product is
        // taken in 64 bits because an int would overflow past i = 271181.
        const QString s = QStringLiteral("%1").arg(400000000000LL + qint64(i) * 7919, 12, 10, QLatin1Char('0'));
        v.text << s;
        v.bytes << s.toLatin1();
    }
    return v;
}

Values code128Values(int count)
{
    Values v;
    for (int i = 0; i < count; ++i) {
        const QString s = QStringLiteral("Item-%1/x").arg(i);
        v.text << s;
        v.bytes << s.toLatin1();
    }
    return v;
}

void report(const char* what, qint64 nanoseconds, int count, size_t check)
{
    // The sum compares runs of one encoder only: it adds elements, widths or zint's modules
    // depending on the caller.
    std::printf("%-34s %8.1f ms  %7.1f ns/value  (check %zu)\n", what, nanoseconds / 1e6, double(nanoseconds) / count,
                check);
}

void runOurs(const char* what, TBarcodeType type, bool checksum, const Values& values)
{
    BarcodeEncodeOptions options;
    options.checksum = checksum;
    QElapsedTimer timer;
    timer.start();
    size_t total = 0;
    for (const QString& s : values.text)
        total += BarcodeEncoder::encode(type, s, options).elements.size();
    report(what, timer.nsecsElapsed(), int(values.text.size()), total);
}

void runComponent(const char* what, TBarcodeType type, bool checksum, const Values& values)
{
    TBarcode barcode;
    barcode.SetTyp(type);
    barcode.SetChecksum(checksum);
    QElapsedTimer timer;
    timer.start();
    size_t total = 0;
    for (const QString& s : values.text) {
        // One component serves all the values, so its construction is not timed, but setting the
        // text and measuring both are.
        barcode.SetText(s);
        total += size_t(barcode.Width());
    }
    report(what, timer.nsecsElapsed(), int(values.text.size()), total);
}

#ifdef KVEL_HAVE_ZINT
void runZint(const char* what, int symbology, const Values& values)
{
    zint_symbol* symbol = ZBarcode_Create();
    QElapsedTimer timer;
    timer.start();
    size_t total = 0;
    for (const QByteArray& s : values.bytes) {
        // The symbol is reused, so the last result is cleared before the next encode.
        ZBarcode_Clear(symbol);
        symbol->symbology = symbology;
        // Codes below ZINT_ERROR are success or warnings, and both count; a value that fails adds
        // nothing to the sum.
        if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(s.constData()), int(s.size())) < ZINT_ERROR)
            total += size_t(symbol->width);
    }
    report(what, timer.nsecsElapsed(), int(values.bytes.size()), total);
    ZBarcode_Delete(symbol);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const Values ean = ean13Values(count);
    const Values code128 = code128Values(count);
    std::printf("%d values each\n", count);
    runOurs("EAN-13   BarcodeEncoder::encode", TBarcodeType::bcCodeEAN13, true, ean);
    runComponent("EAN-13   TBarcode::Width", TBarcodeType::bcCodeEAN13, true, ean);
#ifdef KVEL_HAVE_ZINT
    runZint("EAN-13   zint ZBarcode_Encode", BARCODE_EANX, ean);
#endif
    runOurs("Code 128 BarcodeEncoder::encode", TBarcodeType::bcCode128B, false, code128);
    runComponent("Code 128 TBarcode::Width", TBarcodeType::bcCode128B, false, code128);
#ifdef KVEL_HAVE_ZINT
    runZint("Code 128 zint ZBarcode_Encode", BARCODE_CODE128, code128);
#else
    std::printf("zint's library is not installed (libzint-dev): no comparison\n");
#endif
    return 0;
}
