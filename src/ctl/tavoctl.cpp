/*
 * Implements the tavoctl command line: option parsing into CtlOptions, the help and version texts,
 * and runCtl, which installs a console prompt, reads standard input ahead when a command needs it,
 * fixes the amplifier selection and dispatches to one cmd function. Each cmd function gets a Run
 * holding the options, output stream, prompt and session. It checks its arguments first, connects
 * asking for the data it needs (model, parameters, sub-mix), then reads or changes the amplifier
 * and returns an Exit code. Data goes to out, messages through the prompt, and --json output
 * through Run::json, which stamps the schema version. Backup writes a staged folder of scene files
 * and a manifest; restore reads it back, diffs it and brings the amplifier to it.
 */
#include "ctl/tavoctl.h"

#include "core/logging.h"
#include "core/userprompt.h"
#include "ctl/consoleprompt.h"
#include "ctl/ctlcommands.h"
#include "ctl/ctlsession.h"
#include "ctl/parampath.h"
#include "ctl/signalshield.h"
#include "ctl/tuningdiff.h"
#include "device/devmanager.h"
#include "device/imagediff.h"
#include "device/imagedevice.h"
#include "model/datamanager.h"
#include "scenes/eqfilterflows.h"
#include "scenes/scenefile.h"
#include "usb/hiddevice.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <QTemporaryDir>
#include <QtEndian>

#include <optional>

#ifndef TAVO_VERSION
// Builds without a defined version report "0" in --version, the log header and the manifest's tool
// field.
#define TAVO_VERSION "0"
#endif

namespace {

// Restore takes a folder holding this file as a backup and refuses a manifest larger than
// kMaxManifestSize or whose format field is not kManifestFormat.
constexpr const char* kManifestName = "manifest.json";
constexpr const char* kManifestFormat = "tavo-backup";
// Written into each manifest as formatVersion.
constexpr int kManifestVersion = 1;
constexpr qint64 kMaxManifestSize = 1024 * 1024;
// Text read by apply and eq import: far larger than any amplifier's parameters.
constexpr qint64 kMaxTextInput = 4 * 1024 * 1024;
// The version of the shape of every --json output; raised when a field changes meaning or
// goes away (new fields keep it).
constexpr int kJsonSchema = 1;

// Up to limit bytes of a device, to its end: a pipe hands its data over in pieces.
QByteArray readUpTo(QIODevice& d, qint64 limit)
{
    QByteArray all;
    // Reads in pieces of at most 64 KiB. An empty piece ends the loop, so the result is shorter
    // than limit when the data runs out. Callers pass limit + 1 so that an over-long input can be
    // told apart from one of exactly limit bytes.
    while (all.size() < limit) {
        const QByteArray piece = d.read(qMin<qint64>(64 * 1024, limit - all.size()));
        if (piece.isEmpty())
            break;
        all += piece;
    }
    return all;
}

// What one run shares between the command functions.
struct Run
{
    const CtlOptions& opt;
    QTextStream& out;
    ConsolePrompt& prompt;
    QIODevice* in = nullptr;   // standard input, for the file argument "-"
    int errFd = 2;             // the descriptor of the messages' stream
    // Set by runOnAmplifier or describeAmplifier for the span of one command and reset to null
    // afterwards. The cmd functions rely on it being set.
    CtlSession* session = nullptr;

    // Bytes for standard output as they are (a scene file): straight to the stream's device
    // where it has one.
    void raw(const QByteArray& bytes)
    {
        // The first flush keeps text already queued in the stream ahead of the raw bytes, which
        // bypass the stream's buffer. The second flush pushes out whatever follows.
        out.flush();
        if (QIODevice* d = out.device())
            d->write(bytes);
        else
            out << QString::fromLatin1(bytes);
        out.flush();
    }
    // The whole of a file argument, standard input for "-"; null when it cannot be read.
    std::optional<QByteArray> readArg(const QString& path, qint64 limit)
    {
        QFile file(path);
        // "-" picks the standard input that runCtl prepared (a buffer read ahead). When that is
        // null, there is no input to read and the result is null.
        QIODevice* d = path == QLatin1String("-") ? in : &file;
        if (!d || (d == &file && !file.open(QIODevice::ReadOnly)))
            return std::nullopt;
        // One byte beyond limit is read so that an oversized input is refused rather than cut
        // short: for a 4 MiB limit, 4 MiB + 1 bytes read means null.
        const QByteArray bytes = readUpTo(*d, limit + 1);
        if (bytes.size() > limit)
            return std::nullopt;
        return bytes;
    }

