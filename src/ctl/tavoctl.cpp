#include "ctl/tavoctl.h"

#include "core/userprompt.h"
#include "ctl/consoleprompt.h"
#include "ctl/ctlsession.h"
#include "ctl/parampath.h"
#include "ctl/tuningdiff.h"
#include "device/devmanager.h"
#include "device/imagediff.h"
#include "device/imagedevice.h"
#include "model/datamanager.h"
#include "scenes/eqfilterflows.h"
#include "scenes/scenefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <QtEndian>

#ifndef TAVO_VERSION
#define TAVO_VERSION "0"
#endif

namespace {

constexpr const char* kManifestName = "manifest.json";
constexpr const char* kManifestFormat = "tavo-backup";
constexpr int kManifestVersion = 1;
constexpr qint64 kMaxManifestSize = 1024 * 1024;

// What one run shares between the command functions.
struct Run
{
    const CtlOptions& opt;
    QTextStream& out;
    ConsolePrompt& prompt;
    CtlSession* session = nullptr;

    void message(const QString& text) { prompt.showNotice(text, QString(), true); }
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
    void json(const QJsonValue& v)
    {
        const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
        out << doc.toJson(QJsonDocument::Indented);
        out.flush();
    }
};

QString hex(quint32 v, int width) { return QStringLiteral("0x%1").arg(v, width, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x")); }

QString firmwareText(quint32 v)
{
    return QStringLiteral("V%1.%2.%3").arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

quint32 firmwareWord(const DSPDevice* dev)
{
    auto* img = qobject_cast<const ImageDevice*>(dev);
    return img ? img->image().firmwareVersion() : 0;
}

QString familyOf(const DSPDevice* dev) { return dev->devType() == 1 ? QStringLiteral("16x16") : QStringLiteral("8x12"); }

// A position given by the user (1..10) as 0..9, or -1.
int positionArg(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 1 && n <= SceneLayout::kPositionCount ? n - 1 : -1;
}

int connect(Run& r, int needs)
{
    QString why;
    const int rc = r.session->connect(needs, &why);
    if (rc != ExitOk && !why.isEmpty())
        r.message(why);
    return rc;
}

// ---- list and info ------------------------------------------------------------------------

QJsonObject identity(const DSPDevice* dev)
{
    QJsonObject o;
    o[QStringLiteral("family")] = familyOf(dev);
    o[QStringLiteral("productId")] = hex(quint32(dev->productId()), 4);
    o[QStringLiteral("model")] = dev->productModelString();
    o[QStringLiteral("productCode")] = hex(dev->productCode(), 8);
    o[QStringLiteral("firmware")] = firmwareText(firmwareWord(dev));
    o[QStringLiteral("access")] = QStringLiteral("yes");
    return o;
}

int cmdList(Run& r)
{
    const int rc = connect(r, CtlSession::Model);
    QJsonArray list;
    if (rc == ExitOk) {
        list << identity(r.session->device());
    } else {
        for (DSPDevice* dev : r.session->devices()) {
            if (!dev->isAccessDenied() && dev->heldElsewhere().isEmpty())
                continue;
            QJsonObject o;
            o[QStringLiteral("family")] = familyOf(dev);
            o[QStringLiteral("access")] = dev->isAccessDenied() ? QStringLiteral("no permission")
                                                                : QStringLiteral("in use by %1").arg(dev->heldElsewhere());
            list << o;
        }
    }
    if (r.opt.json) {
        r.json(list);
    } else {
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            QStringList cols;
            for (const char* k : {"family", "productId", "model", "productCode", "firmware"})
                cols << (o.contains(QLatin1String(k)) ? o.value(QLatin1String(k)).toString() : QStringLiteral("-"));
            cols << QStringLiteral("access: ") + o.value(QStringLiteral("access")).toString();
            r.out << cols.join(QLatin1Char('\t')) << '\n';
        }
    }
    if (list.isEmpty())
        return rc;
    return ExitOk;
}

QJsonArray sceneTable(const DSPDevice* dev)
{
    QJsonArray a;
    const QList<bool> present = dev->scenePresence();
    const int count = qMin(DevManager::instance()->sceneCount(), int(present.size()));
    for (int i = 0; i < count; ++i) {
        QJsonObject o;
        o[QStringLiteral("position")] = i + 1;
        o[QStringLiteral("present")] = present.at(i);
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
    o.remove(QStringLiteral("access"));
    o[QStringLiteral("outputs")] = m->outputCount();
    o[QStringLiteral("inputs")] = m->maxInputCount();
    o[QStringLiteral("highInputs")] = m->firstInputCount();
    o[QStringLiteral("lowInputs")] = m->secondInputCount();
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
    for (const ParamPath& p : paths)
        if (p.kind >= ParamPath::SubMix)
            return true;
    return false;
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
    const DevManager* m = nullptr;
    const bool all = paths.isEmpty();
    if (const int rc = connect(r, all || needsSubMix(paths) ? CtlSession::SubMix : CtlSession::Params); rc != ExitOk)
        return rc;
    m = DevManager::instance();
    if (all) {
        for (const QString& a : ParamPath::all(m->outputCount(), m->maxInputCount(), m->hasMic(), m->hasSubMix())) {
            QString why;
            paths << *ParamPath::parse(a, m->outputCount(), m->maxInputCount(), &why);
        }
    }
    const DSPDevice& dev = *r.session->device();
    QJsonObject o;
    for (const ParamPath& p : paths) {
        QString why;
        if (!ParamPath::parse(p.text, m->outputCount(), m->maxInputCount(), &why))
            return r.usage(why);
        if (r.opt.json)
            o[p.text] = paramJson(dev, p);
        else if (paths.size() == 1)
            r.out << paramText(dev, p) << '\n';
        else
            r.out << p.text << '=' << paramText(dev, p) << '\n';
    }
    if (r.opt.json)
        r.json(o);
    return ExitOk;
}

int cmdSet(Run& r)
{
    if (r.opt.args.isEmpty())
        return r.usage(QStringLiteral("set: give PATH=VALUE"));
    QList<QPair<ParamPath, QString>> edits;
    for (const QString& a : r.opt.args) {
        const int eq = a.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return r.usage(QStringLiteral("set: '%1' is not PATH=VALUE").arg(a));
        QString why;
        auto p = ParamPath::parse(a.left(eq), DevManager::kMaxOutputs, DevManager::kMaxInputs, &why);
        if (!p)
            return r.usage(why);
        edits.append({*p, a.mid(eq + 1)});
    }
    QList<ParamPath> paths;
    for (const auto& e : edits)
        paths << e.first;
    if (const int rc = connect(r, needsSubMix(paths) ? CtlSession::SubMix : CtlSession::Params); rc != ExitOk)
        return rc;
    const DevManager* m = DevManager::instance();
    DSPDevice& dev = *r.session->device();
    // Everything is checked before anything is sent.
    for (const auto& e : edits) {
        QString why;
        if (!ParamPath::parse(e.first.text, m->outputCount(), m->maxInputCount(), &why))
            return r.usage(why);
    }
    for (const auto& e : edits) {
        QString why;
        if (!setParam(dev, e.first, e.second, &why, false))
            return r.usage(why);
    }
    for (const auto& e : edits) {
        QString why;
        setParam(dev, e.first, e.second, &why, true);
    }
    if (!r.session->waitForQueue())
        return r.refused(QStringLiteral("the amplifier did not acknowledge every change"));
    return ExitOk;
}

// ---- EQ filter files ----------------------------------------------------------------------

int cmdEq(Run& r)
{
    const QStringList& a = r.opt.args;
    if (a.size() != 3 || (a[0] != QLatin1String("export") && a[0] != QLatin1String("import")))
        return r.usage(QStringLiteral("eq: give export|import OUT FILE"));
    bool ok = false;
    const int out = a[1].toInt(&ok) - 1;
    if (!ok || out < 0 || out >= DevManager::kMaxOutputs)
        return r.usage(QStringLiteral("eq: '%1' is no output").arg(a[1]));
    if (const int rc = connect(r, CtlSession::Params); rc != ExitOk)
        return rc;
    if (out >= DevManager::instance()->outputCount())
        return r.usage(QStringLiteral("eq: this amplifier has outputs 1..%1").arg(DevManager::instance()->outputCount()));
    DataManager* dm = r.session->dataManager();
    dm->selectChannel(out);
    dm->setEQChannels({dm->channel(out)});
    if (a[0] == QLatin1String("export"))
        return EQFilterFlows::exportFiltersTo(a[2]) ? ExitOk : ExitRefused;
    if (!EQFilterFlows::importFiltersFrom(a[2]))
        return ExitRefused;
    return r.session->waitForQueue() ? ExitOk : r.refused(QStringLiteral("the amplifier did not acknowledge every band"));
}

// ---- scenes -------------------------------------------------------------------------------

int cmdScene(Run& r)
{
    const QStringList& a = r.opt.args;
    const QString sub = a.value(0);
    static const QStringList withPos{QStringLiteral("save"), QStringLiteral("load"), QStringLiteral("delete"),
                                     QStringLiteral("default")};
    int pos = -1;
    if (withPos.contains(sub)) {
        if (a.size() != 2 || (pos = positionArg(a[1])) < 0)
            return r.usage(QStringLiteral("scene %1: give a position 1..10").arg(sub));
    } else if (sub == QLatin1String("export")) {
        if (a.size() != 2)
            return r.usage(QStringLiteral("scene export: give FILE"));
    } else if (sub == QLatin1String("import")) {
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
    if (pos >= m->sceneCount())
        return r.usage(QStringLiteral("this amplifier has scene positions 1..%1").arg(m->sceneCount()));
    const bool present = pos >= 0 && dev.scenePresence().value(pos);

    if (sub == QLatin1String("list")) {
        const QJsonArray t = sceneTable(&dev);
        if (r.opt.json) {
            r.json(t);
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
        if (!writeSceneFile(a[1], family, dev.sceneImage(), m->maxInputCount(), m->outputCount(),
                            loaded >= 0 && loaded < 10 ? loaded : 0))
            return r.refused(QStringLiteral("%1 could not be written").arg(a[1]));
        return ExitOk;
    }
    // import
    SceneFileRecord rec = readSceneFile(a[1], family);
    if (!rec.isValid())
        return r.refused(QStringLiteral("%1 is not a %2 scene file of this amplifier family").arg(a[1], sceneFileSuffix(family)));
    if (pos < 0)
        pos = rec.position;
    if (pos >= m->sceneCount())
        return r.refused(QStringLiteral("the file names position %1; this amplifier has 1..%2").arg(pos + 1).arg(m->sceneCount()));
    correctSceneCrossovers(rec.data, family);
    if (!dev.writeScene(rec.data.constData(), int(rec.data.size()), pos) || !dev.paraOperation(SceneOperation::Load, pos) ||
        !r.session->reloadParams())
        return r.refused(QStringLiteral("the scene was not written into position %1").arg(pos + 1));
    return ExitOk;
}

// ---- backup and restore -------------------------------------------------------------------

QString currentFileName(SceneFamily family) { return QStringLiteral("current") + sceneFileSuffix(family); }

bool writeJsonFile(const QString& path, const QJsonObject& o)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(o).toJson(QJsonDocument::Indented));
    return f.commit();
}

int cmdBackup(Run& r)
{
    if (r.opt.args.size() != 1)
        return r.usage(QStringLiteral("backup: give DIR"));
    const QString dir = r.opt.args[0];
    if (const int rc = connect(r, CtlSession::Model | CtlSession::SubMix); rc != ExitOk)
        return rc;
    DSPDevice& dev = *r.session->device();
    const SceneFamily family = r.session->family();
    const DevManager* m = DevManager::instance();
    if (!QDir().mkpath(dir))
        return r.refused(QStringLiteral("%1 could not be created").arg(dir));
    if (QFileInfo::exists(QDir(dir).filePath(QLatin1String(kManifestName))) && !r.opt.yes)
        return r.refused(QStringLiteral("%1 already holds a backup; give --yes to replace it").arg(dir));

    const int inputs = m->maxInputCount();
    const int outputs = m->outputCount();
    const int def = dev.getDefaultScene();
    const int loaded = dev.loadedScene();
    const int curPos = loaded >= 0 && loaded < 10 ? loaded : 0;
    if (!writeSceneFile(QDir(dir).filePath(currentFileName(family)), family, dev.sceneImage(), inputs, outputs, curPos))
        return r.refused(QStringLiteral("the current tuning could not be written to %1").arg(dir));

    QJsonArray scenes;
    const QList<bool> present = dev.scenePresence();
    const int size = dev.sceneImageSize();
    for (int pos = 0; pos < qMin(m->sceneCount(), int(present.size())); ++pos) {
        if (!present.at(pos))
            continue;
        QByteArray scene(size, '\0');
        if (!dev.readScene(scene.data(), size, pos))
            return r.refused(QStringLiteral("scene %1 could not be read").arg(pos + 1));
        const QString name = wholeSceneFileName(pos, family);
        if (!writeSceneFile(QDir(dir).filePath(name), family, scene, inputs, outputs, pos))
            return r.refused(QStringLiteral("%1 could not be written").arg(name));
        scenes << QJsonObject{{QStringLiteral("position"), pos + 1}, {QStringLiteral("file"), name}};
    }
    r.prompt.endProgress();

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
    if (!writeJsonFile(QDir(dir).filePath(QLatin1String(kManifestName)), manifest))
        return r.refused(QStringLiteral("the manifest could not be written to %1").arg(dir));
    return ExitOk;
}

constexpr int kMicBlockStart = 4 * DSPDevice::kMicOnWord;

// What a sub-mix/microphone command changes, as a restore lists it.
QString subMixEditName(const ImageEdit& e)
{
    switch (e.cmd) {
    case CmdSubMix:
        return QStringLiteral("sub mix");
    case CmdMicSettings:
        return QStringLiteral("microphone");
    case CmdMicHighPass:
        return QStringLiteral("microphone high-pass");
    case CmdMicLowPass:
        return QStringLiteral("microphone low-pass");
    default:
        return QStringLiteral("microphone EQ band %1").arg(qFromLittleEndian<qint32>(e.payload.constData() + 4) + 1);
    }
}

// Whether live commands alone move an amplifier holding `now` to `wanted`: after the
// commands of the difference every byte agrees.
bool liveCommandsReach(const ParamImage& now, const QByteArray& wanted)
{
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
    QByteArray scenes[SceneLayout::kPositionCount];
    bool present[SceneLayout::kPositionCount] = {};
    int defaultScene = -1;
    QJsonObject settings;
};

bool readBackup(const QString& dir, SceneFamily family, Backup* b, QString* error)
{
    QFile f(QDir(dir).filePath(QLatin1String(kManifestName)));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxManifestSize) {
        *error = QStringLiteral("%1 holds no backup manifest").arg(dir);
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    const QJsonObject o = doc.object();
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
        if (pos < 0 || pos >= SceneLayout::kPositionCount || path.isEmpty()) {
            *error = QStringLiteral("%1: the manifest names a scene it cannot hold").arg(dir);
            return false;
        }
        const SceneFileRecord s = readSceneFile(path, family);
        if (!s.isValid()) {
            *error = QStringLiteral("%1 is missing or damaged").arg(path);
            return false;
        }
        b->scenes[pos] = s.data;
        b->present[pos] = true;
    }
    const QJsonValue def = o.value(QStringLiteral("defaultScene"));
    b->defaultScene = def.isDouble() ? def.toInt() - 1 : -1;
    if (b->defaultScene < -1 || b->defaultScene >= SceneLayout::kPositionCount)
        b->defaultScene = -1;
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
    target.replaceImage(dev->image().bytes());
    target.replaceScene(b.current.constData(), int(b.current.size()));
    const QJsonObject& st = b.settings;
    if (!st.isEmpty()) {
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
    const QStringList tuning = tuningDifferences(dev->image(), target);
    for (const QString& t : tuning)
        changes << QStringLiteral("current: ") + t;
    for (const ImageEdit& e : subEdits)
        changes << QStringLiteral("current: ") + subMixEditName(e);
    if (r.opt.dryRun) {
        if (changes.isEmpty())
            r.out << "nothing to change\n";
        for (const QString& c : changes)
            r.out << c << '\n';
        return ExitOk;
    }
    if (changes.isEmpty())
        return ExitOk;

    // The current tuning: the image read at connect (the amplifier's now: tavoctl holds it)
    // moves to the backup's with the fewest live commands. Only when the two differ in bytes
    // no live command carries does the scene travel whole: written into a position, recalled
    // from there, then that position gets its own content back.
    if (!liveCommandsReach(dev->image(), target.bytes())) {
        int slot = b.defaultScene >= 0 && b.defaultScene < positions ? b.defaultScene : 0;
        if (!dev->writeScene(b.current.constData(), int(b.current.size()), slot) || !dev->paraOperation(SceneOperation::Load, slot)
            || !r.session->reloadParams())
            return r.refused(QStringLiteral("the current tuning was not restored"));
        r.prompt.endProgress();
        if (b.present[slot]) {
            if (!toWrite.contains(slot))
                toWrite << slot;
        } else if (!toDelete.contains(slot)) {
            toDelete << slot;
        }
    }
    dev->moveToImage(target.bytes());
    if (!subEdits.isEmpty())
        dev->moveSubMixTo(subTarget);
    if (!r.session->waitForQueue())
        return r.refused(QStringLiteral("the amplifier did not acknowledge every setting"));
    for (int pos : toWrite) {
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
    if (b.defaultScene >= 0 && (scenesTouched || b.defaultScene != dev->getDefaultScene())) {
        const qint32 p = qToLittleEndian<qint32>(b.defaultScene);
        if (!dev->sendCmdSync(CmdSetDefaultScene, &p, 4))
            return r.refused(QStringLiteral("the default scene was not set"));
    }
    if (!r.session->reloadParams())
        return r.refused(QStringLiteral("the restored parameters could not be read back"));
    const QStringList left = tuningDifferences(dev->image(), target);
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
    if (!QFileInfo(r.opt.args[0]).isFile())
        return r.usage(QStringLiteral("%1 is no file").arg(r.opt.args[0]));
    if (const int rc = connect(r, CtlSession::Model); rc != ExitOk)
        return rc;
    r.prompt.setFile(QFileInfo(r.opt.args[0]).absoluteFilePath());
    DSPDevice& dev = *r.session->device();
    const bool ok = r.opt.remote ? dev.remoteFirmwareUpgrade() : dev.firmwareUpgrde();
    r.prompt.endProgress();
    return ok ? ExitOk : ExitRefused;
}

} // namespace

// ---- options ------------------------------------------------------------------------------

CtlOptions parseCtlOptions(const QStringList& args)
{
    CtlOptions o;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) o.json = true;
        else if (a == QLatin1String("--yes") || a == QLatin1String("-y")) o.yes = true;
        else if (a == QLatin1String("--dry-run")) o.dryRun = true;
        else if (a == QLatin1String("--remote")) o.remote = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) o.help = true;
        else if (a == QLatin1String("--version") || a == QLatin1String("-v")) o.version = true;
        else if (a == QLatin1String("--demo") || a.startsWith(QLatin1String("--demo="))) {
            QString fam = a.mid(7);
            if (fam.isEmpty() && i + 1 < args.size() && (args[i + 1] == QLatin1String("16x16") || args[i + 1] == QLatin1String("8x12")))
                fam = args[++i];
            if (fam.isEmpty())
                fam = QStringLiteral("16x16");
            if (fam != QLatin1String("16x16") && fam != QLatin1String("8x12")) {
                o.error = QStringLiteral("--demo takes 16x16 or 8x12, not '%1'").arg(fam);
                return o;
            }
            o.demo = fam;
        } else if (a == QLatin1String("--")) {
            rest << args.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1String("--"))) {
            o.error = QStringLiteral("unknown option %1").arg(a);
            return o;
        } else {
            rest << a;
        }
    }
    if (o.help || o.version)
        return o;
    if (rest.isEmpty()) {
        o.error = QStringLiteral("no command given");
        return o;
    }
    o.command = rest.takeFirst();
    o.args = rest;
    static const QStringList commands{"list", "info", "get", "set", "eq", "scene", "backup", "restore", "upgrade"};
    if (!commands.contains(o.command))
        o.error = QStringLiteral("unknown command '%1'").arg(o.command);
    else if (o.dryRun && o.command != QLatin1String("restore"))
        o.error = QStringLiteral("--dry-run belongs to restore");
    else if (o.remote && o.command != QLatin1String("upgrade"))
        o.error = QStringLiteral("--remote belongs to upgrade");
    else if (o.json && !QStringList{"list", "info", "get", "scene"}.contains(o.command))
        o.error = QStringLiteral("--json belongs to list, info, get and scene list");
    else if ((o.command == QLatin1String("list") || o.command == QLatin1String("info")) && !o.args.isEmpty())
        o.error = QStringLiteral("%1 takes no arguments").arg(o.command);
    return o;
}

