#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Statement;
class Transaction;
} // namespace fb

namespace kv {

// Switches the database's named computations off and on for this connection only.
// The program's "Alter trigger X inactive" / "Alter trigger X active" statements come
// here: they set or clear a flag of the current attachment that every named trigger
// tests, so other users' rows are always computed.
class TriggerSwitch
{
public:
    // Runs one "Alter trigger <name> inactive|active" statement on the scratch statement
    // and commits its transaction (retaining), as the program's copies expect.
    static void run(fb::Statement &scratch, const QString &alterStatement);
    static void setActive(fb::Statement &scratch, const QString &trigger, bool active);
    // The context variable a trigger tests: KV_OFF_<NAME>.
    static QString flagName(const QString &trigger);
};

// Switches triggers off for its lifetime and on again when it ends, also when the
// copy in between throws.
class TriggersOff
{
public:
    TriggersOff(fb::Statement &scratch, const QStringList &triggers);
    ~TriggersOff();
    TriggersOff(const TriggersOff &) = delete;
    TriggersOff &operator=(const TriggersOff &) = delete;
    // Switches them on now (errors propagate); the destructor then does nothing.
    void restore();

private:
    fb::Statement &m_scratch;
    QStringList m_triggers;
    bool m_restored = false;
};

} // namespace kv
