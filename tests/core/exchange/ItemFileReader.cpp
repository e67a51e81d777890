// The item file's reader (see the header).
#include "ItemFileReader.h"

#include "ExchangeFileIO.h"
#include "ExchangeLayouts.h"
#include "ItemTables.h"

#include <QCoreApplication>

using namespace Exchange;

namespace {

// The transfer line's two fields as the transfer window's lines hold them.
const FieldDef LineQuantity {.name = QStringLiteral("Quantity"), .type = FieldType::Int32, .size = 10};
const FieldDef LineCost {.name = QStringLiteral("Cost"), .type = FieldType::Currency, .size = 16};

}  // namespace

ItemFile ReadItemFile(const QString& fileName)
{
    const ExchangeFileText text = ReadExchangeFile(fileName, QString::fromLatin1(ItemFileVersion));
    ItemFile file;
    file.fileName = text.fileName;
    file.location = text.location;
    // Built at the first call and kept, so the field definitions looked up below stay valid for
    // every record.
    static const TableDictionary items = KvelItm::dictionary();
    const QList<ExchangeField>& layout = ItemFileLayout();
    for (int i = 0; i < text.lines.size(); ++i) {
        const int line = ExchangeFileText::FirstRecordLine + i;
        if (text.lines.at(i).isEmpty())
            break;
        const QStringList fields = RecordFields(text.lines.at(i), text.fileName, line);
        // Checked before the loop below, which uses one index for both lists. The 0 stands for no
        // field: the message then names the line alone.
        if (fields.size() != layout.size())
            throw EExchangeFileError(EExchangeFileError::Kind::Content,
                                     LineMessage(text.fileName, line, 0,
                                                 QCoreApplication::translate("Kvel", "The record has %1 fields instead of %2.")
                                                     .arg(fields.size())
                                                     .arg(layout.size())));
        QVariantList values;
        values.reserve(layout.size());
        for (int f = 0; f < layout.size(); ++f) {
            const ExchangeField& field = layout.at(f);
            // Fields that come from the transfer line have no entry in the items dictionary, so
            // they take the two definitions above.
            const FieldDef& def = field.source == ValueSource::Line
                ? (field.field == QLatin1String("Quantity") ? LineQuantity : LineCost)
                : *items.field(field.field);
            try {
                values << ReadValue(fields.at(f), def, field.form);
            } catch (const EConvertError& e) {
                // The conversion error knows neither file nor place. It is raised again with both,
                // the field counted from 1.
                throw EExchangeFileError(EExchangeFileError::Kind::Content,
                                         LineMessage(text.fileName, line, f + 1, e.message()));
            }
        }
        // Both lists grow together, so an index into records also finds its line number.
        file.records << values;
        file.lineNumbers << line;
    }
    return file;
}
