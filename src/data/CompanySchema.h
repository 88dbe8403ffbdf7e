#pragma once

#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

namespace kv {

// The version of company.sql built into the program (its P_SEMA_SURUMU).
int companySchemaVersion();

// The version a company database was made with or brought to: 1 for a database
// older than the version mark.
int companySchemaVersionOf(fb::Attachment &att);

// Whether the database is a company database at all: it has the settings table
// TANIMLAR. The registry or any other Firebird database has not, and must never be
// opened (let alone upgraded) as a company.
bool isCompanyDatabase(fb::Attachment &att);

// Both in one question to the server, in the given transaction.
struct CompanyCheck
{
    bool isCompany = false;
    int version = 1;
};
CompanyCheck checkCompanyDatabase(fb::Transaction &tr);

// The checks of a sign-in and, on a database of the program's own schema version, in the
// same statement what the sign-in does next: the change history's user for this
// connection (none when empty) and the clean-up of the history's expired rows.
struct SessionStart : CompanyCheck
{
    bool started = false;    // the user is set and the clean-up was tried
    int historyRemoved = -1; // rows the clean-up removed; -1 when it could not run
    QString role;            // the connection's role
};
SessionStart startCompanySession(fb::Transaction &tr, const QString &historyUser);
// Refuses, with a Turkish sentence, what a check found to be no company database or one
// made by a newer version of the program.
void requireCompanyDatabase(const CompanyCheck &c);

// Refuses, with a Turkish sentence, a database that is no company database or was made
// by a newer version of the program.
void requireCompanyDatabase(fb::Attachment &att);

// Brings a company database made by an earlier version up to the program's schema,
// once and in one transaction: missing generators, exceptions, tables, columns and
// indexes are added, every procedure and trigger of the script is made anew. Refuses
// with a Turkish sentence while another connection uses the database, so that nobody
// works on it half-upgraded. Returns whether anything was done.
bool upgradeCompanySchema(fb::Attachment &att);

} // namespace kv