    // Messages go through the prompt and never to out, so standard output holds only data.
    void message(const QString& text) { prompt.showNotice(text, QString(), true); }
    // Reports text and gives ExitUsage, for arguments the command cannot take. refused below gives
    // ExitRefused, for a step the amplifier or a file did not allow.
    int usage(const QString& text)
    {
        message(text);
        return ExitUsage;
    }
    int refused(const QString& text)
    {
        message(text);
        return ExitRefused;
    }
    // Every JSON document is an object that names the version of its shape ("schema").
    void json(QJsonObject o)
    {
        // Set last, so it overwrites any "schema" key a caller put in o. list, for example, prints
        // {"amplifiers": [...], "schema": 1}.
        o[QStringLiteral("schema")] = kJsonSchema;
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        out.flush();
    }
};

// Upper-cases the digits but keeps the prefix lower-case: hex(0x103, 4) gives "0x0103" and
// hex(0xabc, 4) gives "0x0ABC".
QString hex(quint32 v, int width) { return QStringLiteral("0x%1").arg(v, width, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x")); }

QString firmwareText(quint32 v)
{
    // Bytes 2, 1 and 0 of the word become the three fields, and the top byte is dropped: 0x010203
    // gives "V1.2.3".
    return QStringLiteral("V%1.%2.%3").arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

quint32 firmwareWord(const DSPDevice* dev)
{
    // Only an ImageDevice carries the parameter image with the firmware word. Any other device
    // gives 0, which prints as V0.0.0.
    auto* img = qobject_cast<const ImageDevice*>(dev);
    return img ? img->image().firmwareVersion() : 0;
}

// devType 1 is the 16x16 family; every other value reads as 8x12.
QString familyOf(const DSPDevice* dev) { return dev->devType() == 1 ? QStringLiteral("16x16") : QStringLiteral("8x12"); }

// A position given by the user (1..10) as 0..9, or -1.
int positionArg(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // Non-numbers, 0 and numbers above kPositionCount give -1. "3" gives 2.
    return ok && n >= 1 && n <= SceneLayout::kPositionCount ? n - 1 : -1;
}

// Connects the run's session, asking for the parts given in needs. Any failure reason is printed
// here, so callers only pass the code on.
int connect(Run& r, int needs)
{
    QString why;
    const int rc = r.session->connect(needs, &why);
    if (rc != ExitOk && !why.isEmpty())
        r.message(why);
    return rc;
}

// ---- list and info ------------------------------------------------------------------------

// The identity fields of an amplifier read from it; null where it was not opened (and so
// not read).
constexpr const char* kIdentityFields[] = {"model", "productCode", "firmware"};

// code is for scripts and stays fixed; text is the wording shown in list's last column.
QJsonObject access(const char* code, const QString& text)
{
    return QJsonObject{{QStringLiteral("code"), QLatin1String(code)}, {QStringLiteral("text"), text}};
}

// Used only when the amplifier could not be opened: product 0x0103 is counted as 16x16, any other
// listed product as 8x12.
QString familyOfProduct(int productId) { return productId == 0x0103 ? QStringLiteral("16x16") : QStringLiteral("8x12"); }

// Built only from an opened device, so access is always "ok". cmdInfo removes that field.
QJsonObject identity(const DSPDevice* dev)
{
    QJsonObject o;
    o[QStringLiteral("family")] = familyOf(dev);
    o[QStringLiteral("productId")] = hex(quint32(dev->productId()), 4);
    o[QStringLiteral("model")] = dev->productModelString();
    o[QStringLiteral("productCode")] = hex(dev->productCode(), 8);
    o[QStringLiteral("firmware")] = firmwareText(firmwareWord(dev));
    o[QStringLiteral("access")] = access("ok", QStringLiteral("yes"));
    return o;
}

// One amplifier as list shows it: where it is, what it is, and whether this user may have
// it now (it is opened and read when it may). selection picks it for the open; amp is null
// where the transport cannot list amplifiers (the first one found is described then).
// Empty when no amplifier was there after all.
QJsonObject describeAmplifier(Run& r, const QString& selection, const HidAmplifier* amp, int number)
{
    // Each amplifier gets a session of its own, so one that cannot be opened does not stop the
    // others. The global selection steers this session's open, and cmdList puts the user's
    // selection back afterwards.
    HidDevice::setSelection(selection);
    CtlSession session;
    // r.session points at this local session only while it lives and is reset to null before the
    // function returns.
    r.session = &session;
    QString why;
    const int rc = session.connect(CtlSession::Model, &why);
    QJsonObject o;
    if (rc == ExitOk) {
        o = identity(session.device());
    } else {
        // Fields that can only be read from an opened device are null. family and productId come
        // from the enumeration when there is one.
        for (const char* k : kIdentityFields)
            o[QLatin1String(k)] = QJsonValue();
        o[QStringLiteral("family")] = amp ? familyOfProduct(amp->productId) : QJsonValue();
        o[QStringLiteral("productId")] = amp ? hex(quint32(amp->productId), 4) : QJsonValue();
        QString holder;
        // The first device that reports a holder names who has the amplifier. "in use" outranks
        // "no permission".
        for (DSPDevice* dev : session.devices())
            if (holder.isEmpty())
                holder = dev->heldElsewhere();
        bool denied = false;
        for (DSPDevice* dev : session.devices())
            denied = denied || dev->isAccessDenied();
        if (!holder.isEmpty())
            o[QStringLiteral("access")] = access("in-use", QStringLiteral("in use by %1").arg(holder));
        else if (denied)
            o[QStringLiteral("access")] = access("no-permission", QStringLiteral("no permission"));
        else if (amp && rc != ExitNoAmplifier)
            o[QStringLiteral("access")] = access("failed", QStringLiteral("opened, but it did not answer"));
        else
            o = QJsonObject();
    }
    r.session = nullptr;
    if (o.isEmpty())
        return o;
    // Path and serial come from the enumeration when there is one, else from the opened device. An
    // empty value becomes null.
    const QString path = amp ? amp->path : session.device() ? session.device()->devicePath() : QString();
    const QString serial = amp ? amp->serial : session.device() ? session.device()->deviceSerial() : QString();
    o[QStringLiteral("number")] = number;
    o[QStringLiteral("path")] = path.isEmpty() ? QJsonValue() : QJsonValue(path);
    o[QStringLiteral("serial")] = serial.isEmpty() ? QJsonValue() : QJsonValue(serial);
    return o;
}

int cmdList(Run& r)
{
    bool listed = false;
    // listed tells whether the transport can enumerate amplifiers. When it cannot, one
    // describeAmplifier call with the user's selection describes whatever opens.
    const QList<HidAmplifier> amps = HidDevice::present(DSPDevice::kVendorId, HidDevice::amplifierProductIds(), &listed);
    const QString selection = HidDevice::selection();
    QJsonArray list;
    if (listed) {
        for (int i = 0; i < amps.size(); ++i) {
            // With --device, only the amplifier that the selection finds is described. Its number
            // keeps its enumeration position (i + 1), even though the others are skipped.
            if (!selection.isEmpty() && HidDevice::find(amps, selection) != i)
                continue;
            const QJsonObject o = describeAmplifier(r, amps[i].path, &amps[i], i + 1);
            if (!o.isEmpty())
                list << o;
        }
    } else if (const QJsonObject o = describeAmplifier(r, selection, nullptr, 1); !o.isEmpty()) {
        list << o;
    }
    // describeAmplifier changed the selection for each amplifier, so the user's own is put back.
    HidDevice::setSelection(selection);
    if (r.opt.json) {
        r.json(QJsonObject{{QStringLiteral("amplifiers"), list}});
    } else {
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            QStringList cols{QString::number(o.value(QStringLiteral("number")).toInt())};
            // A null field, such as the model of an amplifier that could not be opened, prints as
            // "-".
            for (const char* k : {"path", "serial", "family", "productId", "model", "productCode", "firmware"}) {
                const QJsonValue f = o.value(QLatin1String(k));
                cols << (f.isString() ? f.toString() : QStringLiteral("-"));
            }
            cols << QStringLiteral("access: ") + o.value(QStringLiteral("access")).toObject().value(QStringLiteral("text")).toString();
            r.out << cols.join(QLatin1Char('\t')) << '\n';
        }
    }
    // An empty list gives ExitNoAmplifier even after --json has printed an empty array.
    if (list.isEmpty()) {
        r.message(QStringLiteral("no amplifier found"));
        return ExitNoAmplifier;
    }
    return ExitOk;
}

QJsonArray sceneTable(const DSPDevice* dev)
{
    QJsonArray a;
    const QList<bool> present = dev->scenePresence();
    // The count is capped both by the family's number of positions and by the length of the
    // presence list the device reports.
    const int count = qMin(DevManager::instance()->sceneCount(), int(present.size()));
    for (int i = 0; i < count; ++i) {
        QJsonObject o;
        o[QStringLiteral("position")] = i + 1;
        o[QStringLiteral("present")] = present.at(i);
        // Both compare 0-based positions, so only the row equal to the device's default or loaded
        // position is marked.
        o[QStringLiteral("default")] = dev->getDefaultScene() == i;
        o[QStringLiteral("loaded")] = dev->loadedScene() == i;
        a << o;
    }
    return a;
}

int cmdInfo(Run& r)
{
    if (const int rc = connect(r, CtlSession::Model); rc != ExitOk)
        return rc;
    const DSPDevice* dev = r.session->device();
    const DevManager* m = DevManager::instance();
    QJsonObject o = identity(dev);
    // access matters only to list.
    o.remove(QStringLiteral("access"));
    o[QStringLiteral("outputs")] = m->outputCount();
    o[QStringLiteral("inputs")] = m->maxInputCount();
    o[QStringLiteral("highInputs")] = m->firstInputCount();
    o[QStringLiteral("lowInputs")] = m->secondInputCount();
    // Sources come in source order 0..4. Position 1 reads AUX and the last reads USB on amplifiers
    // that have them. SPDIF is listed only when present, so the list holds four or five names.
    QJsonArray sources{sourceName(0), m->hasAux() ? QStringLiteral("AUX") : sourceName(1), sourceName(2)};
    if (m->hasSpdif())
        sources << sourceName(3);
    sources << (m->hasUsb() ? QStringLiteral("USB") : sourceName(4));
    o[QStringLiteral("sources")] = sources;
    o[QStringLiteral("subMix")] = m->hasSubMix();
    o[QStringLiteral("microphone")] = m->hasMic();
    o[QStringLiteral("scenePositions")] = m->sceneCount();
    o[QStringLiteral("scenes")] = sceneTable(dev);
    const int def = dev->getDefaultScene();
    const int loaded = dev->loadedScene();
    // Positions outside 0..9 mean none: null in JSON and "-" in the text form.
    o[QStringLiteral("defaultScene")] = def >= 0 && def < 10 ? QJsonValue(def + 1) : QJsonValue();
    o[QStringLiteral("loadedScene")] = loaded >= 0 && loaded < 10 ? QJsonValue(loaded + 1) : QJsonValue();
    if (r.opt.json) {
        r.json(o);
        return ExitOk;
    }
    QStringList present;
    for (const QJsonValue& v : o.value(QStringLiteral("scenes")).toArray())
        if (v.toObject().value(QStringLiteral("present")).toBool())
            present << QString::number(v.toObject().value(QStringLiteral("position")).toInt());
    QStringList srcs;
    for (const QJsonValue& v : sources)
        srcs << v.toString();
    auto pos = [](const QJsonValue& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toInt()); };
    r.out << "family:        " << o.value(QStringLiteral("family")).toString() << '\n'
          << "usb product:   " << o.value(QStringLiteral("productId")).toString() << '\n'
          << "model:         " << o.value(QStringLiteral("model")).toString() << '\n'
          << "product code:  " << o.value(QStringLiteral("productCode")).toString() << '\n'
          << "firmware:      " << o.value(QStringLiteral("firmware")).toString() << '\n'
          << "outputs:       " << m->outputCount() << '\n'
          << "inputs:        " << m->maxInputCount() << " (high " << m->firstInputCount() << ", low "
          << m->secondInputCount() << ")\n"
          << "sources:       " << srcs.join(QLatin1Char(' ')) << '\n'
          << "sub mix:       " << (m->hasSubMix() ? "yes" : "no") << '\n'
          << "microphone:    " << (m->hasMic() ? "yes" : "no") << '\n'
          << "scene slots:   " << m->sceneCount() << '\n'
          << "scenes:        " << (present.isEmpty() ? QStringLiteral("none") : present.join(QLatin1Char(' '))) << '\n'
          << "default scene: " << pos(o.value(QStringLiteral("defaultScene"))) << '\n'
          << "loaded scene:  " << pos(o.value(QStringLiteral("loadedScene"))) << '\n';
    return ExitOk;
}

// ---- get and set --------------------------------------------------------------------------

bool needsSubMix(const QList<ParamPath>& paths)
{
    // Relies on the order of Kind: SubMix and every microphone kind come after it. These need the
    // SubMix connection level, which reads the sub-mix block.
    for (const ParamPath& p : paths)
        if (p.kind >= ParamPath::SubMix)
            return true;
    return false;
}

// A parameter's JSON value with the precision its text shows: the numbers are taken from
// the text (a stored 5.8f is 5.8, not 5.800000190734863).
QJsonValue roundedJson(const DSPDevice& dev, const ParamPath& p)
{
    const QJsonValue v = paramJson(dev, p);
    const QString text = paramText(dev, p);
    // A plain number is replaced by the number its text shows, so a stored -3.2999999 printed as
    // -3.3 becomes -3.3.
    if (v.isDouble())
        return text.toDouble();
    if (!v.isObject())
        return v;
    QStringList keys;
    switch (p.kind) {
    case ParamPath::EQBand: keys = {QStringLiteral("freq"), QStringLiteral("gain"), QStringLiteral("q")}; break;
    case ParamPath::HighPass:
    case ParamPath::LowPass: keys = {QStringLiteral("characteristic"), QStringLiteral("freq"), QStringLiteral("slope")}; break;
    case ParamPath::SubMix: keys = {QStringLiteral("channel"), QStringLiteral("gain")}; break;
    default: return v;
    }
    QJsonObject o = v.toObject();
    // Numbers in objects are taken from the comma-separated text in key order. An EQ band printed
    // "1000,-3.5,1.41" gives freq 1000, gain -3.5 and q 1.41. A key whose JSON value is not a
    // number, such as a characteristic name, keeps its value.
    const QStringList parts = text.split(QLatin1Char(','));
    for (int i = 0; i < keys.size() && i < parts.size(); ++i)
        if (o.value(keys[i]).isDouble())
            o[keys[i]] = parts[i].toDouble();
    return o;
}

int cmdGet(Run& r)
{
    // The paths are checked against the family's largest counts first, so a typing
    // mistake is a usage error before the amplifier is touched.
    QList<ParamPath> paths;
    for (const QString& a : r.opt.args) {
        QString why;
        auto p = ParamPath::parse(a, DevManager::kMaxOutputs, DevManager::kMaxInputs, &why);
        if (!p)
            return r.usage(why);
        paths << *p;
    }
    // With no paths the command prints all of them, which includes the sub-mix and microphone
    // paths and so needs the SubMix level.
    const DevManager* m = nullptr;
    const bool all = paths.isEmpty();
    if (const int rc = connect(r, all || needsSubMix(paths) ? CtlSession::SubMix : CtlSession::Params); rc != ExitOk)
        return rc;
    m = DevManager::instance();
    if (all) {
        // The full list depends on the connected amplifier's counts and features, so it can only
        // be built after connecting.
        for (const QString& a : ParamPath::all(m->outputCount(), m->maxInputCount(), m->hasMic(), m->hasSubMix())) {
            QString why;
            paths << *ParamPath::parse(a, m->outputCount(), m->maxInputCount(), &why);
        }
    }
    const DSPDevice& dev = *r.session->device();
    QJsonObject o;
    for (const ParamPath& p : paths) {
        QString why;
        // Checked again against this amplifier's own counts. A path that passes the family
        // maximum, such as out12.gain on an amplifier with fewer outputs, ends the command here
        // with a usage error.
        if (!ParamPath::parse(p.text, m->outputCount(), m->maxInputCount(), &why))
            return r.usage(why);
        if (r.opt.json)
            o[p.text] = roundedJson(dev, p);
        else if (paths.size() == 1)
            r.out << paramText(dev, p) << '\n';
        else
            r.out << p.text << '=' << paramText(dev, p) << '\n';
    }
    if (r.opt.json)
        r.json(QJsonObject{{QStringLiteral("values"), o}});
    return ExitOk;
}

// One PATH=VALUE of set or apply; where says where it came from, for the messages.
struct Edit
{
    ParamPath path;
    QString value;
    QString where;
};

std::optional<Edit> parseEdit(const QString& text, const QString& where, QString* why)
{
    // The first '=' splits path from value, so a value may itself contain '='. eq <= 0 rejects a
    // text with no '=' and one with an empty path, such as "=3".
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        *why = QStringLiteral("%1'%2' is not PATH=VALUE").arg(where, text);
        return std::nullopt;
    }
    // Checked against the family maxima only, because no amplifier is connected yet. sendEdits
    // checks again once the counts are known.
    auto p = ParamPath::parse(text.left(eq).trimmed(), DevManager::kMaxOutputs, DevManager::kMaxInputs, why);
    if (!p) {
        // where is put in front of parse's reason, e.g. "set: " or "file.txt:4: ".
        why->prepend(where);
        return std::nullopt;
    }
    return Edit{*p, text.mid(eq + 1).trimmed(), where};
}

// Checks every edit against the connected amplifier, then sends those that change
// something, as one transaction: nothing is sent when one of them is refused.
// skipSameText: an edit whose value reads as `get` prints the current one changes nothing
// (a dump of `get` holds values rounded to their printed precision).
int sendEdits(Run& r, const QList<Edit>& edits, bool skipSameText)
{
    QList<ParamPath> paths;
    for (const Edit& e : edits)
        paths << e.path;
    if (const int rc = connect(r, needsSubMix(paths) ? CtlSession::SubMix : CtlSession::Params); rc != ExitOk)
        return rc;
    const DevManager* m = DevManager::instance();
    DSPDevice& dev = *r.session->device();
    // The first pass checks every edit with apply false, so one bad path or value stops the
    // command before any change is sent.
    for (const Edit& e : edits) {
        QString why;
        if (!ParamPath::parse(e.path.text, m->outputCount(), m->maxInputCount(), &why))
            return r.usage(e.where + why);
        if (!setParam(dev, e.path, e.value, &why, false))
            return r.usage(e.where + why);
    }
    for (const Edit& e : edits) {
        // The value as written is compared with the current printed value: a line out1.gain=-3.5
        // from a get dump, with the amplifier at -3.5, sends nothing. set passes false here, and
        // setParam itself still sends nothing for a value equal to the one held.
        if (skipSameText && e.value == paramText(dev, e.path))
            continue;
        QString why;
        // The result is not checked, because the first pass has already accepted each value.
        setParam(dev, e.path, e.value, &why, true);
    }
    // setParam only queues the changes. Waiting for the queue ties the exit code to the
    // amplifier's acknowledgement.
    if (!r.session->waitForQueue())
        return r.refused(QStringLiteral("the amplifier did not acknowledge every change"));
    return ExitOk;
}

int cmdSet(Run& r)
{
    if (r.opt.args.isEmpty())
        return r.usage(QStringLiteral("set: give PATH=VALUE"));
    QList<Edit> edits;
    for (const QString& a : r.opt.args) {
        QString why;
        const auto e = parseEdit(a, QStringLiteral("set: "), &why);
        if (!e)
            return r.usage(why);
        edits << *e;
    }
    return sendEdits(r, edits, false);
}

// PATH=VALUE lines, as `get` prints them; blank lines and lines starting with # are left out.
int cmdApply(Run& r)
{
    if (r.opt.args.size() != 1)
        return r.usage(QStringLiteral("apply: give FILE or -"));
    const QString name = r.opt.args[0];
    const auto bytes = r.readArg(name, kMaxTextInput);
    if (!bytes)
        return r.usage(QStringLiteral("%1 could not be read").arg(name == QLatin1String("-") ? QStringLiteral("standard input") : name));
    const QString label = name == QLatin1String("-") ? QStringLiteral("<stdin>") : name;
    QList<Edit> edits;
    // Lines are split on '\n' only. The trimming below also removes a trailing '\r', so CRLF files
    // read the same.
    const QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString why;
        // where carries the file and the 1-based line number, e.g. "<stdin>:3: ".
        const auto e = parseEdit(line, QStringLiteral("%1:%2: ").arg(label).arg(i + 1), &why);
        if (!e)
            return r.usage(why);
        edits << *e;
    }
    if (edits.isEmpty())
        return r.usage(QStringLiteral("%1 holds no PATH=VALUE line").arg(label));
    return sendEdits(r, edits, true);
}

