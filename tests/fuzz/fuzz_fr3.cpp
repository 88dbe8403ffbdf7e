// libFuzzer entry: the layout reader takes any bytes. What it reads, the writer
// writes so that it reads back to the same layout, and every expression in it
// parses and evaluates without harm.

#include "report/Expression.h"
#include "report/Formatting.h"
#include "report/LayoutXml.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Answers every name with something, so that evaluation goes everywhere.
class AnyContext : public kv::report::ExprContext
{
public:
    // The parity of the combined name lengths picks the type, so a given input always evaluates
    // the same way: "ab" and "cde" total 5 and give the text "cde", while a total of 4 gives 12.5.
    QVariant field(const QString &dataset, const QString &field) override
    {
        return (dataset.size() + field.size()) % 2 ? QVariant(field) : QVariant(12.5);
    }
    QVariant variable(const QString &name) override { return name.size() % 2 ? QVariant(name) : QVariant(qint64(3)); }
    std::optional<QVariant> aggregate(const kv::report::AggregateCall &) override { return QVariant(1.0); }
    void note(const QString &) override {}
};

void exercise(const QString &text)
{
    // The context holds no state, so one instance can serve every run without carrying anything
    // from one input to the next.
    static AnyContext ctx;
    for (const auto &part : kv::report::splitExpressions(text)) {
        if (!part.isExpression)
            continue;
        const auto e = kv::report::Expression::parse(part.text);
        // The text is thrown away; parsing, evaluating and formatting only have to finish without
        // a crash.
        kv::report::valueText(e.evaluate(ctx));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the fuzzer's buffer without copying it, so the array is valid only during this call.
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    kv::report::Layout layout;
    QString reason;
    if (!kv::report::readLayout(input, &layout, &reason)) {
        if (!layout.isEmpty() || reason.isEmpty()) {
            std::fputs("a refused layout must be empty and say why\n", stderr);
            std::abort();
        }
        return 0;
    }
    for (const auto &page : layout.pages) {
        for (const auto &band : page.bands) {
            // A condition is a bare expression, so brackets are added to make the splitter see it
            // as one: x > 1 becomes [x > 1]. Object texts are passed as they stand, since they mix
            // literal text with their own brackets.
            exercise(u'[' + band.condition + u']');
            for (const auto &o : band.objects)
                exercise(o.text);
        }
        for (const auto &o : page.objects)
            exercise(o.text);
    }
    for (const auto &v : layout.variables)
        exercise(u'[' + v.value + u']');

    kv::report::Layout back;
    // The check compares layouts and not bytes, because accepted input may be formatted
    // differently from what the writer produces. An abort makes libFuzzer keep the input that
    // caused it.
    if (!kv::report::readLayout(kv::report::writeLayout(layout), &back, &reason)) {
        std::fprintf(stderr, "written layout does not read back: %s\n", reason.toUtf8().constData());
        std::abort();
    }
    if (!(back == layout)) {
        std::fputs("written layout reads back to another layout\n", stderr);
        std::abort();
    }
    return 0;
}
