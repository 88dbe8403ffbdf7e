/*
 * Keeps one Firebird transaction handle for an attachment, opening it on demand and dropping it
 * when the work is committed or rolled back. A null handle means nothing is running, so the ending
 * calls return at once and a later handle() begins a fresh transaction.
 */
#include "fb/Transaction.h"

#include "fb/Attachment.h"
#include "fb/Client.h"

#include <ibase.h>

namespace fb {

Transaction::Transaction(Attachment &att) : m_att(att) {}

Transaction::~Transaction()
{
    // An error from the rollback is swallowed because a destructor must not throw; the handle is
    // then still set and is released below.
    if (m_tr && m_att.isAttached()) {
        try {
            rollback();
        } catch (const Error &) {
        }
    }
    if (m_tr)
        m_tr->release();
}

void Transaction::start()
{
    if (m_tr)
        return;
    Firebird::IAttachment *att = m_att.handle();
    m_tr = call([&](Firebird::ThrowStatusWrapper *st) {
        Firebird::IXpbBuilder *tpb = Client::util()->getXpbBuilder(st, Firebird::IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(st, isc_tpb_read_committed);
        tpb->insertTag(st, isc_tpb_rec_version);
        tpb->insertTag(st, isc_tpb_nowait);
        tpb->insertTag(st, isc_tpb_write);
        Firebird::ITransaction *tr =
            att->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
        tpb->dispose();
        return tr;
    });
}

Firebird::ITransaction *Transaction::handle()
{
    start();
    return m_tr;
}

void Transaction::commit()
{
    if (!m_tr)
        return;
    // A failing commit throws past the next line, so the handle stays set and the caller can still
    // roll back.
    call([&](Firebird::ThrowStatusWrapper *st) { m_tr->commit(st); });
    m_tr = nullptr;
}

void Transaction::rollback()
{
    if (!m_tr)
        return;
    call([&](Firebird::ThrowStatusWrapper *st) { m_tr->rollback(st); });
    m_tr = nullptr;
}

void Transaction::commitRetaining()
{
    if (!m_tr)
        return;
    call([&](Firebird::ThrowStatusWrapper *st) { m_tr->commitRetaining(st); });
}

void Transaction::rollbackRetaining()
{
    if (!m_tr)
        return;
    call([&](Firebird::ThrowStatusWrapper *st) { m_tr->rollbackRetaining(st); });
}

void Transaction::abandon()
{
    if (m_tr)
        m_tr->release();
    m_tr = nullptr;
}

} // namespace fb
