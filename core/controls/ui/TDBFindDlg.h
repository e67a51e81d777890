// The Find dialog of the list windows: looks for a text anywhere in any field of the table's records,
// from the current record up or down; Find Next continues after the record found.
//
// Dialog rules:
//  (1) while a search runs the dialog's controls are off and window messages run between pages of
//      records, so the dialog can be closed; closing it stops the search without a message;
//  (2) after a search the owner window gets WM_REFRESHDATA and AfterFind is emitted;
//  (3) a search down that reaches the end leaves the table on its first record and asks whether to
//      go on from there.
#pragma once

#include "CursorSource.h"
#include "RecordFinder.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;

class TDBFindDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDBFindDlg(QWidget* owner = nullptr);
    ~TDBFindDlg() override;

    CursorSource* TableName() const { return m_source; }
    void setTableName(CursorSource* source);
    // Kept for the windows that set it; the search reads every field.
    const QStringList& FieldNames() const { return m_fieldNames; }
    void setFieldNames(const QStringList& names) { m_fieldNames = names; }
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    QString FindText() const;
    void setFindText(const QString& text);
    bool searchDown() const;
    void setSearchDown(bool down);

public Q_SLOTS:
    // The dialog's Find Next.
    void Find();

Q_SIGNALS:
    void AfterFind();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void setBusy(bool busy);

    QPointer<CursorSource> m_source;
    std::unique_ptr<RecordFinder> m_finder;
    QStringList m_fieldNames;
    bool m_autoEdit = false;
    bool m_searching = false;
    bool m_closed = false;
    QLineEdit* m_text;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QPushButton* m_findNext;
    QPushButton* m_cancel;
};
