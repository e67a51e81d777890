// Field access on the cursor's current record (typed values, text handlers) and the table routines
// OpenTable and CreateTempTableLike.
#include "TablePrivate.h"

#include "dUtils06.h"

// --- Field ---

const QString& Field::name() const
{
    // A Field holds no definition of its own. It reads the table's dictionary at m_index on each
    // call, so m_index must be a valid position there, and the reference returned belongs to the
    // dictionary.
    return m_table->d->dict.fields[m_index].name;
}

const FieldDef& Field::def() const
{
    return m_table->d->dict.fields[m_index];
}

bool Field::isNull() const
{
    // Null is represented by an invalid QVariant; an empty text or a zero is a value.
    return !value().isValid();
}

QVariant Field::value() const
{
    return m_table->d->typedValue(m_index);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return QString();
    switch (def().type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Currency:
        // A Currency field with 0 decimals is shown with 2; a positive count is used as it is.
        return v.value<Currency>().toString(def().decimals > 0 ? def().decimals : 2);
    case FieldType::Date:
        return v.toDate().toString(Qt::ISODate);
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    // Currency and Double are rounded with halves to even, so 2.5 gives 2 and 3.5 gives 4. A
    // result outside the 64-bit range throws.
    if (def().type == FieldType::Currency)
        return RoundToWhole(v.value<Currency>().toDouble(), name());
    if (def().type == FieldType::Double)
        return RoundToWhole(v.toDouble(), name());
    // The temporary definition carries just the target type and the name for error messages. A
    // text field holding "12" gives 12; one holding "abc" throws EConvertError.
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Int32}, v).toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0.0;
    if (def().type == FieldType::Currency)
        return v.value<Currency>().toDouble();
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Double}, v).toDouble();
}

Currency Field::asCurrency() const
{
    const QVariant v = value();
    if (!v.isValid())
        return Currency();
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Currency}, v).value<Currency>();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid())
        return false;
    return ConvertToFieldType(FieldDef{.name = name(), .type = FieldType::Boolean}, v).toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    // A plain date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

QString Field::displayText() const
{
    // Handlers are looked up by lower-case name, so they must be stored under one. An empty
    // handler counts as none. The last argument tells the handler whether the text is for display
    // (true here) or for text(), which passes false.
    const auto h = m_table->d->getText.constFind(name().toLower());
    if (h != m_table->d->getText.cend() && *h)
        return (*h)(*m_table, name(), true);
    return asString();
}

QString Field::text() const
{
    const auto h = m_table->d->getText.constFind(name().toLower());
    if (h != m_table->d->getText.cend() && *h)
        return (*h)(*m_table, name(), false);
    return asString();
}

void Field::setValue(const QVariant& value)
{
    auto& d = m_table->d;
    if (d->state != TableState::Edit && d->state != TableState::Insert)
        d->error(tr("Table '%1' is not in edit or insert mode.").arg(d->tableName));
    // Conversion comes first: if it throws, the edit value, the modified mark and the signal are
    // all left out. A null result is stored and marked like any other value.
    d->editValues[m_index] = ConvertToFieldType(def(), value);
    d->editModified[m_index] = true;
    Q_EMIT m_table->recordChanged();
}

void Field::setAsCurrency(Currency v)
{
    setValue(QVariant::fromValue(v));
}

void Field::setText(const QString& text)
{
    // A handler replaces the default path completely. It has to store the value itself, for
    // instance through setValue; calling setText on the same field would lead back here.
    const auto h = m_table->d->setText.constFind(name().toLower());
    if (h != m_table->d->setText.cend() && *h) {
        (*h)(*m_table, name(), text);
        return;
    }
    setValue(text);
}

void Field::clear()
{
    setValue(QVariant());
}

// --- table routines ---

std::unique_ptr<Table> OpenTable(Database& db, const QString& tableName, const QString& indexName, bool openIt)
{
    auto table = std::make_unique<Table>(&db);
    table->setTableName(tableName);
    table->setIndexName(indexName);
    // A table that does not exist is returned closed and without an error, just as when openIt is
    // false, so callers must check before reading.
    if (openIt && table->exists())
        table->open();
    return table;
}

std::unique_ptr<Table> CreateTempTableLike(Table& source)
{
    auto table = std::make_unique<Table>(source.database());
    // Works on a copy, so renaming it leaves the source's dictionary as it was. Only the structure
    // is taken over; no records are copied.
    TableDictionary defs = source.dictionary();
    const QString name = TmpFileName();
    defs.tableName = name;
    table->setTableName(name);
    table->setFieldDefs(defs);
    // The name and definitions must be set before the table is created, and it must be created
    // before it is opened.
    table->createTable();
    table->open();
    return table;
}
