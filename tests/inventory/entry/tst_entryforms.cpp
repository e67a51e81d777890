// The entry dialogs and the transaction details on the screen (offscreen), on SQLite: what the details
// show for each kind of row, their buttons and questions, and the entry dialogs' own boxes.
#include "EntryTestData.h"
#include "EntryWidgets.h"
#include "ItemWindowLinks.h"
#include "RegisterTransactionEntries.h"
#include "ScriptedDialogAnswerer.h"
#include "TInvTranForm.h"
#include "TItmAdjForm.h"
#include "TItmPhyForm.h"
#include "TItmTrnForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace EntryTest;

// Drives the entry dialogs and the transaction details through their own widgets and compares the
// texts, visibility and questions that result. Qt Test calls init and cleanup around each data
// row, so each case starts from a newly opened database holding one supplier and one item.
// Transaction rows are written straight into the table by addRow, so the details can be checked
// without posting through a dialog first. A ScriptedDialogAnswerer answers the message boxes and
// records them for the comparisons.
class TstEntryForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with its table by the _data suffix, so the two names must change
    // together.
    void detailsOfEachRow_data();
    void detailsOfEachRow();
    void reviseQuestion_data();
    void reviseQuestion();
    void invoiceButton_data();
    void invoiceButton();
    void purchaseDialog();
    void adjustmentDialogTotals();
    void countDialogWithoutStock();
    void registration();

private:
    // A row of KvelItr; its number.
    qint64 addRow(int type, int storeNo, const QString& receiptNo = {});
    // Shared by all tests, but opened in init and closed in cleanup, so rows written by one case
    // do not reach the next.
    EntryTest::Db m;
};

void TstEntryForms::initTestCase()
{
    // A global that no test here changes, so setting it once is enough.
    ProgramVariant = 3;
}

void TstEntryForms::init()
{
    bool skip = false;
    // The right to revise follows from the data row's name: "purchase without the right" opens the
    // database without it, and any other name grants it. Tests without a table have no tag, which
    // gives an empty array and so the right. Renaming that row would silently change what it
    // tests.
    const bool mayRevise = !QByteArray(QTest::currentDataTag()).contains("without the right");
    const QString why = m.open(&skip, mayRevise);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    m.addSupplier(QStringLiteral("SUP"));
    // The last argument comes back as the $2.00 that purchaseDialog expects for a quantity of 1.
    // The empty second argument leaves the item without stock, on which countDialogWithoutStock
    // and the final quantity in purchaseDialog rely.
    m.addItem(QStringLiteral("ABC123"), {}, 0, QStringLiteral("SUP"), QStringLiteral("2"));
}

void TstEntryForms::cleanup()
{
    // The opener set in invoiceButton captures that function's locals by reference, so it must not
    // outlive the test. Clearing it here also covers a test that returned early on a failed
    // comparison.
    SetPostedSaleOpener({});
    m.close();
}

qint64 TstEntryForms::addRow(int type, int storeNo, const QString& receiptNo)
{
    Table& rows = *m.data->IcTrn;
    rows.append();
    rows.setValue(KvelItr::Code, QStringLiteral("ABC123"));
    rows.setValue(KvelItr::StoreNo, storeNo);
    rows.setValue(KvelItr::Description, QStringLiteral("Item ABC123"));
    rows.setValue(KvelItr::Date, QDate(2024, 2, 3));
    rows.setValue(KvelItr::Reference, QStringLiteral("REF%1").arg(type));
    rows.setValue(KvelItr::Type, type);
    // Quantity, price and amount agree: 1234 x 2.5 = 3085. The quantity is above a thousand so
    // that the details have to show a thousands separator.
    rows.setValue(KvelItr::Quantity, 1234.0);
    rows.setValue(KvelItr::Price, QVariant::fromValue(money(QStringLiteral("2.5"))));
    rows.setValue(KvelItr::Amount, QVariant::fromValue(money(QStringLiteral("3085"))));
    // A sale (type 2) keeps its client in the same field that holds the supplier for the other
    // types.
    rows.setValue(KvelItr::Supplier, type == 2 ? QStringLiteral("5551234") : QStringLiteral("SUP"));
    rows.setValue(KvelItr::UserName, QStringLiteral("CLERK"));
    // Tests for null, not for empty: a default QString leaves the field unset, which is how "sale
    // without a receipt" is made.
    if (!receiptNo.isNull())
        rows.setValue(KvelItr::ReceiptNo, receiptNo.toDouble());
    rows.post();
    // The number is not set above, so it is read back after the post, while the cursor is still on
    // the new row.
    return rows.fieldByName(KvelItr::InvTransNo).asInteger();
}

