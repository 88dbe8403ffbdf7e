#pragma once

// Expressions as layouts write them in memo texts ("[...]"), group conditions and
// highlight conditions: <Dataset."FIELD"> and Dataset."FIELD", variables, numbers,
// 'strings', + - * / div mod, comparisons, and/or/not/xor, IIF and the common
// functions, and the aggregates SUM/COUNT/AVG/MIN/MAX over a band.
// Nothing here ever throws or stops a report: errors come back as notes.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace kv::report {

struct ExprNode;
class ExprContext;

// One aggregate call found in an expression: SUM(<ds."F">*2, MasterData1).
struct AggregateCall
{
    QString function;                       // SUM, COUNT, AVG, MIN, MAX (upper case)
    std::shared_ptr<const ExprNode> argument; // null for COUNT(band)
    QString band;                           // empty when not named
    int flags = 0;                          // third argument (1: count invisible bands, 2: running)
    std::shared_ptr<const ExprNode> fallback; // MIN(a, b) when b turns out not to be a band
    QVariant evaluateArgument(ExprContext &ctx) const;
};

// What an expression reads while it is evaluated; the renderer answers.
class ExprContext
{
public:
    virtual ~ExprContext();
    virtual QVariant field(const QString &dataset, const QString &field) = 0;
    // A name that is not a dataset field, as written (Page#, UserName, Date...).
    virtual QVariant variable(const QString &name) = 0;
    // The value of an aggregate; nullopt when the call is no aggregate after all
    // (MIN(a, b) of two values).
    virtual std::optional<QVariant> aggregate(const AggregateCall &call) = 0;
    virtual void note(const QString &text) = 0;
    // What Date(), Time() and Now() read; the computer's clock unless overridden.
    virtual QDateTime now();
};

class Expression
{
public:
    Expression() = default;
    static Expression parse(const QString &text);

    bool isValid() const { return m_root != nullptr; }
    const QString &text() const { return m_text; }
    const QString &error() const { return m_error; } // Turkish, empty when valid
    QVariant evaluate(ExprContext &ctx) const;        // invalid expressions give null and a note
    const std::vector<std::shared_ptr<AggregateCall>> &aggregates() const { return m_aggregates; }
    // Mentions one of these names (case-insensitive) as a variable: TotalPages, for one.
    bool usesVariable(const QString &name) const;

private:
    QString m_text;
    QString m_error;
    std::shared_ptr<const ExprNode> m_root;
    std::vector<std::shared_ptr<AggregateCall>> m_aggregates;
};

// A memo text split into literal text and expressions between the delimiters.
struct TextPart
{
    bool isExpression = false;
    QString text; // literal text, or the expression without its delimiters
};
std::vector<TextPart> splitExpressions(const QString &text, const QString &open = QStringLiteral("["),
                                       const QString &close = QStringLiteral("]"));

// Truthiness of a condition's value: true, non-zero, "True".
bool isTrue(const QVariant &v);

} // namespace kv::report
