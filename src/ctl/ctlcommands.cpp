/*
 * Holds tavoctl's command-line vocabulary as function-local static tables built on first use.
 * These are the commands with their forms, help paragraphs, sub-command words, argument kinds and
 * JSON fields; the options with the commands they are limited to; the environment variables; and
 * the exit codes. The tables are returned by const reference, so readers share one copy and
 * addresses into them stay valid for the rest of the program. Exact lookup by name and a typo
 * suggestion based on an optimal-string-alignment distance both walk the command table in its
 * order. The parameter path help is a plain list made anew on each call.
 */
#include "ctl/ctlcommands.h"

#include <algorithm>
#include <vector>

// The static is initialised once, on the first call, and C++ makes that initialisation
// thread-safe. Its entry order is the order every reader walks, and so also the order that settles
// ties in ctlSuggestion.
const QList<CtlCommand>& ctlCommands()
{
    // Each entry holds, in order, the name, usage forms, help paragraph, sub-command words,
    // argument kind and JSON fields. A null args string in a usage stands for the bare command,
    // and the save|load|delete|default form has an empty summary. Only eq and scene list
    // sub-command words. Set, apply, eq, backup, restore, upgrade and help list no JSON fields, in
    // line with the json option, which names only list, info, get and scene.
    static const QList<CtlCommand> commands{
        {QStringLiteral("list"),
         {{QString(), QStringLiteral("every amplifier present, and who holds each")}},
         QStringLiteral("Every amplifier present, one a line: its number, USB path and serial string (the three "
                        "ways --device names it), family, USB product ID, model, product code, firmware version and "
                        "whether this user may have it now (\"access: yes\", \"no permission\", \"in use by\" with the "
                        "program, process and user that hold it, or \"opened, but it did not answer\"). An amplifier "
                        "that is free is opened and read for its model; one held elsewhere is left alone. With "
                        "--device only that amplifier."),
         {},
         QString(),
         {{QStringLiteral("schema"), QStringLiteral("1, the version of this shape")},
          {QStringLiteral("amplifiers"), QStringLiteral("one object per amplifier, each with every field below")},
          {QStringLiteral("number"), QStringLiteral("1, 2, ...: the amplifier's number for --device")},
          {QStringLiteral("path"), QStringLiteral("USB path, \"/dev/hidraw3\"; null where the system tells none")},
          {QStringLiteral("serial"), QStringLiteral("USB serial string; null when the amplifier has none")},
          {QStringLiteral("family"), QStringLiteral("\"16x16\" or \"8x12\"")},
          {QStringLiteral("productId"), QStringLiteral("USB product ID, \"0x0103\"")},
          {QStringLiteral("model"), QStringLiteral("model name; null when not opened")},
          {QStringLiteral("productCode"), QStringLiteral("product code, \"0x4600A101\"; null when not opened")},
          {QStringLiteral("firmware"), QStringLiteral("firmware version, \"V1.2.3\"; null when not opened")},
          {QStringLiteral("access"),
           QStringLiteral("object: \"code\" one of \"ok\", \"no-permission\", \"in-use\", \"failed\"; \"text\" the "
                          "same in words, with who holds it for \"in-use\"")}}},
        {QStringLiteral("info"),
         {{QString(), QStringLiteral("identity, outputs and inputs, scene positions")}},
         QStringLiteral("The connected amplifier's identity, its outputs, inputs and sources, and its scene positions "
                        "(present, default, loaded)."),
         {},
         QString(),
         {{QStringLiteral("schema"), QStringLiteral("1, the version of this shape")},
          {QStringLiteral("family, productId, model, productCode, firmware"), QStringLiteral("as for list")},
          {QStringLiteral("outputs, inputs, highInputs, lowInputs"), QStringLiteral("counts")},
          {QStringLiteral("sources"), QStringLiteral("source names in the order of their numbers")},
          {QStringLiteral("subMix, microphone"), QStringLiteral("whether the amplifier has them")},
          {QStringLiteral("scenePositions"), QStringLiteral("number of scene positions")},
          {QStringLiteral("scenes"), QStringLiteral("as for scene list")},
          {QStringLiteral("defaultScene, loadedScene"), QStringLiteral("position 1..10, or null")}}},
        {QStringLiteral("get"),
         {{QStringLiteral("[PATH...]"), QStringLiteral("live parameters (all of them without PATH)")}},
         QStringLiteral("Prints live parameters by path, as the window shows them: with one PATH the value alone, "
                        "else PATH=VALUE lines (the input of apply); every parameter without a PATH."),
         {},
         QStringLiteral("paths"),
         {{QStringLiteral("schema"), QStringLiteral("1, the version of this shape")},
          {QStringLiteral("values"),
           QStringLiteral("object from PATH to its value, with the precision the text shows: a number, true/false "
                          "(mute, mic.on), a name (type, source) or an object: eq bands {freq, gain, q}, hp and lp "
                          "{characteristic, freq, slope}, submix {channel, gain}")}}},
        {QStringLiteral("set"),
         {{QStringLiteral("PATH=VALUE..."), QStringLiteral("change parameters; returns when the amplifier has them")}},
         QStringLiteral("Changes parameters. All values are checked against the ranges of the window first, and "
                        "nothing is sent when one is refused; only values that differ are sent; the command returns "
                        "when the amplifier has acknowledged them."),
         {},
         QStringLiteral("assignments"),
         {}},
        {QStringLiteral("apply"),
         {{QStringLiteral("FILE|-"), QStringLiteral("the PATH=VALUE lines of FILE (- standard input), as get prints them")}},
         QStringLiteral("Reads PATH=VALUE lines, the text get prints (blank lines and lines starting with # are left "
                        "out), checks them all, then sends only the values that differ from the amplifier's, as set "
                        "does. A dump of get applied to the amplifier it came from sends nothing."),
         {},
         QStringLiteral("file"),
         {}},
        {QStringLiteral("eq"),
         {{QStringLiteral("export|import OUT FILE"), QStringLiteral("an output's EQ as a filter text file")}},
         QStringLiteral("An output's EQ as a filter text file (the form room measurement tools write): export writes "
                        "output OUT's bands to FILE, import reads them from it into output OUT. FILE - is standard "
                        "output or input."),
         {QStringLiteral("export"), QStringLiteral("import")},
         QStringLiteral("file"),
         {}},
        {QStringLiteral("scene"),
         {{QStringLiteral("list"), QStringLiteral("the scene positions")},
          {QStringLiteral("save|load|delete|default N"), QString()},
          {QStringLiteral("export FILE"), QStringLiteral("the current tuning to a scene file")},
          {QStringLiteral("import FILE [N]"),
           QStringLiteral("a scene file into position N (the file's own by default), recalled")}},
         QStringLiteral("The scene positions 1 to 10. save puts the current tuning into position N, load recalls it, "
                        "delete deletes it (asks; see --yes), default makes it the scene the amplifier starts with. "
                        "export writes the current tuning as a scene file (.dspcfg3 or .dspcfg2); import writes a "
                        "scene file into position N (the file's own position by default), then recalls it. FILE - "
                        "is standard output or input."),
         {QStringLiteral("list"), QStringLiteral("save"), QStringLiteral("load"), QStringLiteral("delete"),
          QStringLiteral("default"), QStringLiteral("export"), QStringLiteral("import")},
         QStringLiteral("file"),
         {{QStringLiteral("schema"), QStringLiteral("1, the version of this shape (scene list)")},
          {QStringLiteral("scenes"), QStringLiteral("one object per position")},
          {QStringLiteral("position"), QStringLiteral("1..10")},
          {QStringLiteral("present, default, loaded"), QStringLiteral("true or false")}}},
        {QStringLiteral("backup"),
         {{QStringLiteral("DIR"), QStringLiteral("the current tuning and every stored scene, with manifest.json")}},
         QStringLiteral("The current tuning and every stored scene as scene files, with manifest.json naming the "
                        "model, firmware and date. The backup is written into a new folder beside DIR and takes its "
                        "place only when complete, so a failure leaves an earlier backup in DIR as it was; an "
                        "earlier backup is replaced only with --yes."),
         {},
         QStringLiteral("dir"),
         {}},
        {QStringLiteral("restore"),
         {{QStringLiteral("DIR [--dry-run]"),
           QStringLiteral("put a backup back (--dry-run: only list what would change)")}},
         QStringLiteral("Puts a backup back: the stored scenes, the default scene, the current tuning and the levels, "
                        "source and relays, the sub mix and the microphone with its EQ. The current tuning goes live "
                        "as only the commands of what differs from the amplifier's values; a scene position carries "
                        "it only when it differs in values no live command sets. A backup of the other amplifier "
                        "family is refused. --dry-run lists what would change and changes nothing."),
         {},
         QStringLiteral("dir"),
         {}},
        {QStringLiteral("upgrade"),
         {{QStringLiteral("FILE [--remote]"), QStringLiteral("firmware of the amplifier (or of its remote unit)")}},
         QStringLiteral("The firmware upgrade of the amplifier, or with --remote of its remote unit, with the "
                        "window's checks (the file's name is one of them, so FILE cannot be -)."),
         {},
         QStringLiteral("file"),
         {}},
        {QStringLiteral("help"),
         {{QStringLiteral("[COMMAND]"), QStringLiteral("this text, or a command's own")}},
         QStringLiteral("Prints the help, or the help of COMMAND."),
         {},
         QStringLiteral("command"),
         {}},
    };
    // A reference to the static is returned, so entries and the pointers ctlCommand hands out stay
    // valid for as long as the program runs.
    return commands;
}

