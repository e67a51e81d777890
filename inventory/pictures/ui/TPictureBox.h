// A picture box: shows one picture file fitted to the box at the screen's pixel ratio, keeping its
// proportions, centred, and reads it again (from the picture cache) when the box changes size. The item
// window's picture box and the picture viewer are this box.
#pragma once

#include "ItemPicture.h"

#include <QFrame>

class TPictureBox : public QFrame {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent = nullptr);

    // Shows the file; answers what was found at the box's present size.
    const ItemPicture& setFile(const QString& fileName);
    void clear();
    const QString& fileName() const { return m_fileName; }

    // The picture at the box's present size.
    const ItemPicture& picture();

    // When set, a picture that cannot be shown leaves its reason in the box as a line of text.
    void setShowReason(bool on) { m_showReason = on; }
    // That line, or "".
    QString reasonText();

    QSize sizeHint() const override { return { 160, 120 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refit();

    QString m_fileName;
    QSize m_loadedFor;
    ItemPicture m_picture;
    bool m_showReason = false;
};
