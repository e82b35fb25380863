#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The definitions of tavoctl's command line: its commands, their forms and their options,
// with the words a user reads about them. The parser, the help texts, the manual page and
// the shell completions are all made from these, so none of them can say something the
// others do not.

// One form of a command: its arguments and what it does ("save|load|delete|default N").
struct CtlUsage
{
    QString args;
    QString summary;
};

struct CtlCommand
{
    QString name;
    QList<CtlUsage> usages;
    QString details;                 // a paragraph for the command's help and the manual
    QStringList words;               // the sub-commands it takes as its first argument
    // What its free arguments are, for completion: "paths", "assignments", "file", "dir",
    // "command" or empty.
    QString argKind;
    // The JSON it prints with --json: field and meaning, in print order.
    QList<QPair<QString, QString>> jsonFields;
};

struct CtlOption
{
    QString shortName;   // "y" or empty
    QString longName;    // "yes"
    QString valueName;   // "FILE" for an option with a value, else empty
    QString help;
    QStringList values;  // the values it takes, where they are few (completion)
    QStringList commands; // the commands it belongs to; empty: every command
    // For command options that belong only to some forms: the message when given elsewhere.
    QString misplaced;
};

// The environment variables the program reads, with what they do.
struct CtlVariable
{
    QString name;
    QString help;
};

const QList<CtlCommand>& ctlCommands();
const QList<CtlOption>& ctlOptionDefs();
const QList<CtlVariable>& ctlVariables();
const CtlCommand* ctlCommand(const QString& name);
// The exit statuses, with their meaning.
const QList<QPair<int, QString>>& ctlExitCodes();

// The manual page: the template with the lines %COMMANDS%, %OPTIONS%, %JSON%, %ENVIRONMENT%
// and %EXIT% replaced by those sections' bodies.
QString ctlManPage(const QString& manTemplate);
// The completion script for "bash", "zsh" or "fish"; empty for another shell.
QString ctlCompletion(const QString& shell);

// The command closest to a mistyped one ("lsit" -> "list"), or empty when none is close.
QString ctlSuggestion(const QString& typed);

// The parameter path forms, with their ranges, as the help and the manual list them; and
// the path patterns the completion offers ("outN.gain", "inI.outN.level").
QStringList ctlPathHelp();
