// The picture file of the current record of an item table.
#pragma once

#include <QString>

class Table;

// ItemPictureFileFor of the record's "Code" and "PicFileName"; "" when it has none.
QString ItemPictureFile(const Table& item);
