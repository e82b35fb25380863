// tavoctl-docs: writes tavoctl's manual page or a shell completion, made from the command
// definitions, for the build of the package.
//   tavoctl-docs man TEMPLATE OUT | tavoctl-docs bash|zsh|fish OUT

#include "ctl/ctlcommands.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool man = what == QLatin1String("man");
    if (argc != (man ? 4 : 3)) {
        std::fputs("usage: tavoctl-docs man TEMPLATE OUT | tavoctl-docs bash|zsh|fish OUT\n", stderr);
        return 2;
    }
    QString text;
    if (man) {
        QFile in(QString::fromLocal8Bit(argv[2]));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tavoctl-docs: cannot read %s\n", argv[2]);
            return 1;
        }
        text = ctlManPage(QString::fromUtf8(in.readAll()));
    } else {
        text = ctlCompletion(what);
        if (text.isEmpty()) {
            std::fprintf(stderr, "tavoctl-docs: no completion for '%s'\n", argv[1]);
            return 2;
        }
    }
    QSaveFile out(QString::fromLocal8Bit(argv[argc - 1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "tavoctl-docs: cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
