// The index chooser of the report limits dialogs: the table's indexes by name, the current one shown;
// choosing an entry makes it the table's current index.
#pragma once

#include "CursorSource.h"

#include <QComboBox>
#include <QPointer>

class TdIndexSelect : public QComboBox {
    Q_OBJECT
public:
    explicit TdIndexSelect(QWidget* parent = nullptr);

    CursorSource* DataSource() const { return m_source; }
    void setDataSource(CursorSource* source);
    // Fills the list again from the table (when it is open); the dialog calls it when it has loaded.
    void refill();
    // Indexes of the table left out of the list (by name, ignoring case).
    void setHiddenIndexes(const QStringList& names);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chosen(int index);

    QPointer<CursorSource> m_source;
    QStringList m_hidden;
};
