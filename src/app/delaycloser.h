#pragma once

#include <QObject>

// Lives only in a second instance of the program: shortly after start it tells the user
// that the program is already open and then quits the application.
class DelayCloser : public QObject
{
    Q_OBJECT
public:
    explicit DelayCloser(QObject* parent = nullptr);

public slots:
    void check();
};
