/*
 * Turns Pascal-like expressions from a report layout into a tree of ExprNode and computes their
 * values. Expression::parse runs Parser over the text once and keeps either the tree with the
 * aggregates found in it, or an error message. evaluate() can then run repeatedly, an Evaluator
 * walking the tree each time. Fields, variables, aggregate results and the current time come from
 * the ExprContext, which also receives notes, for example on an unreadable expression or a
 * division by zero, while the value becomes null. splitExpressions is a separate step that cuts a
 * text with embedded expressions into plain and expression parts.
 */
#include "report/Expression.h"

#include "report/Formatting.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace kv::report {

ExprContext::~ExprContext() = default;

// The computer's local time. NOW, DATE and TIME in contextFunctions() read the clock through this
// call and not directly.
QDateTime ExprContext::now()
{
    return QDateTime::currentDateTime();
}

// One node of the parsed tree; kind decides which of the other members count. Nodes are filled in
// during parsing and are const afterwards, which lets two owners share them: for MIN(x, Name) the
// aggregate and its fallback call hold the same argument nodes.
struct ExprNode
{
    enum Kind { Literal, Field, Variable, Unary, Binary, Call, Aggregate, Array };
    Kind kind = Literal;
    QVariant value;
    QString name;  // dataset, variable, function or operator
    QString field; // field name of a Field node
    // Operands, array elements or call arguments in written order. An Aggregate node leaves this
    // empty and keeps its operand in aggregate->argument, so a walk over the tree has to visit
    // both.
    std::vector<std::shared_ptr<const ExprNode>> args;
    std::shared_ptr<AggregateCall> aggregate;
};

namespace {

using NodePtr = std::shared_ptr<const ExprNode>;
// Limit on guarded parser calls nested in each other, which keeps deep input from exhausting the
// stack. One pair of parentheses costs three levels (expression, notExpr, unary), so 32 nested
// pairs reach 99 and parse, while 33 reach 102 and fail. The tree walks stop at four times this
// value.
constexpr int MaxDepth = 100;

NodePtr literal(const QVariant &v)
{
    auto n = std::make_shared<ExprNode>();
    n->kind = ExprNode::Literal;
    n->value = v;
    return n;
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
// '#' counts inside a name so that Page# is one variable. isIdentStart refuses it, because a
// leading '#' opens a character code such as #13.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#';
}

// Recursive descent with one method per precedence level, loosest first: or/xor, and, not,
// comparisons, + and -, then * / div mod, sign, operand. Each binary level fetches its operands
// from the next level and loops over its own operators, so these group from the left: 10 - 4 - 3
// is (10 - 4) - 3 = 3. After an error the methods may return null or half-built nodes; parseAll()
// throws those away, so callers inside the class need not check them.
class Parser
{
public:
    Parser(const QString &text, std::vector<std::shared_ptr<AggregateCall>> &aggregates)
        : m_s(text), m_aggregates(aggregates)
    {
    }

