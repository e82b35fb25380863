#pragma once

#include "protocol/cmdcode.h"
#include "protocol/imagelayout.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QtGlobal>

#include <functional>
#include <optional>

// The parameter image of a family as pure data: defaults, getters, and setters that update
// the image and return the command carrying the changed slice (nothing when the call is out
// of range or changes nothing). Channel and input numbers are bounded by the counts the
// device manager reports, never beyond the family's own sizes.
class ParamImage
{
public:
    explicit ParamImage(const ImageLayout& layout);

    const ImageLayout& layout() const { return m_l; }

    // Bounds from the device manager; both are clamped to the family's sizes.
    void setCountSources(std::function<int()> outputs, std::function<int()> inputs);
    int outputCount() const;
    int inputCount() const;

    // The whole image, the flat (default) image and the scene part.
    const QByteArray& bytes() const { return m_image; }
    const QByteArray& flat() const { return m_flat; }
    QByteArray scenePart() const { return m_image.left(m_l.sceneSize); }
    // Replaces the whole image (exact size only) or the device block / scene part.
    bool replaceImage(const QByteArray& image);
    // Takes over an image of the exact size that the amplifier is being moved to; values
    // not yet sent stay marked.
    bool adoptImage(const QByteArray& image);
    bool replaceDeviceBlock(const QByteArray& block);
    bool replaceScene(const char* data, int len);
    void resetToDefaults();

    // A command that did not reach the amplifier: its value is sent again on the next edit
    // even when that edit equals the image.
    void markUnsynced(quint32 cmd, const QByteArray& payload);
    void clearUnsynced() { m_unsynced.clear(); }

    // Setters (the image is updated when an edit is returned, and also for setEQBand with
    // send = false).
    std::optional<ImageEdit> setMainVolume(double source, double main, bool sourceSwitch, bool mainSwitch);
    std::optional<ImageEdit> setSourceVolume(double source, double main, bool sourceSwitch, bool mainSwitch);
    std::optional<ImageEdit> setChnVolume(int chn, double volume, bool enabled);
    std::optional<ImageEdit> setChnDelay(int chn, double delay);
    std::optional<ImageEdit> setChnPhase(int chn, double phase);
    std::optional<ImageEdit> setChnBypass(int chn, bool bypass);
    std::optional<ImageEdit> setInputVolume(int outChn, int inChn, double level);
    std::optional<ImageEdit> setRelayMask(int mask);
    std::optional<ImageEdit> setInputEnableMask(int outChn, int mask);
    std::optional<ImageEdit> setEQEnabled(int chn, int band, double value);
    std::optional<ImageEdit> setEQFilterType(int chn, int band, int type);
    std::optional<ImageEdit> setEQBand(int chn, int band, int freq, double gain, double q, int enable, bool send);
    std::optional<ImageEdit> setSpeakerType(int chn, int type, int extra);
    std::optional<ImageEdit> setSource(int src);
    std::optional<ImageEdit> setDefaultScene(int pos);
    std::optional<ImageEdit> setSourcePriority(int p);
    std::optional<ImageEdit> setRemoteTime(int ms);

    // Getters.
    double getSourceVolume() const;
    double getMainVolume() const;
    bool getSourceSwitch() const;
    bool getMainSwitch() const;
    double getChnVolume(int chn) const;
    double getChnDelay(int chn) const;
    bool isOutputEnabled(int chn) const;
    double getChnPhase(int chn) const;
    bool isChnBypass(int chn) const;
    double getInputVolume(int outChn, int inChn, int src) const;
    double getInputVolume(int outChn, int inChn) const;
    double getEQGain(int chn, int band) const;
    double getEQQValue(int chn, int band) const;
    double getEQTypeValue(int chn, int band) const;
    int getEQFrequency(int chn, int band) const;
    int getEQFilterType(int chn, int band) const;
    double getEQEnabled(int chn, int band) const;
    // Word 0..4 (enable, frequency, gain, Q, type) of a band slot as stored, also while the
    // channel's EQ bypass is on; 0 out of range.
    float storedBandWord(int chn, int band, int word) const;
    bool isInputEnabled(int outChn, int inChn, int src) const;
    bool isInputEnabled(int outChn, int inChn) const;
    int getRelayMask() const;
    bool isRelayOn(int i) const;
    QList<bool> scenePresence() const;
    int getSource() const;
    int getSourcePriority() const;
    int getSpeakerType(int chn) const;
    int getSpeakerExtra(int chn) const;
    int getDefaultScene() const;
    int getRemoteTime() const;
    quint32 productCode() const;
    quint32 firmwareVersion() const;
    quint32 presenceMask() const;
    // The stored default position, or -1 when the device reported one outside 0..9.
    int storedDefaultScene() const;

    // Scene bookkeeping of the device block.
    void setPresenceBit(int pos, bool present);
    void storeDefaultScene(int pos);

    // Raw access (little-endian).
    float f32(int offset) const;
    qint32 i32(int offset) const;
    quint32 u32(int offset) const;

    // Integer value of a float read from the image or a file: truncated toward zero,
    // 0 for NaN, saturated at the int range for infinities and huge values.
    static int toInt(float v);

private:
    static void putF32(QByteArray& b, int offset, float v);
    static void putI32(QByteArray& b, int offset, qint32 v);
    void fillDefaults(QByteArray& b) const;

    int getSourceRaw() const;
    bool validChn(int chn) const { return chn >= 0 && chn < outputCount(); }
    static bool validBand(int band) { return band >= 0 && band <= 32; }
    int rec(int chn) const { return chn * m_l.recordSize; }
    int bandOff(int chn, int band) const { return rec(chn) + m_l.bands + 20 * band; }
    int db(int off) const { return m_l.deviceBlock() + off; }
    // Offset of the level (flag = false) or routing flag (flag = true) of inChn in the
    // block of source src of channel chn, or -1 when src/inChn name no entry.
    int mixOffset(int chn, int inChn, int src, bool flag) const;

    std::optional<ImageEdit> volumeRecord(quint32 cmd, int base, double source, double main, bool s1, bool s2);
    ImageEdit outputRecord(int chn, float vol, float delay, float phase, float enabled, float bypass);
    ImageEdit bandEdit(int chn, int band, float enable, float freq, float gain, float q, float type);
    static quint64 key(quint32 cmd, int a = 0, int b = 0, int c = 0);
    bool unsynced(quint64 k) const { return m_unsynced.contains(k); }
    std::optional<ImageEdit> sent(quint64 k, ImageEdit e);

    ImageLayout m_l;
    QByteArray m_image;
    QByteArray m_flat;
    std::function<int()> m_outputs;
    std::function<int()> m_inputs;
    QSet<quint64> m_unsynced;
};
