#pragma once

#include "protocol/cmdcode.h"
#include "protocol/imagelayout.h"
#include "protocol/paramranges.h"
#include "protocol/ucharbuffer.h"
#include "usb/hiddevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CommandBatch;
struct QueuedCmd;
class DataTransfer;
class DeviceLock;
class HidOpener;
class HidWatcher;
class QTimer;

// What a scene position command does.
enum class SceneOperation { Save = 0, Load = 1, Delete = 2 };

// The amplifier of one family as the program knows it. One object per family lives for
// the whole run; only its HID handle comes and goes. The base owns the USB side: the
// handle, the transfer engine, the connection sequence (open, device information after
// 2000 ms, parameter image 500 ms later), the command queue every parameter change goes
// through, the upgrade watchdog and the blocks both families share (sub mix and
// microphone, device information, product model). Everything that depends on the
// family's parameter image is declared here and implemented by the family class.
class DSPDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kVendorId = 0x2018;
    static constexpr int kSubMixSize = SubMixLayout::Size;
    // The microphone's words of that block start here (on flag, then volume, echo, treble,
    // bass, then its seven filters); its levels range over kMicLevelMin..kMicLevelMax dB.
    static constexpr int kMicOnWord = SubMixLayout::MicFirst;
    static constexpr float kMicLevelMin = float(ParamRanges::MicLevel.min);
    static constexpr float kMicLevelMax = float(ParamRanges::MicLevel.max);
    static constexpr int kDevInfoSize = 28;
    static constexpr int kProductModelSize = 32;
    // The largest firmware file either upgrade accepts; far above any real image, and small
    // enough that every byte length and word count of the upload fits an int.
    static constexpr qint64 kMaxFirmwareFileSize = 16 * 1024 * 1024;

    explicit DSPDevice(QObject* parent = nullptr);
    ~DSPDevice() override;

    // ---- command queue ----------------------------------------------------------------
    // Queues the command and waits (in a local event loop) until it has been acknowledged
    // or has failed. False at once when no device is open.
    bool sendCmdSync(CmdCode cmd, const void* data, int size);
    // Queues the command and returns true; false (nothing queued) when no device is open.
    bool postCmd(CmdCode cmd, const void* data, int size);
    // A chunked write straight through the transfer engine, waiting; false when no device
    // is open.
    bool writeDirect(CmdCode cmd, const void* data, int size, int timeout);
    // Posts one report (at most 64 bytes) to the writer.
    bool writeData(const void* data, int size);

    // ---- shared blocks ----------------------------------------------------------------
    void setSubChn(int chn);
    void setSubGain(float gain);
    int getSubChn() const;
    float getSubGain() const;
    bool isSubEnabled() const;
    // Microphone (words 12-16 and the seven filters of the block); each edit is queued.
    void setMicOn(bool on);
    void setMicVolume(float dB);
    void setMicEcho(float dB);
    void setMicTreble(float dB);
    void setMicBass(float dB);
    bool isMicOn() const;
    float getMicVolume() const;
    float getMicEcho() const;
    float getMicTreble() const;
    float getMicBass() const;
    void setMicEQFreq(int f, float hz);
    void setMicEQGain(int f, float dB);
    void setMicEQQ(int f, float q);
    void setMicEQSlope(int f, int code);
    float getMicEQFreq(int f) const;
    float getMicEQGain(int f) const;
    float getMicEQQ(int f) const;
    float getMicEQSlope(int f) const;
    QByteArray subMixBlock() const { return m_subMix; }
    QByteArray devInfo() const { return m_devInfo; }
    bool isDevInfoLoaded() const { return m_devInfoLoaded; }
    // The model name read from the device: up to its first zero byte, at most 32 bytes.
    QString productModelString() const;
    bool isProductModelLoaded() const { return m_productModelLoaded; }

    // The wrap-around sum of the first len/4 little-endian 32-bit words.
    static quint32 wordSum(const void* data, int len);

    // Tag words of the upgrade information record (word 0), one per boot loader.
    static quint32 localUpgradeTag();
    static quint32 remoteUpgradeTag();

    bool isUpgrading() const { return m_upgrading; }
    // The family's load of the parameter image is under way (it ends in dspParamLoaded()
    // or fails without it).
    virtual bool isLoading() const;
    // True while the parameter image holds what the open amplifier sent: set by a
    // completed parameter load, cleared when the handle opens or closes and when any
    // background request (device information, parameters, device block, sub mix, product
    // model) fails. Editing and the connected indicator depend on it.
    bool isParamLoaded() const { return m_paramLoaded; }
    // Starts the loads of the open amplifier again: the device information when it has
    // not been read since the handle opened, the parameter image otherwise (the sub mix
    // and the product model follow it). False when no amplifier is open or an upgrade runs.
    bool reload();
    DataTransfer* transfer() const { return m_transfer; }
    // Queued commands of this object not yet finished (for diagnostics and tests).
    int queuedCount() const;

    // ---- values the amplifier has not confirmed -----------------------------------------
    // A live write that ran out of sends and re-queues while the amplifier stayed open: the
    // tool shows what it asked for, the amplifier never acknowledged it. One per record
    // (recordOf), the newest ask. It goes when a write of the record is acknowledged, when a
    // read of the amplifier (made by itself once the link is quiet) finds the value there,
    // when the tool takes the amplifier's values, and with a load of the whole image.
    struct UnconfirmedValue
    {
        CmdCode cmd{};
        QByteArray asked;   // the payload of the write
        QString text;       // what it sets, as the list shows it ("CH04 gain -7.5 dB")
    };
    QList<UnconfirmedValue> unconfirmedValues() const;
    bool hasUnconfirmed() const { return !m_unconfirmed.isEmpty(); }
    // Whether the value this write would set is unconfirmed (its control carries a mark).
    bool isUnconfirmed(CmdCode cmd, const QByteArray& payload) const;
    // Queues every unconfirmed value again, each with a fresh budget of re-queues; the
    // number queued.
    int sendUnconfirmedAgain();
    // Reads the amplifier and lets the tool take its values for the unconfirmed records.
    // False when the amplifier could not be read (the values stay unconfirmed).
    bool takeAmplifierValuesForUnconfirmed();
    // Reads the amplifier now and settles the unconfirmed values: those it holds are
    // confirmed. False when it could not be read. (Runs by itself once the link is quiet.)
    bool settleUnconfirmed();

    // ---- whole images -------------------------------------------------------------------
    // The tool's copy of the parameter image in the amplifier's layout (empty when the
    // family keeps none).
    virtual QByteArray paramImage() const { return {}; }
    // Moves the amplifier and the tool's copy to `image` with the fewest live commands,
    // queued in order (ImageDiff); bytes no command reaches stay as they are. Returns the
    // number of commands; 0 for an image of the wrong size.
    virtual int moveToImage(const QByteArray& image);
    // The same for the sub-mix/microphone block (208 bytes); emits mixChnLoad() and
    // micLoaded() when anything changed.
    int moveSubMixTo(const QByteArray& block);
    // Reads the amplifier's whole parameter image and its sub-mix block into the buffers
    // without touching the tool's copy. Blocks in a local event loop; false when no device
    // is open, an upgrade runs or a read fails.
    virtual bool readAmplifierImage(QByteArray* image, QByteArray* subMix);
    // Sends the commands that move an amplifier holding `ampImage` and `ampSubMix` (as read
    // by readAmplifierImage) to the tool's copy, which stays as it is. Returns their number.
    virtual int sendToolValues(const QByteArray& ampImage, const QByteArray& ampSubMix);
    // The tool's copy takes the amplifier's values (as read by readAmplifierImage), as after
    // a load: dspParamLoaded(), mixChnLoad() and micLoaded() follow. False for wrong sizes.
    virtual bool takeAmplifierValues(const QByteArray& ampImage, const QByteArray& ampSubMix);

    // ---- family operations ------------------------------------------------------------
    virtual int devType() const = 0;
    virtual QString sceneFileSuffix() const = 0;
    virtual void setMainVolume(double source, double main, bool sourceSwitch, bool mainSwitch) = 0;
    virtual void setSourceVolume(double source, double main, bool sourceSwitch, bool mainSwitch) = 0;
    virtual void setChnVolume(int chn, double vol, bool enabled) = 0;
    virtual void setChnDelay(int chn, double delay) = 0;
    virtual void setChnPhase(int chn, double phase) = 0;
    virtual void setChnBypass(int chn, bool bypass) = 0;
    virtual void setInputVolume(int outChn, int inChn, double level) = 0;
    virtual void setRelayMask(int mask) = 0;
    virtual void setInputEnableMask(int outChn, int mask) = 0;
    virtual void setEQEnabled(int chn, int band, double value) = 0;
    virtual void setEQFilterType(int chn, int band, int type) = 0;
    virtual void setEQBand(int chn, int band, int freq, double gain, double q, int enable, bool send) = 0;
    virtual void setSpeakerType(int chn, int type, int extra) = 0;
    virtual void setSource(int src) = 0;
    virtual bool setDefaultScene(int pos) = 0;
    virtual void setSourcePriority(int p) = 0;
    // Saves, loads or deletes the scene position pos (0..9).
    virtual bool paraOperation(SceneOperation op, int pos) = 0;
    virtual void setRemoteTime(int ms) = 0;
    virtual bool isModified() const = 0;
    virtual int productId() const;
    virtual QString versionText() const = 0;
    virtual quint32 productCode() const = 0;

    virtual double getSourceVolume() const = 0;
    virtual double getMainVolume() const = 0;
    virtual bool getSourceSwitch() const = 0;
    virtual bool getMainSwitch() const = 0;
    virtual double getChnVolume(int chn) const = 0;
    virtual double getChnDelay(int chn) const = 0;
    virtual bool isOutputEnabled(int chn) const = 0;
    virtual double getChnPhase(int chn) const = 0;
    virtual bool isChnBypass(int chn) const = 0;
    virtual double getInputVolume(int outChn, int inChn, int src) const = 0;
    virtual double getInputVolume(int outChn, int inChn) const = 0;
    virtual double getEQGain(int chn, int band) const = 0;
    virtual double getEQQValue(int chn, int band) const = 0;
    virtual double getEQTypeValue(int chn, int band) const = 0;
    virtual int getEQFrequency(int chn, int band) const = 0;
    virtual int getEQFilterType(int chn, int band) const = 0;
    virtual double getEQEnabled(int chn, int band) const = 0;
    // A band slot's values as stored in the image. Unlike the EQ getters, which show the
    // flat EQ while the channel's bypass is on, this is the EQ the output keeps for when the
    // bypass goes off (what copying and exporting an output take).
    struct BandSlot
    {
        double enable = 0.0;
        int frequency = 0;
        double gain = 0.0;
        double q = 0.0;
        int type = 0;
    };
    virtual BandSlot storedEQBand(int chn, int band) const = 0;
    virtual bool isInputEnabled(int outChn, int inChn, int src) const = 0;
    virtual bool isInputEnabled(int outChn, int inChn) const = 0;
    virtual int getRelayMask() const = 0;
    virtual bool isRelayOn(int i) const = 0;
    virtual QList<bool> scenePresence() const = 0;
    virtual int getSource() const = 0;
    virtual int getSourcePriority() const = 0;
    virtual int getSpeakerType(int chn) const = 0;
    virtual int getSpeakerExtra(int chn) const = 0;
    virtual int getDefaultScene() const = 0;
    virtual int loadedScene() const = 0;
    virtual bool isOpen() const;
    // The path and serial string of the open amplifier; empty when none is open (or not
    // known).
    QString devicePath() const;
    QString deviceSerial() const;
    // The family's amplifier is plugged in, but the last open attempts were refused for
    // lack of permission (its hidraw node belongs to root: the udev rule is missing).
    // Cleared when it opens or goes away; a change emits connectStateChanged().
    bool isAccessDenied() const { return m_accessDenied; }
    // Whether any device object of the process is in that state while none is open.
    static bool accessDeniedAnywhere();
    // Another program holds the amplifier this object would open (see DeviceLock): who,
    // as "tavoctl (pid 1234, user alice)"; empty otherwise. While it is held the object retries every
    // kBusyRetryMs and connects by itself once it is free; a change emits
    // connectStateChanged().
    QString heldElsewhere() const { return m_heldBy; }
    static constexpr int kBusyRetryMs = 1000;
    // Whether a device object of the process finds its amplifier held elsewhere while none
    // is open: who holds it, or empty.
    static QString heldElsewhereAnywhere();
    // How the object connects (immediate loads, waiting while held) is a setting of the
    // device manager it registers with (DevManager::setImmediateLoads, setWaitWhileHeld).
    bool immediateLoads() const;
    bool waitWhileHeld() const;
    // The open attempts after an arrival (or at construction) are still running.
    bool isOpening() const;
    virtual int getRemoteTime() const = 0;
    virtual QString productModel(unsigned code) const = 0;
    // Fills buf (at most len bytes) with the scene of position pos, or with the current
    // scene part when pos < 0.
    virtual bool readScene(char* buf, int len, int pos) = 0;
    virtual bool saveCurrentToScene(int pos) = 0;
    // Writes len bytes of buf to position pos, or into the current image when pos < 0.
    virtual bool writeScene(const char* buf, int len, int pos) = 0;
    virtual bool factoryReset() = 0;
    virtual bool firmwareUpgrde() = 0;
    virtual bool remoteFirmwareUpgrade() = 0;
    virtual QByteArray sceneImage() const = 0;
    virtual int sceneImageSize() const = 0;

