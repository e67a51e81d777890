// The category and description files: item categories ("KvelCat": a code and two description lines)
// and the descriptions of each category's sub-categories ("KvelDes": two lines and twelve additional
// descriptions), which the item windows copy into items. The rules of both windows, on their own
// cursors, without windows.
#pragma once

#include "MasterFile.h"
#include "Tracker.h"

#include <QStringList>
#include <memory>

class Database;

// The active user's rights over both files (fields of the users' table).
struct CategoryRights {
    bool add = false;      // "CatAdd"
    bool modify = false;   // "CatModify"
    bool remove = false;   // "CatDelete"
    bool reports = false;  // "CatReports"
};
// The rights of the users' current record (none when it has no record).
CategoryRights ReadCategoryRights(Table& users);

// What both files take from the program: the database, the user and the tracker's tables.
struct CategoryFileSetup {
    Database* db = nullptr;
    CategoryRights rights = {};
    TrackerTables tracker = {};
    QString userName = {};
};

// Rights and checks shared by both files.
class CategoryFileBase : public MasterFile {
    Q_OBJECT
public:
    const CategoryRights& rights() const { return m_rights; }
    // "Number of records: " and the count.
    QString recordCountText() const;
    // "Sort Order: " and the caption of the column sorted on, or the current index's name.
    QString sortOrderText(const QString& sortedColumnCaption) const;

protected:
    CategoryFileBase(std::unique_ptr<Table> table, const CategoryFileSetup& setup);
    bool mayAdd() override;
    bool mayModify() override;
    bool mayDelete() override;
    void newRecord() override;
    void tracked(const QString& reference, const QString& extra, int code);
    // "Error", 'H', text, "Ok"; the field's editor is opened and focused.
    bool refuse(const QString& text, const QString& field);

    std::unique_ptr<Table> m_table;
    CategoryRights m_rights;
    TrackerTables m_tracker;
};

// The category window's file: CatFile on "KvelCat", "By Category Code".
class CategoryFile : public CategoryFileBase {
    Q_OBJECT
public:
    explicit CategoryFile(const CategoryFileSetup& setup);
    Table& CatFile() const { return *m_table; }
    // Opens CatFile.
    void open();
    // The index chosen by a click on the header of a list column ("Code", "Description1").
    static QString indexForColumn(const QString& field);

protected:
    QStringList keyFields() const override;
    QString notSavedText() const override;
    QString closeNotSavedText() const override;
    bool validate() override;
    void afterPost(Table& table, bool inserting, bool autoPosting) override;
    void afterDeleteWrite(Table& table, const QVariantList& key, bool autoPosting) override;
};

// The description window's file: DesFile on "KvelDes", "By Category", and CatLook, the categories
// listed in its Category box.
class DescriptionFile : public CategoryFileBase {
    Q_OBJECT
public:
    explicit DescriptionFile(const CategoryFileSetup& setup);
    ~DescriptionFile() override;
    Table& DesFile() const { return *m_table; }
    Table& CatLook() const { return *m_catLook; }
    void open();
    static QString indexForColumn(const QString& field);

    // The captions of the twelve additional descriptions: the defaults record's Description1..12.
    QStringList additionalCaptions() const;
    // The category codes, in code order (the Category box's list).
    QStringList categoryCodes() const;
    // A category chosen: while a record is edited, its two description lines come from the category;
    // with a sub-category typed, a stored pair is moved to. True when it moved to a stored record.
    bool CategoryChange(const QString& category);
    // The sub-category editor left: a stored (Category, SubCategory) typed into a new record drops it
    // and moves to the stored one. True when it moved.
    bool SubCategoryExit();
    void refreshData() override;

protected:
    QStringList keyFields() const override;
    QString notSavedText() const override;
    QString closeNotSavedText() const override;
    bool validate() override;
    void afterPost(Table& table, bool inserting, bool autoPosting) override;
    void afterDeleteWrite(Table& table, const QVariantList& key, bool autoPosting) override;

private:
    std::unique_ptr<Table> m_catLook;
};
