// The system settings without their window: the defaults record edited through a RecordEditor (the
// program's cursor stays in browse mode while the user types), the order of the payment types, and the
// export and import of the settings.
//
// Settings rules:
//  (1) OK and Apply write the payment ranks into the record and save it: only the fields the user
//      changed are written, in one transaction, so a counter another workstation raised meanwhile
//      ("LastBarcodeNo") keeps its value;
//  (2) "Maximum Discount" holds 0 to 100 and is never empty: a value outside, or no value, is refused
//      as it is typed and the record keeps the value it had;
//  (3) "Print English Receipt" renames payment types 00, 01 and 05 in the record being edited (English
//      or French names); the payment list keeps its names until the window is opened again;
//  (4) Cancel and closing drop every unsaved change, the moves of the payment types included;
//  (5) before an export or an import the window's changes are saved as Apply saves them (nothing is
//      exported or imported when that save is refused); after an import the record and the payment
//      list show the imported values.
#pragma once

#include "PaymentRanks.h"
#include "RecordEditor.h"

#include <QObject>
#include <functional>
#include <memory>

class TData;

class SystemSettings : public QObject {
    Q_OBJECT
public:
    explicit SystemSettings(TData& data, QObject* parent = nullptr);
    ~SystemSettings() override;

    RecordEditor& defaults() { return *m_defaults; }
    const PaymentRanks& ranks() const { return m_ranks; }

    // Called after every committed save and import (the program passes BroadcastRefresh).
    void setRefreshNotifier(std::function<void()> notifier) { m_refreshNotifier = std::move(notifier); }

    // The payment list from the record (its stored ranks); the first row becomes current.
    void LoadPaymentRanks();
    void SetCurrentRank(int row);
    void MoveUp();
    void MoveDown();
    // Rule (3).
    void PrintEnglishReceiptChanged(bool english);

    // The message of rule (2) for a typed value, or "" when it holds.
    static QString MaxDiscountRefusal(const QVariant& value);

    // OK and Apply: rule (1); false when refused (the user was told why).
    bool Save();
    // Cancel and closing: rule (4).
    void Cancel();
    bool isModified() const { return m_defaults->isModified() || m_ranksMoved; }

    // "Export System Data" and "Import System Data" (rule 5); exportDir is the "Export Dir" setting.
    bool ExportSystemData(const QString& exportDir);
    bool ImportSystemData(const QString& exportDir);

    // WM_REFRESHDATA: the record read again, what the user typed kept; the payment list too unless moved.
    void RefreshData();

Q_SIGNALS:
    void ranksChanged();

private:
    void refreshed();

    TData& m_data;
    std::unique_ptr<RecordEditor> m_defaults;
    PaymentRanks m_ranks;
    bool m_ranksMoved = false;
    std::function<void()> m_refreshNotifier;
};