signals:
    void connectStateChanged();
    void dspParamLoaded();
    void mixChnLoad();
    void devInfoLoaded();
    void modeInfoLoaded();
    void processChanged(int percent);
    void inputVolChanged(int outChn, int inChn, int source);
    void dataError();
    void micLoaded();
    // Sent by the microphone setters before they change anything (the edit history names
    // its step there), then the matching changed signal follows.
    void micAboutToChange();
    void micEQAboutToChange(int index);
    void micChanged();
    void micEQChanged(int index);
    // A background request failed (the user has been told); isParamLoaded() is false now.
    void loadFailed(CmdCode cmd);
    // The list of unconfirmed values changed.
    void unconfirmedChanged();

public slots:
    void loadDspConfigs();
    void loadSubChnMix();
    void loadDevInfo();
    void loadProuctModel();
    void onDevInfoLoaded();
    void onDataError();

protected slots:
    void connectDevice();
    void closeDevice();

private slots:
    void doDataRecieved(CmdCode cmd, UCharBuffer dat, quint32 PID);
    void doProgressChanged(CmdCode cmd, int cur, int total, quint32 PID);
    void doUpgradeTimeout();
    void doCmdSendError(CmdCode cmd);
    void doOpenFinished(bool opened, HidOpenError why);
    void doRequestFailed(CmdCode cmd);
    void doReadFailing(int consecutive);

