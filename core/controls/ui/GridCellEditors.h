// The editors of a grid that edits in its cells: a line editor for plain cells and a lookup box, a line
// editor with a drop-down list of another cursor's rows, read a page at a time as the list scrolls.
//
// Lookup rules:
//  (1) the box shows and takes the list's text field; F4, Alt+Down or the button opens the list on the
//      first row whose text begins with what is typed;
//  (2) Enter or a click in the list chooses its row: the box takes the row's text and the row's key
//      stands for it, and the choice is stored at once (chosen());
//  (3) a typed text stands for the row whose text equals it; when the text field is the key itself the
//      typed text is stored as it is (the grid's own check refuses one that is not in the list); a text
//      that no row has stores nothing.
#pragma once

#include "GridModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QFrame;
class QTableView;
class QToolButton;

class GridLookupEdit : public QWidget {
    Q_OBJECT
public:
    GridLookupEdit(std::shared_ptr<const GridLookup> lookup, const GridColumn& column, QWidget* parent = nullptr);
    ~GridLookupEdit() override;

    QLineEdit* lineEdit() const { return m_edit; }
    void setText(const QString& text);
    QString text() const;
    // Typed into or chosen since the cell's value was put in.
    bool modified() const;
    // The key to store (rule 3), or an invalid value when the text stands for no row.
    QVariant key() const;

    void showList();
    void hideList();
    bool listVisible() const;
    QTableView* listView() const { return m_view; }
    // Chooses the list's row (rule 2).
    void chooseRow(int row);

Q_SIGNALS:
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<const GridLookup> m_lookup;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QFrame* m_popup = nullptr;
    QTableView* m_view = nullptr;
    GridModel* m_model = nullptr;
    QVariant m_chosenKey;
    QString m_chosenText;
};

// Makes the editors and moves values between them and the model; Enter in an editor moves on as Tab does.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;
};