// Built once on the first call like the command table, and returned by reference to the same
// static.
const QList<CtlOption>& ctlOptionDefs()
{
    // The fields are, in order: short name, long name, value name, help, fixed values, owning
    // commands and misplaced message. Only json, dry-run and remote carry a misplaced message, and
    // each message names the commands of its list. The exception is json, whose list names the
    // whole scene command where its message speaks of scene list. Only demo has fixed values, the
    // two family names.
    static const QList<CtlOption> options{
        {QString(), QStringLiteral("demo"), QStringLiteral("16x16|8x12"),
         QStringLiteral("use the built-in stand-in amplifier (16x16 unless 8x12 follows)"),
         {QStringLiteral("16x16"), QStringLiteral("8x12")}, {}, QString()},
        {QString(), QStringLiteral("demo-reset"), QString(),
         QStringLiteral("with --demo: start the demo amplifier fresh (it keeps its state between runs)"), {}, {},
         QString()},
        {QString(), QStringLiteral("device"), QStringLiteral("PATH|SERIAL|N"),
         QStringLiteral("the amplifier to use, by its USB path, serial string or number as list shows them (the first "
                        "one found when not given)"),
         {}, {}, QString()},
        {QString(), QStringLiteral("json"), QString(), QStringLiteral("JSON output for list, info, get and scene list"),
         {}, {QStringLiteral("list"), QStringLiteral("info"), QStringLiteral("get"), QStringLiteral("scene")},
         QStringLiteral("--json belongs to list, info, get and scene list")},
        {QString(), QStringLiteral("dry-run"), QString(), QStringLiteral("with restore: only list what would change"),
         {}, {QStringLiteral("restore")}, QStringLiteral("--dry-run belongs to restore")},
        {QString(), QStringLiteral("remote"), QString(), QStringLiteral("with upgrade: the remote unit's firmware"), {},
         {QStringLiteral("upgrade")}, QStringLiteral("--remote belongs to upgrade")},
        {QStringLiteral("y"), QStringLiteral("yes"), QString(), QStringLiteral("confirm what the window would ask about"),
         {}, {}, QString()},
        {QString(), QStringLiteral("verbose"), QString(),
         QStringLiteral("the program's traces (USB, device, scenes) on stderr"), {}, {}, QString()},
        {QString(), QStringLiteral("log"), QStringLiteral("FILE"),
         QStringLiteral("append every trace, USB packets in hex included, to FILE"), {}, {}, QString()},
        {QStringLiteral("h"), QStringLiteral("help"), QString(), QStringLiteral("this text (after a command: its own)"),
         {}, {}, QString()},
        {QStringLiteral("v"), QStringLiteral("version"), QString(), QStringLiteral("the version"), {}, {}, QString()},
    };
    return options;
}