protected:
    // The family's steps behind connectDevice(), loadDspConfigs(), the reply and progress
    // dispatch.
    virtual void openDevice() = 0;
    virtual void loadParams() = 0;
    virtual void handleReply(CmdCode cmd, const UCharBuffer& dat) = 0;
    virtual void handleProgress(CmdCode cmd, int cur, int total) = 0;
    // A queued command that failed (time-out, unplug, device closed): its value did not
    // reach the amplifier. unanswered: it ran out of sends and re-queues while the
    // amplifier stayed open (it is then listed as unconfirmed).
    virtual void queuedCommandFailed(CmdCode cmd, const QByteArray& payload, bool unanswered);
    // A queued live write was acknowledged: the amplifier holds its record as sent.
    virtual void queuedCommandAcknowledged(CmdCode cmd, const QByteArray& payload);
    // The whole parameter image was loaded from the amplifier: nothing is unconfirmed.
    virtual void amplifierValuesLoaded();
    // How the list names an unconfirmed value (the shared block's records here).
    virtual QString unconfirmedText(CmdCode cmd, const QByteArray& asked) const;
    // The records (recordOf) in which the amplifier's values, as read by
    // readAmplifierImage, differ from the tool's (the shared block's records here), and
    // the tool taking the amplifier's values for some of them.
    virtual QSet<quint64> recordsDiffering(const QByteArray& ampImage, const QByteArray& ampSubMix) const;
    virtual void takeRecords(const QSet<quint64>& records, const QByteArray& ampImage, const QByteArray& ampSubMix);

    // Connects the watcher's signals of a family to connectDevice()/closeDevice() (queued).
    void attachWatcher(HidWatcher* watcher, bool family16x16);
    // The open step for a list of product IDs.
    void openFamily(const QList<int>& productIds);
    // A stage of the parameter load that the family runs itself (not a background request
    // of the engine) failed: as for a failed request, the values no longer count as the
    // amplifier's, the progress notice goes and the user is told how to retry.
    void failParamLoad(CmdCode cmd);
    // cancelAll on the engine; a queued command in flight on it fails.
    void cancelAllRequests();
    // Waits (in a local event loop) until every command of this object queued so far has
    // been acknowledged or has failed; false when the device closed first.
    bool waitForQueuedCommands();
    // The tool's values are about to be replaced by the amplifier's (a load, a scene
    // recall): they no longer count as the amplifier's, so the surface is held and no live
    // write goes out until a load has succeeded.
    void holdEditsUntilLoaded();
    // The progress texts shared by both families.
    void showProgressText(CmdCode cmd, int cur, int total);
    // Single-transfer scene moves (select, wait, chunked read / direct write).
    bool readSceneSingle(char* buf, int len, int pos);
    bool writeSceneSingle(const char* buf, int len, int pos);
    bool runFactoryReset();

    struct UpgradeTraits
    {
        quint32 ownProductCode;   // the family's own product code
        QString fixedPrefix;      // file-name prefix when no model string was read
        int remoteFinalWaitMs;    // restart wait at the end of a remote upgrade
        bool traceNames;          // debug line for every name comparison
    };
    virtual UpgradeTraits upgradeTraits() const = 0;
    virtual quint32 firmwareVersionWord() const = 0;
    bool runLocalUpgrade();
    bool runRemoteUpgrade();
    bool enterBootLoader(CmdCode enter, CmdCode ready, bool resetNoticeWithOk, bool* gaveUp);
    // The local file-name rule (exposed for the families' tests through the flows).
    bool localUpgradeNameValid(const QString& fileName) const;
    void restartUpgradeWatchdog();
    // After the boot loader answered: the application data, its verification and the
    // finish, each step with its wait, then the closing notice and the restart wait.
    struct UpgradeSteps;
    bool transferUpgrade(const QByteArray& app, bool gaveUp, const UpgradeSteps& steps);

    HidDevicePtr m_handle;
    int m_loadedScene = -1;
    bool m_upgrading = false;
    bool m_upgradeTimedOut = false;
    int m_sixPartProgress = 0;

    // The sub-mix halves of sendToolValues and takeAmplifierValues.
    int sendSubMixFrom(const QByteArray& ampSubMix);
    bool takeSubMix(const QByteArray& ampSubMix);

