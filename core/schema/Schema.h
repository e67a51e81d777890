// The database schema in one include: the table layouts with their field-name constants, the table
// list with GetTableDictionary, and the log-in's table checks by program variant.
#pragma once

#include "ItemTables.h"
#include "LabelFormatTables.h"
#include "LoginTables.h"
#include "SaleTables.h"
#include "SettingsTables.h"
#include "TableInfo.h"
#include "TableLayout.h"