// ---- EQ filter files ----------------------------------------------------------------------

int cmdEq(Run& r)
{
    const QStringList& a = r.opt.args;
    if (a.size() != 3 || (a[0] != QLatin1String("export") && a[0] != QLatin1String("import")))
        return r.usage(QStringLiteral("eq: give export|import OUT FILE"));
    bool ok = false;
    // Outputs are given 1-based, so "1" becomes output 0. A non-number gives ok false.
    const int out = a[1].toInt(&ok) - 1;
    if (!ok || out < 0 || out >= DevManager::kMaxOutputs)
        return r.usage(QStringLiteral("eq: '%1' is no output").arg(a[1]));
    if (const int rc = connect(r, CtlSession::Params); rc != ExitOk)
        return rc;
    // The family maximum was checked before connecting; this checks the connected amplifier's real
    // output count.
    if (out >= DevManager::instance()->outputCount())
        return r.usage(QStringLiteral("eq: this amplifier has outputs 1..%1").arg(DevManager::instance()->outputCount()));
    DataManager* dm = r.session->dataManager();
    // The filter flows work on the data manager's selected and EQ channels, so both are set to
    // this one output first.
    dm->selectChannel(out);
    dm->setEQChannels({dm->channel(out)});
    const bool stdio = a[2] == QLatin1String("-");
    // Standard input and output go through a file of their own (the filter flows read and
    // write files), named so that the flows' notices say where the filters went.
    const bool exporting = a[0] == QLatin1String("export");
    // The temporary folder and the file in it are removed when temp goes out of scope at any
    // return.
    QTemporaryDir temp;
    if (stdio && !temp.isValid())
        return r.refused(QStringLiteral("no temporary folder could be made"));
    // The file inside the temporary folder is named "standard output" or "standard input".
    const QString file = stdio ? temp.filePath(exporting ? QStringLiteral("standard output") : QStringLiteral("standard input"))
                               : a[2];
    if (exporting) {
        if (!EQFilterFlows::exportFiltersTo(file))
            return ExitRefused;
        if (stdio) {
            const auto bytes = r.readArg(file, kMaxTextInput);
            if (!bytes)
                return r.refused(QStringLiteral("the exported filters could not be read back"));
            r.raw(*bytes);
        }
        return ExitOk;
    }
    if (stdio) {
        // a[2] is "-" here, so readArg reads the buffer that runCtl filled from standard input.
        const auto bytes = r.readArg(a[2], kMaxTextInput);
        if (!bytes)
            return r.usage(QStringLiteral("standard input could not be read"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size())
            return r.refused(QStringLiteral("no temporary file could be made"));
    }
    if (!EQFilterFlows::importFiltersFrom(file))
        return ExitRefused;
    // The import only queues the band changes. The wait ties the exit code to their
    // acknowledgement.
    return r.session->waitForQueue() ? ExitOk : r.refused(QStringLiteral("the amplifier did not acknowledge every band"));
}

// ---- scenes -------------------------------------------------------------------------------

int cmdScene(Run& r)
{
    const QStringList& a = r.opt.args;
    const QString sub = a.value(0);
    // The forms that take exactly one position argument.
    static const QStringList withPos{QStringLiteral("save"), QStringLiteral("load"), QStringLiteral("delete"),
                                     QStringLiteral("default")};
    int pos = -1;
    if (withPos.contains(sub)) {
        // The assignment inside the condition sets pos for the steps after connecting.
        if (a.size() != 2 || (pos = positionArg(a[1])) < 0)
            return r.usage(QStringLiteral("scene %1: give a position 1..10").arg(sub));
    } else if (sub == QLatin1String("export")) {
        if (a.size() != 2)
            return r.usage(QStringLiteral("scene export: give FILE"));
    } else if (sub == QLatin1String("import")) {
        // The position of import is optional. Without it pos stays -1, and the file's own position
        // is used below.
        if (a.size() < 2 || a.size() > 3 || (a.size() == 3 && (pos = positionArg(a[2])) < 0))
            return r.usage(QStringLiteral("scene import: give FILE and, if wanted, a position 1..10"));
    } else if (sub != QLatin1String("list") || a.size() != 1) {
        return r.usage(QStringLiteral("scene: give list, save N, load N, delete N, default N, export FILE or import FILE [N]"));
    }
    if (const int rc = connect(r, CtlSession::Params); rc != ExitOk)
        return rc;
    DSPDevice& dev = *r.session->device();
    const SceneFamily family = r.session->family();
    const DevManager* m = DevManager::instance();
    // pos is -1 for list, export and import without a position, so this check only catches a given
    // position beyond this amplifier's count.
    if (pos >= m->sceneCount())
        return r.usage(QStringLiteral("this amplifier has scene positions 1..%1").arg(m->sceneCount()));
    // present is false for pos -1. load, delete and default refuse an empty position.
    const bool present = pos >= 0 && dev.scenePresence().value(pos);

    if (sub == QLatin1String("list")) {
        const QJsonArray t = sceneTable(&dev);
        if (r.opt.json) {
            r.json(QJsonObject{{QStringLiteral("scenes"), t}});
            return ExitOk;
        }
        for (const QJsonValue& v : t) {
            const QJsonObject o = v.toObject();
            r.out << o.value(QStringLiteral("position")).toInt() << '\t'
                  << (o.value(QStringLiteral("present")).toBool() ? "present" : "empty");
            if (o.value(QStringLiteral("default")).toBool())
                r.out << "\tdefault";
            if (o.value(QStringLiteral("loaded")).toBool())
                r.out << "\tloaded";
            r.out << '\n';
        }
        return ExitOk;
    }
    if (sub == QLatin1String("save"))
        return dev.paraOperation(SceneOperation::Save, pos) ? ExitOk : r.refused(QStringLiteral("scene %1 was not saved").arg(pos + 1));
    if (sub == QLatin1String("load")) {
        if (!present)
            return r.refused(QStringLiteral("scene %1 is empty").arg(pos + 1));
        // After a recall, the session's parameters are read again so that they show the recalled
        // scene.
        if (!dev.paraOperation(SceneOperation::Load, pos) || !r.session->reloadParams())
            return r.refused(QStringLiteral("scene %1 was not loaded").arg(pos + 1));
        return ExitOk;
    }
    if (sub == QLatin1String("delete")) {
        if (!present)
            return r.refused(QStringLiteral("scene %1 is empty").arg(pos + 1));
        if (!r.prompt.askQuestion(QStringLiteral("Delete scene %1 from the amplifier?").arg(pos + 1)))
            return ExitRefused;
        return dev.paraOperation(SceneOperation::Delete, pos) ? ExitOk : r.refused(QStringLiteral("scene %1 was not deleted").arg(pos + 1));
    }
    if (sub == QLatin1String("default")) {
        if (!present)
            return r.refused(QStringLiteral("scene %1 is empty").arg(pos + 1));
        if (!dev.setDefaultScene(pos) || !r.session->waitForQueue())
            return r.refused(QStringLiteral("the default scene was not set"));
        return ExitOk;
    }
    if (sub == QLatin1String("export")) {
        const int loaded = dev.loadedScene();
        // The file records the loaded position, or position 1 when no position in 0..9 is loaded.
        const int filePos = loaded >= 0 && loaded < 10 ? loaded : 0;
        if (a[1] == QLatin1String("-")) {
            const QByteArray bytes = buildSceneFile(family, dev.sceneImage(), m->maxInputCount(), m->outputCount(), filePos);
            if (bytes.isEmpty())
                return r.refused(QStringLiteral("the current tuning could not be written"));
            r.raw(bytes);
            return ExitOk;
        }
        if (!writeSceneFile(a[1], family, dev.sceneImage(), m->maxInputCount(), m->outputCount(), filePos))
            return r.refused(QStringLiteral("%1 could not be written").arg(a[1]));
        return ExitOk;
    }
    // import
    SceneFileRecord rec;
    if (a[1] == QLatin1String("-")) {
        // Without a standard input, rec stays default-constructed and goes to the validity check
        // as it is.
        if (r.in)
            rec = readSceneFile(*r.in, family);
    } else {
        rec = readSceneFile(a[1], family);
    }
    if (!rec.isValid())
        return r.refused(QStringLiteral("%1 is not a %2 scene file of this amplifier family").arg(a[1], sceneFileSuffix(family)));
    // Without a position argument, the position recorded in the file is used, which is then
    // checked against this amplifier.
    if (pos < 0)
        pos = rec.position;
    if (pos >= m->sceneCount())
        return r.refused(QStringLiteral("the file names position %1; this amplifier has 1..%2").arg(pos + 1).arg(m->sceneCount()));
    // The scene bytes go through correctSceneCrossovers for this family before they are written.
    correctSceneCrossovers(rec.data, family);
    // Written, recalled and read again: the imported scene both fills the position and becomes the
    // live tuning.
    if (!dev.writeScene(rec.data.constData(), int(rec.data.size()), pos) || !dev.paraOperation(SceneOperation::Load, pos) ||
        !r.session->reloadParams())
        return r.refused(QStringLiteral("the scene was not written into position %1").arg(pos + 1));
    return ExitOk;
}

// ---- backup and restore -------------------------------------------------------------------

QString currentFileName(SceneFamily family) { return QStringLiteral("current") + sceneFileSuffix(family); }

bool writeJsonFile(const QString& path, const QJsonObject& o)
{
    // QSaveFile writes to a temporary file and commit renames it into place, so a failed write
    // leaves no half-written manifest.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return f.commit();
}

// A folder written beside its target under a hidden name, then renamed into the target's
// place (an existing target is moved aside first and removed once the new one is in place).
// Removed when destroyed uncommitted.
class StagedFolder
{
public:
    // Only the names are computed here; nothing touches the disk until create.
    explicit StagedFolder(const QString& target)
        : m_target(target)
        , m_path(siblingName(target, QStringLiteral("new")))
    {
    }
    ~StagedFolder()
    {
        // A commit that failed leaves m_committed false, so the staged folder is removed with its
        // contents.
        if (m_created && !m_committed)
            QDir(m_path).removeRecursively();
    }
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    QString path() const { return m_path; }
    // QDir::mkdir also fails when the folder already exists.
    bool create() { return m_created = QDir().mkdir(m_path); }
    bool commit()
    {
        QDir parent = QFileInfo(m_target).dir();
        QString aside;
        if (QFileInfo::exists(m_target)) {
            aside = siblingName(m_target, QStringLiteral("old"));
            // The old target is moved aside so that the staged folder can take its name.
            if (!parent.rename(m_target, aside))
                return false;
        }
        if (!parent.rename(m_path, m_target)) {
            // When the staged folder cannot be renamed, the old target is moved back, leaving
            // things as they were before the commit.
            if (!aside.isEmpty())
                parent.rename(aside, m_target);
            return false;
        }
        m_committed = true;
        // The old backup is removed only after the new one is in place.
        if (!aside.isEmpty())
            QDir(aside).removeRecursively();
        return true;
    }

private:
    static QString siblingName(const QString& target, const QString& what)
    {
        const QFileInfo t(target);
        // For a target "backups/amp" this gives "backups/.amp.new-PID" and "backups/.amp.old-PID".
        // The process id keeps two runs' folders apart.
        return t.dir().filePath(QStringLiteral(".%1.%2-%3").arg(t.fileName(), what).arg(QCoreApplication::applicationPid()));
    }

    QString m_target;
    QString m_path;
    bool m_created = false;
    bool m_committed = false;
};

int cmdBackup(Run& r)
{
    if (r.opt.args.size() != 1)
        return r.usage(QStringLiteral("backup: give DIR"));
    const QString dir = r.opt.args[0];
    // Model is needed for the manifest's identity fields and SubMix for the sub-mix block kept
    // with the settings.
    if (const int rc = connect(r, CtlSession::Model | CtlSession::SubMix); rc != ExitOk)
        return rc;
    DSPDevice& dev = *r.session->device();
    const SceneFamily family = r.session->family();
    const DevManager* m = DevManager::instance();
    const QFileInfo target(dir);
    // A folder holding manifest.json counts as an earlier backup, and only --yes may replace it.
    const bool replacing = QFileInfo::exists(QDir(dir).filePath(QLatin1String(kManifestName)));
    if (replacing && !r.opt.yes)
        return r.refused(QStringLiteral("%1 already holds a backup; give --yes to replace it").arg(dir));
    // Otherwise the target must be absent or an empty folder. A file, or a folder with other
    // content, is refused.
    if (target.exists() && (!target.isDir() || (!replacing && !QDir(dir).isEmpty())))
        return r.refused(QStringLiteral("%1 is not an empty folder nor a backup; give a new or empty folder").arg(dir));
    // The backup is written into a fresh folder beside the target and put in its place only
    // when complete: a failure part way leaves an earlier backup as it was.
    if (!QDir().mkpath(target.absolutePath()))
        return r.refused(QStringLiteral("%1 could not be created").arg(target.absolutePath()));
    // target.absolutePath() is the target's parent folder. It was created just above so that the
    // staged sibling can be made in it.
    StagedFolder staged(target.absoluteFilePath());
    if (!staged.create())
        return r.refused(QStringLiteral("%1 could not be created").arg(staged.path()));
    // Messages name the folder the user gave, while the files go into the staged one.
    const QString finalDir = dir;
    const QString dirPath = staged.path();

    const int inputs = m->maxInputCount();
    const int outputs = m->outputCount();
    const int def = dev.getDefaultScene();
    const int loaded = dev.loadedScene();
    const int curPos = loaded >= 0 && loaded < 10 ? loaded : 0;
    if (!writeSceneFile(QDir(dirPath).filePath(currentFileName(family)), family, dev.sceneImage(), inputs, outputs, curPos))
        return r.refused(QStringLiteral("the current tuning could not be written to %1").arg(finalDir));

    QJsonArray scenes;
    const QList<bool> present = dev.scenePresence();
    const int size = dev.sceneImageSize();
    // Only present positions are read and written, each as a whole scene file. The manifest lists
    // them with 1-based positions.
    for (int pos = 0; pos < qMin(m->sceneCount(), int(present.size())); ++pos) {
        if (!present.at(pos))
            continue;
        // A zeroed buffer of the device's scene image size, filled by readScene.
        QByteArray scene(size, '\0');
        if (!dev.readScene(scene.data(), size, pos))
            return r.refused(QStringLiteral("scene %1 could not be read").arg(pos + 1));
        const QString name = wholeSceneFileName(pos, family);
        if (!writeSceneFile(QDir(dirPath).filePath(name), family, scene, inputs, outputs, pos))
            return r.refused(QStringLiteral("%1 could not be written").arg(name));
        scenes << QJsonObject{{QStringLiteral("position"), pos + 1}, {QStringLiteral("file"), name}};
    }
    r.prompt.endProgress();

    // The settings are taken from the ImageDevice's parameter image.
    auto* img = qobject_cast<ImageDevice*>(&dev);
    const ParamImage& im = img->image();
    QJsonObject settings{
        {QStringLiteral("sourceVolume"), im.getSourceVolume()}, {QStringLiteral("sourceSwitch"), im.getSourceSwitch()},
        {QStringLiteral("mainVolume"), im.getMainVolume()},     {QStringLiteral("mainSwitch"), im.getMainSwitch()},
        {QStringLiteral("relayMask"), im.getRelayMask()},       {QStringLiteral("remoteTime"), im.getRemoteTime()},
        {QStringLiteral("sourcePriority"), im.getSourcePriority()}, {QStringLiteral("source"), im.getSource()},
        {QStringLiteral("subMix"), QString::fromLatin1(dev.subMixBlock().toBase64())},
    };
    QJsonObject manifest{
        {QStringLiteral("format"), QLatin1String(kManifestFormat)},
        {QStringLiteral("formatVersion"), kManifestVersion},
        {QStringLiteral("tool"), QStringLiteral("tavoctl ") + QLatin1String(TAVO_VERSION)},
        {QStringLiteral("date"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("family"), r.session->familyName()},
        {QStringLiteral("productId"), hex(quint32(dev.productId()), 4)},
        {QStringLiteral("model"), dev.productModelString()},
        {QStringLiteral("productCode"), hex(dev.productCode(), 8)},
        {QStringLiteral("firmware"), firmwareText(firmwareWord(&dev))},
        {QStringLiteral("current"), currentFileName(family)},
        {QStringLiteral("defaultScene"), def >= 0 && def < 10 ? QJsonValue(def + 1) : QJsonValue()},
        {QStringLiteral("scenes"), scenes},
        {QStringLiteral("settings"), settings},
    };
    if (!writeJsonFile(QDir(dirPath).filePath(QLatin1String(kManifestName)), manifest))
        return r.refused(QStringLiteral("the manifest could not be written to %1").arg(finalDir));
    // Everything above wrote only into the staged folder. Any earlier return left the earlier
    // backup untouched, and the staged folder is removed.
    if (!staged.commit())
        return r.refused(QStringLiteral("the new backup could not be put in place of %1; the earlier one is kept").arg(finalDir));
    return ExitOk;
}

// The byte offset of the microphone words in the sub-mix block: the word index times 4 bytes.
constexpr int kMicBlockStart = 4 * DSPDevice::kMicOnWord;

// Whether live commands alone move an amplifier holding `now` to `wanted`: after the
// commands of the difference every byte agrees.
bool liveCommandsReach(const ParamImage& now, const QByteArray& wanted)
{
    // Works on a copy: each command the diff yields is applied to the current bytes, and the
    // result is compared with wanted. Any byte that no command covers keeps its old value and
    // makes the result false.
    const ImageLayout& l = now.layout();
    const ImageDiff::Reach reach{now.outputCount(), now.inputCount()};
    QByteArray next = now.bytes();
    for (const ImageEdit& e : ImageDiff::commands(l, next, wanted, reach))
        ImageDiff::apply(l, next, e, reach);
    return next == wanted;
}

// A backup as read from its folder; every file checked before anything is sent.
struct Backup
{
    QString family;
    QByteArray current;
    // Indexed by 0-based position. present marks which positions the backup holds.
    QByteArray scenes[SceneLayout::kPositionCount];
    bool present[SceneLayout::kPositionCount] = {};
    // -1 means the backup names no default.
    int defaultScene = -1;
    QJsonObject settings;
};

bool readBackup(const QString& dir, SceneFamily family, Backup* b, QString* error)
{
    QFile f(QDir(dir).filePath(QLatin1String(kManifestName)));
    // The size is checked before readAll, so an oversized manifest is never loaded. A missing
    // manifest gets the same message.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxManifestSize) {
        *error = QStringLiteral("%1 holds no backup manifest").arg(dir);
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    const QJsonObject o = doc.object();
    // A parse error or another format value is refused. A document that is not an object gives an
    // empty object and so fails the format check.
    if (pe.error != QJsonParseError::NoError || o.value(QStringLiteral("format")).toString() != QLatin1String(kManifestFormat)) {
        *error = QStringLiteral("%1: the manifest is not a tavo backup manifest").arg(dir);
        return false;
    }
    b->family = o.value(QStringLiteral("family")).toString();
    const QString own = family == SceneFamily::I16O16 ? QStringLiteral("16x16") : QStringLiteral("8x12");
    if (b->family != own) {
        *error = QStringLiteral("this backup is of a %1 amplifier (%2); the connected one is %3")
                     .arg(b->family, o.value(QStringLiteral("model")).toString(), own);
        return false;
    }
    // File names come from the manifest: only plain names inside the folder are read.
    auto fileIn = [&](const QString& name) -> QString {
        // Names with a separator or a leading dot are refused. This keeps out "../x", absolute
        // paths and hidden names such as the staging folders.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
            return QString();
        return QDir(dir).filePath(name);
    };
    const QString cur = fileIn(o.value(QStringLiteral("current")).toString());
    const SceneFileRecord c = cur.isEmpty() ? SceneFileRecord() : readSceneFile(cur, family);
    if (!c.isValid()) {
        *error = QStringLiteral("%1: the current tuning file is missing or damaged").arg(dir);
        return false;
    }
    b->current = c.data;
    for (const QJsonValue& v : o.value(QStringLiteral("scenes")).toArray()) {
        const int pos = v.toObject().value(QStringLiteral("position")).toInt() - 1;
        const QString path = fileIn(v.toObject().value(QStringLiteral("file")).toString());
        // Positions must be 1..kPositionCount in the manifest, so 0..kPositionCount-1 here.
        if (pos < 0 || pos >= SceneLayout::kPositionCount || path.isEmpty()) {
            *error = QStringLiteral("%1: the manifest names a scene it cannot hold").arg(dir);
            return false;
        }
        const SceneFileRecord s = readSceneFile(path, family);
        if (!s.isValid()) {
            *error = QStringLiteral("%1 is missing or damaged").arg(path);
            return false;
        }
        // A position listed twice keeps the last file read.
        b->scenes[pos] = s.data;
        b->present[pos] = true;
    }
    const QJsonValue def = o.value(QStringLiteral("defaultScene"));
    // A missing or non-number default gives -1, and any number outside the positions also becomes
    // -1.
    b->defaultScene = def.isDouble() ? def.toInt() - 1 : -1;
    if (b->defaultScene < -1 || b->defaultScene >= SceneLayout::kPositionCount)
        b->defaultScene = -1;
    // May be empty. The target image then keeps the amplifier's own settings.
    b->settings = o.value(QStringLiteral("settings")).toObject();
    return true;
}

int cmdRestore(Run& r)
{
    if (r.opt.args.size() != 1)
        return r.usage(QStringLiteral("restore: give DIR"));
    const QString dir = r.opt.args[0];
    if (!QFileInfo(dir).isDir())
        return r.usage(QStringLiteral("%1 is no folder").arg(dir));
    // SubMix is needed because the backup's sub-mix block is compared and sent.
    if (const int rc = connect(r, CtlSession::SubMix); rc != ExitOk)
        return rc;
    auto* dev = r.session->imageDevice();
    const SceneFamily family = r.session->family();
    Backup b;
    QString why;
    if (!readBackup(dir, family, &b, &why))
        return r.refused(why);
    const int size = dev->sceneImageSize();
    const int positions = qMin(DevManager::instance()->sceneCount(), SceneLayout::kPositionCount);
    const QList<bool> present = dev->scenePresence();

    // The image the backup describes, for the comparison of the current tuning.
    ParamImage target(dev->image().layout());
    // target starts as the amplifier's whole image, then takes the backup's scene part and, when
    // present, its settings. Bytes the backup does not hold stay as they are.
    target.replaceImage(dev->image().bytes());
    target.replaceScene(b.current.constData(), int(b.current.size()));
    const QJsonObject& st = b.settings;
    if (!st.isEmpty()) {
        // Source volume, main volume and the two switches go in one call.
        target.setMainVolume(st.value(QStringLiteral("sourceVolume")).toDouble(), st.value(QStringLiteral("mainVolume")).toDouble(),
                             st.value(QStringLiteral("sourceSwitch")).toBool(), st.value(QStringLiteral("mainSwitch")).toBool());
        target.setRelayMask(st.value(QStringLiteral("relayMask")).toInt());
        target.setRemoteTime(st.value(QStringLiteral("remoteTime")).toInt());
        target.setSourcePriority(st.value(QStringLiteral("sourcePriority")).toInt());
        target.setSource(st.value(QStringLiteral("source")).toInt());
    }

    // The backup's sub-mix and microphone block (microphone EQ included), when it holds one.
    // An amplifier without a microphone keeps its own microphone words.
    QByteArray subTarget;
    const QByteArray subNow = dev->subMixBlock();
    const QByteArray subSaved = QByteArray::fromBase64(st.value(QStringLiteral("subMix")).toString().toLatin1());
    // The saved block is used only when both it and the amplifier's block have exactly kSubMixSize
    // bytes. Otherwise subTarget stays empty.
    if (subSaved.size() == DSPDevice::kSubMixSize && subNow.size() == DSPDevice::kSubMixSize) {
        subTarget = subSaved;
        if (!DevManager::instance()->hasMic())
            subTarget.replace(kMicBlockStart, DSPDevice::kSubMixSize - kMicBlockStart, subNow.mid(kMicBlockStart));
    }
    const QList<ImageEdit> subEdits = ImageDiff::subMixCommands(subNow, subTarget);

    // What would change: positions, the default, the current tuning.
    QStringList changes;
    QList<int> toWrite, toDelete;
    for (int pos = 0; pos < positions; ++pos) {
        if (b.present[pos]) {
            QByteArray now(size, '\0');
            // Positions that are empty now are not read: an empty position holding a backup scene
            // is always written.
            if (present.value(pos) && !dev->readScene(now.data(), size, pos))
                return r.refused(QStringLiteral("scene %1 could not be read").arg(pos + 1));
            if (!present.value(pos)) {
                changes << QStringLiteral("scene %1: write (empty now)").arg(pos + 1);
                toWrite << pos;
            } else if (now != b.scenes[pos]) {
                changes << QStringLiteral("scene %1: write (differs)").arg(pos + 1);
                toWrite << pos;
            }
        } else if (present.value(pos)) {
            changes << QStringLiteral("scene %1: delete").arg(pos + 1);
            toDelete << pos;
        }
    }
    r.prompt.endProgress();
    if (b.defaultScene >= 0 && b.defaultScene != dev->getDefaultScene())
        changes << QStringLiteral("default scene: %1 -> %2").arg(dev->getDefaultScene() + 1).arg(b.defaultScene + 1);
    // When no sub-mix command is needed, the current sub-mix is compared with itself and adds no
    // difference.
    const QStringList tuning = tuningDifferences(dev->image(), target, subNow, subEdits.isEmpty() ? subNow : subTarget);
    for (const QString& t : tuning)
        changes << QStringLiteral("current: ") + t;
    // --dry-run only lists the planned changes and sends nothing.
    if (r.opt.dryRun) {
        if (changes.isEmpty())
            r.out << "nothing to change\n";
        for (const QString& c : changes)
            r.out << c << '\n';
        return ExitOk;
    }
    if (changes.isEmpty())
        return ExitOk;
    // Stopped half way, the amplifier would hold a mix of its tuning and the backup's.
    const SignalShield shield("tavoctl: a restore is being written: Ctrl+C and termination are ignored until it has "
                              "finished\n",
                              r.errFd);

    // The current tuning: the image read at connect (the amplifier's now: tavoctl holds it)
    // moves to the backup's with the fewest live commands. Only when the two differ in bytes
    // no live command carries does the scene travel whole: written into a position, recalled
    // from there, then that position gets its own content back.
    if (!liveCommandsReach(dev->image(), target.bytes())) {
        // The default position, or position 1, carries the scene. That position is then reconciled
        // like any other below.
        int slot = b.defaultScene >= 0 && b.defaultScene < positions ? b.defaultScene : 0;
        if (!dev->writeScene(b.current.constData(), int(b.current.size()), slot) || !dev->paraOperation(SceneOperation::Load, slot)
            || !r.session->reloadParams())
            return r.refused(QStringLiteral("the current tuning was not restored"));
        r.prompt.endProgress();
        // The carrier position now holds the current tuning. It is rewritten with its backup
        // scene, or deleted when the backup has none there.
        if (b.present[slot]) {
            if (!toWrite.contains(slot))
                toWrite << slot;
        } else if (!toDelete.contains(slot)) {
            toDelete << slot;
        }
    }
    // These queue live commands toward the target image and sub-mix. The wait below confirms them
    // before any scene is stored.
    dev->moveToImage(target.bytes());
    if (!subEdits.isEmpty())
        dev->moveSubMixTo(subTarget);
    if (!r.session->waitForQueue())
        return r.refused(QStringLiteral("the amplifier did not acknowledge every setting"));
    for (int pos : toWrite) {
        // Scene writes come after the live tuning, so a carrier position gets its own content back
        // last.
        if (!dev->writeScene(b.scenes[pos].constData(), size, pos))
            return r.refused(QStringLiteral("scene %1 was not written").arg(pos + 1));
    }
    r.prompt.endProgress();
    for (int pos : toDelete) {
        // Straight to the amplifier: the device object's delete would recall another scene
        // when the default goes.
        const qint32 p = qToLittleEndian<qint32>(pos);
        if (!dev->sendCmdSync(CmdDeleteScene, &p, 4))
            return r.refused(QStringLiteral("scene %1 was not deleted").arg(pos + 1));
    }
    // The default position is set again after any scene write or delete, else only when it
    // differs.
    const bool scenesTouched = !toWrite.isEmpty() || !toDelete.isEmpty();
    // A restore whose backup names no default never sets one.
    if (b.defaultScene >= 0 && (scenesTouched || b.defaultScene != dev->getDefaultScene())) {
        const qint32 p = qToLittleEndian<qint32>(b.defaultScene);
        if (!dev->sendCmdSync(CmdSetDefaultScene, &p, 4))
            return r.refused(QStringLiteral("the default scene was not set"));
    }
    // Read again so that the final comparison uses the amplifier's real state, not the queued
    // values.
    if (!r.session->reloadParams())
        return r.refused(QStringLiteral("the restored parameters could not be read back"));
    // The default position and the stored scenes were set above, apart from the tuning.
    const QStringList left = tuningDifferences(dev->image(), target, {}, {}, true);
    // Every difference left is reported on a line of its own, and the restore ends with
    // ExitRefused.
    if (!left.isEmpty()) {
        for (const QString& t : left)
            r.message(QStringLiteral("still different: ") + t);
        return r.refused(QStringLiteral("the restore is incomplete"));
    }
    return ExitOk;
}

// ---- firmware -----------------------------------------------------------------------------

int cmdUpgrade(Run& r)
{
    if (r.opt.args.size() != 1)
        return r.usage(QStringLiteral("upgrade: give FILE"));
    // The file name itself is part of the check, so standard input cannot stand in for it.
    if (r.opt.args[0] == QLatin1String("-"))
        return r.usage(QStringLiteral("upgrade: give the firmware file itself, not -: its name is part of the check"));
    if (!QFileInfo(r.opt.args[0]).isFile())
        return r.usage(QStringLiteral("%1 is no file").arg(r.opt.args[0]));
    if (const int rc = connect(r, CtlSession::Model); rc != ExitOk)
        return rc;
    // The upgrade calls take no file argument; the absolute path is handed to the prompt
    // beforehand.
    r.prompt.setFile(QFileInfo(r.opt.args[0]).absoluteFilePath());
    DSPDevice& dev = *r.session->device();
    // Stopped half way, the amplifier would stay in its boot loader.
    const SignalShield shield("tavoctl: a firmware upgrade is running: interrupting it could leave the amplifier in its "
                              "boot loader, so Ctrl+C and termination are ignored until it has finished\n",
                              r.errFd);
    // --remote picks the remote upgrade path.
    const bool ok = r.opt.remote ? dev.remoteFirmwareUpgrade() : dev.firmwareUpgrde();
    r.prompt.endProgress();
    return ok ? ExitOk : ExitRefused;
}

} // namespace

namespace {
// Whether a command reads a file argument "-" from standard input.
bool readsStandardInput(const CtlOptions& o)
{
    // Must agree with where each command reads "-": the first argument of apply, the third of eq
    // import and the second of scene import. Anything else never reads standard input ahead.
    const QStringList& a = o.args;
    if (o.command == QLatin1String("apply"))
        return a.value(0) == QLatin1String("-");
    if (o.command == QLatin1String("eq"))
        return a.value(0) == QLatin1String("import") && a.value(2) == QLatin1String("-");
    if (o.command == QLatin1String("scene"))
        return a.value(0) == QLatin1String("import") && a.value(1) == QLatin1String("-");
    return false;
}
} // namespace

// ---- options ------------------------------------------------------------------------------

namespace {

// "--demo" takes its family as an optional next word, which the parser cannot express: the
// word is joined to the option first ("--demo 8x12" and "--demo" become "--demo=8x12" and
// "--demo=16x16").
QStringList joinDemoFamily(const QStringList& args)
{
    QStringList out;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Arguments after "--" are copied untouched, so a literal "--demo" there stays positional.
        if (a == QLatin1String("--")) {
            out << args.mid(i);
            break;
        }
        if (a == QLatin1String("--demo")) {
            const QString next = args.value(i + 1);
            // Only a known family word is taken as the value; any other next word stays an
            // argument of its own.
            if (next == QLatin1String("16x16") || next == QLatin1String("8x12")) {
                out << QStringLiteral("--demo=") + next;
                ++i;
            } else {
                // A bare --demo means 16x16.
                out << QStringLiteral("--demo=16x16");
            }
        } else {
            out << a;
        }
    }
    return out;
}

QString optionName(const CtlOption& o) { return QStringLiteral("--") + o.longName; }

} // namespace

