// Where the capture window's pictures come from: a camera seen through the platform's multimedia layer,
// or, in tests, a fixed picture. The window starts the source with its preview area, takes the current
// frame when "Picture" is pressed, and stops the source on every way of closing.
//
// Source rules:
//  (1) start() either shows a live preview in the given area and answers true, or answers false with
//      errorText() telling why (no camera, a camera that cannot be opened);
//  (2) a failure after a successful start is told once through failed(), with its text;
//  (3) currentFrame() is called on the user-interface thread and answers a copy of the last frame, or a
//      null image when none has come yet;
//  (4) stop() releases the camera; it may be called any number of times, also before start().
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

class FrameSource : public QObject {
    Q_OBJECT
public:
    ~FrameSource() override;

    virtual bool start(QWidget* previewArea) = 0;
    virtual QImage currentFrame() = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;

    const QString& errorText() const { return m_errorText; }

Q_SIGNALS:
    void failed(const QString& errorText);

protected:
    void setErrorText(const QString& text) { m_errorText = text; }

private:
    QString m_errorText;
};

// A source that always shows the same picture: for tests and for trying the window without a camera.
// It can be told to refuse its start or to fail while running, and counts its starts and stops in a
// tally that outlives it (the capture window owns its source).
class FixedFrameSource : public FrameSource {
    Q_OBJECT
public:
    struct Tally {
        int starts = 0;
        int stops = 0;
        bool active = false;
    };

    explicit FixedFrameSource(QImage frame, std::shared_ptr<Tally> tally = std::make_shared<Tally>());
    ~FixedFrameSource() override;

    bool start(QWidget* previewArea) override;
    QImage currentFrame() override;
    void stop() override;
    bool active() const override { return m_tally->active; }

    // The next start() answers false with this text ("" starts normally).
    void refuseStart(const QString& errorText) { m_refusal = errorText; }
    // As a camera unplugged while its preview runs.
    void fail(const QString& errorText);

    const std::shared_ptr<Tally>& tally() const { return m_tally; }

private:
    QImage m_frame;
    QString m_refusal;
    std::shared_ptr<Tally> m_tally;
};
