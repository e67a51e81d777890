// The camera source over QCamera, QMediaCaptureSession and QVideoWidget.
#include "CameraFrameSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCoreApplication>
#include <QLayout>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

// Runs the system's first video input through a capture session into a video widget, and reads
// still frames back from that widget's sink. start() builds the camera and widget anew each time
// and stop() takes them down, so both are null between runs. The session itself lives as long as
// the source.
CameraFrameSource::CameraFrameSource() = default;

CameraFrameSource::~CameraFrameSource()
{
    stop();
}

bool CameraFrameSource::start(QWidget* previewArea)
{
    // Lets start() be called again without leaving an earlier camera or preview widget behind.
    stop();
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        setErrorText(QCoreApplication::translate("Kvel", "No camera was found on this computer."));
        return false;
    }
    m_camera = std::make_unique<QCamera>(inputs.first());
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
        if (error == QCamera::NoError)
            return;
        setErrorText(text);
        Q_EMIT failed(text);
    });
    m_session.setCamera(m_camera.get());
    m_videoWidget = new QVideoWidget(previewArea);
    if (previewArea && previewArea->layout())
        previewArea->layout()->addWidget(m_videoWidget);
    m_videoWidget->show();
    m_session.setVideoOutput(m_videoWidget);
    m_camera->start();
    if (m_camera->error() != QCamera::NoError) {
        setErrorText(m_camera->errorString());
        stop();
        return false;
    }
    return true;
}

QImage CameraFrameSource::currentFrame()
{
    // Also covers a source that was never started or was already stopped; the caller gets a null
    // image.
    if (!m_videoWidget || !m_camera || !m_camera->isActive())
        return {};
    return m_videoWidget->videoSink()->videoFrame().toImage();
}

void CameraFrameSource::stop()
{
    if (m_camera) {
        m_camera->stop();
        m_session.setCamera(nullptr);
        m_session.setVideoOutput(nullptr);
        m_camera.reset();
    }
    // The preview area may have deleted its child already; the QPointer is then null and the
    // delete does nothing.
    delete m_videoWidget;
    m_videoWidget = nullptr;
}

bool CameraFrameSource::active() const
{
    return m_camera && m_camera->isActive();
}
