#pragma once

#include "eq/eqtypes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class DSPDevice;
class EditHistory;
class MeasurementStore;
class TuningSlots;
struct TuningApart;
struct TuningDifference;
struct TuningLine;
class OutputChannel;

// How the EQ bands are edited: parametric (every band's frequency, gain and Q) or graphic
// (bands 1-31 fixed on the third-octave series, gains only). The values are the ones the
// settings store keeps.
enum class EqMode { PEQ = 0, GEQ = 1 };

// The one object every page reads and changes the amplifier's parameters through. It holds
// no parameter values: reads go to the current device object (the one the device manager
// has made current), changes go to that object's setters, which update the parameter
// image and send the command. What it adds is the interface state that spans pages (the
// 16 output channels, the selected channel, the link group that EQ and crossover edits
// apply to, the EQ mode), the rule that spreads one edit over the link group, and the
// change signals every widget listens to, the device's own signals relayed.
//
// Without a current device every change is a silent no-op and every getter gives 0/false.
class DataManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kChannelCount = 16;
    static constexpr int kEQBandCount = 31;
    static constexpr int kHighPassBand = 31;
    static constexpr int kLowPassBand = 32;
    // The ranges of the parameter table.
    static constexpr double kCrossoverGainMin = ParamRanges::CrossoverGain.min;
    static constexpr double kCrossoverGainMax = ParamRanges::CrossoverGain.max;
    static constexpr double kDelayMin = ParamRanges::Delay.min;
    static constexpr double kDelayMax = ParamRanges::Delay.max;
    // Output gain and input mix levels, dB.
    static constexpr double kChnVolumeMin = ParamRanges::OutputGain.min;
    static constexpr double kChnVolumeMax = ParamRanges::OutputGain.max;

    // Creates the single object when none exists (later calls do nothing) and returns it.
    // The device manager and its device objects must exist already: their signals are
    // relayed from here on. When the settings manager exists, the EQ mode it reads is
    // taken over (its eqTypeLoaded signal is connected to setStoredEQType).
    static DataManager* createInstance(QObject* parent);
    // The single object, or null before createInstance (and after it was destroyed).
    static DataManager* instance();
    ~DataManager() override;

    // The device every call goes to (null when the device manager has none).
    DSPDevice* currentDevice() const;

    // ---- undo and redo -----------------------------------------------------------------
    // The edit history of the current device (never null).
    EditHistory* history() const { return m_history; }
    // One step back or forward; the amplifier and every page follow. False when none.
    bool undo();
    bool redo();
    // Makes every page redraw from the device's values (the change signals, no load).
    void refreshSurface();
    // The A/B memory slots (never null).
    TuningSlots* abSlots() const { return m_abSlots; }
    // The outputs' room measurements, restored from the settings store at construction
    // (never null).
    MeasurementStore* measurements() const { return m_measurements; }

    // ---- compare with the amplifier ------------------------------------------------------
    // Reads the amplifier's whole image the way the device loads it (waiting, with the
    // progress notice) and tells what differs from the tool's copy (from: the tool, to: the
    // amplifier). False when no amplifier is loaded or the read failed; the read values are
    // kept for the choices below.
    bool compareWithAmplifier(TuningDifference* difference);
    // The same as lines of text: the parameters, then what no live command sets.
    bool compareWithAmplifier(QStringList* differences);
    // "CH03 gain: tool -7.5 dB, amplifier 0.0 dB"; "Default scene position differs: set the
    // default scene".
    static QString compareText(const TuningLine& line);
    static QString compareText(const TuningApart& apart);
    // After a compare: sends the commands that give the amplifier the tool's values, or
    // makes the tool take the amplifier's (as after a load). False without a compare.
    bool sendToolValues();
    bool takeAmplifierValues();
    // The same for some lines of the compare: only their parameters move (through the same
    // difference); the compare stays valid for the other lines.
    bool sendToolValues(const QList<TuningLine>& lines);
    bool takeAmplifierValues(const QList<TuningLine>& lines);

    // "CH03" for output 2.
    static QString chnName(int id);

    // ---- channels and selection --------------------------------------------------------
    OutputChannel* channel(int index) const;
    QList<OutputChannel*> channels() const { return m_channels; }
    OutputChannel* selectedChannel() const { return m_selectedChannel; }
    QList<OutputChannel*> eqChannels() const { return m_eqChannels; }
    void setSelectedChannel(OutputChannel* pChn);
    void selectChannel(int index);
    // Null entries, duplicates and channels of another manager are left out.
    void setEQChannels(const QList<OutputChannel*>& list);

    // ---- EQ limits and mode ------------------------------------------------------------
    double eqGainMin() const { return m_eqGainMin; }
    double eqGainMax() const { return m_eqGainMax; }
    double eqFreqMin() const { return m_eqFreqMin; }
    double eqFreqMax() const { return m_eqFreqMax; }
    double eqQMin() const { return m_eqQMin; }
    double eqQMax() const { return m_eqQMax; }
    static int eqBandCount() { return kEQBandCount; }
    // The third-octave series 20 .. 20000 Hz, one frequency per EQ band.
    static const QList<int>& geqFrequencies();

    EqMode eqType() const { return m_eqType; }

    // ---- EQ and crossover edits on the link group --------------------------------------
    void setEQGain(int band, qreal gain);
    void setEQFrequency(int band, int freq, bool = true);
    void setEQQValue(int band, qreal q);
    void setEQEnabled(int band, qreal value);
    void setEQFilterType(int band, int type);
    void setEQBand(int chnIndex, int band, int freq, qreal gain, qreal q, int enable, bool send);
    void resetEQ();
    // The same values (clamped to the limits) on every channel of the EQ channel list, for
    // EQ bands 0..30: an imported filter set replaces what the outputs had, offsets included.
    void setEQBandValues(int band, int freq, qreal gain, qreal q, int enable, int type);
    void setChnBypass(int nChnId, bool bypass);

    double getEQGain(int nChnId, int band) const;
    double getEQQValue(int nChnId, int band) const;
    int getEQFrequency(int nChnId, int band) const;
    int getEQFilterType(int nChnId, int band) const;
    double getEQEnabled(int nChnId, int band) const;
    double getEQTypeValue(int nChnId, int band) const;
    bool isChnBypass(int nChnId) const;
    // The band slot as the output keeps it, also while its EQ bypass is on (the getters
    // above then show the flat EQ).
    EQBandValues storedEQBand(int nChnId, int band) const;

    // ---- output settings ---------------------------------------------------------------
    void setSwControl(int nChnId, int type);
    void setChnVolume(int nChnId, qreal volume, bool outputEnable);
    void setChnDelay(int nChnId, qreal delay, bool notifyDelta);
    void shiftChnDelays(const QList<int>& chnIds, float delta);
    // Sets the delays of several outputs (index -> ms, clamped to 0..15) as one history step
    // named `stepName`; emits chnDelayChanged for each, never chnDelayDeltaChanged, so no
    // delay group moves on top (the caller has already worked its groups out).
    void setChnDelays(const QMap<int, double>& delays, const QString& stepName);
    void setChnPhase(int nChnId, qreal phase);
    // Copies the EQ bands, crossover slots, bypass, gain, on flag, phase and delay of output
    // `from` onto each target (not the speaker role); only values that differ are sent. The
    // EQ is copied as stored: a bypassed source passes on the EQ it keeps, and the target
    // ends with the source's bypass. Emits chnEQChanged for each target whose bands changed.
    // Targets outside 0..15, repeated ones and `from` itself are skipped. Returns the number
    // of outputs copied to.
    int copyOutputSettings(int from, const QList<int>& targets);

    double getChnVolume(int nChnId) const;
    // A value of the output's record (gain, delay, phase, switches) was not confirmed by
    // the amplifier: its controls carry a mark.
    bool isOutputUnconfirmed(int nChnId) const;
    double getChnDelay(int nChnId) const;
    bool isOutputEnabled(int nChnId) const;
    double getChnPhase(int nChnId) const;
    int getSpeakerType(int nChnId) const;
    int getSpeakerExtra(int nChnId) const;

    // ---- inputs, mixing and sources ----------------------------------------------------
    void setInputVolume(int inChn, qreal vol);
    void setInputVolume(int outChn, int inChn, qreal vol);
    double getInputVolume(int inChn) const;
    double getInputVolume(int outChn, int inChn) const;
    void setInputEnableMask(int mask);
    void setInputEnableMask(int outChnId, int mask);
    bool isInputEnabled(int inChn) const;
    bool isInputEnabled(int outChn, int inChn) const;
    void setRelay(int index, int on);
    bool isRelayOn(int index) const;
    void setSource(int src);
    int getSource() const;
    void setSourcePriority(int priority);
    int getSourcePriority() const;
    void setSubChn(int chn);
    void setSubGain(float gain);
    int getSubChn() const;
    float getSubGain() const;
    bool isSubEnabled() const;

    // Master levels in percent: 0 % is -40 dB, 100 % is +6 dB.
    void setMainVolumePercent(qreal percent, bool sw);
    void setSourceVolumePercent(qreal percent, bool sw);
    qreal getMainVolumePercent() const;
    qreal getSourceVolumePercent() const;
    bool getMainSwitch() const;
    bool getSourceSwitch() const;
    static double percentToDb(qreal percent);
    static qreal dbToPercent(double db);

    // ---- scenes and device actions -----------------------------------------------------
    bool saveScene(int pos);
    bool loadScene(int pos);
    bool deleteScene(int pos);
    bool setDefaultScene(int pos);
    // Writes len bytes of a scene image to position pos (pos < 0: into the current image).
    bool writeScene(const char* buf, int len, int pos);
    // Saves the current settings into position pos with the six-part transfer.
    bool saveCurrentToScene(int pos);
    // Reads the scene image of position pos (pos < 0: the current scene part).
    bool readScene(char* buf, int len, int pos) const;
    QList<bool> scenePresence() const;
    int getDefaultScene() const;
    int loadedScene() const;
    int sceneImageSize() const;
    QByteArray sceneImage() const;
    QString sceneFileSuffix() const;

    bool factoryReset();
    bool firmwareUpgrde();
    bool remoteFirmwareUpgrade();
    // Reads the whole parameter image again; ends in dspParamLoaded().
    void loadDspConfigs();
    void setRemoteTime(int ms);
    int getRemoteTime() const;

    // ---- identity of the current device ------------------------------------------------
    bool isOpen() const;
    bool isModified() const;
    int devType() const;
    int productId() const;
    quint32 productCode() const;
    QString versionText() const;

