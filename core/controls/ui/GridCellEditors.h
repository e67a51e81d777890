// The editors of a grid that edits in its cells: a line editor for plain cells and a lookup box, a line
// editor with a drop-down list of another cursor's rows, read a page at a time as the list scrolls.
//
// Lookup rules:
//  (1) the box shows and takes the list's text field; F4, Alt+Down or the button opens the list on the
//      first row whose text begins with what is typed. A long list of a table opens on a stretch of its
//      rows read by key around that row, so that its place among all the rows is never counted; rows
//      further on either side are read as the list is scrolled to the stretch's ends;
//  (2) Enter or a click in the list chooses its row: the box takes the row's text and the row's key
//      stands for it, and the choice is stored at once (chosen());
//  (3) a typed text stands for the row whose text equals it; when the text field is the key itself the
//      typed text is stored as it is (the grid's own check refuses one that is not in the list); a text
//      that no row has stores nothing, unless the lookup's onUnknownText gives the key to store;
//  (4) a text button (the lookup's textButton) beside the list's hands the box to onTextButton.
// A picture cell's editor shows the picture file of its row in a pop-up under the cell: a row without a
// picture opens nothing, a file that is no picture is named in a message; Enter or Escape closes it.
#pragma once

#include "GridModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QFrame;
class QLabel;
class LookupStretch;
class QTableView;
class QToolButton;

class GridLookupEdit : public QWidget {
    Q_OBJECT
public:
    GridLookupEdit(std::shared_ptr<const GridLookup> lookup, const GridColumn& column, QWidget* parent = nullptr);
    ~GridLookupEdit() override;

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* textButton() const { return m_textButton; }
    const GridLookup& lookup() const { return *m_lookup; }
    void setText(const QString& text);
    QString text() const;
    // Typed into or chosen since the cell's value was put in.
    bool modified() const;
    // The key to store (rule 3), or an invalid value when the text stands for no row.
    QVariant key() const;
    // A row of the list has this text.
    bool listHas(const QString& text) const;

    void showList();
    void hideList();
    bool listVisible() const;
    QTableView* listView() const { return m_view; }
    // Chooses the list's row (rule 2): a row of the list as it is shown.
    void chooseRow(int row);
    // Lists of more rows than this open on a stretch of them (rule 1).
    static constexpr int LongList = 1000;

Q_SIGNALS:
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showModel(QAbstractItemModel* model);
    void readBeforeStretch();

    std::shared_ptr<const GridLookup> m_lookup;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QToolButton* m_textButton = nullptr;
    QFrame* m_popup = nullptr;
    QTableView* m_view = nullptr;
    GridModel* m_model = nullptr;
    LookupStretch* m_stretch = nullptr; // the rows shown of a long list
    bool m_opening = false;             // the list being filled and placed
    QVariant m_chosenKey;
    QString m_chosenText;
};

// The editor of a picture cell.
class GridPictureEdit : public QWidget {
    Q_OBJECT
public:
    GridPictureEdit(QString fileName, QWidget* parent = nullptr);

    // Opens the pop-up; false (nothing opened) for a row without a picture or a file that is not one,
    // which is named in a message.
    bool showPicture();
    void hidePicture();
    bool pictureVisible() const;
    QLabel* pictureLabel() const { return m_picture; }

Q_SIGNALS:
    // The pop-up closed, or did not open.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_fileName;
    QToolButton* m_button = nullptr;
    QFrame* m_popup = nullptr;
    QLabel* m_picture = nullptr;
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
