// The company record as the company window edits it: the tax rates, the address lines that head the
// receipts, this store's number, the logo and the company name, kept in a private copy of the record
// until OK or Apply saves them.
//
// Company record rules:
//  (1) the shared company cursor stays in browse mode while the user types, so a posting through it
//      (the next barcode number, an imported settings file) never writes half-typed values;
//  (2) a save re-reads the record and writes only the fields the user changed; a field another
//      workstation saved meanwhile keeps its value unless the user chose to write over it;
//  (3) the company name is required; InfoAddress is always the scrambled company name, written with
//      it, and CompanyDisplayName follows the saved name at once;
//  (4) a refused or failed save keeps every typed value.
#pragma once

#include "RecordEditor.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class Table;

class CompanyProfile : public QObject {
    Q_OBJECT
public:
    // cmpFile is the shared company cursor (TData::CmpFile), opened by the caller.
    explicit CompanyProfile(Table& cmpFile, QObject* parent = nullptr);
    ~CompanyProfile() override;

    RecordEditor& editor() { return m_editor; }
    bool isModified() const { return m_editor.isEditing() && m_editor.isModified(); }

    // OK and Apply: saves the edits; true when saved or when there was nothing to save. A refusal has
    // been shown and the edits stay.
    bool apply();
    // Cancel: drops the edits; the stored record is shown again.
    void cancel();
    // WM_REFRESHDATA: stored values for every field the user did not change.
    void refreshData();

    // The logo: the bytes of a picture file (refused with a message when no picture can be read from
    // it), picture bytes from elsewhere (a paste), or none.
    void loadLogoFile(const QString& fileName);
    void setLogo(const QByteArray& pictureBytes);
    void clearLogo();

    // Runs before every save; false stops it (the binder's check of a number still being typed).
    void setInputCheck(std::function<bool()> check) { m_inputCheck = std::move(check); }

Q_SIGNALS:
    void focusRequested(const QString& field);
    // After a save was committed; the name shown everywhere is CompanyDisplayName.
    void saved();

private:
    bool validate();

    Table& m_table;
    RecordEditor m_editor;
    std::function<bool()> m_inputCheck;
};
