// A picture box: shows one picture file fitted to the box at the screen's pixel ratio, keeping its
// proportions, centred, and reads it again (from the picture cache) when the box changes size. A picture
// pasted from the clipboard is held whole in memory and fitted the same way. The item window's picture
// box and the picture viewer are this box.
#pragma once

#include "ItemPicture.h"

#include <QFrame>

class TPictureBox : public QFrame {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent = nullptr);

    // Shows the file; answers what was found at the box's present size.
    const ItemPicture& setFile(const QString& fileName);
    // Shows a picture held in memory (one pasted); no file name.
    void setImage(const QImage& image);
    void clear();
    // The file shown, or "" (nothing shown, or a picture held in memory).
    const QString& fileName() const { return m_fileName; }
    bool hasPicture() { return picture().shown(); }

    // The picture shown at its own size: the file's read whole, or the one held in memory; null when none.
    QImage wholePicture() const;

    // The clipboard. Copy puts the whole picture there, Cut also clears the box; Paste shows the
    // clipboard's picture and answers false when it holds none. None of them touches a file.
    void copyPicture();
    void cutPicture();
    bool pastePicture();

    // Writes the picture shown to target: a file's own bytes when target names the same format or none
    // the program knows, else the whole picture in the format target names (JPEG at quality 100). A
    // picture held in memory is written whole (PNG when target names no format). Answers "" or why
    // nothing could be written; an existing target is replaced only once the new one is complete.
    QString savePicture(const QString& target) const;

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
    QImage m_held; // a pasted picture, whole
    QSize m_loadedFor;
    ItemPicture m_picture;
    bool m_showReason = false;
};