const QList<CtlVariable>& ctlVariables()
{
    // HOME's entry only points at XDG_STATE_HOME, whose text names the fallback folder under the
    // home directory.
    static const QList<CtlVariable> vars{
        {QStringLiteral("TAVOCTL_DEBUG"), QStringLiteral("set (to anything): as --verbose")},
        {QStringLiteral("XDG_RUNTIME_DIR"),
         QStringLiteral("the folder of the demo amplifier's lock (the temporary folder when unset); of every "
                        "amplifier's lock too where /run/lock cannot be written (then sudo and other users do not see it)")},
        {QStringLiteral("XDG_STATE_HOME"),
         QStringLiteral("the demo amplifier is kept in tavo/demo-FAMILY.state there (~/.local/state when unset)")},
        {QStringLiteral("HOME"), QStringLiteral("see XDG_STATE_HOME")},
    };
    return vars;
}

const QList<QPair<int, QString>>& ctlExitCodes()
{
    // Status and meaning pairs from 0 to 5, in ascending order. A usage error (2) and the three
    // ways of not getting an amplifier (3 to 5) each have their own status, apart from a refusal
    // or failure (1).
    static const QList<QPair<int, QString>> codes{
        {0, QStringLiteral("done")},
        {1, QStringLiteral("refused or failed: the amplifier refused, a transfer failed, or a check failed")},
        {2, QStringLiteral("usage: an unknown command, path or option, or a value outside its range")},
        {3, QStringLiteral("no amplifier found")},
        {4, QStringLiteral("no permission to open the amplifier: the udev rule of the package is missing (install the "
                           "package, or the rule by hand, and plug the amplifier in again)")},
        {5, QStringLiteral("the amplifier is in use by another program (tavo or tavoctl)")},
    };
    return codes;
}

