// The scene flows behind the File menu. Every step is reported in the shared notice box;
// every wait is a local wait, so the device replies and the user interface keep running.
// One flow at a time: each takes the process-wide flow guard and refuses to start while
// another long flow runs.

#include "scenes/sceneflows.h"

#include "core/logging.h"
#include "core/flowguard.h"
#include "core/qeventwaiter.h"
#include "core/userprompt.h"
#include "device/devmanager.h"
#include "device/dspdevice.h"
#include "model/datamanager.h"
#include "scenes/scenefile.h"
#include "scenes/sceneflowsupport.h"

#include <QDebug>
#include <QDir>

namespace {

// A flow's run: the flow guard and the data manager it talks through. Not started when
// another flow runs or there is no data manager.
struct FlowRun {
    // Takes the guard in its initializer. When that fails, the refusal is logged with the name of
    // the running flow and the busy notice is shown here, once, so callers only test started().
    explicit FlowRun(const char* name) : guard(name), dm(DataManager::instance())
    {
        if (!guard.acquired()) {
            qCDebug(lcScenes, "%s: refused, %s is running", name, FlowGuard::busyName());
            showFlowBusyNotice();
        }
    }
    // Both must hold, so a run without a data manager does not start. The guard is a member and
    // lives until the FlowRun goes out of scope when the caller returns.
    bool started() const { return guard.acquired() && dm; }
    FlowGuard guard;
    DataManager* dm;
};

void wait(int ms) { QEventWaiter w(ms); }

// Gives "*.dspcfg3" or "*.dspcfg2"; for None the filter is just "*".
QString fileFilter(SceneFamily family) { return QStringLiteral("*") + sceneFileSuffix(family); }

// Read when the file is written, so a file records the counts of the device that is current at
// that moment.
int inputCount() { return DevManager::instance()->firstInputCount(); }
int outputCount() { return DevManager::instance()->outputCount(); }

// The reload that ends the import and recall flows. A status line without OK is on screen
// while it runs; when the image does not arrive (device gone, read refused or given up), the
// box must not stay up without a way to close it.
void refreshAfterLoad(DataManager* dm)
{
    if (!SceneFlow::reloadParameters(dm))
        showNotice(SceneFlows::tr("Refresh parameter failed !"), QString(), true);
}

// Only logs; the signature and line come from the caller's Q_FUNC_INFO and __LINE__.
void traceEnd(const char* signature, int line, DataManager* dm)
{
    qCDebug(lcScenes) << signature << line << dm->currentDevice() << dm->getSource();
}

// The single SceneFlows: set by createInstance and cleared by the destructor.
SceneFlows* g_flows = nullptr;

} // namespace

SceneFlows* SceneFlows::createInstance(QObject* parent)
{
    if (!g_flows)
        g_flows = new SceneFlows(parent);
    return g_flows;
}

SceneFlows* SceneFlows::instance() { return g_flows; }

SceneFlows::SceneFlows(QObject* parent) : QObject(parent) {}

// Clears the pointer only when it names this object, so instance() never returns a destroyed
// object.
SceneFlows::~SceneFlows()
{
    if (g_flows == this)
        g_flows = nullptr;
}

// Recalls position p, pauses a second while the notice shows, then reloads the image. A refused
// recall stops before any reload.
void SceneFlows::loadDefaultScene()
{
    FlowRun run("loadDefaultScene");
    if (!run.started())
        return;
    DataManager* dm = run.dm;
    const int p = dm->getDefaultScene();
    if (!dm->loadScene(p)) {
        showNotice(tr("Load default scene %1 failed !").arg(p + 1), QString(), true);
        return;
    }
    showNotice(tr("Loading default scene ..."), QString(), false);
    wait(1000);
    refreshAfterLoad(dm);
}

void SceneFlows::saveAsDefaultScene()
{
    FlowRun run("saveAsDefaultScene");
    if (!run.started())
        return;
    const int p = chooseScenePosition(tr("Select a scene ..."), 0);
    if (p < 0)
        return;
    // Without a device the command cannot be sent; the device object would still accept it.
    // Success is only said once the amplifier has acknowledged the command.
    bool ok = false;
    if (run.dm->isOpen()) {
        CommandBatch batch(run.dm->currentDevice());
        ok = run.dm->setDefaultScene(p);
        // batch.wait() is evaluated first, so the wait for the acknowledgement runs even when
        // setDefaultScene already failed.
        ok = batch.wait() && ok;
    }
    if (ok)
        showNotice(tr("Save scene %1 as default successful !").arg(p + 1), QString(), true);
    else
        showNotice(tr("Failed to save scene %1 as default !").arg(p + 1), QString(), true);
}

// The position comes straight from the data manager; no choice or confirmation is asked for.
void SceneFlows::delDefaultScene()
{
    FlowRun run("delDefaultScene");
    if (!run.started())
        return;
    DataManager* dm = run.dm;
    const int p = dm->getDefaultScene();
    showNotice(tr("Deleting default scene ..."), QString(), true);
    wait(20);
    if (dm->deleteScene(p))
        showNotice(tr("Delete default sence successfully !"), QString(), true);
    else
        showNotice(tr("Delete default sence failed !"), QString(), true);
}

