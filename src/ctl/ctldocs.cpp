// The manual page sections and the shell completions of tavoctl, made from the command
// definitions the parser uses.

#include "ctl/ctlcommands.h"
#include "ctl/parampath.h"
#include "device/devmanager.h"

#include <QHash>

namespace {

// Text as roff reads it: backslashes and minus signs escaped, no line starting with a
// control character.
QString roff(QString text)
{
    // Backslashes are escaped first: done after the minus signs, this step would turn each
    // inserted \- into \e-.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // \& is a zero-width character, so a leading dot or apostrophe is not read as a request. Only
    // the start of the whole text is checked.
    if (text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('\'')))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

// Joins the option's spellings, the short one first when it exists: with dash "-", short name "v"
// and long name "verbose" this gives "-v, --verbose". The long form is always written, with the
// dash doubled.
QString optionForms(const CtlOption& o, const QString& dash)
{
    QStringList forms;
    if (!o.shortName.isEmpty())
        forms << dash + o.shortName;
    forms << dash + dash + o.longName;
    return forms.join(QStringLiteral(", "));
}

// Builds the body of the commands section: each command becomes one tagged paragraph, with its
// usages as the tags and its details as the text below them.
QString manCommands()
{
    QString t;
    // The first usage is recognised by address, which holds because the loop binds references to
    // the elements of c.usages. A command with three usages gives .TP, .TQ, .TQ.
    for (const CtlCommand& c : ctlCommands()) {
        // One paragraph per command; its further forms as more tags of it.
        for (const CtlUsage& u : c.usages)
            t += QStringLiteral("%1\n.B %2\n")
                     .arg(&u == &c.usages.first() ? QStringLiteral(".TP") : QStringLiteral(".TQ"),
                          roff(u.args.isEmpty() ? c.name : c.name + QLatin1Char(' ') + u.args));
        t += roff(c.details) + QLatin1Char('\n');
    }
    return t;
}

// Builds the options section. The head is the option's forms plus its value name, so a value name
// VALUE gives "-x, --xx VALUE". The help text gets a capital first letter and a closing period.
QString manOptions()
{
    QString t;
    for (const CtlOption& o : ctlOptionDefs()) {
        QString head = optionForms(o, QStringLiteral("-"));
        if (!o.valueName.isEmpty())
            head += o.longName == QLatin1String("demo") ? QStringLiteral(" [%1]").arg(o.valueName) : QLatin1Char(' ') + o.valueName;
        // left(1) and mid(1) capitalise only the first character. An empty help gives a sentence
        // of just the period.
        t += QStringLiteral(".TP\n.B %1\n%2.\n").arg(roff(head), roff(o.help.left(1).toUpper() + o.help.mid(1)));
    }
    return t;
}

// Builds the JSON section: a fixed introduction, then one subsection per command that declares
// fields. Each field is a tagged paragraph of its name (first) and its description (second).
QString manJson()
{
    // This literal is already roff: its minus signs and quotes are written escaped, so it does not
    // go through roff().
    QString t = QStringLiteral(
        "With \\-\\-json a command prints one JSON object. Its field \\(dqschema\\(dq is 1 for the shapes "
        "below and is raised only when a field changes meaning or goes away; new fields may appear. Numbers "
        "have the precision the text output shows.\n");
    for (const CtlCommand& c : ctlCommands()) {
        if (c.jsonFields.isEmpty())
            continue;
        t += QStringLiteral(".SS %1\n").arg(roff(c.name));
        for (const auto& f : c.jsonFields)
            t += QStringLiteral(".TP\n.B %1\n%2.\n").arg(roff(f.first), roff(f.second));
    }
    return t;
}

// One tagged paragraph per variable, capitalised and ended with a period like the options.
QString manEnvironment()
{
    QString t;
    for (const CtlVariable& v : ctlVariables())
        t += QStringLiteral(".TP\n.B %1\n%2.\n").arg(roff(v.name), roff(v.help.left(1).toUpper() + v.help.mid(1)));
    return t;
}

// The code is filled into %1 by the first arg() call, and the escaped description into %2 by the
// second.
QString manExit()
{
    QString t;
    for (const auto& e : ctlExitCodes())
        t += QStringLiteral(".TP\n.B %1\n%2.\n").arg(e.first).arg(roff(e.second.left(1).toUpper() + e.second.mid(1)));
    return t;
}

// Every path of the largest amplifier, in the parser's own words.
QStringList allPaths() { return ParamPath::all(DevManager::kMaxOutputs, DevManager::kMaxInputs, true, true); }

// Collects the command names in definition order, for the word lists of every shell.
QStringList names(const QList<CtlCommand>& commands)
{
    QStringList n;
    for (const CtlCommand& c : commands)
        n << c.name;
    return n;
}

// Each option's long form, followed by its short form when it has one.
QStringList optionWords()
{
    QStringList w;
    for (const CtlOption& o : ctlOptionDefs()) {
        w << QStringLiteral("--") + o.longName;
        if (!o.shortName.isEmpty())
            w << QStringLiteral("-") + o.shortName;
    }
    return w;
}

// Writes the bash function _tavoctl. It first completes an option's value from $prev, then scans
// the words typed so far for the command while skipping option values, and last completes by that
// command's words or argument kind.
QString bashCompletion()
{
    QString t = QStringLiteral("# bash completion for tavoctl (made from its command definitions)\n"
                               "_tavoctl()\n{\n"
                               "    local cur prev words cword\n"
                               "    _init_completion || return\n\n");
    // The lists become shell variables, so the cases below can refer to $commands, $options and
    // $paths.
    t += QStringLiteral("    local commands=\"%1\"\n").arg(names(ctlCommands()).join(QLatin1Char(' ')));
    t += QStringLiteral("    local options=\"%1\"\n").arg(optionWords().join(QLatin1Char(' ')));
    t += QStringLiteral("    local paths=\"%1\"\n").arg(allPaths().join(QLatin1Char(' ')));
    t += QStringLiteral("    case $prev in\n");
    for (const CtlOption& o : ctlOptionDefs()) {
        if (o.valueName.isEmpty())
            continue;
        t += QStringLiteral("        --%1) ").arg(o.longName);
        // An option with no fixed values takes a file name. One with fixed values returns only
        // when one of them matches; otherwise completion falls through, since its value may be
        // left out.
        t += o.values.isEmpty() ? QStringLiteral("_filedir; return ;;\n")
                                : QStringLiteral("COMPREPLY=($(compgen -W \"%1\" -- \"$cur\")); [[ -n $COMPREPLY ]] && return ;;\n")
                                      .arg(o.values.join(QLatin1Char(' ')));
    }
    t += QStringLiteral("    esac\n"
                        "    local cmd=\"\" i\n"
                        "    for ((i = 1; i < cword; i++)); do\n"
                        "        case ${words[i]} in\n");
    // An option's value is no command: skipped (one of a few values only when it is one).
    for (const CtlOption& o : ctlOptionDefs()) {
        if (o.valueName.isEmpty())
            continue;
        // An option that takes a value without fixed values always consumes the next word. With
        // fixed values it consumes it only when that word is one of them, so the command after it
        // is still found.
        t += o.values.isEmpty() ? QStringLiteral("            --%1) ((i++)) ;;\n").arg(o.longName)
                                : QStringLiteral("            --%1) [[ ${words[i+1]} == @(%2) ]] && ((i++)) ;;\n")
                                      .arg(o.longName, o.values.join(QLatin1Char('|')));
    }
    // Any other word that starts with a dash is an option without a value. The first word that is
    // not an option is the command.
    t += QStringLiteral("            -*) ;;\n"
                        "            *) cmd=${words[i]}; break ;;\n"
                        "        esac\n"
                        "    done\n"
                        "    if [[ -z $cmd ]]; then\n"
                        "        COMPREPLY=($(compgen -W \"$commands $options\" -- \"$cur\"))\n"
                        "        return\n"
                        "    fi\n"
                        "    if [[ $cur == -* ]]; then\n"
                        "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
                        "        return\n"
                        "    fi\n"
                        "    case $cmd in\n");
    for (const CtlCommand& c : ctlCommands()) {
        t += QStringLiteral("        %1)\n").arg(c.name);
        // A command's own words are offered only right after the command name.
        if (!c.words.isEmpty())
            t += QStringLiteral("            if [[ $prev == %1 ]]; then COMPREPLY=($(compgen -W \"%2\" -- \"$cur\")); return; fi\n")
                     .arg(c.name, c.words.join(QLatin1Char(' ')));
        // Built once, on the first pass. A kind missing from the table gives an empty string, so
        // that command gets no argument completion.
        static const QHash<QString, QString> actions{
            {QStringLiteral("paths"), QStringLiteral("            COMPREPLY=($(compgen -W \"$paths\" -- \"$cur\"))\n")},
            {QStringLiteral("assignments"), QStringLiteral("            compopt -o nospace\n"
                                                           "            COMPREPLY=($(compgen -W \"$paths\" -S = -- \"$cur\"))\n")},
            {QStringLiteral("file"), QStringLiteral("            _filedir\n")},
            {QStringLiteral("dir"), QStringLiteral("            _filedir -d\n")},
            {QStringLiteral("command"), QStringLiteral("            COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n")},
        };
        t += actions.value(c.argKind) + QStringLiteral("            ;;\n");
    }
    // The function is registered through && only when its definition succeeded.
    t += QStringLiteral("    esac\n} &&\n    complete -F _tavoctl tavoctl\n");
    return t;
}

// Escapes what the single-quoted zsh entries here treat specially: a quote closes and reopens the
// quoting, and brackets and colons would otherwise end a description or a field.
QString zshQuote(QString s) { return s.replace(QLatin1Char('\''), QStringLiteral("'\\''")).replace(QLatin1Char('['), QStringLiteral("\\[")).replace(QLatin1Char(']'), QStringLiteral("\\]")).replace(QLatin1Char(':'), QStringLiteral("\\:")); }

// Writes a zsh completion built on _arguments -C. The options become specs, the first word selects
// the command state and the rest the argument state, which dispatches on the command name.
QString zshCompletion()
{
    QString t = QStringLiteral("#compdef tavoctl\n# zsh completion for tavoctl (made from its command definitions)\n\n"
                               "_tavoctl() {\n"
                               "    local -a commands paths\n"
                               "    commands=(\n");
    for (const CtlCommand& c : ctlCommands())
        t += QStringLiteral("        '%1:%2'\n").arg(c.name, zshQuote(c.usages.first().summary.isEmpty() ? c.details.section(QLatin1Char('.'), 0, 0)
                                                                                               : c.usages.first().summary));
    t += QStringLiteral("    )\n    paths=(%1)\n").arg(allPaths().join(QLatin1Char(' ')));
    t += QStringLiteral("    _arguments -C \\\n");
    for (const CtlOption& o : ctlOptionDefs()) {
        // Without fixed values the value is a required file argument named after the lowercase
        // value name. Fixed values make an optional argument, marked by the doubled colon.
        const QString value = o.valueName.isEmpty() ? QString()
                              : o.values.isEmpty()  ? QStringLiteral(":%1:_files").arg(o.valueName.toLower())
                                                    : QStringLiteral("::%1:(%2)").arg(o.longName, o.values.join(QLatin1Char(' ')));
        if (!o.shortName.isEmpty())
            t += QStringLiteral("        '(-%1 --%2)'{-%1,--%2}'[%3]%4' \\\n").arg(o.shortName, o.longName, zshQuote(o.help), value);
        else
            t += QStringLiteral("        '--%1[%2]%3' \\\n").arg(o.longName, zshQuote(o.help), value);
    }
    // '*::' drops the words before the command, so in the argument state $words[1] is the command
    // name and CURRENT 2 is its first argument.
    t += QStringLiteral("        '1:command:->command' \\\n"
                        "        '*::argument:->argument'\n"
                        "    case $state in\n"
                        "        command) _describe -t commands 'tavoctl command' commands ;;\n"
                        "        argument)\n"
                        "            case $words[1] in\n");
    for (const CtlCommand& c : ctlCommands()) {
        t += QStringLiteral("                %1) ").arg(c.name);
        static const QHash<QString, QString> actions{
            {QStringLiteral("paths"), QStringLiteral("compadd -a paths")},
            {QStringLiteral("assignments"), QStringLiteral("compadd -S = -a paths")},
            {QStringLiteral("file"), QStringLiteral("_files")},
            {QStringLiteral("dir"), QStringLiteral("_files -/")},
            {QStringLiteral("command"), QStringLiteral("_describe -t commands 'tavoctl command' commands")},
        };
        // A command with words offers them as its first argument and file names after it.
        // Otherwise it gets the table's action for its argument kind, or nothing.
        t += (c.words.isEmpty() ? actions.value(c.argKind)
                                : QStringLiteral("if (( CURRENT == 2 )); then compadd %1; else _files; fi").arg(c.words.join(QLatin1Char(' '))))
             + QStringLiteral(" ;;\n");
    }
    t += QStringLiteral("            esac ;;\n    esac\n}\n\n_tavoctl \"$@\"\n");
    return t;
}

// Wraps the string in single quotes for fish, escaping backslashes first so that the backslash
// added before each quote is not doubled.
QString fishQuote(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'")) + QLatin1Char('\''); }

