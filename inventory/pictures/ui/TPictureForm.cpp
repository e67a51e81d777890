// The picture viewer: a window filled by one picture box.
#include "TPictureForm.h"

#include "TPictureBox.h"

#include <QVBoxLayout>

// Builds the box and its layout once; ShowPicture then loads a file into that box and blocks in
// exec() until the viewer is closed.
TPictureForm::TPictureForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("PictureForm"));
    setWindowTitle(tr("Inventory Item Picture"));
    m_image = new TPictureBox(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setShowReason(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_image);
    resize(640, 480);
}

TPictureForm::~TPictureForm() = default;

void TPictureForm::ShowPicture(const QString& fileName)
{
    m_image->setFile(fileName);
    // Set before exec() so the window opens maximised; OR-ing the flag in keeps the other window
    // states.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}
