// The other stores' servers reached over PostgreSQL: a read-only connection of its own per store, as
// the user "admin" with the program's fixed password, that creates nothing on the other server.
//
// Time bounds (so that one silent store never holds the inquiry long):
//  (1) looking the name up and connecting together take at most ConnectTimeoutSeconds;
//  (2) each statement takes at most StatementTimeoutMs on the server.
// A connection belongs to the thread that made it.
#pragma once

#include "RemoteInquiry.h"

class PgRemoteConnector : public RemoteConnector {
public:
    static constexpr int ConnectTimeoutSeconds = 5;
    static constexpr int StatementTimeoutMs = 10000;

    std::unique_ptr<RemoteConnection> connect(const RemoteAddress& address) override;
};