CtlOptions parseCtlOptions(const QStringList& args)
{
    CtlOptions o;
    QCommandLineParser parser;
    // A group of single letters after one dash, such as "-yv", reads as several short options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    QList<QPair<const CtlOption*, QCommandLineOption>> defs;
    for (const CtlOption& d : ctlOptionDefs()) {
        QStringList names{d.longName};
        if (!d.shortName.isEmpty())
            names.prepend(d.shortName);
        QCommandLineOption opt = d.valueName.isEmpty() ? QCommandLineOption(names, d.help)
                                                       : QCommandLineOption(names, d.help, d.valueName);
        parser.addOption(opt);
        // Each definition is paired with its parser option for the placement check further down.
        defs.append({&d, opt});
    }
    // A program name comes first because the parser skips the first element.
    if (!parser.parse(QStringList{QStringLiteral("tavoctl")} + joinDemoFamily(args))) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& n = unknown.first();
            // A one-letter name gets one dash and others two: an unknown "x" reads "unknown option
            // -x".
            o.error = QStringLiteral("unknown option %1%2").arg(n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), n);
        } else {
            o.error = parser.errorText();
        }
        return o;
    }
    auto isSet = [&](const QString& name) { return parser.isSet(name); };
    o.json = isSet(QStringLiteral("json"));
    o.yes = isSet(QStringLiteral("yes"));
    o.dryRun = isSet(QStringLiteral("dry-run"));
    o.remote = isSet(QStringLiteral("remote"));
    o.help = isSet(QStringLiteral("help"));
    o.version = isSet(QStringLiteral("version"));
    o.verbose = isSet(QStringLiteral("verbose"));
    o.logFile = parser.value(QStringLiteral("log"));
    o.device = parser.value(QStringLiteral("device"));
    // An option given with an empty value is an error of its own, separate from a missing option.
    if (isSet(QStringLiteral("device")) && o.device.isEmpty()) {
        o.error = QStringLiteral("--device needs a path, serial string or number");
        return o;
    }
    if (isSet(QStringLiteral("log")) && o.logFile.isEmpty()) {
        o.error = QStringLiteral("--log needs a file name");
        return o;
    }
    if (isSet(QStringLiteral("demo"))) {
        const QString fam = parser.value(QStringLiteral("demo"));
        if (fam != QLatin1String("16x16") && fam != QLatin1String("8x12")) {
            o.error = QStringLiteral("--demo takes 16x16 or 8x12, not '%1'").arg(fam);
            return o;
        }
        o.demo = fam;
    }
    o.demoReset = isSet(QStringLiteral("demo-reset"));
    // --demo-reset is accepted only together with --demo.
    if (o.demoReset && o.demo.isEmpty()) {
        o.error = QStringLiteral("--demo-reset belongs to --demo");
        return o;
    }
    QStringList rest = parser.positionalArguments();
    if (!rest.isEmpty() && rest.first() == QLatin1String("help")) {
        // "help COMMAND" is "COMMAND --help".
        rest.removeFirst();
        o.help = true;
        // "help" alone and "help set" are accepted; "help set get" is refused.
        if (rest.size() > 1) {
            o.error = QStringLiteral("help takes one command");
            return o;
        }
    }
    if (!rest.isEmpty()) {
        o.command = rest.takeFirst();
        o.args = rest;
        // An unknown command gets the nearest known name as a suggestion when ctlSuggestion finds
        // one. The command is cleared so that help shows nothing for it.
        if (!ctlCommand(o.command)) {
            o.error = QStringLiteral("unknown command '%1'").arg(o.command);
            const QString near = ctlSuggestion(o.command);
            if (!near.isEmpty())
                o.error += QStringLiteral("; did you mean '%1'?").arg(near);
            o.command.clear();
            return o;
        }
    }
    // Help and version skip the command and placement checks, so "tavoctl --help" needs no
    // command.
    if (o.help || o.version)
        return o;
    if (o.command.isEmpty()) {
        o.error = QStringLiteral("no command given");
        return o;
    }
    for (const auto& d : defs) {
        // An option with an empty commands list belongs to every command.
        if (d.first->commands.isEmpty() || !parser.isSet(d.second))
            continue;
        bool belongs = d.first->commands.contains(o.command);
        // Of scene's forms only the list prints data.
        if (belongs && d.first->longName == QLatin1String("json") && o.command == QLatin1String("scene"))
            belongs = o.args.value(0) == QLatin1String("list");
        // A misplaced option reports its own misplaced text when it has one, else a general
        // sentence.
        if (!belongs) {
            o.error = d.first->misplaced.isEmpty() ? QStringLiteral("%1 does not belong to %2").arg(optionName(*d.first), o.command)
                                                   : d.first->misplaced;
            return o;
        }
    }
    // The error is set but o is still returned whole, as it is at every other check.
    if ((o.command == QLatin1String("list") || o.command == QLatin1String("info")) && !o.args.isEmpty())
        o.error = QStringLiteral("%1 takes no arguments").arg(o.command);
    return o;
}

