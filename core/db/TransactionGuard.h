// A database transaction for the length of a scope: started on construction unless the caller already
// runs one (the work then becomes part of the caller's), committed by commit(), rolled back by the
// destructor when it was not committed. Changes to several tables go through one of these, so that a
// failure anywhere leaves none of them changed.
#pragma once

#include "Database.h"

class TransactionGuard {
public:
    explicit TransactionGuard(Database& db)
        : m_db(db)
        , m_own(!db.inTransaction())
    {
        if (m_own)
            m_db.startTransaction();
    }
    ~TransactionGuard()
    {
        if (m_own && !m_done)
            m_db.rollback();
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Commits the transaction this guard started; inside a caller's transaction the caller commits.
    void commit()
    {
        m_done = true;
        if (m_own)
            m_db.commit();
    }
    void rollback()
    {
        m_done = true;
        if (m_own)
            m_db.rollback();
    }
    bool ownsTransaction() const { return m_own; }

private:
    Database& m_db;
    bool m_own;
    bool m_done = false;
};
