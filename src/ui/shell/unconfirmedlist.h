#pragma once

#include "widgets/dialogcontent.h"

#include <QPointer>

class DSPDevice;
class QListWidget;
class QPushButton;

// The values the amplifier has not confirmed, one line each ("CH04 gain -7.5 dB: not
// confirmed"), with the two ways out: send them again, or let the tool take what the
// amplifier holds. Opened from the connection indicator; it follows the device's list and
// closes itself once nothing is left.
class UnconfirmedList : public DialogContent
{
    Q_OBJECT
public:
    explicit UnconfirmedList(DSPDevice* dev, QWidget* parent = nullptr);

    QSize preferredSize() override;
    // The lines shown now.
    QStringList lines() const;

    // Shows the list for dev in a dialog frame (not waiting for it); the dialog.
    static QWidget* open(DSPDevice* dev);

private slots:
    void refresh();
    void sendAgain();
    void takeAmplifierValues();

private:
    QPointer<DSPDevice> m_dev;
    QListWidget* m_list = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_take = nullptr;
};