QString ctlHelp()
{
    return QStringLiteral(
        "Usage: tavoctl [options] COMMAND [ARGS]\n"
        "The amplifier from a shell: the same amplifier, scenes and files as the tavo window.\n"
        "\n"
        "Commands:\n"
        "  list                       the amplifiers present and whether this user may open them\n"
        "  info                       identity, outputs and inputs, scene positions\n"
        "  get [PATH...]              live parameters (all of them without PATH)\n"
        "  set PATH=VALUE...          change parameters; returns when the amplifier has them\n"
        "  eq export|import OUT FILE  an output's EQ as a filter text file\n"
        "  scene list                 the scene positions\n"
        "  scene save|load|delete|default N\n"
        "  scene export FILE          the current tuning to a scene file\n"
        "  scene import FILE [N]      a scene file into position N (the file's own by default), recalled\n"
        "  backup DIR                 the current tuning and every stored scene, with manifest.json\n"
        "  restore DIR [--dry-run]    put a backup back (--dry-run: only list what would change)\n"
        "  upgrade FILE [--remote]    firmware of the amplifier (or of its remote unit)\n"
        "\n"
        "Paths (outputs, inputs, bands and scenes count from 1):\n"
        "  outN.gain (-40..0 dB)  outN.delay (0..15 ms)  outN.mute (on|off)  outN.phase (0|180)\n"
        "  outN.eq.B (freq,gain,q)  outN.eq.B.type (PEAK|APF2|APF1)\n"
        "  outN.hp, outN.lp (BUTTERWOTH|BESSEL|LINKWITZ,freq,slope dB/oct 0..48)\n"
        "  inI.outN.level (-40..0 dB)  source  submix (channel,gain 0..1)\n"
        "  mic.on  mic.volume  mic.echo  mic.treble  mic.bass (-12..12 dB)\n"
        "\n"
        "Options:\n"
        "  --demo [16x16|8x12]  use the built-in stand-in amplifier\n"
        "  --json               JSON output for list, info, get and scene list\n"
        "  -y, --yes            confirm what the window would ask about\n"
        "  -h, --help           this text\n"
        "  -v, --version        the version\n"
        "\n"
        "Exit status: 0 done, 1 refused or failed, 2 usage, 3 no amplifier, 4 no permission,\n"
        "5 the amplifier is in use by another program (tavo or tavoctl).\n");
}

