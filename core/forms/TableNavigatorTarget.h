// The record navigator over a plain Table and its own edit cycle, for lists edited in place (a window's
// stores, for instance), where no master-file rules apply.
#pragma once

#include "NavigatorTarget.h"
#include "Table.h"

class TableNavigatorTarget : public QObject, public NavigatorTarget {
    Q_OBJECT
public:
    explicit TableNavigatorTarget(Table& table, QObject* parent = nullptr);

    void first() override { m_table->first(); }
    void prior() override { m_table->prior(); }
    void next() override { m_table->next(); }
    void last() override { m_table->last(); }
    void insertRecord() override { m_table->insert(); }
    void deleteRecord() override;
    void postRecord() override { m_table->post(); }
    void cancelRecord() override { m_table->cancel(); }

    bool isEditing() const override;
    bool isEmpty() const override { return !m_table->active() || m_table->isEmpty(); }
    bool isBof() const override { return isEmpty() || m_table->bof(); }
    bool isEof() const override { return isEmpty() || m_table->eof(); }
    QObject* stateNotifier() override { return this; }

Q_SIGNALS:
    void navigatorStateChanged();

private:
    Table* m_table;
};
