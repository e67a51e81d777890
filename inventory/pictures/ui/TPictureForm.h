// The picture viewer "Inventory Item Picture": one item's picture as large as the screen allows, opened
// maximised and modal from the item window's "Zoom". It never asks or tells anything: no picture gives
// an empty window, a file that cannot be shown gives its reason as a line of text.
#pragma once

#include <QDialog>

class TPictureBox;

class TPictureForm : public QDialog {
    Q_OBJECT
public:
    explicit TPictureForm(QWidget* owner = nullptr);
    ~TPictureForm() override;

    // Loads the file into the viewer and shows the viewer modally; the caller creates it before and frees
    // it after.
    void ShowPicture(const QString& fileName);

    // The one image control filling the window.
    TPictureBox* image() const { return m_image; }

private:
    TPictureBox* m_image = nullptr;
};
