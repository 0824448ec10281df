#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "engine/version.h"

namespace zanthe::app {

void AnswerCommandLine(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("zanthe"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Searches perfect magic 4x4x4 cubes whose entries come from 65-U ... U, in a window.\n"
                       "zanthe-search runs the same search in a terminal; see zanthe-search --help."));
    // Qt's own --help-all would list options of Qt's that the window does
    // not take, so the help option is made here.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help and exits."));
    parser.addOption(help);
    parser.addVersionOption();
    // A session manager restarts its clients with "-session ID"; the window
    // keeps nothing from one start to the next, so the option is taken and
    // left unused.
    QCommandLineOption session(QStringLiteral("session"), QString(), QStringLiteral("id"));
    session.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(session);

    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "zanthe: %s\n", qPrintable(parser.errorText()));
        std::exit(EXIT_FAILURE);
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        std::fprintf(stderr, "zanthe: unexpected argument '%s'; the window takes only --help and --version\n",
                     qPrintable(extra.front()));
        std::exit(EXIT_FAILURE);
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("version"))) {
        // The answers name the program as it was called, which Qt reads from
        // an application object; this one needs no display and the program
        // ends before any other is made.
        const QCoreApplication terminalOnly(argc, argv);
        if (parser.isSet(help)) parser.showHelp(EXIT_SUCCESS);
        parser.showVersion();
    }
}

}  // namespace zanthe::app
