// The capture window "Capture Image": the camera's live preview, the name the picture will be written
// under (which the user may change) and the name of the capture driver chosen in the preferences.
// "Picture" writes the current frame as a JPEG under that name and closes; "Cancel", Esc and the close
// box close without a picture. The camera is stopped on every way of closing.
#pragma once

#include <QDialog>
#include <memory>

class FrameSource;
class QLineEdit;
class QPushButton;

class TImageCap : public QDialog {
    Q_OBJECT
public:
    // Without a source, the one SetFrameSourceFactory gives (the camera, unless a test set another).
    explicit TImageCap(QWidget* owner = nullptr, std::unique_ptr<FrameSource> source = {});
    ~TImageCap() override;

    // Runs the window modally. fileName is the proposed name on entry and, on return, the name of the
    // picture written, or empty when none was taken; the answer says whether one was. A camera that cannot
    // be started is reported with the error dialog, and the window is not shown.
    bool Capture(QString& fileName, const QString& driverName);

    // The handlers, as the buttons call them.
    void SnapshotClick();
    void BtnCancelClick();

    // Controls, for the tests.
    QLineEdit* fileNameEdit() const { return m_fileName; }
    QLineEdit* driverNameEdit() const { return m_driverName; }
    QWidget* videoWindow() const { return m_videoWindow; }
    QPushButton* snapshotButton() const { return m_snapshot; }
    QPushButton* cancelButton() const { return m_cancel; }
    FrameSource& source() const { return *m_source; }

public Q_SLOTS:
    void done(int result) override;

private:
    void SourceFailed(const QString& errorText);

    std::unique_ptr<FrameSource> m_source;
    QWidget* m_videoWindow = nullptr;
    QLineEdit* m_fileName = nullptr;
    QLineEdit* m_driverName = nullptr;
    QPushButton* m_snapshot = nullptr;
    QPushButton* m_cancel = nullptr;
};
