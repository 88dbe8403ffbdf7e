#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace kv::tool {

// The tools' standard output and error, as text.
QTextStream &out();
QTextStream &err();

// A tool's command line: every option by its Turkish and English names, the bilingual
// help on -h, --help or --yardim and after a wrong call.
class CommandLine
{
public:
    explicit CommandLine(QString help);

    // An option known by names; takesValue when it is followed by a value.
    QCommandLineOption option(const QStringList &names, bool takesValue);

    // Reads the arguments: nothing when the tool goes on, else its exit code (2 after a
    // wrong call, 0 after the help).
    std::optional<int> parse(const QStringList &arguments);

    const QCommandLineParser &parser() const { return m_parser; }
    const QString &help() const { return m_help; }

private:
    QString m_help;
    QCommandLineParser m_parser;
    QCommandLineOption m_helpOption;
};

} // namespace kv::tool
