#pragma once

#include <QObject>

// The scene flows behind the File menu and the shell: the default scene, one scene and the
// whole set, to and from files. Every step is reported in the shared notice box; every wait
// is a local wait. One flow at a time: each takes the process-wide flow guard and refuses to
// start while another long flow runs. One object per process, created by the application
// manager after the settings store.
class SceneFlows : public QObject
{
    Q_OBJECT
public:
    // Creates the single object with the given parent when none exists; later calls do
    // nothing. Returns the single object.
    static SceneFlows* createInstance(QObject* parent);
    // The single object, or null before createInstance (and after it was destroyed).
    static SceneFlows* instance();

    ~SceneFlows() override;

    // "Load Default Scene": recalls the default position and reloads the parameters.
    void loadDefaultScene();
    // "Save As Default Scene": makes a chosen stored position the default.
    void saveAsDefaultScene();
    // "Delete Default Scene": deletes the default position.
    void delDefaultScene();
    // "Load Scene From File": one file into a chosen position, or into the parameters when
    // no device is open.
    void importScene();
    // "Save Scene To File": the current scene to one file.
    void exportScene();
    // "Load Whole Scene": one file per position into the device.
    void importWholeScene();
    // "Save Whole Scene": every stored position to its own file in a directory.
    void exportWholeScene();

private:
    explicit SceneFlows(QObject* parent);

    void importI16O16SceneToDevice();
    void importI8O12SceneToDevice();
    void importSceneToDevice(bool family16x16);
    void importSceneWithoutDevice();
};