// Which row, and what the details show: type name, the supplier's label, Invoice, Revise (shown,
// enabled).
void TstEntryForms::detailsOfEachRow_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("storeNo");
    QTest::addColumn<QString>("receiptNo"); // null: none stored
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("buttons"); // I: invoice, R: revise enabled, r: revise shown but disabled

    QTest::newRow("correction") << 0 << 0 << QString() << false << "Correction" << "" << "";
    QTest::newRow("purchase") << 1 << 0 << QString() << false << "Purchase" << "Supplier:" << "R";
    // Same row as "purchase"; only the words "without the right", read by init, make the
    // difference.
    QTest::newRow("purchase without the right") << 1 << 0 << QString() << false << "Purchase" << "Supplier:" << "r";
    QTest::newRow("sale") << 2 << 0 << "1001" << false << "Sale" << "Client:" << "I";
    QTest::newRow("sale without a receipt") << 2 << 0 << QString() << false << "Sale" << "Client:" << "";
    QTest::newRow("adjustment") << 3 << 0 << QString() << false << "Adjustment" << "" << "";
    QTest::newRow("physical count") << 4 << 0 << QString() << false << "Phy. Inv." << "" << "";
    QTest::newRow("production") << 5 << 0 << QString() << false << "Production" << "" << "";
    QTest::newRow("transfer") << 6 << 0 << QString() << false << "Transfer" << "" << "";
    // Same type as "purchase", but the store number alone takes the Revise button away.
    QTest::newRow("purchase of store 3") << 1 << 3 << QString() << false << "Purchase" << "Supplier:" << "";
    QTest::newRow("missing number") << 1 << 0 << QString() << true << "" << "" << "";
}

void TstEntryForms::detailsOfEachRow()
{
    QFETCH(int, type);
    QFETCH(int, storeNo);
    QFETCH(QString, receiptNo);
    QFETCH(bool, missing);
    QFETCH(QString, typeName);
    QFETCH(QString, label);
    QFETCH(QString, buttons);
    // Another purchase first, on which the details' cursor would stand after a failed search.
    addRow(1, 0);
    const qint64 number = addRow(type, storeNo, receiptNo);
    ScriptedDialogAnswerer user;
    // Lets the "Not Found" box be closed without a scripted answer; the requests are counted
    // below, so an unexpected box still fails the test.
    user.setAcknowledgeMessages(true);
    TInvTranForm form(*m.data, nullptr);
    // The table holds just the two rows added above and number is the later one, so number + 100
    // matches neither.
    form.PrepareShow(storeNo, missing ? number + 100 : number);
    QCOMPARE(form.typeLabel()->text(), typeName);
    QCOMPARE(form.supplierLabel()->text(), label);
    // The form is never shown here, so isVisible would be false for every button. isVisibleTo
    // tells whether the button would appear once the form does.
    QCOMPARE(form.invoiceButton()->isVisibleTo(&form), buttons.contains(QLatin1Char('I')));
    QCOMPARE(form.reviseButton()->isVisibleTo(&form), buttons.contains(QLatin1Char('R')) || buttons.contains(QLatin1Char('r')));
    // Checked for hidden buttons too: a sale, for example, must have Revise both hidden and
    // disabled.
    QCOMPARE(form.reviseButton()->isEnabled(), buttons.contains(QLatin1Char('R')));
    if (missing) {
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().at(0).text, QStringLiteral("Not Found"));
        // Had the search left the details on the first purchase, its values would appear in these
        // fields.
        for (const char* name : {"ItemCode", "Description", "TrnDate", "TrnSupplier", "TrnQuantity", "TrnAmount", "InvTransNo"})
            QVERIFY2(form.field(name)->text().isEmpty(), name);
        return;
    }
    QCOMPARE(user.requests().size(), 0);
    const QStringList shown = {form.field("ItemCode")->text().trimmed(), form.field("Description")->text(),
        form.field("TrnDate")->text(), form.field("TrnReference")->text(), form.field("TrnSupplier")->text(),
        form.field("TrnQuantity")->text(), form.field("TrnPrice")->text(), form.field("TrnAmount")->text(),
        form.field("UserName")->text(), form.field("InvTransNo")->text()};
    // The code is stored as ABC123 and shown as ABC-123; the quantity has no decimals, while price
    // and amount are shown as money with two.
    QCOMPARE(shown, (QStringList{QStringLiteral("ABC-123"), QStringLiteral("Item ABC123"), EntryDateText(QDate(2024, 2, 3)),
                        QStringLiteral("REF%1").arg(type), type == 2 ? QStringLiteral("5551234") : QStringLiteral("SUP"),
                        QStringLiteral("1,234"), QStringLiteral("$2.50"), QStringLiteral("$3,085.00"), QStringLiteral("CLERK"),
                        QString::number(number)}));
    for (const char* name : {"ItemCode", "TrnDate", "TrnQuantity", "InvTransNo"})
        QVERIFY2(!form.field(name)->isEnabled(), name);
}