QString fishCompletion()
{
    // Every list is written out: fish evaluates the conditions and arguments when it
    // completes, after the variables of this file are gone.
    const QString commands = names(ctlCommands()).join(QLatin1Char(' '));
    const QString paths = allPaths().join(QLatin1Char(' '));
    QString t = QStringLiteral("# fish completion for tavoctl (made from its command definitions)\n"
                               "complete -c tavoctl -f\n");
    // Command names are offered only while no command has been seen on the line.
    for (const CtlCommand& c : ctlCommands())
        t += QStringLiteral("complete -c tavoctl -n 'not __fish_seen_subcommand_from %1' -a %2 -d %3\n")
                 .arg(commands, c.name,
                      fishQuote(c.usages.first().summary.isEmpty() ? c.details.section(QLatin1Char('.'), 0, 0)
                                                                   : c.usages.first().summary));
    // Options listed for some commands are offered only after one of them. An option taking a file
    // name gets -r and -F, which restores the file completion that the -f line turns off.
    for (const CtlOption& o : ctlOptionDefs()) {
        QString line = QStringLiteral("complete -c tavoctl");
        if (!o.commands.isEmpty())
            line += QStringLiteral(" -n '__fish_seen_subcommand_from %1'").arg(o.commands.join(QLatin1Char(' ')));
        if (!o.shortName.isEmpty())
            line += QStringLiteral(" -s %1").arg(o.shortName);
        line += QStringLiteral(" -l %1").arg(o.longName);
        if (!o.valueName.isEmpty() && o.values.isEmpty())
            line += QStringLiteral(" -r -F");
        t += line + QStringLiteral(" -d %1\n").arg(fishQuote(o.help));
        // A value that may follow the option (it is optional, so not bound to it).
        if (!o.values.isEmpty())
            t += QStringLiteral("complete -c tavoctl -n '__fish_prev_arg_in --%1' -a '%2'\n")
                     .arg(o.longName, o.values.join(QLatin1Char(' ')));
    }
    for (const CtlCommand& c : ctlCommands()) {
        const QString when = QStringLiteral("__fish_seen_subcommand_from %1").arg(c.name);
        if (!c.words.isEmpty())
            t += QStringLiteral("complete -c tavoctl -n '%1' -a '%2'\n").arg(when, c.words.join(QLatin1Char(' ')));
        const QHash<QString, QString> actions{
            {QStringLiteral("paths"), QStringLiteral("-a '%1'").arg(paths)},
            {QStringLiteral("assignments"), QStringLiteral("-a '%1='").arg(allPaths().join(QStringLiteral("= ")))},
            {QStringLiteral("file"), QStringLiteral("-F")},
            {QStringLiteral("dir"), QStringLiteral("-F")},
            {QStringLiteral("command"), QStringLiteral("-a '%1'").arg(commands)},
        };
        // An argument kind missing from the table writes no line, which leaves only the command's
        // words, if any.
        if (actions.contains(c.argKind))
            t += QStringLiteral("complete -c tavoctl -n '%1' %2\n").arg(when, actions.value(c.argKind));
    }
    return t;
}

} // namespace

// Each placeholder is replaced together with its newline, since every generated section ends in
// one. A placeholder missing from the template adds nothing.
QString ctlManPage(const QString& manTemplate)
{
    QString t = manTemplate;
    t.replace(QStringLiteral("%COMMANDS%\n"), manCommands());
    t.replace(QStringLiteral("%OPTIONS%\n"), manOptions());
    t.replace(QStringLiteral("%JSON%\n"), manJson());
    t.replace(QStringLiteral("%ENVIRONMENT%\n"), manEnvironment());
    t.replace(QStringLiteral("%EXIT%\n"), manExit());
    return t;
}

// An unknown shell name gives an empty string, which tavoctl-docs reports as no completion for
// that shell.
QString ctlCompletion(const QString& shell)
{
    if (shell == QLatin1String("bash"))
        return bashCompletion();
    if (shell == QLatin1String("zsh"))
        return zshCompletion();
    if (shell == QLatin1String("fish"))
        return fishCompletion();
    return QString();
}