QString ctlVersion() { return QStringLiteral("tavoctl %1\n").arg(QLatin1String(TAVO_VERSION)); }

int runCtl(const CtlOptions& options, QTextStream& out, std::FILE* err, bool errIsTerminal, bool inIsTerminal)
{
    ConsolePrompt prompt(err, options.yes);
    prompt.setTerminal(errIsTerminal, inIsTerminal);
    UserPrompt* previous = UserPrompt::instance();
    UserPrompt::setInstance(&prompt);
    int rc = ExitUsage;
    {
        Run r{options, out, prompt};
        if (!options.error.isEmpty()) {
            r.message(options.error);
            std::fputs("Try 'tavoctl --help'.\n", err);
        } else if (options.help) {
            out << ctlHelp();
            rc = ExitOk;
        } else if (options.version) {
            out << ctlVersion();
            rc = ExitOk;
        } else {
            CtlSession session(options.command == QLatin1String("upgrade"));
            r.session = &session;
            const QString& c = options.command;
            rc = c == QLatin1String("list")    ? cmdList(r)
               : c == QLatin1String("info")    ? cmdInfo(r)
               : c == QLatin1String("get")     ? cmdGet(r)
               : c == QLatin1String("set")     ? cmdSet(r)
               : c == QLatin1String("eq")      ? cmdEq(r)
               : c == QLatin1String("scene")   ? cmdScene(r)
               : c == QLatin1String("backup")  ? cmdBackup(r)
               : c == QLatin1String("restore") ? cmdRestore(r)
                                               : cmdUpgrade(r);
            prompt.endProgress();
        }
        out.flush();
    }
    UserPrompt::setInstance(previous);
    return rc;
}