namespace {

// Text broken into lines of at most width characters, at spaces.
QString wrapped(const QString& text, int width)
{
    QString out;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word longer than width gets a line of its own and is not broken.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return out + line;
}

QString optionLine(const CtlOption& d)
{
    // Four spaces line long-only options up under the "-x, " of the others.
    QString names = d.shortName.isEmpty() ? QStringLiteral("    ") : QStringLiteral("-%1, ").arg(d.shortName);
    names += optionName(d);
    if (!d.valueName.isEmpty())
        names += d.longName == QLatin1String("demo") ? QStringLiteral(" [%1]").arg(d.valueName)
                                                     : QLatin1Char(' ') + d.valueName;
    // A negative field width pads on the right, so the names are left-aligned in 24 columns.
    return QStringLiteral("  %1 %2\n").arg(names, -24).arg(d.help);
}

} // namespace

QString ctlHelp()
{
    QString t = QStringLiteral("Usage: tavoctl [options] COMMAND [ARGS]\n"
                               "The amplifier from a shell: the same amplifier, scenes and files as the tavo window.\n"
                               "\nCommands:\n");
    for (const CtlCommand& c : ctlCommands()) {
        for (const CtlUsage& u : c.usages) {
            const QString form = u.args.isEmpty() ? c.name : c.name + QLatin1Char(' ') + u.args;
            // A form of up to 26 characters shares its line with the summary, padded to 26
            // columns. A longer form gets a line of its own, and the summary starts on the next
            // line, indented to the same column.
            t += u.summary.isEmpty() || form.size() > 26 ? QStringLiteral("  %1\n").arg(form) : QStringLiteral("  %1 ").arg(form, -26);
            if (!u.summary.isEmpty())
                t += (form.size() > 26 ? QStringLiteral("  %1 ").arg(QString(), -26) : QString()) + u.summary + QLatin1Char('\n');
        }
    }
    t += QStringLiteral("\nPaths (outputs, inputs, bands and scenes count from 1):\n");
    for (const QString& l : ctlPathHelp())
        t += QStringLiteral("  ") + l + QLatin1Char('\n');
    t += QStringLiteral("\nOptions:\n");
    for (const CtlOption& d : ctlOptionDefs())
        t += optionLine(d);
    t += QStringLiteral("\n'tavoctl help COMMAND' or 'tavoctl COMMAND --help' tells more about one command.\n\n");
    QStringList codes;
    for (const auto& e : ctlExitCodes())
        codes << QStringLiteral("%1 %2").arg(e.first).arg(e.second.section(QLatin1Char(':'), 0, 0));
    t += wrapped(QStringLiteral("Exit status: ") + codes.join(QStringLiteral(", ")) + QLatin1Char('.'), 90) + QLatin1Char('\n');
    return t;
}

