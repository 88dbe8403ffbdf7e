/*
 * Turns triggers off and on through session variables on the connection. run() parses an ALTER
 * TRIGGER text and hands the name to setActive(), which sets or clears the variable; TriggersOff
 * calls setActive() for a list and undoes it when it goes out of scope. Each switch commits the
 * scratch statement's transaction, including other work pending on it.
 */
#include "data/TriggerSwitch.h"

#include "fb/Error.h"
#include "fb/SqlParams.h"
#include "fb/Statement.h"
#include "fb/Transaction.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv {

QString TriggerSwitch::flagName(const QString &trigger) { return u"KV_OFF_"_s + trigger.trimmed().toUpper(); }

void TriggerSwitch::setActive(fb::Statement &scratch, const QString &trigger, bool active)
{
    if (!fb::isPlainIdentifier(trigger.trimmed()))
        throw fb::Error(u"Geçersiz tetikleyici adı: %1"_s.arg(trigger));
    // USER_SESSION variables belong to this attachment only; NULL removes the flag.
    scratch.setSql(u"SELECT RDB$SET_CONTEXT('USER_SESSION', :NAME, :VALUE) FROM RDB$DATABASE"_s);
    scratch.setParam(u"NAME"_s, flagName(trigger));
    scratch.setParam(u"VALUE"_s, active ? QVariant() : QVariant(u"1"_s));
    scratch.execute();
    scratch.transaction().commitRetaining();
}

void TriggerSwitch::run(fb::Statement &scratch, const QString &alterStatement)
{
    static const QRegularExpression re(u"^\\s*ALTER\\s+TRIGGER\\s+(\\w+)\\s+(INACTIVE|ACTIVE)\\s*;?\\s*$"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(alterStatement);
    if (!m.hasMatch())
        throw fb::Error(u"Tanınmayan tetikleyici komutu: %1"_s.arg(alterStatement));
    setActive(scratch, m.captured(1), m.captured(2).compare(u"ACTIVE"_s, Qt::CaseInsensitive) == 0);
}

TriggersOff::TriggersOff(fb::Statement &scratch, const QStringList &triggers) : m_scratch(scratch)
{
    try {
        for (const QString &t : triggers) {
            TriggerSwitch::setActive(m_scratch, t, false);
            // Listed only once it is off, so restore() touches no others.
            m_triggers << t;
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the triggers already switched off
        // are switched back on here.
        restore();
        throw;
    }
}

TriggersOff::~TriggersOff()
{
    if (m_restored)
        return;
    try {
        restore();
    } catch (const fb::Error &) {
        // Nothing to report from a destructor; the flags die with the connection anyway.
    }
}

void TriggersOff::restore()
{
    // Set first, so the destructor does not try again after a failure here.
    m_restored = true;
    for (const QString &t : m_triggers)
        TriggerSwitch::setActive(m_scratch, t, true);
}

} // namespace kv
