// One run of the remote inquiry on a thread of its own: the stores with an address are asked one
// after the other and each store's row is handed back to the window's thread as soon as it is known,
// so the window stays responsive however long a store takes.
//
// Run rules:
//  (1) the connections are made, used and closed on the run's thread;
//  (2) stop() asks for no further stores and no further rows; a store being asked finishes in the
//      background within its time bounds, and the run frees itself when its thread ends, so the window
//      can close at once;
//  (3) the rows come in store order, then finished();
//  (4) nothing thrown ends the thread early: a store whose connector fails in any way, and every store
//      when the connector cannot be made, reads "Could not connect.", and finished() still comes.
#pragma once

#include "RemoteInquiry.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class RemoteInquiryRun : public QObject {
    Q_OBJECT
public:
    enum class Kind { Stock, CreditNote };
    using ConnectorFactory = std::function<std::unique_ptr<RemoteConnector>()>;

    // Starts a run for the typed code or credit-note number; the factory is called on the run's thread.
    static RemoteInquiryRun* start(Kind kind, const QList<StoreEntry>& stores, const QString& text,
                                   ConnectorFactory makeConnector);

    void stop();
    bool stopped() const { return m_state->stopped; }

Q_SIGNALS:
    void stockRowReady(const RemoteStockRow& row);
    void creditRowReady(const RemoteCreditRow& row);
    void finished();

private:
    struct State {
        std::atomic<bool> stopped = false;
    };

    RemoteInquiryRun() = default;

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

Q_DECLARE_METATYPE(RemoteStockRow)
Q_DECLARE_METATYPE(RemoteCreditRow)
