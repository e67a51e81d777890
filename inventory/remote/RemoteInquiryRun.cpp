// The remote inquiry's thread.
#include "RemoteInquiryRun.h"

#include <QThread>

RemoteInquiryRun* RemoteInquiryRun::start(Kind kind, const QList<StoreEntry>& stores, const QString& text,
                                          ConnectorFactory makeConnector)
{
    auto* run = new RemoteInquiryRun;
    const std::shared_ptr<State> state = run->m_state;
    QThread* thread = QThread::create([run, state, kind, stores, text, makeConnector] {
        const std::unique_ptr<RemoteConnector> connector = makeConnector();
        for (const StoreEntry& store : stores) {
            if (state->stopped)
                break;
            if (!HasRemoteAddress(store))
                continue;
            if (kind == Kind::Stock) {
                const RemoteStockRow row = InquireStock(*connector, store, text);
                QMetaObject::invokeMethod(run, [run, state, row] {
                    if (!state->stopped)
                        Q_EMIT run->stockRowReady(row);
                }, Qt::QueuedConnection);
            } else {
                const RemoteCreditRow row = InquireCreditNote(*connector, store, text);
                QMetaObject::invokeMethod(run, [run, state, row] {
                    if (!state->stopped)
                        Q_EMIT run->creditRowReady(row);
                }, Qt::QueuedConnection);
            }
        }
        QMetaObject::invokeMethod(run, [run, state] {
            if (!state->stopped)
                Q_EMIT run->finished();
        }, Qt::QueuedConnection);
    });
    // The run outlives its window when the window closes first; it goes once the thread has ended and
    // every row posted before has been delivered.
    QObject::connect(thread, &QThread::finished, run, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return run;
}

void RemoteInquiryRun::stop()
{
    m_state->stopped = true;
}