private:
    friend class CommandQueue;
    void customEvent(QEvent* event) override;
    void acceptDevInfo(const UCharBuffer& dat);
    float blockF32(int word) const;
    void setMicLevel(int word, float dB);
    void setMicFilterWord(int f, int index, float value);
    void failQueuedCommands();
    // Whether cmd may be queued now: a live write only while the values are the amplifier's.
    bool editsAccepted(CmdCode cmd) const;
    void setAccessDenied(bool denied);
    // Adds a command just queued to the collecting batches (c null: it could not be queued,
    // and counts as failed in each).
    void collectForBatches(QueuedCmd* c, CmdCode cmd, const void* data, int size);
    friend class CommandBatch;
    void reportLoadFailure(CmdCode cmd, const QString& text);
    static QString loadFailureText(CmdCode cmd);

    // Reads the sub-mix block again once no change of it is queued or on its way.
    void rereadSubMixWhenQuiet();
    // Nothing of this object is queued, in flight or pending in the engine, and its values
    // are loaded: a read of the amplifier now sees every write that went out.
    bool linkQuiet() const;
    // The read-back of the unconfirmed values, when the link is quiet (else a little later).
    void settleWhenQuiet();

    QMap<quint64, UnconfirmedValue> m_unconfirmed;   // by record
    QTimer* m_settleTimer = nullptr;

    QByteArray m_subMix;
    // Changes of the block finished (acknowledged or failed), and their count when the
    // block was last asked for: a reply that crossed a change is not taken.
    quint64 m_subMixWrites = 0;
    quint64 m_subMixReadMark = 0;
    QByteArray m_devInfo;
    QByteArray m_productModel;
    bool m_devInfoLoaded = false;
    bool m_productModelLoaded = false;
    QTimer* m_devInfoTimer = nullptr;
    QTimer* m_upgradeTimer = nullptr;
    QTimer* m_queueWatch = nullptr;
    DataTransfer* m_transfer = nullptr;
    HidOpener* m_opener = nullptr;
    HidDevicePtr m_opening;      // the handle the running open attempts work on
    bool m_accessDenied = false;
    void setHeldBy(const QString& holder);
    std::unique_ptr<DeviceLock> m_keptLock;   // the amplifier's lock through an upgrade's restarts
    QString m_heldBy;
    QTimer* m_busyRetry = nullptr;
    bool m_paramLoaded = false;
    bool m_devInfoReadSinceOpen = false;
    bool m_handlingLoadReply = false;
    QPointer<HidWatcher> m_watcher;
    bool m_watcherFamily16x16 = false;
    QList<QPointer<CommandBatch>> m_collecting;   // batches that take the commands queued now
};

