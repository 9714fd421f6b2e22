// Whether the computer runs on battery, as UPower tells on the system bus (its OnBattery
// property and the changes of it). Without UPower: never on battery.
#pragma once

#include <QObject>
#include <QVariantMap>

namespace platform::x11 {

class PowerSource : public QObject {
    Q_OBJECT
public:
    explicit PowerSource(QObject* parent = nullptr);

    bool OnBattery() const { return onBattery_; }

signals:
    void onBatteryChanged(bool onBattery);

private slots:
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void Set(bool onBattery);

    bool onBattery_ = false;
};

}  // namespace platform::x11
