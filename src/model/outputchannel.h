#pragma once

#include <QObject>

class DataManager;

// One possible output of the amplifier (id 0..15, the output number minus one). It keeps
// no values of its own: every accessor asks the data manager, which asks the current
// device. Widgets hold these pointers for the whole run.
class OutputChannel : public QObject
{
    Q_OBJECT
public:
    OutputChannel(int id, DataManager* manager);

    int id() const { return m_id; }
    int index() const { return m_id; }

    double getChnVolume() const;
    double getChnDelay() const;
    double getChnPhase() const;
    bool isOutputEnabled() const;
    bool isChnBypass() const;
    int getSpeakerType() const;

    // Band slots: 0..30 EQ bands, 31 high-pass, 32 low-pass.
    double getEQGain(int band) const;
    double getEQQValue(int band) const;
    int getEQFrequency(int band) const;
    int getEQFilterType(int band) const;
    double getEQEnabled(int band) const;

private:
    DataManager* m_manager;
    int m_id;
};