// Tells when a group of queued commands has reached the amplifier. Every command that the
// device object queues (postCmd, sendCmdSync, and so every setter) while a batch collects
// belongs to it; a command that cannot be queued (no amplifier open) counts as failed at
// once. After seal() the batch finishes when each of its commands has been acknowledged or
// has failed (time-out, unplug, device closed); the queue guarantees that, so waiting for
// a sealed batch never waits forever.
//
//     CommandBatch batch(dev);              // collects from here ...
//     dm->setEQBandValues(...);             // ... every command these calls queue
//     if (!batch.wait())                    // seals, then waits in a local event loop
//         report(batch.failedIndexes());    // positions in queueing order
//
// Or, without waiting, connect finished() after seal(). Batches may overlap: a command then
// belongs to each batch that collects when it is queued. A batch collects from one device
// object only; commands of the other family's object are not its own.
class CommandBatch : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        CmdCode cmd{};
        QByteArray payload;
        bool done = false;
        bool acknowledged = false;
    };

    // Starts collecting on dev (when dev is null the batch is empty and sealed at once).
    explicit CommandBatch(DSPDevice* dev, QObject* parent = nullptr);
    ~CommandBatch() override;

    // Commands collected so far; the index of the next one.
    int size() const { return int(m_entries.size()); }
    const QList<Entry>& entries() const { return m_entries; }
    // Stops collecting; finished() follows (at once when nothing is outstanding).
    void seal();
    bool isSealed() const { return m_sealed; }
    // Sealed and every command done.
    bool isFinished() const { return m_sealed && m_outstanding == 0; }
    // Finished and no command failed.
    bool allAcknowledged() const { return isFinished() && m_failed == 0; }
    // Indexes of the commands that failed, in queueing order.
    QList<int> failedIndexes() const;
    // Seals and waits in a local event loop until finished; true when all were acknowledged.
    bool wait();

signals:
    // Emitted once, when the sealed batch has finished.
    void finished(bool allAcknowledged);

private:
    friend class DSPDevice;
    friend class CommandQueue;
    int add(CmdCode cmd, const void* data, int size);
    void complete(int index, bool ok);
    void finishIfDone();

    QPointer<DSPDevice> m_dev;
    QList<Entry> m_entries;
    int m_outstanding = 0;
    int m_failed = 0;
    bool m_sealed = false;
    bool m_emitted = false;
};
