// The index chooser.
#include "TdIndexSelect.h"

#include <QCoreApplication>

TdIndexSelect::TdIndexSelect(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &TdIndexSelect::chosen);
}

void TdIndexSelect::setDataSource(CursorSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // The table opening fills the list too.
    if (m_source)
        connect(m_source, &CursorSource::stateChanged, this, &TdIndexSelect::refill);
    refill();
}

void TdIndexSelect::refill()
{
    if (!m_source || !m_source->isOpen())
        return;
    const QSignalBlocker quiet(this);
    clear();
    // Each index shows its name in the language of the screens; the item keeps the table's name.
    for (const QString& name : m_source->indexNames())
        if (!m_hidden.contains(name, Qt::CaseInsensitive))
            addItem(QCoreApplication::translate("Kvel", name.toUtf8().constData()), name);
    setCurrentIndex(findData(m_source->indexName(), Qt::UserRole, Qt::MatchFixedString));
}

void TdIndexSelect::setHiddenIndexes(const QStringList& names)
{
    m_hidden = names;
    refill();
}

void TdIndexSelect::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    refill();
}

void TdIndexSelect::chosen(int index)
{
    if (index >= 0 && m_source)
        m_source->setIndexName(itemData(index).toString());
}
