#include "TBarcode.h"
#include <QTest>
class TstBarcode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};
QTEST_MAIN(TstBarcode)
#include "tst_barcode.moc"
