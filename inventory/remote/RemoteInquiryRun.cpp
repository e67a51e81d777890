// The remote inquiry's thread.
#include "RemoteInquiryRun.h"

#include "Exceptions.h"

#include <QLoggingCategory>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcRemoteRun, "kvel.inventory.remote")

// In place of a connector that could not be made: every store fails to connect.
class NoConnector : public RemoteConnector {
public:
    std::unique_ptr<RemoteConnection> connect(const RemoteAddress&) override
    {
        throw Exception(RemoteStatusText(RemoteStatus::CouldNotConnect));
    }
};

} // namespace

RemoteInquiryRun* RemoteInquiryRun::start(Kind kind, const QList<StoreEntry>& stores, const QString& text,
                                          ConnectorFactory makeConnector)
{
    auto* run = new RemoteInquiryRun;
    const std::shared_ptr<State> state = run->m_state;
    QThread* thread = QThread::create([run, state, kind, stores, text, makeConnector] {
        // A connector that cannot be made answers "Could not connect." for every store (rule 4).
        std::unique_ptr<RemoteConnector> connector;
        try {
            connector = makeConnector();
        } catch (...) {
            qCInfo(lcRemoteRun) << "no connector:" << failureText();
        }
        if (!connector)
            connector = std::make_unique<NoConnector>();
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
