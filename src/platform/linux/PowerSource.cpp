/*
 * Follows UPower's OnBattery property on the system bus: one asynchronous Get fetches the starting
 * value and PropertiesChanged brings later ones. Both end in Set, which signals real changes only.
 * Without a system bus the stored value stays as it was initialized.
 */
#include "platform/linux/PowerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace platform::x11 {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

}  // namespace

PowerSource::PowerSource(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    // Subscribed before the Get below is sent, so that a change between the two is not missed.
    bus.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    // Asked without waiting: the start does not wait for the bus (or for UPower to start).
    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kService << QStringLiteral("OnBattery");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // An error reply, as when UPower is not installed, leaves the stored value alone.
                if (reply.isValid()) Set(reply.value().variant().toBool());
                call->deleteLater();
            });
}

void PowerSource::OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList&) {
    if (interface != kService) return;
    const auto it = changed.find(QStringLiteral("OnBattery"));
    // The signal carries only the properties that changed, so a missing OnBattery means no news,
    // not false.
    if (it != changed.end()) Set(it->toBool());
}

void PowerSource::Set(bool onBattery) {
    if (onBattery == onBattery_) return;
    onBattery_ = onBattery;
    emit onBatteryChanged(onBattery_);
}

}  // namespace platform::x11
