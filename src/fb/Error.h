#pragma once

#include <QString>
#include <QStringList>
#include <exception>

namespace Firebird {
class IStatus;
}

namespace fb {

// The one error type of the data layer. message() is always a Turkish sentence for
// the user; for database errors details() keeps the server's own text (shown under
// "Ayrıntılar"), and kind() tells what happened, so callers never parse English.
class Error : public std::exception
{
public:
    enum class Kind
    {
        General,         // our own text, or a database error of no known kind
        LockConflict,    // the row is held by another user's unsaved work
        ConnectionLost,  // the connection broke after it was made
        ConnectFailed,   // no connection could be made (server down, wrong host)
        LoginFailed,     // the database refused the user name or password
        FileUnreachable, // the database file is missing or cannot be opened
        DatabaseDamaged,
        TextTooLong,
        NumericOverflow,
        DivisionByZero,
        DuplicateValue,  // unique key
        ReferencedRow,   // foreign key
        RequiredValue,   // not null
        RuleViolated,    // a check constraint
        UserException,   // a database exception raised with a text of its own
        NoPermission,
        RowChanged,      // another user changed the same columns meanwhile
        RowDeleted,      // another user deleted the row meanwhile
    };

    explicit Error(QString message, long gdsCode = 0, int sqlCode = 0);
    Error(Kind kind, QString message, QString details = {});

    static Error fromStatus(const Firebird::IStatus *status);

    const QString &message() const { return m_message; }
    const QString &details() const { return m_details; }
    Kind kind() const { return m_kind; }
    long gdsCode() const { return m_gdsCode; }
    int sqlCode() const { return m_sqlCode; }
    // Whether the server's status held this error code anywhere in its chain.
    bool hasCode(long gdsCode) const { return m_codes.contains(gdsCode); }
    // Names the server put into its message: columns, tables, constraints.
    const QStringList &names() const { return m_names; }
    bool isLockConflict() const { return m_kind == Kind::LockConflict; }
    bool isConnectionLost() const { return m_kind == Kind::ConnectionLost; }
    // The same error with a more precise sentence (a field's caption, say).
    Error withMessage(QString message) const;
    // The same error as another kind, with that kind's sentence.
    Error as(Kind kind) const;
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The sentence shown for a kind when nothing more precise is known.
    static QString sentence(Kind kind, const QStringList &names = {});

private:
    QString m_message;
    QString m_details;
    QByteArray m_utf8;
    QStringList m_names;
    Kind m_kind = Kind::General;
    long m_gdsCode = 0;
    int m_sqlCode = 0;
    QList<long> m_codes;
};

} // namespace fb