QString ctlCommandHelp(const QString& name)
{
    const CtlCommand* c = ctlCommand(name);
    // An unknown name falls back to the general help.
    if (!c)
        return ctlHelp();
    QString t;
    for (const CtlUsage& u : c->usages)
        t += QStringLiteral("%1 tavoctl [options] %2%3\n")
                 .arg(t.isEmpty() ? QStringLiteral("Usage:") : QStringLiteral("      "), c->name,
                      u.args.isEmpty() ? QString() : QLatin1Char(' ') + u.args);
    t += QLatin1Char('\n') + wrapped(c->details, 90) + QLatin1Char('\n');
    if (c->argKind == QLatin1String("paths") || c->argKind == QLatin1String("assignments")) {
        t += QStringLiteral("\nPaths (outputs, inputs, bands and scenes count from 1):\n");
        for (const QString& l : ctlPathHelp())
            t += QStringLiteral("  ") + l + QLatin1Char('\n');
    }
    QString own;
    for (const CtlOption& d : ctlOptionDefs())
        if (d.commands.contains(c->name))
            own += optionLine(d);
    if (!own.isEmpty())
        t += QStringLiteral("\nOptions of %1:\n").arg(c->name) + own;
    t += QStringLiteral("\nThe options of every command: 'tavoctl --help'.\n");
    return t;
}