public slots:
    // Stores the mode and emits eqTypeChanged() only when it differs.
    void setEQType(EqMode mode);
    // The mode as the settings store keeps it ("Setup/EQType": 0 PEQ, 1 GEQ); other values
    // are ignored.
    void setStoredEQType(int stored);
    void startLoadSubInfo();
    void startLoadProductModel();
    void startLoadDevInfo();

signals:
    void dspParamLoaded();
    void eqChannelChanged();
    void eqParamChanged();
    void eqTypeChanged();
    void speakerTypeChanged();
    void sourceChanged();
    void paramStateChanged();
    void selectedChannelChanged(OutputChannel* pChn);
    void mixChnLoad();
    void subChnChanged();
    void chnDelayChanged(int nChnId);
    void chnPhaseChanged(int nChnId);
    // An output's band slots, or how they show, changed beyond one band of the link group's
    // edits (a copy of another output's settings, its EQ bypass switched): its whole curve
    // is out of date.
    void chnEQChanged(int nChnId);
    void chnDelayDeltaChanged(int nChnId, qreal delta);
    void outputEnableChanged();
    void connectStateChanged();
    void processChanged(int);
    void inputEnableChanged(int outChnId);
    void inputVolChanged(int outChn, int inChn, int src);
    void dataError();
    // The current device's list of unconfirmed values changed.
    void unconfirmedChanged();

private slots:
    void doDspParamLoaded();

private:
    explicit DataManager(QObject* parent);
    void relayDevice(DSPDevice* dev);
    static bool validChannel(int id) { return id >= 0 && id < kChannelCount; }
    void noteEdit(const QString& name);
    void noteBand(int band, const QString& what);

    QList<OutputChannel*> m_channels;
    QList<OutputChannel*> m_eqChannels;
    OutputChannel* m_selectedChannel = nullptr;
    const double m_eqGainMin = EQRange::GainMin;
    const double m_eqGainMax = EQRange::GainMax;
    const double m_eqFreqMin = EQRange::FreqMin;
    const double m_eqFreqMax = EQRange::FreqMax;
    const double m_eqQMin = EQRange::QMin;
    const double m_eqQMax = EQRange::QMax;
    EqMode m_eqType = EqMode::PEQ;
    EditHistory* m_history = nullptr;
    TuningSlots* m_abSlots = nullptr;
    MeasurementStore* m_measurements = nullptr;
    QByteArray m_ampImage;
    QByteArray m_ampSubMix;
    DSPDevice* m_ampDevice = nullptr;
};