// Takes no guard itself: it only picks a flow by whether a device is open and by family, and that
// flow takes the guard. An open device of neither family goes down the 8x12 path with family None,
// where the crossover correction does nothing.
void SceneFlows::importScene()
{
    DataManager* dm = DataManager::instance();
    if (!dm)
        return;
    if (!dm->isOpen()) {
        importSceneWithoutDevice();
        return;
    }
    if (SceneFlow::currentFamily() == SceneFamily::I16O16)
        importI16O16SceneToDevice();
    else
        importI8O12SceneToDevice();
}

void SceneFlows::importI16O16SceneToDevice() { importSceneToDevice(true); }

void SceneFlows::importI8O12SceneToDevice() { importSceneToDevice(false); }

// family16x16 only decides whether the end is traced; the family applied to the data is read again
// from the current device.
void SceneFlows::importSceneToDevice(bool family16x16)
{
    FlowRun run("importScene");
    if (!run.started())
        return;
    DataManager* dm = run.dm;
    const SceneFamily family = SceneFlow::currentFamily();

    const int b = chooseScenePosition(tr("Import to scene ..."), 1);
    // A negative or out-of-range choice ends the flow with no notice.
    if (b < 0 || b >= SceneLayout::kPositionCount)
        return;
    const QList<ChosenSceneFile> files = chooseSceneFiles(tr("Select scene file ..."), b);
    // Only the first chosen file is used. An empty list or empty data ends the flow with no
    // notice.
    if (files.isEmpty() || files.first().data.isEmpty())
        return;
    QByteArray data = files.first().data;

    showNotice(tr("Write data to scene %1 ...").arg(b + 1), QString(), true);
    wait(500);
    correctSceneCrossovers(data, family);  // only when the data has the family's scene size
    const bool written = dm->writeScene(data.constData(), data.size(), b);
    wait(2500);
    if (written)
        showNotice(tr("Write data to scene %1 success !").arg(b + 1), QString(), true);
    else
        showNotice(tr("Write data to scene %1 failed !").arg(b + 1), QString(), true);
    wait(1000);

    // The recall and reload follow only a successful write; a failed write ends after its notice.
    if (written) {
        if (dm->loadScene(b)) {
            showNotice(tr("Refresh parameter ..."), QString(), false);
            wait(1000);
            refreshAfterLoad(dm);
        } else {
            showNotice(tr("Refresh parameter failed !"), QString(), true);
        }
    }
    if (family16x16)
        traceEnd(Q_FUNC_INFO, __LINE__, dm);
}

// No position is asked for. The file's header position must be 0..9 for the file to be accepted,
// but the data is written with position -1.
void SceneFlows::importSceneWithoutDevice()
{
    FlowRun run("importScene");
    if (!run.started())
        return;
    DataManager* dm = run.dm;
    const SceneFamily family = SceneFlow::currentFamily();
    UserPrompt* prompt = UserPrompt::instance();
    if (!prompt)
        return;

    const QString path = prompt->openFileName(tr("Select a scene file to import ..."), QString(), fileFilter(family));
    if (path.isEmpty())
        return;
    // A valid record always has the family's scene size, because readSceneFile keeps exactly the
    // bytes after the header of a full-length file. The correction below therefore always applies
    // here.
    SceneFileRecord record = readSceneFile(path, family);
    if (!record.isValid()) {
        showNotice(tr("The selected file is invalid!"), QString(), true);
        return;
    }
    showNotice(tr("Importing scene file ..."), QString(), true);
    wait(500);
    correctSceneCrossovers(record.data, family);
    const bool written = dm->writeScene(record.data.constData(), record.data.size(), -1);
    wait(2500);
    if (written)
        showNotice(tr("Scene file imported successfully!"), QString(), true);
    else
        showNotice(tr("Scene file imported failed!"), QString(), true);
}

// Both branches write dm->sceneImage(); they differ only in the position recorded in the header
// and in the notices. A scene image of the wrong size, as for family None, makes writeSceneFile
// fail, and the failure notice appears.
void SceneFlows::exportScene()
{
    FlowRun run("exportScene");
    if (!run.started())
        return;
    DataManager* dm = run.dm;
    const SceneFamily family = SceneFlow::currentFamily();
    UserPrompt* prompt = UserPrompt::instance();
    if (!prompt)
        return;
    const bool open = dm->isOpen();
    // With a device the file names the default position, whatever position was recalled
    // last; without one the scene comes from the current parameters and names position 0.
    const int p = open ? dm->getDefaultScene() : 0;

    const QString path = prompt->saveFileName(tr("Select a file to save scene ..."), QString(), fileFilter(family));
    if (path.isEmpty())
        return;

    if (open) {
        showNotice(tr("Reading scene %1 from device ...").arg(p + 1), QString(), true);
        wait(1000);
        const QByteArray scene = dm->sceneImage();
        showNotice(tr("Write scene %1 to file ...").arg(p + 1), QString(), true);
        wait(1000);
        if (writeSceneFile(path, family, scene, inputCount(), outputCount(), p)) {
            showNotice(tr("Write scene %1 to file successful !").arg(p + 1), QString(), true);
        } else {
            showNotice(tr("Write scene %1 to file failed !").arg(p + 1), QString(), true);
            wait(200);
        }
        return;
    }

    showNotice(tr("Writing current scene configuration to file..."), QString(), true);
    wait(1000);
    if (writeSceneFile(path, family, dm->sceneImage(), inputCount(), outputCount(), 0)) {
        showNotice(tr("Save the current scene configuration to the file successfully!"), QString(), true);
    } else {
        showNotice(tr("Save the current scene configuration to the file failed!"), QString(), true);
        wait(200);
    }
}