QString ctlVersion() { return QStringLiteral("tavoctl %1\n").arg(QLatin1String(TAVO_VERSION)); }

QString ctlLogHeader()
{
    // The build's date and time come from the compiler's __DATE__ and __TIME__.
    return Logging::headerLine(QStringLiteral("tavoctl"), QLatin1String(TAVO_VERSION), QStringLiteral(__DATE__ " " __TIME__));
}

namespace {
// A command that talks to one amplifier, through one session for the whole run.
int runOnAmplifier(Run& r)
{
    // The session's constructor flag is true only for upgrade.
    CtlSession session(r.opt.command == QLatin1String("upgrade"));
    r.session = &session;
    const QString& c = r.opt.command;
    // Any command not named here falls through to upgrade. list is handled in runCtl, and
    // parseCtlOptions has already refused unknown commands.
    const int rc = c == QLatin1String("info")    ? cmdInfo(r)
                 : c == QLatin1String("get")     ? cmdGet(r)
                 : c == QLatin1String("set")     ? cmdSet(r)
                 : c == QLatin1String("apply")   ? cmdApply(r)
                 : c == QLatin1String("eq")      ? cmdEq(r)
                 : c == QLatin1String("scene")   ? cmdScene(r)
                 : c == QLatin1String("backup")  ? cmdBackup(r)
                 : c == QLatin1String("restore") ? cmdRestore(r)
                                                 : cmdUpgrade(r);
    r.session = nullptr;
    return rc;
}
} // namespace