    // Text left over after a complete expression is an error: "1 2" reads the 1 and fails at the
    // 2. Without that check the rest would be dropped silently.
    NodePtr parseAll()
    {
        NodePtr n = expression();
        skipSpace();
        if (m_error.isEmpty() && m_pos < m_s.size())
            fail(u"'%1' fazla"_s.arg(m_s.mid(m_pos, 20)));
        return m_error.isEmpty() ? n : nullptr;
    }
    const QString &error() const { return m_error; }

private:
    // Keeps the first message only, since later ones are mostly consequences. In "(1+" the missing
    // operand is reported first, and the missing ')' noticed while returning does not replace it.
    void fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }
    bool failed() const { return !m_error.isEmpty(); }
    void skipSpace()
    {
        while (m_pos < m_s.size()) {
            const QChar c = m_s.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'{') { // Pascal comment
                // A comment without its closing brace runs to the end of the text, so "1 {x" still
                // reads as 1.
                const qsizetype end = m_s.indexOf(u'}', m_pos);
                m_pos = end < 0 ? m_s.size() : end + 1;
            } else {
                break;
            }
        }
    }
    // Skipped space and comments stay consumed even when the answer is no, which is harmless
    // because no token starts with them. This is a plain prefix test, so callers must try longer
    // symbols before shorter ones.
    bool peek(QStringView op)
    {
        skipSpace();
        return QStringView(m_s).mid(m_pos).startsWith(op);
    }
    bool accept(QStringView op)
    {
        if (!peek(op))
            return false;
        m_pos += op.size();
        return true;
    }
    // A word operator (div, mod, and...) that is not the start of a longer name.
    bool acceptWord(QStringView word)
    {
        skipSpace();
        const QStringView rest = QStringView(m_s).mid(m_pos);
        if (!rest.startsWith(word, Qt::CaseInsensitive))
            return false;
        if (rest.size() > word.size() && isIdentChar(rest.at(word.size())))
            return false;
        m_pos += word.size();
        return true;
    }

    // Counts one nesting level for the lifetime of a call and gives it back on every return path.
    // The constructor can only record the error, so a method that creates a guard has to test
    // failed() right after it, or the recursion would go on.
    struct DepthGuard
    {
        Parser &p;
        explicit DepthGuard(Parser &parser) : p(parser)
        {
            if (++p.m_depth > MaxDepth)
                p.fail(u"ifade çok derin iç içe"_s);
        }
        ~DepthGuard() { --p.m_depth; }
    };

    NodePtr binary(const QString &op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->name = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    // Comparisons bind tighter than and/or, unlike Pascal: "<a> = 1 and <b> = 2"
    // means what layout authors mean by it.
    NodePtr expression()
    {
        DepthGuard g(*this);
        if (failed())
            return nullptr;
        NodePtr left = andExpr();
        // or and xor share this level, so a or b xor c is (a or b) xor c.
        while (!failed()) {
            if (acceptWord(u"or"))
                left = binary(u"or"_s, left, andExpr());
            else if (acceptWord(u"xor"))
                left = binary(u"xor"_s, left, andExpr());
            else
                break;
        }
        return left;
    }
    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (!failed() && acceptWord(u"and"))
            left = binary(u"and"_s, left, notExpr());
        return left;
    }
    NodePtr notExpr()
    {
        DepthGuard g(*this);
        if (failed())
            return nullptr;
        // not covers a whole comparison: not <A> = 1 means not (<A> = 1), whereas Pascal would
        // apply it to <A> alone. Recursing into notExpr() allows not not x.
        if (acceptWord(u"not")) {
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Unary;
            n->name = u"not"_s;
            n->args = {notExpr()};
            return n;
        }
        return comparison();
    }
    NodePtr comparison()
    {
        NodePtr left = additive();
        while (!failed()) {
            QString op;
            // The two-character operators must come first. With "<" ahead of "<=", the text a <= b
            // would lose its "<" and then fail on "=" as an operand.
            for (const QString &candidate : {u"<>"_s, u"<="_s, u">="_s, u"="_s, u"<"_s, u">"_s})
                if (accept(candidate)) {
                    op = candidate;
                    break;
                }
            if (op.isEmpty())
                break;
            left = binary(op, left, additive());
        }
        return left;
    }
    NodePtr additive()
    {
        NodePtr left = multiplicative();
        while (!failed()) {
            if (accept(u"+"))
                left = binary(u"+"_s, left, multiplicative());
            else if (accept(u"-"))
                left = binary(u"-"_s, left, multiplicative());
            else
                break;
        }
        return left;
    }
    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (!failed()) {
            if (accept(u"*"))
                left = binary(u"*"_s, left, unary());
            else if (accept(u"/"))
                left = binary(u"/"_s, left, unary());
            else if (acceptWord(u"div"))
                left = binary(u"div"_s, left, unary());
            else if (acceptWord(u"mod"))
                left = binary(u"mod"_s, left, unary());
            else
                break;
        }
        return left;
    }
    NodePtr unary()
    {
        DepthGuard g(*this);
        if (failed())
            return nullptr;
        // Number tokens carry no sign, so -5 becomes a Unary node over 5. The recursion accepts
        // repeated signs such as - -5, and a plus sign leaves no node behind.
        if (accept(u"-")) {
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Unary;
            n->name = u"-"_s;
            n->args = {unary()};
            return n;
        }
        if (accept(u"+"))
            return unary();
        return primary();
    }

    // Decides what the text between '<' and '>' refers to. Orders."Unit price" gives a Field with
    // dataset Orders and field Unit price; Page# has no dot and becomes a Variable. The quoted
    // form is tried first because only there may the field name contain dots or other signs.
    NodePtr fieldOrVariable(const QString &content)
    {
        static const QRegularExpression quoted(uR"re(^\s*(.+?)\s*\.\s*"(.*)"\s*$)re"_s,
                                               QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression dotted(uR"re(^\s*([\w]+)\s*\.\s*([\w ]+?)\s*$)re"_s);
        auto n = std::make_shared<ExprNode>();
        auto m = quoted.match(content);
        if (!m.hasMatch())
            m = dotted.match(content);
        if (m.hasMatch()) {
            n->kind = ExprNode::Field;
            n->name = m.captured(1);
            n->field = m.captured(2);
        } else {
            n->kind = ExprNode::Variable;
            n->name = content.trimmed();
        }
        return n;
    }

    // Expects m_pos on the opening quote and leaves it behind the closing one. A doubled quote
    // stands for one quote character, so 'it''s' gives it's.
    QString stringLiteral(QChar quote)
    {
        QString out;
        ++m_pos; // opening quote
        for (;;) {
            if (m_pos >= m_s.size()) {
                fail(u"kapanmayan metin"_s);
                return out;
            }
            const QChar c = m_s.at(m_pos++);
            if (c == quote) {
                if (m_pos < m_s.size() && m_s.at(m_pos) == quote) {
                    out += quote;
                    ++m_pos;
                    continue;
                }
                return out;
            }
            out += c;
        }
    }

    // Reads one operand and picks its form from the first character. Everything looser than an
    // operand has been dealt with by the callers, and parentheses start again at expression().
    NodePtr primary()
    {
        skipSpace();
        if (m_pos >= m_s.size()) {
            fail(u"ifade eksik"_s);
            return nullptr;
        }
        const QChar c = m_s.at(m_pos);
        if (c == u'(') {
            ++m_pos;
            NodePtr inner = expression();
            if (!accept(u")"))
                fail(u"')' eksik"_s);
            return inner;
        }
        if (c == u'[') { // an array, as Format's second argument
            ++m_pos;
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Array;
            if (!accept(u"]")) {
                do
                    n->args.push_back(expression());
                while (!failed() && accept(u","));
                if (!accept(u"]"))
                    fail(u"']' eksik"_s);
            }
            return n;
        }
        // A '<' where an operand is expected opens a name. Comparison signs never get here,
        // because comparison() consumes them after its left operand: in <A> < <B> it takes the
        // middle one.
        if (c == u'<') {
            // <Dataset."Field"> or <Variable>: up to the '>' outside quotes.
            qsizetype i = m_pos + 1;
            // Lets a quoted field name contain the closing sign, as in <Orders."a>b">.
            bool inQuote = false;
            for (; i < m_s.size(); ++i) {
                const QChar d = m_s.at(i);
                if (d == u'"')
                    inQuote = !inQuote;
                else if (d == u'>' && !inQuote)
                    break;
            }
            if (i >= m_s.size()) {
                fail(u"'>' eksik"_s);
                return nullptr;
            }
            const QString content = m_s.mid(m_pos + 1, i - m_pos - 1);
            m_pos = i + 1;
            if (content.trimmed().isEmpty()) {
                fail(u"boş ad"_s);
                return nullptr;
            }
            return fieldOrVariable(content);
        }
        if (c == u'\'' || c == u'#') {
            // 'text'#13#10'more': quoted parts and character codes side by side.
            QString out;
            // Pieces must touch each other: no space is skipped here, so a blank after a quoted
            // part ends the literal.
            while (m_pos < m_s.size() && !failed()) {
                const QChar d = m_s.at(m_pos);
                if (d == u'\'') {
                    out += stringLiteral(u'\'');
                } else if (d == u'#') {
                    qsizetype j = m_pos + 1;
                    uint code = 0;
                    bool hex = j < m_s.size() && m_s.at(j) == u'$';
                    if (hex)
                        ++j;
                    const qsizetype start = j;
                    // Reading each digit in base 16 also suits decimal codes, since 0 to 9 have
                    // the same value in both: #65 gives 6 * 10 + 5 = 65 and #$41 gives 4 * 16 + 1
                    // = 65, both "A". The limit of six digits keeps code from overflowing.
                    while (j < m_s.size() && (hex ? isxdigit(m_s.at(j).toLatin1()) : m_s.at(j).isDigit()) &&
                           j - start < 6)
                        code = code * (hex ? 16 : 10) + uint(QString(m_s.at(j++)).toUInt(nullptr, 16));
                    if (j == start) {
                        fail(u"'#' ardında sayı yok"_s);
                        break;
                    }
                    // Zero, codes above 0xFFFF and surrogate halves add nothing to the text and
                    // raise no error, so the literal cannot gain half a character pair from a
                    // code.
                    if (code > 0 && code <= 0xFFFF && !QChar::isSurrogate(code))
                        out += QChar(char16_t(code));
                    m_pos = j;
                } else {
                    break;
                }
            }
            return literal(out);
        }
        if (c == u'"') {
            // "Field" alone: a string, as some layouts write in conditions.
            return literal(stringLiteral(u'"'));
        }
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_s.size() && m_s.at(m_pos + 1).isDigit()) || c == u'$')
            return number();
        if (isIdentStart(c))
            return identifier();
        fail(u"'%1' beklenmiyor"_s.arg(c));
        return nullptr;
    }

    NodePtr number()
    {
        // Pascal hexadecimal: $FF is 255. A lone '$', or more digits than fit in 64 bits, fails
        // the conversion and ends as an error.
        if (m_s.at(m_pos) == u'$') {
            qsizetype j = m_pos + 1;
            while (j < m_s.size() && isxdigit(m_s.at(j).toLatin1()))
                ++j;
            bool ok = false;
            const qlonglong v = m_s.mid(m_pos + 1, j - m_pos - 1).toLongLong(&ok, 16);
            if (!ok) {
                fail(u"geçersiz sayı"_s);
                return nullptr;
            }
            m_pos = j;
            return literal(QVariant(v));
        }
        static const QRegularExpression re(uR"re(\d*(\.\d+)?([eE][+-]?\d+)?)re"_s);
        const auto m = re.match(m_s, m_pos, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
        QString text = m.captured(0);
        // "1." followed by no digit: the point is not part of the number.
        m_pos += text.size();
        // Whole numbers stay integers so that arithmetic() can compute them without rounding. One
        // too large for 64 bits, such as 9223372036854775808, fails toLongLong and falls through
        // to the double below.
        if (!text.contains(u'.') && !text.contains(u'e', Qt::CaseInsensitive)) {
            bool ok = false;
            const qlonglong v = text.toLongLong(&ok);
            if (ok)
                return literal(QVariant(v));
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok) {
            fail(u"geçersiz sayı"_s);
            return nullptr;
        }
        return literal(QVariant(d));
    }

    // What follows the name decides its meaning, in this order: a dot with a field name makes a
    // Field, '(' makes a call, and only then are TRUE, FALSE, NIL and NULL recognised. Any other
    // name is a Variable, looked up when evaluated.
    NodePtr identifier()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && isIdentChar(m_s.at(m_pos)))
            ++m_pos;
        const QString name = m_s.mid(start, m_pos - start);
        skipSpace();
        // Dataset."Field" or Dataset.Field
        if (m_pos < m_s.size() && m_s.at(m_pos) == u'.') {
            const qsizetype save = m_pos;
            ++m_pos;
            skipSpace();
            if (m_pos < m_s.size() && m_s.at(m_pos) == u'"') {
                const QString f = stringLiteral(u'"');
                auto n = std::make_shared<ExprNode>();
                n->kind = ExprNode::Field;
                n->name = name;
                n->field = f;
                return n;
            }
            if (m_pos < m_s.size() && isIdentStart(m_s.at(m_pos))) {
                const qsizetype fs = m_pos;
                while (m_pos < m_s.size() && isIdentChar(m_s.at(m_pos)))
                    ++m_pos;
                auto n = std::make_shared<ExprNode>();
                n->kind = ExprNode::Field;
                n->name = name;
                n->field = m_s.mid(fs, m_pos - fs);
                return n;
            }
            // No field name follows the dot, so the position returns to it. The name then counts
            // as a variable and the dot is reported as unexpected text by whoever reads on.
            m_pos = save;
        }
        if (m_pos < m_s.size() && m_s.at(m_pos) == u'(') {
            ++m_pos;
            std::vector<NodePtr> args;
            if (!accept(u")")) {
                do
                    args.push_back(expression());
                while (!failed() && accept(u","));
                if (!accept(u")"))
                    fail(u"')' eksik"_s);
            }
            return call(name, std::move(args));
        }
        const QString upper = name.toUpper();
        if (upper == u"TRUE"_s)
            return literal(true);
        if (upper == u"FALSE"_s)
            return literal(false);
        if (upper == u"NIL"_s || upper == u"NULL"_s)
            return literal(QVariant());
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Variable;
        n->name = name;
        return n;
    }

    // A band name in SUM(x, Band) is parsed like any other operand and arrives as a Variable node;
    // this test tells it from a value. Names with '#' or a space, such as <Page#>, are taken as
    // values.
    static bool isBareName(const NodePtr &n)
    {
        return n && n->kind == ExprNode::Variable && !n->name.contains(u'#') && !n->name.contains(u' ');
    }

    // Builds a plain Call node, or an Aggregate node for SUM, COUNT, AVG, MIN and MAX. The Call
    // node is made first because MIN and MAX may need it as the result or as the fallback.
    NodePtr call(const QString &name, std::vector<NodePtr> args)
    {
        // QString::toUpper ignores the locale, and the function tables rely on that: with Turkish
        // rules "iif" would become "İİF" and match no name.
        const QString upper = name.toUpper();
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Call;
        n->name = upper;
        n->args = args;
        const bool aggregateName = upper == u"SUM"_s || upper == u"COUNT"_s || upper == u"AVG"_s ||
                                   upper == u"MIN"_s || upper == u"MAX"_s;
        if (!aggregateName || failed())
            return n;
        auto agg = std::make_shared<AggregateCall>();
        agg->function = upper;
        std::size_t next = 0;
        // COUNT needs no value to add up, so a bare first name is the band whose rows count, as in
        // COUNT(Band1, 2) with flags 2. Another kind of first argument is kept as the argument
        // expression.
        if (upper == u"COUNT"_s) {
            if (!args.empty() && isBareName(args[0]))
                agg->band = args[0]->name, next = 1;
            else if (!args.empty())
                agg->argument = args[0], next = 1;
        } else {
            if (args.empty()) {
                fail(u"%1 için ifade eksik"_s.arg(upper));
                return n;
            }
            agg->argument = args[0];
            next = 1;
            if (args.size() >= 2) {
                if (!isBareName(args[1])) {
                    // MIN(<A>, 5) has a value where a band name would stand, so it is the ordinary
                    // two-value function and is not registered as an aggregate.
                    if (upper == u"MIN"_s || upper == u"MAX"_s)
                        return n; // MIN(a, b) of two values
                    fail(u"%1 için bant adı beklenir"_s.arg(upper));
                    return n;
                }
                agg->band = args[1]->name;
                next = 2;
                // MIN(<A>, Total) is ambiguous here: Total may be a band or a variable. The plain
                // call is kept as fallback, and the evaluator uses it when the context has no
                // aggregate value to offer.
                if (upper == u"MIN"_s || upper == u"MAX"_s)
                    agg->fallback = n;
            }
        }
        // Flags are read only from a literal directly behind the arguments used so far: in
        // SUM(<A>, Band1, 1) next is 2 and the flags become 1. An expression in that place is
        // ignored.
        if (next < args.size() && args[next] && args[next]->kind == ExprNode::Literal)
            agg->flags = args[next]->value.toInt();
        auto node = std::make_shared<ExprNode>();
        node->kind = ExprNode::Aggregate;
        node->name = upper;
        node->aggregate = agg;
        // Arguments are parsed before call() runs, so an aggregate nested in another one's
        // argument stands earlier in this list than the outer one.
        m_aggregates.push_back(agg);
        return node;
    }

    // A reference: the text passed to the constructor must outlive the parser.
    const QString &m_s;
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_error;
    std::vector<std::shared_ptr<AggregateCall>> &m_aggregates;
};

