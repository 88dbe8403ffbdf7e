#pragma once

namespace Firebird {
class ITransaction;
}

namespace fb {

class Attachment;

// Read committed, record version, no wait, read-write. Starts on first use;
// the retaining commit and rollback keep the context and open cursors.
class Transaction
{
public:
    explicit Transaction(Attachment &att);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Attachment &attachment() const { return m_att; }
    bool isActive() const { return m_tr != nullptr; }
    void start();
    Firebird::ITransaction *handle(); // starts the transaction when needed

    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();

    // Forgets the handle without talking to the server (the attachment is gone).
    void abandon();

private:
    Attachment &m_att;
    Firebird::ITransaction *m_tr = nullptr;
};

} // namespace fb
