// The window "System Settings": six tabs of the defaults record's settings, the order of the payment
// types with "Move Up" and "Move Dn", OK, Apply, Cancel, Help, and the export and import of the settings.
// A view over SystemSettings; a document window of the main window that exists at most once.
#pragma once

#include "SystemSettings.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>

class QPushButton;
class QTabWidget;
class QTableWidget;
class RecordBinder;
class TData;

class TSysSetupForm : public QWidget {
    Q_OBJECT
public:
    explicit TSysSetupForm(TData& data, QWidget* parent = nullptr);
    ~TSysSetupForm() override;

    SystemSettings& settings() { return *m_settings; }

    // The handlers, as the buttons call them.
    void BtnOkClick();
    void BtnApplyClick();
    void BtnCancelClick();
    void BtnMoveUpClick();
    void BtnMoveDnClick();
    void BtnExportClick();
    void BtnImportClick();

    // Controls, for the tests.
    QTabWidget* tabs() const { return m_tabs; }
    QWidget* editorFor(const QString& field) const { return m_editors.value(field.toLower()); }
    QTableWidget* paymentGrid() const { return m_payments; }
    QPushButton* moveUpButton() const { return m_moveUp; }
    QPushButton* moveDownButton() const { return m_moveDown; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPaymentList(QWidget* tab);
    void showRanks();
    void retranslate();
    void applyColours();
    bool save();
    void closeWindow();

    std::unique_ptr<SystemSettings> m_settings;
    RecordBinder* m_binder = nullptr;
    QHash<QString, QWidget*> m_editors;  // by lower-case field name
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_payments = nullptr;
    QPushButton* m_moveUp = nullptr;
    QPushButton* m_moveDown = nullptr;
    bool m_placed = false;
};

// Puts the window behind its Setup menu entry.
void RegisterSysSetupForm();
