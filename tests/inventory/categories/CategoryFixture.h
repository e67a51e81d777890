// The categories BEV and TOY and the description BEV/JUICE on a fresh test database, with the defaults
// record (tracker on unless said, captions "Colour" and "Size" for the first and last additional
// description) and the user "ADMIN"; what the category files take from the program.
#pragma once

#include "../InventoryTestDatabase.h"
#include "CategoryFiles.h"
#include "ProgramSettings.h"
#include "ScriptedDialogAnswerer.h"

struct CategoryFixture {
    explicit CategoryFixture(bool tracking = true, CategoryRights rights = {true, true, true, true})
        : db({KvelCat::dictionary(), KvelDes::dictionary(), KvelItm::dictionary()}, tracking,
            {{KvelDef::Description(1), "Colour"}, {KvelDef::Description(12), "Size"}})
        , base(db.base)
    {
        auto cats = OpenTestTable(*base.db, KvelCat::TableName);
        AddTestRow(*cats, {{KvelCat::Code, "BEV"}, {KvelCat::Description1, "Beverages"}, {KvelCat::Description2, "Cold and hot"}});
        AddTestRow(*cats, {{KvelCat::Code, "TOY"}, {KvelCat::Description1, "Toys"}});
        auto des = OpenTestTable(*base.db, KvelDes::TableName);
        AddTestRow(*des, {{KvelDes::Category, "BEV"}, {KvelDes::SubCategory, "JUICE"}, {KvelDes::Description1, "Juices"}});
        setup = {.db = base.db.get(), .rights = rights, .tracker = db.trackerTables(), .userName = QStringLiteral("ADMIN")};
        SaveConfirmed = AutoPosting = false;
    }
    template <class File> std::unique_ptr<File> make()
    {
        auto f = std::make_unique<File>(setup);
        f->open();
        f->setRefreshNotifier([this] { ++refreshes; });
        return f;
    }
    QStringList trackerRows() const { return db.trackerRows(); }
    QStringList categories() const
    {
        return base.query(QStringLiteral("SELECT \"Code\", \"Description1\", \"Description2\", \"UserName\" FROM \"KvelCat\" ORDER BY \"Code\""));
    }
    QStringList descriptions() const
    {
        return base.query(QStringLiteral("SELECT \"Category\", \"SubCategory\", \"Description1\", \"Description2\", \"UserName\" "
                                         "FROM \"KvelDes\" ORDER BY \"Category\", \"SubCategory\""));
    }

    InventoryTestDatabase db;
    LoginTestDatabase& base;
    CategoryFileSetup setup;
    int refreshes = 0;
};