// The revision's question: No keeps the details and the purchase; Yes closes them and hands the row to
// the purchase window.
void TstEntryForms::reviseQuestion_data()
{
    QTest::addColumn<QChar>("answer");
    QTest::newRow("no") << QChar('N');
    QTest::newRow("yes") << QChar('Y');
}

void TstEntryForms::reviseQuestion()
{
    QFETCH(QChar, answer);
    const qint64 number = addRow(1, 0);
    // Leaves the table's cursor on a different row, so the number received by the reviser proves
    // that the details hand over their own row.
    addRow(2, 0, QStringLiteral("77"));
    TInvTranForm form(*m.data, nullptr);
    // Stays -1 if the reviser is never called, which is what the answer No must give.
    qint64 revised = -1;
    // Stands in for the purchase window and only notes the number. It removes nothing, so both
    // rows must still be counted at the end, even after Yes.
    form.setReviser([&](QWidget*, Table& row) { revised = row.fieldByName(KvelItr::InvTransNo).asInteger(); });
    form.PrepareShow(0, number);
    form.show();
    ScriptedDialogAnswerer user;
    // The answer has to be ready before the click, because the question is asked while the click
    // is handled.
    user.press(answer);
    QTest::mouseClick(form.reviseButton(), Qt::LeftButton);
    QCOMPARE(user.requests().size(), 1);
    QCOMPARE(user.requests().at(0).caption, QStringLiteral("Confirmation"));
    QCOMPARE(user.requests().at(0).text,
        QStringLiteral("This procedure will remove the transaction and;update the item data file. The user may reenter;"
                       "and post the modified transaction. If you press;the cancel button, the transaction will be lost.;;"
                       "Do you wish to continue?"));
    QCOMPARE(user.requests().at(0).buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    if (answer == QLatin1Char('N')) {
        QVERIFY(form.isVisible());
        QCOMPARE(revised, -1);
    } else {
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(revised, number);
    }
    QCOMPARE(m.client(QStringLiteral("SELECT COUNT(*) FROM %1").arg(from(QString::fromLatin1(KvelItr::TableName)))),
        QStringList{QStringLiteral("2")});
}

void TstEntryForms::invoiceButton_data()
{
    QTest::addColumn<int>("opener"); // 0 unset, 1 answers true, 2 answers false
    QTest::newRow("no sale screen") << 0;
    QTest::newRow("sale opened") << 1;
    QTest::newRow("sale not found") << 2;
}

void TstEntryForms::invoiceButton()
{
    QFETCH(int, opener);
    const qint64 number = addRow(2, 0, QStringLiteral("1001"));
    QStringList asked;
    // With 0 nothing is set, and the opener is still empty from the previous cleanup.
    if (opener != 0)
        SetPostedSaleOpener([&](const QString& receiptNo, int storeNo) {
            asked << QStringLiteral("%1/%2").arg(receiptNo).arg(storeNo);
            return opener == 1;
        });
    TInvTranForm form(*m.data, nullptr);
    form.PrepareShow(0, number);
    form.show();
    ScriptedDialogAnswerer user;
    user.setAcknowledgeMessages(true);
    QTest::mouseClick(form.invoiceButton(), Qt::LeftButton);
    if (opener == 0) {
        QCOMPARE(user.requests().size(), 1);
        QCOMPARE(user.requests().at(0).text, QStringLiteral("Module Not Available."));
    } else {
        // The receipt number is stored as a double but must reach the opener as plain digits,
        // without decimals.
        QCOMPARE(asked, QStringList{QStringLiteral("1001/0")});
    }
    // The details close only when the opener reports success; with no opener, or after false, they
    // stay open.
    QCOMPARE(form.isVisible(), opener != 1);
}

void TstEntryForms::purchaseDialog()
{
    TItmTrnForm form(*m.data, nullptr);
    form.PrepareEnter(m.item(QStringLiteral("ABC123")));
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Enter Purchase"));
    QCOMPARE(form.itemCodeEdit()->text(), QStringLiteral("ABC-123"));
    QCOMPARE(form.quantityBox()->text(), QStringLiteral("1"));
    QCOMPARE(form.amountBox()->text(), QStringLiteral("$2.00"));
    QCOMPARE(form.supplierNameEdit()->text(), QStringLiteral("Supplier SUP"));
    // The amount follows both boxes: 3 x 2.5 = 7.50.
    form.quantityBox()->setValue(3);
    form.priceBox()->setValue(2.5);
    QCOMPARE(form.amountBox()->text(), QStringLiteral("$7.50"));
    // An unknown code is put in capitals and empties the name, so the previous supplier's name
    // does not stay beside it.
    form.supplierBox()->setEditText(QStringLiteral("nob"));
    QCOMPARE(form.supplierBox()->currentText(), QStringLiteral("NOB"));
    QCOMPARE(form.supplierNameEdit()->text(), QString());
    // Back to a supplier that exists before posting.
    form.supplierBox()->setEditText(QStringLiteral("SUP"));

    // Taken before the refused post, to show that answering No writes nothing.
    const QStringList before = m.snapshot();
    ScriptedDialogAnswerer user;
    user.press('N');
    QTest::mouseClick(form.postButton(), Qt::LeftButton);
    QVERIFY(form.isVisible());
    QCOMPARE(m.snapshot(), before);

    // The same dialog is posted again, so a refusal must leave it usable. The item had no stock,
    // so 3 are on hand afterwards.
    user.press('Y');
    QTest::mouseClick(form.postButton(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(m.itemValue(QStringLiteral("ABC123"), QStringLiteral("QtyOnHand")), 3.0);
}

void TstEntryForms::adjustmentDialogTotals()
{
    // Two cost layers, quantity@cost: 3 x 2 + 1 x 0.5 = 6.50 for 4 pieces. The adjusted side
    // starts with the same total.
    m.addItem(QStringLiteral("B"), QStringLiteral("3@2 1@0.5"));
    TItmAdjForm form(*m.data, nullptr);
    form.PrepareEnter(m.item(QStringLiteral("B")));
    QCOMPARE(form.totalQty()->text(), QStringLiteral("4"));
    QCOMPARE(form.totalCost()->text(), QStringLiteral("$6.50"));
    QCOMPARE(form.adjTotalCost()->text(), QStringLiteral("$6.50"));
    // Rows count from 0, so this changes the second layer to 5 x 0.5 = 2.50. The next two lines
    // fill a third layer that the item did not have, 2 x 1.25 = 2.50. With the untouched first
    // layer that makes 3 + 5 + 2 = 10 pieces and 6 + 2.50 + 2.50 = 11.00.
    form.adjQty(1)->setValue(5);
    form.adjCost(2)->setValue(1.25);
    form.adjQty(2)->setValue(2);
    QCOMPARE(form.adjCostTotal(1)->text(), QStringLiteral("$2.50"));
    QCOMPARE(form.adjCostTotal(2)->text(), QStringLiteral("$2.50"));
    QCOMPARE(form.adjTotalQty()->text(), QStringLiteral("10"));
    QCOMPARE(form.adjTotalCost()->text(), QStringLiteral("$11.00"));
    // The current total must not move with the edits.
    QCOMPARE(form.totalCost()->text(), QStringLiteral("$6.50"));
}

void TstEntryForms::countDialogWithoutStock()
{
    TItmPhyForm form(*m.data, nullptr);
    form.PrepareEnter(m.item(QStringLiteral("ABC123")));
    QCOMPARE(form.windowTitle(), QStringLiteral("Enter Physical Inventory"));
    // Without stock the unit cost starts at zero, although the item was added with a 2, so it has
    // to be typed in: 3 x 2.5 = 7.50.
    QCOMPARE(form.adjUnitCost()->text(), QStringLiteral("$0.00"));
    form.adjTotalQty()->setValue(3);
    form.adjUnitCost()->setValue(2.5);
    QCOMPARE(form.adjTotalCost()->text(), QStringLiteral("$7.50"));
}

void TstEntryForms::registration()
{
    // Starts from empty links, so that what is found below can only come from the registration;
    // the last line empties them again.
    ClearItemWindowLinks();
    RegisterTransactionEntries();
    QVERIFY(TransactionEntry(ItemEntry::Purchase));
    QVERIFY(TransactionEntry(ItemEntry::Adjustment));
    QVERIFY(TransactionEntry(ItemEntry::PhysicalInventory));
    QVERIFY(TransactionEntry(ItemEntry::Production));
    QVERIFY(TransactionViewer());
    ClearItemWindowLinks();
}

QTEST_MAIN(TstEntryForms)
#include "tst_entryforms.moc"
