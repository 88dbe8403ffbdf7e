#pragma once

#include <QString>
#include <exception>

namespace Firebird {
class IStatus;
}

namespace fb {

// The one error type of the data layer. For database errors it carries the
// server's formatted message; for misuse of a dataset it carries our own
// Turkish text. Windows show message() as it stands.
class Error : public std::exception
{
public:
    explicit Error(QString message, long gdsCode = 0, int sqlCode = 0);

    static Error fromStatus(const Firebird::IStatus *status);

    const QString &message() const { return m_message; }
    long gdsCode() const { return m_gdsCode; }
    int sqlCode() const { return m_sqlCode; }
    bool isLockConflict() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    long m_gdsCode = 0;
    int m_sqlCode = 0;
    bool m_lockConflict = false;
};

} // namespace fb