// A linear search for an exact, case-sensitive name. A mistyped or upper-case name gives null, and
// ctlSuggestion is the approximate, lower-casing counterpart.
const CtlCommand* ctlCommand(const QString& name)
{
    // The returned address is that of the entry inside the static table, not of a copy.
    for (const CtlCommand& c : ctlCommands())
        if (c.name == name)
            return &c;
    return nullptr;
}

namespace {
// Edits between two words, a swap of neighbours counting as one (optimal string alignment).
int editDistance(const QString& a, const QString& b)
{
    const int n = int(a.size());
    const int m = int(b.size());
    // d[i][j] holds the distance between the first i characters of a and the first j of b, so the
    // answer ends up in d[n][m]. The table takes (n+1)*(m+1) ints, which is small for words of
    // command length.
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    // Turning a prefix into the empty word takes one deletion per character, and building a prefix
    // from the empty word takes one insertion per character.
    for (int i = 0; i <= n; ++i)
        d[size_t(i)][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            // A matching character carries the diagonal value over at no cost.
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The smallest of a deletion from a, an insertion into it, and a substitution or
            // match.
            int v = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                              d[size_t(i - 1)][size_t(j - 1)] + cost});
            // Two swapped neighbours cost one edit instead of two, so "lsit" against "list" gives
            // 1 where counting substitutions alone gives 2. Only the cell two steps back is used,
            // so a swapped pair is never edited again; that restriction is what makes this optimal
            // string alignment.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                v = std::min(v, d[size_t(i - 2)][size_t(j - 2)] + 1);
            d[size_t(i)][size_t(j)] = v;
        }
    }
    return d[size_t(n)][size_t(m)];
}
} // namespace

QString ctlSuggestion(const QString& typed)
{
    // Command names are lower case, so lower-casing first lets "LSIT" match just as "lsit" does.
    const QString t = typed.toLower();
    QString best;
    int bestDistance = 3;   // two edits at most, and fewer than half the word
    // Commands are tried in table order, and only a strictly smaller distance replaces the best. A
    // tie therefore keeps the earlier command: "xet" is one edit from both get and set and gives
    // get.
    for (const CtlCommand& c : ctlCommands()) {
        const int d = editDistance(t, c.name);
        // A distance of 1 needs the longer word to have at least 2 characters. A distance of 2
        // needs 4 <= longer length - 1, so at least 5 characters. For example, "bckp" against
        // "backup" is 2 edits with 6 characters, and 4 <= 5 accepts it. "xyt" against "set" is 2
        // edits with 3 characters, and 4 <= 2 rejects it. An exact name has distance 0 and is
        // returned as it is.
        if (d < bestDistance && d * 2 <= qMax(int(t.size()), int(c.name.size())) - (d == 2 ? 1 : 0)) {
            bestDistance = d;
            best = c.name;
        }
    }
    // Empty when no command passed both tests.
    return best;
}

QStringList ctlPathHelp()
{
    return {
        QStringLiteral("outN.gain (-40..0 dB)  outN.delay (0..15 ms)  outN.mute (on|off)  outN.phase (0|180)"),
        QStringLiteral("outN.eq.B (freq,gain,q)  outN.eq.B.type (PEAK|APF2|APF1)"),
        QStringLiteral("outN.hp, outN.lp (BUTTERWOTH|BESSEL|LINKWITZ,freq,slope dB/oct 0..48)"),
        QStringLiteral("inI.outN.level (-40..0 dB)  source  submix (channel,gain 0..1)"),
        QStringLiteral("mic.on  mic.volume  mic.echo  mic.treble  mic.bass (-12..12 dB)"),
    };
}
