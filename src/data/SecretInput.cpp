/*
 * Reads a secret line from standard input, with echo switched off on a terminal, and turns off
 * core dumps for the process. An empty line gives an empty string; only the end of input gives no
 * value.
 */
#include "data/SecretInput.h"

#include <QTextStream>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace kv {

std::optional<QString> readSecretLine(const QString &prompt)
{
    QTextStream err(stderr);
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        err << prompt << Qt::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Static because the stream reads ahead: with piped input, a new stream per call would lose
    // the lines already buffered.
    static QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << u'\n' << Qt::flush;
    }
    if (line.isNull())
        return std::nullopt;
    return line;
}

void keepMemoryPrivate()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace kv
