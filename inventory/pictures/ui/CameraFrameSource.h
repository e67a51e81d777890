// The camera as a frame source, through Qt Multimedia: the first video input of the system, whatever
// driver the preferences name, previewed in a video widget inside the capture window's preview area.
// The frame is taken from the video widget's sink when asked, on the user-interface thread, so none of
// the program's code runs on the camera's own threads.
#pragma once

#include "FrameSource.h"

#include <QMediaCaptureSession>
#include <QPointer>
#include <QVideoWidget>
#include <memory>

class QCamera;

class CameraFrameSource : public FrameSource {
    Q_OBJECT
public:
    CameraFrameSource();
    ~CameraFrameSource() override;

    bool start(QWidget* previewArea) override;
    QImage currentFrame() override;
    void stop() override;
    bool active() const override;

private:
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    QPointer<QVideoWidget> m_videoWidget; // a child of the preview area
};
