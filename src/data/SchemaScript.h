#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Attachment;
class Transaction;
class Error;
} // namespace fb

namespace kv {

// Splits an isql-style script into statements: ';' ends a statement, SET TERM
// changes the terminator (for triggers), comments and string literals are kept
// whole. COMMIT lines are honoured by the runner.
QStringList splitSqlScript(const QString &script);

// Runs each statement of the script in tr, committing (retaining) after each DDL
// statement so that later statements see the objects. Throws fb::Error naming
// the failing statement.
void runSqlScript(fb::Transaction &tr, const QString &script);

// The scripts built into the program.
QString registrySchemaScript();
QString companySchemaScript();
QString companyDefaultsScript();

} // namespace kv