void SceneFlows::importWholeScene()
{
    FlowRun run("importWholeScene");
    if (!run.started())
        return;
    DataManager* dm = run.dm;

    const QList<ChosenSceneFile> files = chooseSceneFiles(tr("Select scene files ..."), -1);
    if (files.isEmpty())
        return;
    // The default position is read once, before any write, so the reload below targets the
    // position that was the default when the flow began.
    const int d = dm->getDefaultScene();
    bool defaultRewritten = false;
    // Each chosen file carries its own position. Files outside 0..9 or with no data are skipped
    // without a notice.
    for (const ChosenSceneFile& f : files) {
        const int e = f.position;
        if (e < 0 || e >= SceneLayout::kPositionCount || f.data.isEmpty())
            continue;
        showNotice(tr("Write data to scene %1 ...").arg(e + 1), QString(), true);
        wait(500);
        // Written as stored in the file: no crossover correction in this flow.
        const bool written = dm->writeScene(f.data.constData(), f.data.size(), e);
        wait(2500);
        if (written) {
            showNotice(tr("Write data to scene %1 success !").arg(e + 1), QString(), true);
            if (e == d)
                defaultRewritten = true;
        } else {
            showNotice(tr("Write data to scene %1 failed !").arg(e + 1), QString(), true);
        }
        wait(1000);
    }
    wait(1000);
    showNotice(tr("Import scene finished !"), QString(), true);

    // The recall and reload happen only when a successful write hit the default position;
    // otherwise the flow ends after the finished notice.
    if (defaultRewritten) {
        if (dm->loadScene(d)) {
            showNotice(tr("Refresh parameter ..."), QString(), false);
            wait(1000);
            refreshAfterLoad(dm);
        } else {
            showNotice(tr("Refresh parameter failed !"), QString(), true);
        }
    }
    traceEnd(Q_FUNC_INFO, __LINE__, dm);
}

// Checks that some position is stored, asks for a directory, then reads and writes each stored
// position in turn. A failed read or write is reported and the loop moves on to the next position.
void SceneFlows::exportWholeScene()
{
    FlowRun run("exportWholeScene");
    if (!run.started())
        return;
    DataManager* dm = run.dm;
    UserPrompt* prompt = UserPrompt::instance();
    if (!prompt)
        return;

    const QList<bool> presence = dm->scenePresence();
    if (!presence.contains(true)) {
        showNotice(tr("No valid scene !"), QString(), true);
        return;
    }
    const QString dirPath = prompt->existingDirectory(tr("Select a directory to save scene ..."), QString());
    if (dirPath.isEmpty())
        return;
    const SceneFamily family = SceneFlow::currentFamily();
    const int size = sceneSize(family);
    // This is checked after the directory prompt, so with neither family the user picks a
    // directory and nothing is written, with no notice.
    if (size <= 0)
        return;  // neither family: nothing to write
    const QDir dir(dirPath);

    // Bounded by both the presence list and the 10 positions, so a longer list is cut off after
    // position 9.
    for (int p = 0; p < presence.size() && p < SceneLayout::kPositionCount; ++p) {
        if (!presence.at(p))
            continue;
        showNotice(tr("Read scene %1 ...").arg(p + 1), QString(), true);
        wait(1000);
        // The buffer has the family's scene size whatever readScene stores, so it passes
        // writeSceneFile's size check.
        QByteArray scene(size, '\0');
        if (!dm->readScene(scene.data(), size, p)) {
            showNotice(tr("Read scene %1 failed !").arg(p + 1), QString(), true);
            wait(200);
            continue;
        }
        showNotice(tr("Write scene %1 to file ...").arg(p + 1), QString(), true);
        wait(1000);
        // A file of the same name in the directory is replaced, each one only after its full write
        // commits.
        const QString path = dir.filePath(wholeSceneFileName(p, family));
        if (writeSceneFile(path, family, scene, inputCount(), outputCount(), p)) {
            showNotice(tr("Write scene %1 to file successful !").arg(p + 1), QString(), true);
            wait(1500);
        } else {
            showNotice(tr("Write scene %1 to file failed !").arg(p + 1), QString(), true);
            wait(200);
        }
    }
    showNotice(tr("Export scene finished !"), QString(), true);
}