int runCtl(const CtlOptions& options, QTextStream& out, std::FILE* err, bool errIsTerminal, bool inIsTerminal, QIODevice* in)
{
    ConsolePrompt prompt(err, options.yes);
    prompt.setTerminal(errIsTerminal, inIsTerminal);
    // The console prompt becomes the global UserPrompt for the run, so device code that reports or
    // asks reaches this console. The previous prompt is put back at the end.
    UserPrompt* previous = UserPrompt::instance();
    UserPrompt::setInstance(&prompt);
    int rc = ExitUsage;
    {
        // Run lives in this block, so it is gone before the previous prompt is restored.
        Run r{options, out, prompt, in};
        r.errFd = fileno(err);
        if (!options.error.isEmpty()) {
            r.message(options.error);
            std::fputs("Try 'tavoctl --help'.\n", err);
        } else if (options.help) {
            out << (options.command.isEmpty() ? ctlHelp() : ctlCommandHelp(options.command));
            rc = ExitOk;
        } else if (options.version) {
            out << ctlVersion();
            rc = ExitOk;
        } else {
            // Standard input is read whole before the amplifier is opened: in a pipe such as
            // "tavoctl get | tavoctl apply -" the first run holds the amplifier until it ends.
            QBuffer input;
            if (readsStandardInput(options) && in) {
                // limit + 1 bytes are buffered so that readArg can still tell an oversized input
                // from one at the limit.
                input.setData(readUpTo(*in, kMaxTextInput + 1));
                input.open(QIODevice::ReadOnly);
                r.in = &input;
            }
            // The amplifier every open of this run takes.
            const QString previousSelection = HidDevice::selection();
            // The user's --device steers every open of this run; an empty value sets no selection.
            HidDevice::setSelection(options.device);
            const QString& c = options.command;
            bool listed = false;
            const QList<HidAmplifier> amps = HidDevice::present(DSPDevice::kVendorId, HidDevice::amplifierProductIds(), &listed);
            // A --device that names no enumerated amplifier stops the run before any open. When
            // the transport cannot enumerate, the selection goes to the open as it is.
            if (!options.device.isEmpty() && listed && HidDevice::find(amps, options.device) < 0) {
                r.message(QStringLiteral("no amplifier is %1 (tavoctl list shows them)").arg(options.device));
                rc = ExitNoAmplifier;
            } else if (c == QLatin1String("list")) {
                rc = cmdList(r);
            } else {
                rc = runOnAmplifier(r);
            }
            // The earlier selection comes back whatever the command returned.
            HidDevice::setSelection(previousSelection);
            prompt.endProgress();
        }
        out.flush();
    }
    UserPrompt::setInstance(previous);
    return rc;
}