// --- evaluation ---

QVariant number(double d)
{
    return QVariant(d);
}

bool isStringy(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar || v.typeId() == QMetaType::QByteArray;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// -1, 0, 1; nullopt when the values cannot be ordered.
std::optional<int> compareValues(const QVariant &a, const QVariant &b)
{
    // Reduces any ordering to -1, 0 or 1. It also normalises QString::compare, whose result may be
    // any positive or negative number.
    const auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Two nulls are equal here, so a comparison of two empty values with "=" is true, unlike in
    // SQL.
    if (isNull(a) && isNull(b))
        return 0;
    // If either side is a date or time, both are compared as moments, provided both convert.
    // Otherwise the rules for numbers and texts below apply.
    if (isTemporal(a) || isTemporal(b)) {
        bool oka = false, okb = false;
        const QDateTime da = toDateTime(a, &oka), db = toDateTime(b, &okb);
        if (oka && okb)
            return cmp(da, db);
    }
    const bool sa = isStringy(a), sb = isStringy(b);
    if (!sa && !sb)
        return cmp(toNumber(a), toNumber(b));
    if (sa && sb)
        return cmp(QString::compare(a.toString(), b.toString(), Qt::CaseSensitive), 0);
    // A number against text: as numbers when the text is one, else as texts.
    bool ok = false;
    const double t = toNumber(sa ? a : b, &ok);
    // The test for blank text keeps an empty string from being compared as a number. So 5 against
    // '5' compares as numbers, while 5 against '' compares as texts.
    if (ok && !(sa ? a : b).toString().trimmed().isEmpty())
        return sa ? cmp(t, toNumber(b)) : cmp(toNumber(a), t);
    return cmp(QString::compare(valueText(a), valueText(b), Qt::CaseSensitive), 0);
}

// Cuts the fraction towards zero, so -2.7 gives -2. Values beyond 9.2e18 or not finite give 0;
// that bound lies just under 2^63, where the cast from double would become undefined. Integer
// variants bypass the double, which cannot hold every whole number above 2^53.
qint64 toInteger(const QVariant &v)
{
    const double d = toNumber(v);
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        return 0;
    return isInteger(v) ? v.toLongLong() : qint64(std::trunc(d));
}

// The order of the cases matters: joining texts and moving dates come before any number handling,
// because both types could also be read as numbers. text is the whole expression and serves only
// for the notes.
QVariant arithmetic(const QString &op, const QVariant &a, const QVariant &b, ExprContext &ctx, const QString &text)
{
    if (op == u"+"_s) {
        // Text beside anything but a date or time means joining, so '1' + 2 makes one text and
        // does not give 3. Text beside a date goes on to the day arithmetic.
        if ((isStringy(a) && !isTemporal(b)) || (isStringy(b) && !isTemporal(a)))
            return QVariant(QString(valueText(a) + valueText(b)));
        // Day counts, so that a day stays a day across a daylight-saving change;
        // a date plus a time of day is that moment.
        if (isTemporal(a) || isTemporal(b))
            return toDateTime(number(toNumber(a) + toNumber(b)));
    }
    // Date minus date is a number of days, date minus number is an earlier date. A number minus a
    // date is left to the plain arithmetic below.
    if (op == u"-"_s && isTemporal(a)) {
        if (isTemporal(b))
            return number(toNumber(a) - toNumber(b));
        return toDateTime(number(toNumber(a) - toNumber(b)));
    }
    // Integers, booleans and nulls mix as integers, but two nulls do not count as an integer pair
    // and are computed as doubles.
    const bool ints = (isInteger(a) || isNull(a) || a.typeId() == QMetaType::Bool) &&
                      (isInteger(b) || isNull(b) || b.typeId() == QMetaType::Bool) && !(isNull(a) && isNull(b));
    if (op == u"div"_s || op == u"mod"_s) {
        // Both operands are cut to integers first, and the division truncates towards zero: 7.9
        // div 2 is 3, -7 div 2 is -3 and -7 mod 2 is -1.
        const qint64 x = toInteger(a), y = toInteger(b);
        if (y == 0) {
            ctx.note(u"'%1' ifadesinde sıfıra bölme"_s.arg(text));
            return {};
        }
        if (x == std::numeric_limits<qint64>::min() && y == -1)
            return op == u"div"_s ? QVariant(x) : QVariant(qint64(0));
        return QVariant(op == u"div"_s ? x / y : x % y);
    }
    const double x = toNumber(a), y = toNumber(b);
    // The slash gives a double even for integers, so 7 / 2 is 3.5. Division by zero yields null
    // and a note instead of infinity.
    if (op == u"/"_s) {
        if (y == 0) {
            ctx.note(u"'%1' ifadesinde sıfıra bölme"_s.arg(text));
            return {};
        }
        return number(x / y);
    }
    // Integer results stay exact while they fit. On overflow the code falls through to the double
    // operations below: 5000000000 * 5000000000 gives the double 2.5e19 and no wrapped number.
    if (ints) {
        const qint64 i = toInteger(a), j = toInteger(b);
        qint64 r = 0;
        bool overflow = false;
        if (op == u"+"_s)
            overflow = __builtin_add_overflow(i, j, &r);
        else if (op == u"-"_s)
            overflow = __builtin_sub_overflow(i, j, &r);
        else
            overflow = __builtin_mul_overflow(i, j, &r);
        if (!overflow)
            return QVariant(r);
    }
    if (op == u"+"_s)
        return number(x + y);
    if (op == u"-"_s)
        return number(x - y);
    return number(x * y);
}

// Turkish case rules pair i with İ and ı with I, which QString's own case functions do not do.
// Used for text shown in the report, not for matching names.
QLocale turkish()
{
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

// 2.5 gives 2 and 3.5 gives 4, as Pascal's Round does.
double roundHalfEven(double d)
{
    return std::nearbyint(d); // the default rounding mode: halves to the even neighbour
}

// Returns an integer where the value fits in 64 bits and leaves larger or non-finite ones as
// doubles, since casting those would be undefined.
QVariant integerResult(double d)
{
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        return number(d);
    return QVariant(qint64(d));
}

using Args = QVariantList;
using Function = std::function<QVariant(const Args &)>;

// A missing argument reads as null, so the functions below need no check of how many were given.
QVariant arg(const Args &a, int i)
{
    return i < a.size() ? a.at(i) : QVariant();
}

// IncDay, IncMonth, IncYear: the date moved by the count (1 when not given), the time
// of day kept; a date stays a date.
QVariant shiftDate(const Args &a, QDate (*move)(QDate, qint64))
{
    const QVariant v = arg(a, 0);
    const qint64 n = a.size() > 1 ? toInteger(arg(a, 1)) : 1;
    bool ok = false;
    const QDateTime dt = toDateTime(v, &ok);
    if (!ok)
        return {};
    // Qt's month and year steps pull an impossible day back to the end of the month: 31 January
    // plus one month is the last day of February.
    const QDate d = move(dt.date(), n);
    if (v.typeId() == QMetaType::QDate)
        return d;
    return QDateTime(d, dt.time());
}

// Functions that read the clock or say why they give nothing.
using ContextFunction = std::function<QVariant(const Args &, ExprContext &)>;

// Keys are upper case, as Parser::call stores function names; an entry in any other case would
// never be found. Built on first use and shared by all evaluations.
const QHash<QString, ContextFunction> &contextFunctions()
{
    static const QHash<QString, ContextFunction> table = [] {
        QHash<QString, ContextFunction> f;
        f[u"NOW"_s] = [](const Args &, ExprContext &ctx) { return QVariant(ctx.now()); };
        f[u"DATE"_s] = [](const Args &, ExprContext &ctx) { return QVariant(ctx.now().date()); };
        f[u"TIME"_s] = [](const Args &, ExprContext &ctx) { return QVariant(ctx.now().time()); };
        f[u"ENCODEDATE"_s] = [](const Args &a, ExprContext &ctx) {
            const qint64 y = toInteger(arg(a, 0)), m = toInteger(arg(a, 1)), d = toInteger(arg(a, 2));
            // The clamps make the casts to int harmless while keeping wrong values wrong: month 14
            // becomes 13, still no month, so the date is invalid and a note follows. The year is
            // checked once more against its unclamped value, and the note shows the numbers as
            // given.
            const QDate date(int(std::clamp<qint64>(y, 0, 10000)), int(std::clamp<qint64>(m, 0, 13)),
                             int(std::clamp<qint64>(d, 0, 32)));
            if (!date.isValid() || y < 1 || y > 9999) {
                ctx.note(u"EncodeDate(%1, %2, %3): geçersiz tarih"_s.arg(y).arg(m).arg(d));
                return QVariant();
            }
            return QVariant(date);
        };
        f[u"ENCODETIME"_s] = [](const Args &a, ExprContext &ctx) {
            int part[4];
            for (int i = 0; i < 4; ++i)
                part[i] = int(std::clamp<qint64>(toInteger(arg(a, i)), -1, 1000));
            const QTime time(part[0], part[1], part[2], part[3]);
            if (!time.isValid()) {
                ctx.note(
                    u"EncodeTime(%1, %2, %3, %4): geçersiz saat"_s.arg(part[0]).arg(part[1]).arg(part[2]).arg(
                        part[3]));
                return QVariant();
            }
            return QVariant(time);
        };
        f[u"STRTODATE"_s] = [](const Args &a, ExprContext &ctx) {
            const QString text = valueText(arg(a, 0));
            bool ok = false;
            const QDateTime dt = toDateTime(text, &ok);
            if (!ok) {
                ctx.note(u"StrToDate: '%1' bir tarih değil (gg.aa.yyyy)"_s.arg(text.left(40)));
                return QVariant();
            }
            return QVariant(dt.date());
        };
        return f;
    }();
    return table;
}

// Functions that need only their arguments, under upper-case names as in contextFunctions(). They
// receive arguments already evaluated; IIF is missing here because it must not evaluate both
// branches, and Evaluator::call handles it.
const QHash<QString, Function> &functions()
{
    static const QHash<QString, Function> table = [] {
        QHash<QString, Function> f;
        f[u"INTTOSTR"_s] = [](const Args &a) { return QVariant(QString::number(toInteger(arg(a, 0)))); };
        f[u"FLOATTOSTR"_s] = [](const Args &a) { return QVariant(valueText(number(toNumber(arg(a, 0))))); };
        f[u"STR"_s] = [](const Args &a) { return QVariant(valueText(arg(a, 0))); };
        f[u"VARTOSTR"_s] = f[u"STR"_s];
        f[u"VAL"_s] = [](const Args &a) {
            bool ok = false;
            const double d = toNumber(arg(a, 0), &ok);
            // A whole number below 9e15 returns as an integer; up to there a double still holds
            // every whole number exactly. Text that is no number gives 0.
            return ok ? (d == std::trunc(d) && std::fabs(d) < 9e15 ? QVariant(qint64(d)) : number(d)) : QVariant(qint64(0));
        };
        f[u"STRTOFLOAT"_s] = [](const Args &a) { return number(toNumber(arg(a, 0))); };
        f[u"STRTOINT"_s] = [](const Args &a) { return QVariant(toInteger(arg(a, 0))); };
        f[u"FORMATFLOAT"_s] = [](const Args &a) {
            return QVariant(formatFloat(valueText(arg(a, 0)), toNumber(arg(a, 1))));
        };
        f[u"FORMAT"_s] = [](const Args &a) {
            // A single value is wrapped into a list of one, so Format('%d', 5) works like
            // Format('%d', [5]).
            const QVariant list = arg(a, 1);
            return QVariant(formatString(valueText(arg(a, 0)),
                                         list.typeId() == QMetaType::QVariantList ? list.toList() : Args{list}));
        };
        f[u"FORMATDATETIME"_s] = [](const Args &a) {
            bool ok = false;
            const QDateTime dt = toDateTime(arg(a, 1), &ok);
            return ok ? QVariant(formatDateTime(valueText(arg(a, 0)), dt)) : QVariant(QString());
        };
        f[u"DATETOSTR"_s] = [](const Args &a) {
            bool ok = false;
            const QDateTime dt = toDateTime(arg(a, 0), &ok);
            return QVariant(ok ? dt.date().toString(u"dd.MM.yyyy"_s) : QString());
        };
        f[u"TIMETOSTR"_s] = [](const Args &a) {
            bool ok = false;
            const QDateTime dt = toDateTime(arg(a, 0), &ok);
            return QVariant(ok ? dt.time().toString(u"HH:mm:ss"_s) : QString());
        };
        f[u"DATETIMETOSTR"_s] = [](const Args &a) {
            bool ok = false;
            const QDateTime dt = toDateTime(arg(a, 0), &ok);
            return QVariant(ok ? formatDateTime(u"c"_s, dt) : QString());
        };
        f[u"COPY"_s] = [](const Args &a) {
            const QString s = valueText(arg(a, 0));
            // Positions count from 1 and a smaller start is raised to 1: Copy('Report', 2, 3)
            // gives "epo" and Copy('Report', 0, 2) gives "Re". Without a count the rest of the
            // text is returned.
            const qint64 from = qMax<qint64>(1, toInteger(arg(a, 1)));
            const qint64 count = a.size() > 2 ? toInteger(arg(a, 2)) : s.size();
            if (count <= 0 || from > s.size())
                return QVariant(QString());
            return QVariant(s.mid(qsizetype(from - 1), qsizetype(qMin<qint64>(count, s.size()))));
        };
        f[u"LENGTH"_s] = [](const Args &a) { return QVariant(qint64(valueText(arg(a, 0)).size())); };
        f[u"UPPERCASE"_s] = [](const Args &a) { return QVariant(turkish().toUpper(valueText(arg(a, 0)))); };
        f[u"ANSIUPPERCASE"_s] = f[u"UPPERCASE"_s];
        f[u"LOWERCASE"_s] = [](const Args &a) { return QVariant(turkish().toLower(valueText(arg(a, 0)))); };
        f[u"ANSILOWERCASE"_s] = f[u"LOWERCASE"_s];
        f[u"TRIM"_s] = [](const Args &a) { return QVariant(valueText(arg(a, 0)).trimmed()); };
        f[u"TRIMLEFT"_s] = [](const Args &a) {
            const QString s = valueText(arg(a, 0));
            qsizetype i = 0;
            while (i < s.size() && s.at(i).isSpace())
                ++i;
            return QVariant(s.mid(i));
        };
        f[u"TRIMRIGHT"_s] = [](const Args &a) {
            QString s = valueText(arg(a, 0));
            while (!s.isEmpty() && s.back().isSpace())
                s.chop(1);
            return QVariant(s);
        };
        f[u"POS"_s] = [](const Args &a) {
            // indexOf gives -1 for no match, so adding 1 yields 0 for "not found" and positions
            // from 1 otherwise: Pos('b', 'abc') is 2.
            return QVariant(qint64(valueText(arg(a, 1)).indexOf(valueText(arg(a, 0))) + 1));
        };
        f[u"ROUND"_s] = [](const Args &a) { return integerResult(roundHalfEven(toNumber(arg(a, 0)))); };
        f[u"TRUNC"_s] = [](const Args &a) { return integerResult(std::trunc(toNumber(arg(a, 0)))); };
        f[u"INT"_s] = [](const Args &a) { return number(std::trunc(toNumber(arg(a, 0)))); };
        f[u"FRAC"_s] = [](const Args &a) {
            const double d = toNumber(arg(a, 0));
            return number(d - std::trunc(d));
        };
        f[u"ABS"_s] = [](const Args &a) {
            const QVariant v = arg(a, 0);
            // The smallest 64-bit integer has no positive counterpart, so it takes the double path
            // instead of overflowing.
            if (isInteger(v) && v.toLongLong() != std::numeric_limits<qint64>::min())
                return QVariant(qAbs(v.toLongLong()));
            return number(std::fabs(toNumber(v)));
        };
        f[u"SQRT"_s] = [](const Args &a) { return number(std::sqrt(toNumber(arg(a, 0)))); };
        f[u"MIN"_s] = [](const Args &a) {
            // On a tie the first argument is returned, with its own type.
            return compareValues(arg(a, 0), arg(a, 1)).value_or(0) <= 0 ? arg(a, 0) : arg(a, 1);
        };
        f[u"MAX"_s] = [](const Args &a) {
            return compareValues(arg(a, 0), arg(a, 1)).value_or(0) >= 0 ? arg(a, 0) : arg(a, 1);
        };
        f[u"CHR"_s] = [](const Args &a) {
            const qint64 c = toInteger(arg(a, 0));
            return QVariant(c > 0 && c <= 0xFFFF && !QChar::isSurrogate(uint(c)) ? QString(QChar(char16_t(c))) : QString());
        };
        f[u"ORD"_s] = [](const Args &a) {
            const QString s = valueText(arg(a, 0));
            return QVariant(qint64(s.isEmpty() ? 0 : s.at(0).unicode()));
        };
        f[u"INCDAY"_s] = [](const Args &a) {
            return shiftDate(a, [](QDate d, qint64 n) { return d.addDays(n); });
        };
        f[u"INCMONTH"_s] = [](const Args &a) {
            return shiftDate(a, [](QDate d, qint64 n) {
                return d.addMonths(int(std::clamp<qint64>(n, -120000, 120000)));
            });
        };
        f[u"INCYEAR"_s] = [](const Args &a) {
            return shiftDate(
                a, [](QDate d, qint64 n) { return d.addYears(int(std::clamp<qint64>(n, -10000, 10000))); });
        };
        f[u"DAYOFWEEK"_s] = [](const Args &a) { // Sunday 1 .. Saturday 7
            // Qt counts Monday as 1 and Sunday as 7. The remainder turns Sunday into 0 and the
            // added 1 makes it 1, Monday 2 and Saturday 7.
            return QVariant(qint64(toDateTime(arg(a, 0)).date().dayOfWeek() % 7 + 1));
        };
        f[u"DAYSBETWEEN"_s] = [](const Args &a) {
            // Whole days between two moments in either order: 36 hours count as 1. The small
            // addition keeps a difference such as 2.9999999999, caused by fractions of a day in a
            // double, from counting as 2.
            return QVariant(qint64(std::trunc(std::fabs(toNumber(arg(a, 0)) - toNumber(arg(a, 1))) + 1e-9)));
        };
        f[u"YEAROF"_s] = [](const Args &a) { return QVariant(qint64(toDateTime(arg(a, 0)).date().year())); };
        f[u"MONTHOF"_s] = [](const Args &a) { return QVariant(qint64(toDateTime(arg(a, 0)).date().month())); };
        f[u"DAYOF"_s] = [](const Args &a) { return QVariant(qint64(toDateTime(arg(a, 0)).date().day())); };
        f[u"BOOLTOSTR"_s] = [](const Args &a) { return QVariant(isTrue(arg(a, 0)) ? u"True"_s : u"False"_s); };
        f[u"NAMECASE"_s] = [](const Args &a) {
            // Lowers everything first, then raises each letter that follows a non-letter, so
            // "AHMET-ALI 3b" gets capitals after the hyphen and after the digit too. Turkish rules
            // turn an initial i into İ.
            QString s = turkish().toLower(valueText(arg(a, 0)));
            bool start = true;
            for (qsizetype i = 0; i < s.size(); ++i) {
                if (start && s.at(i).isLetter())
                    s.replace(i, 1, turkish().toUpper(QString(s.at(i))));
                start = !s.at(i).isLetter();
            }
            return QVariant(s);
        };
        f[u"STRINGREPLACE"_s] = [](const Args &a) {
            QString s = valueText(arg(a, 0));
            const QString from = valueText(arg(a, 1));
            // Replacing an empty text would insert the new one between all characters, so the
            // input is returned unchanged in that case.
            if (!from.isEmpty())
                s.replace(from, valueText(arg(a, 2)));
            return QVariant(s);
        };
        f[u"VARISNULL"_s] = [](const Args &a) { return QVariant(isNull(arg(a, 0))); };
        return f;
    }();
    return table;
}

// Walks a tree for one evaluation. Both members are references, so an Evaluator must not outlive
// the context or the text it was made with.
struct Evaluator
{
    ExprContext &ctx;
    const QString &text;

    QVariant eval(const ExprNode *n, int depth = 0)
    {
        // A null node yields a null value, which covers an aggregate without an argument. The
        // depth limit is needed besides the parser's own, since a chain like a + b + c nests one
        // level per operator without passing a DepthGuard again.
        if (!n || depth > MaxDepth * 4)
            return {};
        switch (n->kind) {
        case ExprNode::Literal:
            return n->value;
        case ExprNode::Field:
            return ctx.field(n->name, n->field);
        case ExprNode::Variable:
            return ctx.variable(n->name);
        case ExprNode::Array: {
            QVariantList list;
            for (const auto &a : n->args)
                list << eval(a.get(), depth + 1);
            return list;
        }
        case ExprNode::Unary: {
            const QVariant v = eval(n->args.at(0).get(), depth + 1);
            if (n->name == u"not"_s) {
                // Pascal's bitwise not for integers, so not 5 is -6; other values are negated as
                // truth values.
                if (isInteger(v))
                    return QVariant(~v.toLongLong());
                return QVariant(!isTrue(v));
            }
            // The smallest 64-bit integer cannot be negated within its type and is handled as a
            // double.
            if (isInteger(v) && v.toLongLong() != std::numeric_limits<qint64>::min())
                return QVariant(-v.toLongLong());
            return number(-toNumber(v));
        }
        case ExprNode::Binary:
            return binary(n, depth);
        case ExprNode::Aggregate: {
            // The context owns the running totals; nothing is accumulated here. Without a value
            // from it, MIN and MAX with a bare second name are computed as the two-value function,
            // and other aggregates give null.
            if (auto v = ctx.aggregate(*n->aggregate))
                return *v;
            if (n->aggregate->fallback)
                return eval(n->aggregate->fallback.get(), depth + 1);
            return {};
        }
        case ExprNode::Call:
            return call(n, depth);
        }
        return {};
    }

    QVariant binary(const ExprNode *n, int depth)
    {
        const QString &op = n->name;
        const QVariant a = eval(n->args.at(0).get(), depth + 1);
        if (op == u"and"_s || op == u"or"_s || op == u"xor"_s) {
            // Short-cut on booleans; integers combine bit by bit as in Pascal.
            if (!isInteger(a)) {
                // Returning before the right side is evaluated also avoids its notes: with N = 0,
                // <N> <> 0 and 10 / <N> > 1 is false and reports no division by zero.
                if (op == u"and"_s && !isTrue(a))
                    return false;
                if (op == u"or"_s && isTrue(a))
                    return true;
            }
            const QVariant b = eval(n->args.at(1).get(), depth + 1);
            // Two integers give an integer: 6 and 3 is 2, 6 or 3 is 7, 6 xor 3 is 5.
            if (isInteger(a) && isInteger(b)) {
                const qint64 x = a.toLongLong(), y = b.toLongLong();
                return QVariant(op == u"and"_s ? x & y : op == u"or"_s ? x | y : x ^ y);
            }
            if (op == u"xor"_s)
                return QVariant(isTrue(a) != isTrue(b));
            return QVariant(isTrue(b));
        }
        const QVariant b = eval(n->args.at(1).get(), depth + 1);
        if (op == u"="_s || op == u"<>"_s || op == u"<"_s || op == u">"_s || op == u"<="_s || op == u">="_s) {
            const auto c = compareValues(a, b);
            if (!c)
                return QVariant(op == u"<>"_s);
            if (op == u"="_s)
                return *c == 0;
            if (op == u"<>"_s)
                return *c != 0;
            if (op == u"<"_s)
                return *c < 0;
            if (op == u">"_s)
                return *c > 0;
            if (op == u"<="_s)
                return *c <= 0;
            return *c >= 0;
        }
        return arithmetic(op, a, b, ctx, text);
    }

    QVariant call(const ExprNode *n, int depth)
    {
        // Only the chosen branch is evaluated, so IIF(<N> = 0, 0, 10 / <N>) never divides by zero.
        // This is why IIF stands before the tables, whose functions get all their arguments
        // evaluated. Without a third argument a false condition gives null.
        if (n->name == u"IIF"_s) {
            if (n->args.size() < 2)
                return {};
            const bool c = isTrue(eval(n->args.at(0).get(), depth + 1));
            if (c)
                return eval(n->args.at(1).get(), depth + 1);
            return n->args.size() > 2 ? eval(n->args.at(2).get(), depth + 1) : QVariant();
        }
        const auto &table = functions();
        const auto it = table.constFind(n->name);
        const auto &withContext = contextFunctions();
        const auto it2 = withContext.constFind(n->name);
        // An unknown function gives null and a note, and its arguments are not evaluated, so they
        // add no notes of their own.
        if (it == table.constEnd() && it2 == withContext.constEnd()) {
            ctx.note(u"Bilinmeyen işlev: '%1'"_s.arg(n->name));
            return {};
        }
        Args args;
        for (const auto &a : n->args)
            args << eval(a.get(), depth + 1);
        return it2 != withContext.constEnd() ? (*it2)(args, ctx) : (*it)(args);
    }
};

// Searches the tree without evaluating it, ignoring letter case. It also enters the arguments of
// aggregates, which hang outside args: Page# in SUM(<Page#>) is found.
bool mentions(const ExprNode *n, const QString &name, int depth = 0)
{
    if (!n || depth > MaxDepth * 4)
        return false;
    if (n->kind == ExprNode::Variable && n->name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const auto &a : n->args)
        if (mentions(a.get(), name, depth + 1))
            return true;
    if (n->aggregate && mentions(n->aggregate->argument.get(), name, depth + 1))
        return true;
    return false;
}

} // namespace

// Computes the argument for the state the context is in now, such as the current row; adding up
// the results is the caller's part. COUNT over a band has no argument and yields null.
QVariant AggregateCall::evaluateArgument(ExprContext &ctx) const
{
    // Static because Evaluator keeps a reference to the text.
    static const QString none;
    return Evaluator{ctx, none}.eval(argument.get());
}

// Does not throw: a failed parse leaves m_root null and m_error set, and evaluate() reports it
// later.
Expression Expression::parse(const QString &text)
{
    Expression e;
    e.m_text = text;
    Parser p(text, e.m_aggregates);
    e.m_root = p.parseAll();
    if (!e.m_root) {
        e.m_error = p.error().isEmpty() ? u"ifade boş"_s : p.error();
        // Aggregates are registered as they are read, so in "SUM(<A>) +" one is already listed
        // when the error appears. Clearing them keeps the list in step with the missing tree.
        e.m_aggregates.clear();
    }
    return e;
}

QVariant Expression::evaluate(ExprContext &ctx) const
{
    if (!m_root) {
        // The text is cut to 80 characters to keep the note short.
        ctx.note(u"'%1' ifadesi okunamadı: %2"_s.arg(m_text.left(80), m_error));
        return {};
    }
    return Evaluator{ctx, m_text}.eval(m_root.get());
}

bool Expression::usesVariable(const QString &name) const
{
    return mentions(m_root.get(), name);
}

// Splits "No [x] end" with "[" and "]" into plain "No ", expression "x" and plain " end".
// Delimiters are removed, empty plain parts are left out, and with an empty delimiter the whole
// text is one plain part.
std::vector<TextPart> splitExpressions(const QString &text, const QString &open, const QString &close)
{
    std::vector<TextPart> parts;
    if (open.isEmpty() || close.isEmpty()) {
        parts.push_back({false, text});
        return parts;
    }
    QString literalText;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!QStringView(text).mid(i).startsWith(open)) {
            literalText += text.at(i++);
            continue;
        }
        // Find the matching close: nested delimiters count, quoted text does not.
        qsizetype j = i + open.size();
        int depth = 1;
        // Null while outside quotes, otherwise the quote character that must close them.
        // Delimiters inside quotes are thus ignored, and an apostrophe within double quotes does
        // not end them.
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar c = text.at(j);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"') {
                quote = c;
                continue;
            }
            // Nesting needs two different delimiters: "[a[1]]" gives the expression a[1]. When
            // both are the same, the next one ends the expression, which the branch below handles.
            if (QStringView(text).mid(j).startsWith(close) && open != close) {
                if (--depth == 0)
                    break;
                j += close.size() - 1;
            } else if (QStringView(text).mid(j).startsWith(open)) {
                if (open == close) {
                    depth = 0;
                    break;
                }
                ++depth;
                j += open.size() - 1;
            }
        }
        if (depth != 0 || j >= text.size()) {
            // Only one character is taken as plain text and the search resumes right after it, so
            // a later, properly closed expression is still found.
            literalText += text.at(i++); // no closing delimiter: plain text
            continue;
        }
        if (!literalText.isEmpty())
            parts.push_back({false, literalText}), literalText.clear();
        // j stands on the first character of the closing delimiter, so the length counts only what
        // lies between the two.
        parts.push_back({true, text.mid(i + open.size(), j - i - open.size())});
        i = j + close.size();
    }
    if (!literalText.isEmpty())
        parts.push_back({false, literalText});
    return parts;
}

// Truth for IIF, not, and, or, xor and BoolToStr. Null is false and numbers are true when not
// zero. Text is true when it says True in any letter case or reads as a number other than zero;
// other words, such as "Yes", are false.
bool isTrue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumeric(v))
        return v.toDouble() != 0;
    const QString s = v.toString().trimmed();
    if (s.compare(u"True"_s, Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = toNumber(s, &ok);
    return ok && d != 0;
}

} // namespace kv::report
